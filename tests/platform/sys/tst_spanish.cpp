#include "platform/sys/spanish.h"
#include "platform/sys/waitwindow.h"

#include <cerrno>
#include <clocale>
#include <cstring>

#include <QApplication>
#include <QDir>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TstSpanish : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A system whose own conventions are the opposite: "," decimals, month first.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(sys::installSpanish(*qobject_cast<QApplication *>(qApp)));
    }

    // The C library and libpq speak Spanish too.
    void messagesOfTheSystemInSpanish()
    {
        QCOMPARE(QByteArray(setlocale(LC_MESSAGES, nullptr)), QByteArray("es_ES.UTF-8"));
        QCOMPARE(QString::fromLocal8Bit(strerror(EISDIR)), QStringLiteral("Es un directorio"));
    }

    void messageBoxButtonsReadSpanish()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmar"), QStringLiteral("¿Desea continuar?"),
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Sí"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&No"));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text().remove(QLatin1Char('&')), QStringLiteral("Aceptar"));
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
    }

    void numbersUseAPointWhateverTheSystem_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("cents") << 1234.5 << QStringLiteral("1234.50");
        QTest::newRow("negative") << -0.07 << QStringLiteral("-0.07");
        QTest::newRow("large") << 1234567.891 << QStringLiteral("1234567.89");
    }

    void numbersUseAPointWhateverTheSystem()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        const QLocale locale;
        QCOMPARE(locale.decimalPoint(), QStringLiteral("."));
        QCOMPARE(locale.toString(value, 'f', 2), text);
        bool ok = false;
        QCOMPARE(locale.toDouble(text, &ok), QString::number(value, 'f', 2).toDouble());
        QVERIFY(ok);

        QDoubleSpinBox spin;
        spin.setRange(-1e9, 1e9);
        spin.setDecimals(2);
        spin.setValue(value);
        QCOMPARE(spin.text(), text);
    }

    void commaIsNotADecimalSeparator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("comma decimals") << QStringLiteral("1,5");
        QTest::newRow("grouped") << QStringLiteral("1,234.50");
        QTest::newRow("grouped only") << QStringLiteral("1,234");
    }

    void commaIsNotADecimalSeparator()
    {
        QFETCH(QString, text);
        bool ok = true;
        QLocale().toDouble(text, &ok);
        QVERIFY(!ok);
    }

    void datesAreDayMonthFourDigitYear()
    {
        QCOMPARE(sys::shortDateFormat(), QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(sys::formatDate(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
        QCOMPARE(sys::formatDate(QDate(2027, 12, 31)), QStringLiteral("31/12/2027"));
        QCOMPARE(sys::formatDate(QDate()), QString());
        QCOMPARE(sys::parseDate(QStringLiteral("05/03/2026")), QDate(2026, 3, 5));
        QCOMPARE(sys::parseDate(QStringLiteral(" 31/12/2027 ")), QDate(2027, 12, 31));
        QVERIFY(!sys::parseDate(QStringLiteral("2026-03-05")).isValid());
        QVERIFY(!sys::parseDate(QStringLiteral("31/02/2026")).isValid());
        QVERIFY(!sys::parseDate(QStringLiteral("03/05/26")).isValid());
        QCOMPARE(QLocale().monthName(3), QStringLiteral("marzo"));
    }

    void waitWindowIsShownAndHiddenThroughTheHook()
    {
        sys::showWaitWindow(); // nothing registered: nothing happens
        auto *window = new QLabel(QStringLiteral("Espere un momento por favor..."));
        sys::setWaitWindow(window);
        QCOMPARE(sys::waitWindow(), window);
        sys::showWaitWindow();
        QVERIFY(window->isVisible());
        sys::hideWaitWindow();
        QVERIFY(!window->isVisible());
        delete window;
        QCOMPARE(sys::waitWindow(), nullptr);
        sys::showWaitWindow();
        sys::hideWaitWindow();
    }

    // What went wrong with a file reads Spanish, whatever language the C library speaks.
    void fileErrorsReadSpanish_data()
    {
        QTest::addColumn<QString>("path");   // relative to a temporary folder; /dev/... as is
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("messages");   // the C library's language
        QTest::addColumn<QString>("text");       // a regular expression
        for (const char *lang : {"es_ES.UTF-8", "C"}) {
            const QString l = QString::fromLatin1(lang);
            QTest::addRow("folder read, %s", lang) << "carpeta" << int(QIODevice::ReadOnly) << l << "directorio|carpeta";
            QTest::addRow("folder written, %s", lang) << "carpeta" << int(QIODevice::WriteOnly) << l
                                                     << "directorio|carpeta";
            QTest::addRow("missing, %s", lang) << "no-existe/recibos.txt" << int(QIODevice::ReadOnly) << l
                                               << "fichero o (la carpeta|directorio)";
            QTest::addRow("missing folder, %s", lang) << "no-existe/recibos.txt" << int(QIODevice::WriteOnly) << l
                                                      << "fichero o (la carpeta|directorio)";
            QTest::addRow("disk full, %s", lang) << "/dev/full" << int(QIODevice::WriteOnly) << l
                                                 << "^[Nn]o queda espacio en el (disco|dispositivo)$";
        }
    }

    void fileErrorsReadSpanish()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        QFETCH(QString, messages);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("carpeta")));
        const QByteArray was = setlocale(LC_MESSAGES, nullptr);
        setlocale(LC_MESSAGES, messages.toLatin1().constData());
        QFile f(path.startsWith(QLatin1Char('/')) ? path : dir.filePath(path));
        if (f.open(QIODevice::OpenMode(mode)))
            QVERIFY(f.write(QByteArray(64 * 1024, 'x')) == -1 || !f.flush());
        const QString got = sys::fileErrorText(f);
        setlocale(LC_MESSAGES, was.constData());
        QVERIFY2(QRegularExpression(text).match(got).hasMatch(), qPrintable(got));
    }
};

QTEST_MAIN(TstSpanish)
#include "tst_spanish.moc"
