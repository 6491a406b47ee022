// Readings import end to end: checks, refusals, amounts, malformed files, the recomputation of all
// meters, the error report and the window.

#include "billing/readings/readingsfile.h"
#include "billing/readings/readingsimport.h"
#include "billing/readings/tfrmerrorimporta.h"
#include "billing/readings/tfrmimportalectura.h"
#include "fakeprompts.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/report/textexport.h"
#include "testconn.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace billing;

namespace {

// Header row of eleven column names ended by CR LF; the parser skips the first line whatever it
// holds, and import() strips exactly qstrlen(kHeader) bytes when it compares the copy.
const char *kHeader = "contrato,roto,nombre,direccion,consumo,sector,DH2,barra,lecturaactual,lecturaanterior,npersonas\r\n";

// One line of a readings file: contract and reading, the rest filler.
QByteArray line(const QByteArray &contract, const QByteArray &reading, const QByteArray &name = "NOMBRE")
{
    // Builds an eleven-value record with the reading in the ninth place and a quoted address whose
    // comma must not split the value. The filler previous reading 0 and 1 person are not what the
    // import prices with: 2001 comes out at 11.00, which needs its meter's 100 and the contract's
    // 4 persons.
    return contract + ",0," + name + ",\"CALLE 1, NO 2\",0,1,X,123," + reading + ",0,1\r\n";
}

// Contracts of the office, what their lines hold and what the import makes of them.
const char *kOffice =
    "ALTER TABLE contrato DROP CONSTRAINT IF EXISTS contrato_npersonas_check;"
    "INSERT INTO mesano VALUES (1, 1, '2025');"
    "INSERT INTO oficina (idoficina, empresa, ueb, municipio) VALUES (3, 'ACUEDUCTO SUR', 'UEB NORTE', 'PLAYA');"
    "INSERT INTO ruta (idruta, paralizada) VALUES (12, false), (14, true);"
    "INSERT INTO metro_tarifas VALUES (1, 0, 5, 0.25), (2, 5, 10, 0.50), (3, 10, 0, 1.00);"
    "INSERT INTO contrato (contrato, idruta, nombre, direccion, consecutivo, npersonas, servacu, servalc, "
    "  tipofacturado, cerrado) VALUES "
    " (2001, 12, 'A', 'D', 1, 4, 'S', 'S', '1', false),"    // 132 over 100: accepted, 11.00
    " (2002, 12, 'B', 'D', 2, 2, 'S', 'S', '1', false),"    // 105 under 120: negative
    " (2003, 12, 'C', 'D', 3, 2, 'S', 'S', '1', false),"    // reading 0: dropped
    " (2004, 12, 'D', 'D', 4, 2, 'S', 'S', '1', false),"    // reading = previous: nothing
    " (2005, 12, 'E', 'D', 5, 2, 'P', 'S', '1', false),"    // water suspended
    " (2006, 14, 'F', 'D', 6, 2, 'S', 'S', '2', false),"    // broken, and on a paralysed route
    " (2007, 14, 'G', 'D', 7, 2, 'S', 'S', '1', false),"    // paralysed route
    " (2008, 12, 'H', 'D', 8, 2, 'S', 'S', '1', true),"     // closed: neither
    " (2009, 12, 'I', 'D', 9, 2, 'S', 'S', '1', false),"    // removed meter beside the current one
    " (2010, 12, 'J', 'D', 10, 1, 'S', 'S', '1', false),"   // two lines: the last wins
    " (2011, 12, 'K', 'D', 11, NULL, 'S', 'S', '1', false),"// no persons
    " (2012, 12, 'L', 'D', 12, 0, 'S', 'S', '1', false),"   // 0 persons
    " (2013, 12, 'M', 'D', 13, 2, 'S', 'S', '1', false),"   // empty reading: dropped
    " (2014, 12, 'N', 'D', 14, 3, 'S', 'S', '1', false);"   // no current meter: neither
    "INSERT INTO metro (idmetro, idmesanoini, contrato, lecturaactual, lecturaanterior, consumo, importe, "
    "  idmesanofin, roto) VALUES "
    " (1, 1, 2001, NULL, 100, 0, 0, 0, false), (2, 1, 2002, 7, 120, 1, 1, 0, false),"
    " (3, 1, 2003, NULL, 40, 0, 0, 0, false), (4, 1, 2004, 77, 80, 5, 9.99, 0, false),"
    " (5, 1, 2005, NULL, 10, 0, 0, 0, false), (6, 1, 2006, NULL, 10, 3, 4.5, 0, true),"
    " (7, 1, 2007, NULL, 10, 0, 0, 0, false), (8, 1, 2008, NULL, 10, 0, 0, 0, false),"
    " (9, 1, 2009, 99, 10, 3, 3, 1, false), (10, 1, 2009, NULL, 200, 0, 0, 0, false),"
    " (11, 1, 2010, NULL, 290, 0, 0, 0, false), (12, 1, 2011, NULL, 100, 0, 0, 0, false),"
    " (13, 1, 2012, NULL, 100, 0, 0, 0, false), (14, 1, 2013, NULL, 100, 0, 0, 0, false),"
    " (15, 1, 2014, 5, 1, 0, 0, 3, false);";

// Sixteen data lines in the order of kOffice's notes, plus 9999, which has no contract, and 2010
// twice, first with 300 and last with 310; only 310 reaches the meter. The empty reading of 2013
// parses as 0 and is dropped like the 0 of 2003.
QByteArray goodFile()
{
    return QByteArray(kHeader) + line("2001", "132") + line("2010", "300") + line("2002", "105")
           + line("2003", "0") + line("2004", "80") + line("2005", "50") + line("2006", "60")
           + line("2007", "70") + line("2008", "90") + line("9999", "10") + line("2009", "210")
           + line("2011", "150") + line("2012", "150") + line("2013", "") + line("2014", "40")
           + line("2010", "310");
}

// Fingerprint of all meters as idmetro/lecturaactual/consumo/importe in idmetro order. concat_ws
// skips NULLs, so a meter without a current reading shows three parts, e.g. 3/0/0.00.
const char *kMeters = "select string_agg(concat_ws('/', idmetro, lecturaactual, consumo, importe), ' ' "
                      "order by idmetro) from metro";

} // namespace

