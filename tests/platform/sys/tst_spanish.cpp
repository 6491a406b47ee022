/*
 * Checks what sys::installSpanish does to the program, installed once in initTestCase under a
 * German default locale. Dialogs, message boxes, month names and C library messages must come out
 * Spanish, while numbers use a point and dates use dd/MM/yyyy. Untranslated is installed first and
 * lists every text that no translation caught; the print dialog test clears that list, then
 * requires it empty. Other slots check the wait-window hook and sys::fileErrorText, both on real
 * file failures under Spanish and "C" library messages, and on Qt's English reasons passed in
 * through Failed.
 */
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
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <stdexcept>

namespace {

// Installed before the program's translations, so asked last: notes every text nobody translated.
class Untranslated : public QTranslator
{
public:
    // isEmpty returns false so the translator is always consulted. The empty string returned from
    // translate means "no translation", so Qt keeps the source text and this translator only notes
    // it.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // The one key that is no text: the writing direction, left to right by default.
        if (qstrcmp(sourceText, "QT_LAYOUT_DIRECTION") != 0)
            texts << QString::fromUtf8(context) + QStringLiteral(": ") + QString::fromUtf8(sourceText);
        return QString();
    }
    // mutable because translate is const.
    mutable QStringList texts;
};

// A file that failed with a given reason.
class Failed : public QFile
{
public:
    // setErrorString is protected in QIODevice, so a subclass is the way to give a file any reason
    // without a real failure.
    explicit Failed(const QString &reason) { setErrorString(reason); }
};

// Closes the modal window that the next step opens, once it shows.
void closeNextModal()
{
    // A zero-delay timer runs once events are served, which happens inside the modal loop the next
    // step opens. At that point the active modal widget is the new window.
    QTimer::singleShot(0, qApp, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
}

} // namespace

class TstSpanish : public QObject
{
    Q_OBJECT

    Untranslated untranslated_;

private slots:
    void initTestCase()
    {
        // Installed before installSpanish, so that its translations are asked first.
        QCoreApplication::installTranslator(&untranslated_);
        // A system whose own conventions are the opposite: "," decimals, month first.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(sys::installSpanish(*qobject_cast<QApplication *>(qApp)));
    }

    // Every text of the print dialog, its options, its printer properties and its message about pages
    // it cannot read comes in Spanish.
    void printDialogReadsSpanish()
    {
        untranslated_.texts.clear();
        QPrinter printer;
        QPrintDialog dialog(&printer);
        dialog.setMinMax(1, 5);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.show();
        // Clicking the ">>" buttons expands the hidden options, so their texts are built and pass
        // through translation too.
        for (QPushButton *b : dialog.findChildren<QPushButton *>())
            if (b->text().contains(QLatin1String(">>")))
                b->click();
        auto *properties = dialog.findChild<QPushButton *>(QStringLiteral("properties"));
        QVERIFY(properties && properties->isEnabled());
        // Armed before the click, because clicking opens the modal properties window and blocks
        // until it closes.
        closeNextModal();
        properties->click();
        auto *pages = dialog.findChild<QRadioButton *>(QStringLiteral("pagesRadioButton"));
        QVERIFY(pages);
        QCOMPARE(pages->text(), QStringLiteral("Páginas"));
        pages->setChecked(true);
        dialog.findChild<QLineEdit *>(QStringLiteral("pagesLineEdit"))->setText(QStringLiteral("dos"));
        closeNextModal();
        dialog.accept();
        QVERIFY(dialog.isVisible());   // refused, with its message
        // On failure, the message lists every text that reached Untranslated.
        QVERIFY2(untranslated_.texts.isEmpty(), qPrintable(untranslated_.texts.join(QLatin1Char('\n'))));
    }

    // The C library and libpq speak Spanish too.
    void messagesOfTheSystemInSpanish()
    {
        // Passing nullptr to setlocale only reads the current setting.
        QCOMPARE(QByteArray(setlocale(LC_MESSAGES, nullptr)), QByteArray("es_ES.UTF-8"));
        QCOMPARE(QString::fromLocal8Bit(strerror(EISDIR)), QStringLiteral("Es un directorio"));
    }

