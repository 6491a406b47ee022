#include "platform/sys/settings.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

class TstVersionRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode points QStandardPaths, and so QSettings, at test folders, leaving the user's
        // real settings untouched.
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        QSettings(QStringLiteral("Kalnor"), QStringLiteral("Pelvan.exe")).clear();
    }

    void versionIsMajorDotBuild()
    {
        const QString text = sys::versionText();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+$")).match(text).hasMatch(), qPrintable(text));
        // The major number is the program's, the second number the build's (not the minor).
        const QString full = sys::versionString();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(full).hasMatch(), qPrintable(full));
        QCOMPARE(text.section(QLatin1Char('.'), 0, 0), full.section(QLatin1Char('.'), 0, 0));
        // The second number is the build and must be positive.
        QVERIFY(text.section(QLatin1Char('.'), 1, 1).toInt() > 0);
    }

    void writtenUnderTheProgramsKey()
    {
        // With nothing stored, readVersionRecord gives "1.0".
        QCOMPARE(sys::readVersionRecord(), QStringLiteral("1.0"));
        QVERIFY(sys::writeVersionRecord());

        QSettings settings(QStringLiteral("Kalnor"), QStringLiteral("Pelvan.exe"));
        QVERIFY2(settings.fileName().contains(QLatin1String(".qttest")), qPrintable(settings.fileName()));
        // Writing the record adds exactly one group holding one key, and nothing else.
        QCOMPARE(settings.childGroups(), QStringList{QStringLiteral("Version")});
        settings.beginGroup(QStringLiteral("Version"));
        QCOMPARE(settings.childKeys(), QStringList{QStringLiteral("VERSION")});
        QCOMPARE(settings.value(QStringLiteral("VERSION")).toString(), sys::versionText());
        QCOMPARE(sys::readVersionRecord(), sys::versionText());
    }

    void rewritingReplacesAnOlderVersion()
    {
        // An older value is written straight under "Version/VERSION", the same key the record
        // uses, so it must be overwritten.
        QSettings(QStringLiteral("Kalnor"), QStringLiteral("Pelvan.exe"))
            .setValue(QStringLiteral("Version/VERSION"), QStringLiteral("1.7"));
        QVERIFY(sys::writeVersionRecord());
        QCOMPARE(sys::readVersionRecord(), sys::versionText());
    }
};

QTEST_GUILESS_MAIN(TstVersionRecord)
#include "tst_versionrecord.moc"
