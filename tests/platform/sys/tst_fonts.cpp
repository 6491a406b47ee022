#include "platform/sys/fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

class TstFonts : public QObject
{
    Q_OBJECT

private slots:
    // ./test runs this one first: a missing package stops the run here, naming it.
    void standInsInstalled()
    {
        const QStringList missing = sys::useFontStandIns();
        if (!missing.isEmpty())
            QFAIL(qPrintable(missing.join(QLatin1Char('\n'))));
    }

    void familiesDrawnWithTheirStandIn_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("standIn");
        for (const sys::FontStandIn &f : sys::fontStandIns())
            QTest::newRow(qPrintable(f.family)) << f.family << f.standIn;
    }

    void familiesDrawnWithTheirStandIn()
    {
        QFETCH(QString, family);
        QFETCH(QString, standIn);
        sys::useFontStandIns();
        QFont bold(family, 10);
        bold.setBold(true);
        // QFontInfo may add a bracketed suffix after the family name, which section cuts off
        // before the comparison.
        for (const QFont &f : {QFont(family, 10), bold})
            QCOMPARE(QFontInfo(f).family().section(QStringLiteral(" ["), 0, 0), standIn);
    }
};

QTEST_MAIN(TstFonts)
#include "tst_fonts.moc"