    void messageBoxButtonsReadSpanish()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmar"), QStringLiteral("¿Desea continuar?"),
                        QMessageBox::Yes | QMessageBox::No);
        // The & marks the keyboard shortcut. The button box texts are compared without it, so only
        // the words are checked.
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
        // No group separators despite the default locale: 1234567.891 with two decimals gives
        // "1234567.89", not "1.234.567,89".
        QCOMPARE(locale.toString(value, 'f', 2), text);
        bool ok = false;
        // Compared with the value rounded to two places, since 1234567.891 can only read back as
        // 1234567.89.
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
        // A comma is rejected both as a decimal mark and as a thousands separator.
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
        // Dates use two-digit day and month and a four-digit year. parseDate trims spaces but
        // refuses ISO order, impossible days such as 31 February, and two-digit years.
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
        QLabel outer(QStringLiteral("Espere un momento por favor..."));
        const sys::ScopedWaitWindow registered(&outer);
        {
            // Made on the heap so it can be deleted while its guard is still in place.
            auto *window = new QLabel(QStringLiteral("Espere un momento por favor..."));
            const sys::ScopedWaitWindow inner(window);
            QCOMPARE(sys::waitWindow(), window);
            sys::showWaitWindow();
            QVERIFY(window->isVisible());
            sys::hideWaitWindow();
            QVERIFY(!window->isVisible());
            delete window;   // gone while registered: nothing to show
            // A window deleted while registered is no longer returned, so show and hide then do
            // nothing.
            QCOMPARE(sys::waitWindow(), nullptr);
            sys::showWaitWindow();
            sys::hideWaitWindow();
        }
        // The guard gives the window registered before back.
        QCOMPARE(sys::waitWindow(), &outer);
    }

    // What went wrong with a file reads Spanish, whatever language the C library speaks.
    void fileErrorsReadSpanish_data()
    {
        QTest::addColumn<QString>("path");   // relative to a temporary folder; /dev/... as is
        QTest::addColumn<QString>("how");    // open with the mode, save whole, rename a file to it
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("messages");   // the C library's language
        QTest::addColumn<QString>("text");       // a regular expression
        // Every case runs twice, with the C library's messages in Spanish and in "C". Both runs
        // must match the same pattern.
        for (const char *lang : {"es_ES.UTF-8", "C"}) {
            const QString l = QString::fromLatin1(lang);
            const int r = int(QIODevice::ReadOnly), w = int(QIODevice::WriteOnly);
            // The patterns accept either "carpeta" or the C library's "directorio" for the same
            // failure.
            QTest::addRow("folder read, %s", lang) << "carpeta" << "open" << r << l << "directorio|carpeta";
            QTest::addRow("folder written, %s", lang) << "carpeta" << "open" << w << l << "directorio|carpeta";
            QTest::addRow("folder saved, %s", lang) << "carpeta" << "save" << w << l << "directorio|carpeta";
            QTest::addRow("missing, %s", lang) << "no-existe/recibos.txt" << "open" << r << l
                                               << "fichero o (la carpeta|directorio)";
            QTest::addRow("missing folder, %s", lang) << "no-existe/recibos.txt" << "open" << w << l
                                                      << "fichero o (la carpeta|directorio)";
            QTest::addRow("missing folder saved, %s", lang) << "no-existe/recibos.txt" << "save" << w << l
                                                            << "fichero o (la carpeta|directorio)";
            QTest::addRow("renamed into a missing folder, %s", lang)
                << "no-existe/recibos.txt" << "rename" << w << l
                << "^no se pudo (crear|abrir) .*: .*fichero o (la carpeta|directorio)";
            // /dev/full opens for writing, but every write fails with no space left.
            QTest::addRow("disk full, %s", lang) << "/dev/full" << "open" << w << l
                                                 << "^[Nn]o queda espacio en el (disco|dispositivo)$";
        }
    }

    void fileErrorsReadSpanish()
    {
        QFETCH(QString, path);
        QFETCH(QString, how);
        QFETCH(int, mode);
        QFETCH(QString, messages);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("carpeta")));
        // Absolute paths such as /dev/full are used as is; the others are placed in the temporary
        // folder.
        const QString target = path.startsWith(QLatin1Char('/')) ? path : dir.filePath(path);
        const QByteArray was = setlocale(LC_MESSAGES, nullptr);
        setlocale(LC_MESSAGES, messages.toLatin1().constData());
        QString got;
        if (how == QLatin1String("save")) {
            QSaveFile f(target);
            // Where saving can open, the failure must show at commit. Either way, the file's error
            // is what gets checked.
            if (f.open(QIODevice::OpenMode(mode)))
                QVERIFY(f.write("x") == 1 && !f.commit());
            got = sys::fileErrorText(f);
        } else if (how == QLatin1String("rename")) {
            QFile f(dir.filePath(QStringLiteral("hoja.txt")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            // The rename into a missing folder must fail, leaving its reason on f.
            QVERIFY(!f.rename(target));
            got = sys::fileErrorText(f);
        } else {
            QFile f(target);
            if (f.open(QIODevice::OpenMode(mode)))
                QVERIFY(f.write(QByteArray(64 * 1024, 'x')) == -1 || !f.flush());
            got = sys::fileErrorText(f);
        }
        setlocale(LC_MESSAGES, was.constData());
        QVERIFY2(QRegularExpression(text).match(got).hasMatch(), qPrintable(got));
    }

    // Every reason Qt gives in English, and the C library's in English for any error number.
    void qtReasonsReadSpanish_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("text");
        // Each row maps one English reason from Qt to its Spanish text. Reasons of the form
        // "context: system reason" have both parts translated, and an empty reason reads as
        // unknown.
        const char *const rows[][2] = {
            {"Filename refers to a directory", "es una carpeta"},
            {"file to open is a directory", "es una carpeta"},
            {"Existing file /d/h.csv is not writable", "no se puede escribir en el fichero existente /d/h.csv"},
            {"Writing canceled by application", "la escritura se canceló"},
            {"Partial write. Partition full?", "la escritura quedó a medias: ¿disco lleno?"},
            {"No file engine available", "no se puede acceder a ese fichero"},
            {"No file engine available or engine does not support UnMapExtension",
             "no se puede liberar la copia en memoria del fichero"},
            {"Source file does not exist.", "el fichero de origen no existe"},
            {"Destination file exists", "el fichero de destino ya existe"},
            {"Destination file is the same file.", "el fichero de destino es el mismo"},
            {"Cannot remove source file", "no se pudo borrar el fichero de origen"},
            {"Will not rename sequential file using block copy", "un fichero secuencial no se renombra copiándolo"},
            {"No file name specified", "falta el nombre del fichero"},
            {"Empty filename passed to function", "falta el nombre del fichero"},
            {"Broken filename passed to function", "el nombre del fichero no es válido"},
            {"The device is not open", "el fichero no está abierto"},
            {"device not open", "el fichero no está abierto"},
            {"Cannot call seek on a sequential device", "no se puede saltar a una posición de un fichero secuencial"},
            {"Failed due to read transaction being in progress", "hay una lectura en curso"},
            {"Cannot open /d/h.txt for input", "no se pudo abrir /d/h.txt para leer"},
            {"Cannot open for output: Permission denied", "no se pudo abrir para escribir: permiso denegado"},
            {"Cannot open destination file: Is a directory", "no se pudo abrir el fichero de destino: es una carpeta"},
            {"Failure to write block: No space left on device",
             "no se pudo escribir un bloque: no queda espacio en el disco"},
            {"Error while renaming: Read-only file system",
             "no se pudo cambiar el nombre: el sistema de ficheros es de sólo lectura"},
            {"Cannot create /d: x/h.txt for output: Disk quota exceeded",
             "no se pudo crear /d: x/h.txt para escribir: se superó la cuota de disco"},
            {"Unable to restore from /d/h.txt: File exists", "no se pudo restaurar desde /d/h.txt: el fichero ya existe"},
            {"Unknown error", "error desconocido"},
            {"", "error desconocido"},
        };
        for (const auto &row : rows)
            QTest::newRow(*row[0] ? row[0] : "no reason") << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]);
        // An error of the C library outside our own words: the library's Spanish.
        QTest::newRow("Broken pipe") << "Broken pipe" << QString::fromLocal8Bit(strerror(EPIPE));
    }

    void qtReasonsReadSpanish()
    {
        QFETCH(QString, reason);
        QFETCH(QString, text);
        // Failed builds a file that carries only the reason, with no real operation behind it.
        QCOMPARE(sys::fileErrorText(Failed(reason)), text);
    }
};

QTEST_MAIN(TstSpanish)
#include "tst_spanish.moc"