// Each test function gets a freshly built database, so no test sees another's meters, refusals or
// work tables.
class TstReadingsImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void parse_data();
    void parse();
    void parseKeepsRecords();
    void decode();
    void import();
    void windows1252();
    void malformed_data();
    void malformed();
    void nothingToLoad_data();
    void nothingToLoad();
    void tooManyDigits_data();
    void tooManyDigits();
    void tariffFailureChangesNothing();
    void recompute();
    void errorReport();
    void window();
    void workTablesAsInSchema();

private:
    void reset();
    QString writeFile(const QString &name, const QByteArray &bytes);
    // Parameters of the database testdb::fresh last created; the testdb helpers query through
    // these, outside conn_.
    testdb::Params p_;
    // The connection the code under test works on.
    std::unique_ptr<db::Connection> conn_;
    // Holds the files writeFile creates and the .txt copies the import writes beside them.
    QTemporaryDir dir_;
    // Working folder at init, restored in cleanup and compared in window() after an import.
    QString startFolder_;
    // Reset in cleanup and re-created in init, so prompts and file choices never leak between test
    // functions.
    std::optional<testdb::Recorder> rec_;   // one per test function
};

// Creates the first database and configures conn_ once; init then replaces the database before
// every test function.
void TstReadingsImport::initTestCase()
{
    QVERIFY(dir_.isValid());
    p_ = testdb::fresh(QStringLiteral("tst_readings_import"));
    conn_ = std::make_unique<db::Connection>();
    testdb::configure(*conn_, p_);
}

// New recorder first, then the saved folder, then a rebuilt database holding only kOffice.
void TstReadingsImport::init()
{
    rec_.emplace();
    startFolder_ = QDir::currentPath();
    reset();
}

// Restores the working folder so a folder change made during one test cannot carry into the next.
void TstReadingsImport::cleanup()
{
    rec_.reset();
    QDir::setCurrent(startFolder_);
}

// Closes conn_, then recreates the database and loads kOffice, so every test starts from the same
// contracts and meters with empty work tables.
void TstReadingsImport::reset()
{
    conn_->close();
    p_ = testdb::fresh(QStringLiteral("tst_readings_import"));
    testdb::exec(p_, QString::fromUtf8(kOffice));
}

