// Reading sheets of a route: the ".txt" in COPY text format and the ".csv" built beside it.

#include "billing/readings/readingsheet.h"
#include "fakeprompts.h"
#include "billing/readings/tfrmexportalectura.h"
#include "fakeprompts.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "testconn.h"
#include "testdb.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace billing;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstReadingsExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void names_data();
    void names();
    void sheet();
    void emptyRoute();
    void csvNotWritten_data();
    void csvNotWritten();
    void windowExport();
    void windowCancel();
    void windowThroughPrompts();

private:
    testdb::Params p_;
    std::unique_ptr<db::Connection> conn_;
    QTemporaryDir dir_;
    QString startFolder_;
    std::optional<testdb::Recorder> rec_;   // one per test function
};

void TstReadingsExport::initTestCase()
{
    QVERIFY(dir_.isValid());
    p_ = testdb::fresh(QStringLiteral("tst_readings_export"));
    testdb::exec(p_, QStringLiteral(
        "INSERT INTO mesano VALUES (1, 1, '2025');"
        "INSERT INTO oficina (idoficina, empresa) VALUES (3, 'ACUEDUCTO');"
        "INSERT INTO ruta (idruta) VALUES (12), (13), (20);"
        "INSERT INTO contrato (contrato, idruta, nombre, direccion, consecutivo, npersonas, servacu, servalc, "
        "  tipofacturado, cerrado) VALUES "
        " (1001, 12, 'ANA PEREZ', 'CALLE 5, NO 3', 1, 4, 'S', 'S', '1', false),"
        " (1002, 12, 'JOSE\\LUIS', 'AVE 1', 2, 2, 'S', 'N', '1', false),"
        " (1003, 12, 'CERRADO', 'CALLE 9', 3, 1, 'S', 'S', '1', true),"
        " (1004, 12, 'SIN METRO', 'CALLE 8', 4, 1, 'S', 'S', '0', false),"
        " (1005, 13, 'OTRA RUTA', 'CALLE 7', 1, 1, 'S', 'S', '1', false),"
        " (1006, 12, 'MARÍA ÑÚÑEZ', 'CALLE 2', 5, 3, 'S', 'S', '1', false);"
        "INSERT INTO metro (idmetro, idmesanoini, contrato, lecturaanterior, idmesanofin) VALUES "
        " (1, 1, 1001, 100, 0), (2, 1, 1002, 50, 0), (3, 1, 1003, 10, 0), (4, 1, 1004, 20, 1),"
        " (5, 1, 1005, 30, 0), (6, 1, 1006, NULL, 0), (7, 1, 1001, 7, 1);"));
    conn_ = std::make_unique<db::Connection>();
    testdb::configure(*conn_, p_);
}

void TstReadingsExport::init()
{
    rec_.emplace();
    startFolder_ = QDir::currentPath();
}

void TstReadingsExport::cleanup()
{
    rec_.reset();
    QDir::setCurrent(startFolder_);
}

void TstReadingsExport::names_data()
{
    QTest::addColumn<QString>("txt");
    QTest::addColumn<QString>("csv");
    QTest::newRow("proposed") << "/f/Oficina_3_Ruta_12.txt" << "/f/Oficina_3_Ruta_12.csv";
    QTest::newRow("upper case extension") << "/f/Hoja.TXT" << "/f/Hoja.csv";
    QTest::newRow("no extension") << "/f/hoja" << "/f/hoja.csv";
    QTest::newRow("other extension") << "/f/hoja.dat" << "/f/hoja.dat.csv";
}

void TstReadingsExport::names()
{
    QFETCH(QString, txt);
    QTEST(readingSheetCsvPath(txt), "csv");
    QCOMPARE(readingSheetBaseName(QStringLiteral("3"), 12), QStringLiteral("Oficina_3_Ruta_12"));
}

// Closed contracts and removed meters stay off the sheet; a comma and a backslash are escaped,
// a null reading is \N, the fourth column is 0; the ".csv" is the header and the same lines in CR LF.
void TstReadingsExport::sheet()
{
    const QString txt = dir_.filePath(QStringLiteral("Oficina_3_Ruta_12.txt"));
    QFile::remove(dir_.filePath(QStringLiteral("Oficina_3_Ruta_12.csv")));
    const ReadingSheet s = exportReadingSheet(*conn_, 12, txt);
    const QByteArray expectedTxt = QByteArray("1001,ANA PEREZ,CALLE 5\\, NO 3,0,100,4\n"
                                              "1002,JOSE\\\\LUIS,AVE 1,0,50,2\n"
                                              "1006,MAR\xc3\x8d" "A \xc3\x91\xc3\x9a\xc3\x91" "EZ,CALLE 2,0,\\N,3\n");
    const QByteArray expectedCsv = QByteArray("Contrato,Nombre,Direccion,Lectact,Lectant,npers\r\n"
                                              "1001,ANA PEREZ,CALLE 5\\, NO 3,0,100,4\r\n"
                                              "1002,JOSE\\\\LUIS,AVE 1,0,50,2\r\n"
                                              "1006,MAR\xc3\x8d" "A \xc3\x91\xc3\x9a\xc3\x91" "EZ,CALLE 2,0,\\N,3\r\n");
    QCOMPARE(readAll(txt), expectedTxt);
    QCOMPARE(s.csvPath, dir_.filePath(QStringLiteral("Oficina_3_Ruta_12.csv")));
    QCOMPARE(readAll(s.csvPath), expectedCsv);
    QCOMPARE(s.contracts, 3);

    // Written again over older files: replaced, not appended.
    exportReadingSheet(*conn_, 12, txt);
    QCOMPARE(readAll(txt), expectedTxt);
    QCOMPARE(readAll(s.csvPath), expectedCsv);
}