// Writes into dir_, truncating any earlier file of the same name, and returns the full path. f is
// closed and flushed when it goes out of scope on return, before the caller imports the path. A
// failed open ends the whole run with qFatal.
QString TstReadingsImport::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = dir_.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

void TstReadingsImport::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QList<int>>("readings");
    QTest::newRow("lf lines, quoted comma") << QByteArray("h\n1,0,N,\"C, 1\",0,1,X,1,5,0,1\n") << QString()
                                            << QList<int>{1, 5};
    // Blank lines are skipped and the last record needs no line end. An empty reading parses as 0,
    // so record 8 gives 8, 0, and empty middle values are accepted.
    QTest::newRow("no final line end, blank lines")
        << QByteArray("h\r\n\r\n7,,N,C,,,,,12,,\r\n\r\n8,,N,C,,,,,,,") << QString() << QList<int>{7, 12, 8, 0};
    // Doubled quotes inside a quoted name, an LF inside a quoted address that does not end the
    // record, and a quoted reading with spaces around 33 that still parses.
    QTest::newRow("quotes doubled and a line end inside quotes")
        << QByteArray("h\n9,0,\"A \"\"B\"\"\",\"C\nD\",0,1,X,1,\" 33 \",0,1\n") << QString() << QList<int>{9, 33};
    QTest::newRow("empty") << QByteArray() << QString() << QList<int>{};
    QTest::newRow("header only") << QByteArray("h\r\n") << QString() << QList<int>{};
    QTest::newRow("blank lines only") << QByteArray("h\r\n\r\n\n") << QString() << QList<int>{};
    QTest::newRow("reading of blanks")
        << QByteArray("h\n1,0,N,C,0,1,X,1,5,0,1\n2,0,N,C,0,1,X,1,   ,0,1\n")
        << QStringLiteral("El fichero de lecturas no es válido. Línea 3: la lectura \"   \" no es un número entero.")
        << QList<int>{};
    QTest::newRow("quoted reading of blanks")
        << QByteArray("h\n2,0,N,C,0,1,X,1,\" \",0,1\n")
        << QStringLiteral("El fichero de lecturas no es válido. Línea 2: la lectura \" \" no es un número entero.")
        << QList<int>{};
    // The explicit length 49 keeps the bytes after the embedded NUL, which the char* constructor
    // would cut off. The blank third line makes the NUL line number 4.
    QTest::newRow("nul byte")
        << QByteArray("h\n1,0,N,C,0,1,X,1,5,0,1\n\n2,0,N\0O,C,0,1,X,1,5,0,1\n", 49)
        << QStringLiteral("El fichero de lecturas no es válido. Línea 4: contiene un carácter nulo.") << QList<int>{};
    QTest::newRow("ten values") << QByteArray("h\n1,0,N,C,0,1,X,1,5,0\n")
                                << QStringLiteral("El fichero de lecturas no es válido. Línea 2: se esperaban 11 "
                                                  "valores separados por comas y hay 10.")
                                << QList<int>{};
    QTest::newRow("reading not a number")
        << QByteArray("h\n1,0,N,C,0,1,X,1,5,0,1\n2,0,N,C,0,1,X,1,5a,0,1\n")
        << QStringLiteral("El fichero de lecturas no es válido. Línea 3: la lectura \"5a\" no es un número entero.")
        << QList<int>{};
    QTest::newRow("contract empty")
        << QByteArray("h\n,0,N,C,0,1,X,1,5,0,1\n")
        << QStringLiteral("El fichero de lecturas no es válido. Línea 2: el contrato \"\" no es un número entero.")
        << QList<int>{};
    // 36 characters is one over the 35 allowed for a name; the address row below uses 31 against
    // 30.
    QTest::newRow("name too long")
        << QByteArray("h\n1,0,") + QByteArray(36, 'N') + ",C,0,1,X,1,5,0,1\n"
        << QStringLiteral("El fichero de lecturas no es válido. Línea 2: el nombre tiene más de 35 caracteres.")
        << QList<int>{};
    QTest::newRow("address too long")
        << QByteArray("h\n1,0,N,") + QByteArray(31, 'C') + ",0,1,X,1,5,0,1\n"
        << QStringLiteral("El fichero de lecturas no es válido. Línea 2: la dirección tiene más de 30 caracteres.")
        << QList<int>{};
    QTest::newRow("unclosed quote")
        << QByteArray("h\n1,0,\"N,C,0,1,X,1,5,0,1\n")
        << QStringLiteral("El fichero de lecturas no es válido. Línea 2: falta la comilla que cierra un valor.")
        << QList<int>{};
}

// The final check ties headerless to records: it is empty exactly when no record was parsed, which
// includes every error row.
void TstReadingsImport::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, readings);
    const ReadingsFile f = parseReadingsFile(bytes);
    QTEST(f.error, "error");
    QList<int> got;
    for (const ReadingRecord &r : f.records)
        got << r.contract << r.reading;
    QCOMPARE(got, readings);
    QCOMPARE(f.headerless.isEmpty(), readings.isEmpty());
}

// The headerless copy holds the records as written, each ended by CR LF.
void TstReadingsImport::parseKeepsRecords()
{
    const ReadingsFile f = parseReadingsFile("h\n9,0,\"A \"\"B\"\"\",\"C\nD\",0,1,X,1,33,0,1\n\n10,0,N,C,0,1,X,1,4,0,1");
    QCOMPARE(f.headerless, QByteArray("9,0,\"A \"\"B\"\"\",\"C\nD\",0,1,X,1,33,0,1\r\n10,0,N,C,0,1,X,1,4,0,1\r\n"));
    QCOMPARE(f.records.at(1).line, 5);
}

void TstReadingsImport::decode()
{
    // Windows-1252 bytes and their UTF-8 spelling decode alike. The literal is split after \xd1
    // because a following A would be read as part of the hex escape.
    QCOMPARE(decodeReadingsText("PE\xd1" "A \x80"), QStringLiteral("PEÑA €"));
    QCOMPARE(decodeReadingsText("PE\xc3\x91" "A"), QStringLiteral("PEÑA"));
    // A leading UTF-8 byte order mark is dropped.
    QCOMPARE(decodeReadingsText("\xef\xbb\xbfh"), QStringLiteral("h"));
}

// Every kind of line of one file: one refusal per refused contract (its first failing check), the
// accepted ones priced on the block tariff and written to the current meter only.
void TstReadingsImport::import()
{
    const QString path = writeFile(QStringLiteral("lecturas.csv"), goodFile());
    // Amounts use the tariff blocks multiplied by the contract's persons, as the figures show.
    // 2001 has 4 persons: 132−100=32 gives 20×0.25 + 12×0.50 = 11.00. 2010 has 1: 310−290=20 gives
    // 1.25 + 2.50 + 10×1.00 = 13.75. 2009 is priced on meter 10 (210−200=10, 2 persons, 2.50), not
    // on the removed meter 9.
    const ReadingsImportResult r = importReadings(*conn_, path);
    // Of the 16 lines, 3 are accepted and 6 refused. The other 7 count as neither: readings 0 and
    // empty, a reading equal to the previous, the closed contract, unknown 9999, no current meter,
    // and the overridden first 2010 line.
    QCOMPARE(r.lines, 16);
    QCOMPARE(r.accepted, 3);
    QCOMPARE(r.refused, 6);
    // 2002 gives 105−120 = −15. 2006 is both broken and on a paralysed route but gets only the
    // broken message, its first failing check.
    QCOMPARE(testdb::column(p_, QStringLiteral("select contrato || ' ' || error from metro_lectura_error "
                                               "order by contrato")),
             (QStringList{QStringLiteral("2002 Consumo negativo (-15)"), QStringLiteral("2005 El servicio está paralizado"),
                          QStringLiteral("2006 El metro está roto"), QStringLiteral("2007 El servicio está paralizado"),
                          QStringLiteral("2011 El contrato no tiene personas"),
                          QStringLiteral("2012 El contrato no tiene personas")}));
    QCOMPARE(testdb::column(p_, QStringLiteral("select concat_ws(' ', contrato, lectura, consumo, importe) "
                                               "from metro_lectura_ok order by contrato")),
             (QStringList{QStringLiteral("2001 132 32 11.00"), QStringLiteral("2009 210 10 2.50"),
                          QStringLiteral("2010 310 20 13.75")}));
    // Only the accepted contracts' current meters change. Meter 4 keeps 77/5/9.99 because 2004's
    // reading equals its previous 80, and the removed meters 9 and 15 are untouched.
    QCOMPARE(testdb::value(p_, QString::fromLatin1(kMeters)),
             QStringLiteral("1/132/32/11.00 2/7/1/1.00 3/0/0.00 4/77/5/9.99 5/0/0.00 6/3/4.50 7/0/0.00 8/0/0.00 "
                            "9/99/3/3.00 10/210/10/2.50 11/310/20/13.75 12/0/0.00 13/0/0.00 14/0/0.00 15/5/0/0.00"));
    // metro_lectura holds the file's lines less the readings of 0; the copy stays beside the file.
    QCOMPARE(testdb::value(p_, QStringLiteral("select count(*) from metro_lectura")), QStringLiteral("14"));
    // The copy is the input path with .txt appended, holding the file less its header line.
    QCOMPARE(r.copyPath, path + QStringLiteral(".txt"));
    QFile copy(r.copyPath);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // goodFile's records already end in CR LF, so the copy equals the bytes after the header byte
    // for byte.
    QCOMPARE(copy.readAll(), goodFile().mid(int(qstrlen(kHeader))));
    // The work tables belong to the connection's role.
    QCOMPARE(testdb::column(p_, QStringLiteral("select distinct tableowner from pg_tables "
                                               "where tablename like 'metro_lectura%'")),
             QStringList{QStringLiteral("Vestu")});

    // Imported again: same meters, the refusals of this run only.
    importReadings(*conn_, writeFile(QStringLiteral("otra.csv"), QByteArray(kHeader) + line("2001", "140")));
    // The second import still measures from 100: 140−100=40 for 4 persons gives 20×0.25 + 20×0.50
    // = 15.00.
    QCOMPARE(testdb::value(p_, QStringLiteral("select concat_ws('/', lecturaactual, consumo, importe) from metro "
                                              "where idmetro = 1")),
             QStringLiteral("140/40/15.00"));
    // The refusal table holds this run's refusals only: none, since 2001 was accepted.
    QCOMPARE(testdb::value(p_, QStringLiteral("select count(*) from metro_lectura_error")), QStringLiteral("0"));
}