void TstReadingsExport::emptyRoute()
{
    const QString txt = dir_.filePath(QStringLiteral("vacia.txt"));
    const ReadingSheet s = exportReadingSheet(*conn_, 20, txt);
    QCOMPARE(readAll(txt), QByteArray());
    QCOMPARE(readAll(s.csvPath), QByteArray("Contrato,Nombre,Direccion,Lectact,Lectant,npers\r\n"));
}

// The window: routes listed once per showing; the chosen file is written, the ".csv" beside it;
// the working folder comes back.
// When the ".csv" cannot be written (a folder stands in its place) the clerk reads why, in Spanish,
// and the new ".txt" is not left behind: no sheet at all, or the older one as it was.
void TstReadingsExport::csvNotWritten_data()
{
    QTest::addColumn<QByteArray>("older");
    QTest::newRow("no older sheet") << QByteArray();
    QTest::newRow("older sheet") << QByteArray("1001,VIEJO,CALLE,0,1,1\n");
}

void TstReadingsExport::csvNotWritten()
{
    QFETCH(QByteArray, older);
    QTemporaryDir folder;
    const QString txt = folder.filePath(QStringLiteral("Oficina_3_Ruta_12.txt"));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Oficina_3_Ruta_12.csv")));
    if (!older.isEmpty()) {
        QFile f(txt);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(older);
    }
    QString why;
    try {
        exportReadingSheet(*conn_, 12, txt);
    } catch (const db::Error &e) {
        why = e.message();
    }
    QVERIFY2(why.endsWith(QStringLiteral("Oficina_3_Ruta_12.csv: es una carpeta")), qPrintable(why));
    QCOMPARE(QFile::exists(txt), !older.isEmpty());
    QCOMPARE(readAll(txt), older);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             older.isEmpty() ? QStringList{QStringLiteral("Oficina_3_Ruta_12.csv")}
                             : QStringList({QStringLiteral("Oficina_3_Ruta_12.csv"), QStringLiteral("Oficina_3_Ruta_12.txt")}));
}

void TstReadingsExport::windowExport()
{
    QTemporaryDir out;
    const QString chosen = out.filePath(QStringLiteral("otra_hoja.txt"));
    rec_->choose = [&](const sys::FileRequest &request) {
        return request.save ? chosen : QString();
    };
    TfrmExportaLectura w(*conn_);
    for (int i = 0; i < 3; ++i) {
        w.show();
        w.hide();
    }
    QCOMPARE(w.CB1->count(), 3);
    QCOMPARE(w.CB1->itemText(0), QStringLiteral("12"));
    w.CB1->setCurrentIndex(1);           // route 13
    w.CB1->setEditText(QStringLiteral("12")); // typed text is not looked at
    w.Button1->click();
    QCOMPARE(rec_->log, QStringList{QStringLiteral("Proceso terminado")});
    QCOMPARE(readAll(chosen), QByteArray("1005,OTRA RUTA,CALLE 7,0,30,1\n"));
    QCOMPARE(readAll(out.filePath(QStringLiteral("otra_hoja.csv"))),
             QByteArray("Contrato,Nombre,Direccion,Lectact,Lectant,npers\r\n1005,OTRA RUTA,CALLE 7,0,30,1\r\n"));
    QCOMPARE(QDir::currentPath(), startFolder_);

    // A folder that cannot be written: the error is shown, the working folder still comes back.
    rec_->clear();
    const QString bad = out.filePath(QStringLiteral("no/existe/hoja.txt"));
    rec_->choose = [&](const sys::FileRequest &) { return bad; };
    w.Button1->click();
    QCOMPARE(rec_->log.size(), 1);
    QVERIFY2(rec_->log.first().startsWith(QStringLiteral("error: ")), qPrintable(rec_->log.first()));
    QCOMPARE(QDir::currentPath(), startFolder_);
}

// A cancelled dialog writes nothing and says nothing, even with an older sheet in the folder.
void TstReadingsExport::windowCancel()
{
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    QFile old(work.filePath(QStringLiteral("Oficina_3_Ruta_12.txt")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("viejo\n");
    old.close();
    rec_->choose = [](const sys::FileRequest &) { return QString(); };
    TfrmExportaLectura w(*conn_);
    w.show();
    w.Button1->click();
    QVERIFY(rec_->log.isEmpty());
    QCOMPARE(QDir(work.path()).entryList(QDir::Files), QStringList{QStringLiteral("Oficina_3_Ruta_12.txt")});
    QCOMPARE(readAll(old.fileName()), QByteArray("viejo\n"));
}

// Without a hook the save dialog of the prompts is asked, proposing the sheet's name; the chosen
// folder elsewhere receives both files and the working folder stays.
void TstReadingsExport::windowThroughPrompts()
{
    testdb::FakePrompts fake;
    sys::ScopedPrompts guard(fake);
    QTemporaryDir out;
    const QString chosen = out.filePath(QStringLiteral("hoja.txt"));
    fake.files << chosen;
    TfrmExportaLectura w(*conn_);
    w.show();
    w.Button1->click();
    QCOMPARE(fake.fileRequests.size(), 1);
    QVERIFY(fake.fileRequests[0].save);
    QCOMPARE(fake.fileRequests[0].fileName, QStringLiteral("Oficina_3_Ruta_12.txt"));
    QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso terminado")});
    QCOMPARE(fake.kinds, QList<sys::Prompts::Kind>{sys::Prompts::Kind::Information});
    QVERIFY(QFile::exists(chosen));
    QVERIFY(QFile::exists(out.filePath(QStringLiteral("hoja.csv"))));
    QCOMPARE(QDir::currentPath(), startFolder_);
}

QTEST_MAIN(TstReadingsExport)
#include "tst_readings_export.moc"