void TstReadingsImport::windows1252()
{
    // The name is written in Windows-1252. metro_lectura must store it decoded, and the .txt copy
    // must carry it as UTF-8.
    const QByteArray bytes = QByteArray(kHeader) + line("2001", "110", "PE\xd1" "A");
    const QString path = writeFile(QStringLiteral("ansi.csv"), bytes);
    importReadings(*conn_, path);
    QCOMPARE(testdb::value(p_, QStringLiteral("select nombre from metro_lectura")), QStringLiteral("PEÑA"));
    // 110−100=10 for 4 persons stays inside the first block, whose limit is 20: 10×0.25 = 2.50.
    QCOMPARE(testdb::value(p_, QStringLiteral("select concat_ws('/', lecturaactual, consumo, importe) from metro "
                                              "where idmetro = 1")),
             QStringLiteral("110/10/2.50"));
    QFile copy(path + QStringLiteral(".txt"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll().contains("PE\xc3\x91" "A"));
}

void TstReadingsImport::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    // Each file holds a valid record before the bad one, so a late error must still refuse the
    // whole file. Messages are matched as substrings of the thrown text.
    QTest::newRow("reading of blanks") << QByteArray(kHeader) + line("2001", "132") + line("2002", "  ")
                                       << QStringLiteral("Línea 3: la lectura \"  \" no es un número entero.");
    // The explicit length 4 keeps the NUL inside the reading.
    QTest::newRow("nul byte") << QByteArray(kHeader) + line("2001", "132") + line("2002", QByteArray("1\0" "05", 4))
                              << QStringLiteral("Línea 3: contiene un carácter nulo.");
    QTest::newRow("wrong column count") << QByteArray(kHeader) + line("2001", "132") + "2002,0,N,C,0,1,X,1,5\r\n"
                                        << QStringLiteral("Línea 3: se esperaban 11 valores");
    // The reading has a letter O between the digits.
    QTest::newRow("reading not numeric") << QByteArray(kHeader) + line("2001", "1O2")
                                         << QStringLiteral("Línea 2: la lectura \"1O2\" no es un número entero.");
}

// A malformed file changes nothing: not the meters, not the refusals of the last import, no copy.
void TstReadingsImport::malformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    // A good import first sets the meters and leaves 6 refusals, the state the failed import must
    // leave as it was.
    importReadings(*conn_, writeFile(QStringLiteral("antes.csv"), goodFile()));
    const QString meters = testdb::value(p_, QString::fromLatin1(kMeters));
    const QString path = writeFile(QStringLiteral("mal.csv"), bytes);
    // Removes any copy left by an earlier data row, so the final check sees only what this attempt
    // wrote.
    QFile::remove(path + QStringLiteral(".txt"));
    try {
        importReadings(*conn_, path);
        QFAIL("a malformed file was imported");
    } catch (const db::Error &e) {
        // On failure the actual message is printed.
        QVERIFY2(e.message().contains(error), qPrintable(e.message()));
    }
    QCOMPARE(testdb::value(p_, QString::fromLatin1(kMeters)), meters);
    QCOMPARE(testdb::value(p_, QStringLiteral("select count(*) from metro_lectura_error")), QStringLiteral("6"));
    QVERIFY(!QFile::exists(path + QStringLiteral(".txt")));
}

// An empty file, or a header alone, loads nothing: the meters stay, the last refusals go.
void TstReadingsImport::nothingToLoad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("header only") << QByteArray(kHeader);
}

void TstReadingsImport::nothingToLoad()
{
    QFETCH(QByteArray, bytes);
    importReadings(*conn_, writeFile(QStringLiteral("antes.csv"), goodFile()));
    const QString meters = testdb::value(p_, QString::fromLatin1(kMeters));
    // Unlike a malformed file, an empty one is a successful import. It leaves the meters alone but
    // empties all three work tables, the refusals of the earlier import included.
    const ReadingsImportResult r = importReadings(*conn_, writeFile(QStringLiteral("vacio.csv"), bytes));
    QCOMPARE(r.lines, 0);
    QCOMPARE(r.accepted + r.refused, 0);
    QCOMPARE(testdb::value(p_, QString::fromLatin1(kMeters)), meters);
    for (const char *t : {"metro_lectura", "metro_lectura_error", "metro_lectura_ok"})
        QCOMPARE(testdb::value(p_, QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), QStringLiteral("0"));
}

// A reading with more whole digits than its meter's register is refused, not billed.
void TstReadingsImport::tooManyDigits_data()
{
    // The meter column is lecturaactual/consumo/importe. A refused reading leaves lecturaactual
    // NULL, hence two parts. For fits, 9999−100=9899 for 4 persons gives 5.00 + 10.00 + 9859×1.00
    // = 9874.00.
    QTest::addColumn<QByteArray>("reading");
    QTest::addColumn<QString>("meter");
    QTest::addColumn<QString>("error");
    QTest::newRow("fits") << QByteArray("9999") << "9999/9899/9874.00" << "";
    QTest::newRow("one digit too many") << QByteArray("99999") << "0/0.00"
                                        << "2001 La lectura tiene más de 4 dígitos enteros";
    // 2147483647 is the largest 32-bit int, so the reading parses and the refusal comes from the
    // digit check.
    QTest::newRow("largest integer") << QByteArray("2147483647") << "0/0.00"
                                     << "2001 La lectura tiene más de 4 dígitos enteros";
}

void TstReadingsImport::tooManyDigits()
{
    QFETCH(QByteArray, reading);
    QFETCH(QString, error);
    // Gives meter 1 of contract 2001 a type whose register has 4 whole digits.
    testdb::exec(p_, QStringLiteral("insert into tipometro (idtipometro, modelo, digitosenteros) values (1, 'M', 4);"
                                    "update metro set idtipometro = 1 where idmetro = 1"));
    importReadings(*conn_, writeFile(QStringLiteral("digitos.csv"), QByteArray(kHeader) + line("2001", reading)));
    QTEST(testdb::value(p_, QStringLiteral("select concat_ws('/', lecturaactual, consumo, importe) from metro "
                                           "where idmetro = 1")),
          "meter");
    QCOMPARE(testdb::value(p_, QStringLiteral("select coalesce(string_agg(contrato || ' ' || error, ','), '') "
                                              "from metro_lectura_error")),
             error);
    QCOMPARE(billing::readingFitsMeter(9999, 4), true);
    QCOMPARE(billing::readingFitsMeter(10000, 4), false);
    // A register of 0 digits puts no limit on the reading.
    QCOMPARE(billing::readingFitsMeter(10000, 0), true);
}

// A failure after the work began (no tariff to price with) rolls everything back.
void TstReadingsImport::tariffFailureChangesNothing()
{
    // The first import sets the meters and 6 refusals. Deleting every tariff then makes pricing
    // fail. The loop runs the import when i is 0 and a recompute when i is 1; each must throw the
    // tariff message, change neither meters nor refusals, and leave no transaction open.
    importReadings(*conn_, writeFile(QStringLiteral("antes.csv"), goodFile()));
    const QString meters = testdb::value(p_, QString::fromLatin1(kMeters));
    testdb::exec(p_, QStringLiteral("delete from metro_tarifas"));
    for (int i = 0; i < 2; ++i) {
        try {
            if (i == 0)
                importReadings(*conn_, writeFile(QStringLiteral("nueva.csv"), QByteArray(kHeader) + line("2001", "150")));
            else
                recomputeAllMeters(*conn_);
            QFAIL("priced without a tariff");
        } catch (const db::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Ocurrió un error en los cálculos. Puede ser en las tarifas."));
        }
        QCOMPARE(testdb::value(p_, QString::fromLatin1(kMeters)), meters);
        QCOMPARE(testdb::value(p_, QStringLiteral("select count(*) from metro_lectura_error")), QStringLiteral("6"));
        QVERIFY(!conn_->inTransaction());
    }
}

// Only amounts change: from the stored consumption, 0 when not above 0; a contract without persons
// keeps its amount and is listed.
void TstReadingsImport::recompute()
{
    // Stored consumptions are set directly, because recompute prices from consumo and leaves
    // readings alone.
    testdb::exec(p_, QStringLiteral(
        "update metro set consumo = 32 where idmetro = 1;"      // 4 persons: 11.00
        "update metro set consumo = 0, importe = 7 where idmetro = 4;"
        "update metro set consumo = 30, importe = 2 where idmetro = 12;" // no persons
        "update metro set consumo = -3, importe = 2 where idmetro = 13;"));
    // 13 matches the meters whose idmesanofin is 0, so 9 and 15 keep their amounts. Meter 2 with 1
    // for 2 persons gives 0.25, and broken meter 6 with 3 gives 0.75. Meter 4 at 0 and meter 13 at
    // −3 get 0.00, and 2012's 0 persons raise no refusal there. Meter 12 (2011, no persons) keeps
    // 2.00 and is the one refusal.
    const RecomputeResult r = recomputeAllMeters(*conn_);
    QCOMPARE(r.meters, 13);
    QCOMPARE(r.refused, 1);
    QCOMPARE(testdb::value(p_, QString::fromLatin1(kMeters)),
             QStringLiteral("1/32/11.00 2/7/1/0.25 3/0/0.00 4/77/0/0.00 5/0/0.00 6/3/0.75 7/0/0.00 8/0/0.00 "
                            "9/99/3/3.00 10/0/0.00 11/0/0.00 12/30/2.00 13/-3/0.00 14/0/0.00 15/5/0/0.00"));
    QCOMPARE(testdb::column(p_, QStringLiteral("select contrato || ' ' || error from metro_lectura_error")),
             QStringList{QStringLiteral("2011 El contrato no tiene personas")});
}

void TstReadingsImport::errorReport()
{
    // The import leaves refusals for 2002 and 2006 among others. The report must show them with
    // the office headings and the period held in mesano.
    importReadings(*conn_, writeFile(QStringLiteral("lecturas.csv"), goodFile()));
    TfrmErrorImporta report(*conn_);
    QVERIFY2(report.preparar(), qPrintable(report.rptErrorImporta().errorString()));
    // The prepared report is exported as text lines and joined, so each expected string is
    // searched across the whole output.
    const QString text = rpt::exportLines(report.rptErrorImporta().prepared()).join(QLatin1Char('\n'));
    for (const char *s : {"Empresa de Acueductos y Alcantarillado:", "ACUEDUCTO SUR", "UEB NORTE", "PLAYA",
                          "Enero/2025", "ERRORES EN IMPORTACIÓN DE LECTURAS DE METROS CONTADORES", "Contrato",
                          "Descripción del error", "2002", "Consumo negativo (-15)", "2006", "El metro está roto"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);

    // Printed when empty too.
    recomputeAllMeters(*conn_);
    // After this delete there is nothing to list, yet the report must still prepare and print a
    // single page.
    testdb::exec(p_, QStringLiteral("delete from metro_lectura_error"));
    QVERIFY(report.preparar());
    QCOMPARE(report.rptErrorImporta().prepared().pageCount(), 1);
}

// The window: a cancelled dialog loads nothing, empties the last refusals and ends with "Proceso
// terminado"; an import ends with it too and the working folder back; a malformed file shows its
// message and changes nothing.
void TstReadingsImport::window()
{
    TfrmImportaLectura w(*conn_);
    QString chosen;
    // Open requests get chosen and save requests an empty name. While chosen is empty, the click
    // acts as a cancelled dialog.
    rec_->choose = [&](const sys::FileRequest &request) { return request.save ? QString() : chosen; };
    importReadings(*conn_, writeFile(QStringLiteral("antes.csv"), goodFile()));
    const QString meters = testdb::value(p_, QString::fromLatin1(kMeters));
    // Cancelled: one Information prompt, the meters unchanged, the refusals emptied.
    w.Button1->click();
    QCOMPARE(rec_->log, QStringList{QStringLiteral("Proceso terminado")});
    QCOMPARE(rec_->kinds, QList<sys::Prompts::Kind>{sys::Prompts::Kind::Information});
    QCOMPARE(testdb::value(p_, QString::fromLatin1(kMeters)), meters);
    QCOMPARE(testdb::value(p_, QStringLiteral("select count(*) from metro_lectura_error")), QStringLiteral("0"));
    rec_->clear();

    // The file sits in another folder, so the working folder check after the import shows that the
    // folder was put back.
    QTemporaryDir other;
    chosen = other.filePath(QStringLiteral("lecturas.csv"));
    QFile f(chosen);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(goodFile());
    f.close();
    w.Button1->click();
    QCOMPARE(rec_->log, QStringList{QStringLiteral("Proceso terminado")});
    QCOMPARE(QDir::currentPath(), startFolder_);
    // Meter 1 is priced again from 132 against 100 for 4 persons: 11.00.
    QCOMPARE(testdb::value(p_, QStringLiteral("select importe from metro where idmetro = 1")), QStringLiteral("11.00"));

    rec_->clear();
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Three values where eleven are expected.
    f.write(QByteArray(kHeader) + "1,2,3\r\n");
    f.close();
    const QString after = testdb::value(p_, QString::fromLatin1(kMeters));
    w.Button1->click();
    // A single prompt carries the parser's message, and the meters stay as they were before the
    // click.
    QCOMPARE(rec_->log.size(), 1);
    QVERIFY2(rec_->log.first().contains(QStringLiteral("Línea 2: se esperaban 11 valores")), qPrintable(rec_->log.first()));
    QCOMPARE(testdb::value(p_, QString::fromLatin1(kMeters)), after);
    QCOMPARE(QDir::currentPath(), startFolder_);

    rec_->clear();
    // Button4 also ends with exactly one Information prompt.
    w.Button4->click();
    QCOMPARE(rec_->log, QStringList{QStringLiteral("Proceso terminado")});
    QCOMPARE(rec_->kinds, QList<sys::Prompts::Kind>{sys::Prompts::Kind::Information});
}

// The work tables the import creates are the ones the schema creates.
void TstReadingsImport::workTablesAsInSchema()
{
    // The DDL the import runs must appear verbatim in the schema file, so the two cannot drift
    // apart. Recreating the tables must then leave exactly three tables named metro_lectura%.
    QFile f(testdb::sourcePath(QStringLiteral("db/tornak.sql")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString schema = QString::fromUtf8(f.readAll());
    const QString tables = billing::readingWorkTablesSql();
    QVERIFY(tables.startsWith(QLatin1String("CREATE TABLE metro_lectura (")));
    QVERIFY2(schema.contains(tables), qPrintable(tables));
    billing::recreateReadingWorkTables(*conn_);
    QCOMPARE(testdb::value(p_, QStringLiteral("select count(*) from pg_tables where tablename like 'metro_lectura%'")),
             QStringLiteral("3"));
}

QTEST_MAIN(TstReadingsImport)
#include "tst_readings_import.moc"
