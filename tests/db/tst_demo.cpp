// The demo office (db/demo.sql) and the large-office generator (bench/gen_office.sql, run here
// with a small size through psql): both must give a consistent office in the middle of entering
// the work month's readings. Amounts and password codes are recomputed here independently.

#include "testdb.h"

#include <QDate>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace {

const char *const kAdminPassword = "Acueducto2025";
const char *const kOtherUser = "operador";
const char *const kOtherPassword = "Lectura7913";

// --- password code and rules, written from their description -----------------------------------

QString codeOf(const QString &password)
{
    // Encoding to windows-1252 first makes every character one byte, so an accented letter adds
    // one digit to the code rather than the two bytes it would take in UTF-8.
    QStringEncoder enc("windows-1252");
    const QByteArray bytes = enc.encode(password);
    QString out;
    for (unsigned char b : bytes) {
        // Each byte is multiplied by 180 and only the second decimal digit of the product is kept.
        // For example 'a' is 97, 97 × 180 = 17460, giving '7'. A zero byte gives "0", whose mid(1,
        // 1) is empty, so it adds nothing.
        const QString product = QString::number(int(b) * 180);
        out += product.mid(1, 1);
        // The code stops at 50 digits, so bytes past the fiftieth do not affect it.
        if (out.size() == 50)
            break;
    }
    return out;
}

// Checks the rules in order and returns false at the first one broken; true means every rule
// passed for this user.
bool validPassword(const QString &user, const QString &pw)
{
    if (pw.size() < 8)
        return false;
    bool digit = false, letter = false;
    for (QChar c : pw) {
        // Only ASCII digits and letters set the flags; accented letters count as neither.
        digit = digit || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        letter = letter || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    }
    if (!digit || !letter)
        return false;
    // contains() is case-sensitive, so only the all-lower and all-upper spellings of the user name
    // are rejected; a mixed-case spelling is not matched here.
    if (!user.isEmpty() && (pw.contains(user.toLower()) || pw.contains(user.toUpper())))
        return false;
    // i + 3 < size keeps pw[i + 3] in range; four equal characters in a row anywhere, such as
    // "xxxx", reject the password.
    for (int i = 0; i + 3 < pw.size(); ++i)
        if (pw[i] == pw[i + 1] && pw[i] == pw[i + 2] && pw[i] == pw[i + 3])
            return false;
    // Builds the ascending digit runs "0123" when d is 0 up to "6789" when d is 6, and rejects a
    // password containing any of them.
    for (int d = 0; d <= 6; ++d) {
        QString series;
        for (int k = 0; k < 4; ++k)
            series += QChar('0' + d + k);
        if (pw.contains(series))
            return false;
    }
    return true;
}

// --- block tariff ------------------------------------------------------------------------------

struct Block {
    // desde and hasta bound a block of per-person consumption, and tarifa is the price per unit
    // inside it; hasta == 0 marks the open top block.
    double desde, hasta, tarifa;
};

// Price of one person's share: every closed block below the share adds its whole amount, the block
// holding it (or the open one) prices the rest.
double pricePerPerson(std::vector<Block> blocks, double share)
{
    // Sorting by desde lets the loop add up the lower blocks before it reaches the one holding
    // share. The vector is taken by value, so the caller's order is left as it is.
    std::sort(blocks.begin(), blocks.end(), [](const Block &a, const Block &b) { return a.desde < b.desde; });
    double acc = 0;
    for (const Block &b : blocks) {
        // Example with blocks (0,5,2), (5,10,3), (10,0,4) and share 12: the first block adds 5 × 2
        // = 10 and the second adds 5 × 3 = 15. The open block then prices the rest, 4 × (12 − 10)
        // = 8, for a total of 33.
        if (b.hasta >= share || b.hasta == 0)
            return acc + b.tarifa * (share - b.desde);
        acc += (b.hasta - b.desde) * b.tarifa;
    }
    // NaN is returned when no closed block reaches share and no open block exists.
    return qQNaN();
}

// Cents of the amount of a household, ties to even. `tie` tells that the exact value lies on a
// half cent, where binary arithmetic may round either way.
qint64 amountCents(const std::vector<Block> &blocks, int persons, double consumption, bool *tie)
{
    // Zero or negative consumption is priced 0 before the division by persons, and it is never
    // flagged as a tie.
    if (consumption <= 0) {
        *tie = false;
        return 0;
    }
    // The per-person share is priced, then multiplied back by persons and by 100 to give cents as
    // a double. For example, 2 persons and 24 m3 give a share of 12, priced 33 above, so v = 33 ×
    // 2 × 100 = 6600.
    const double v = pricePerPerson(blocks, consumption / persons) * persons * 100.0;
    *tie = std::fabs(v - std::floor(v) - 0.5) < 1e-6;
    // nearbyint uses the current rounding mode, which by default rounds halves to even: 1234.5
    // becomes 1234 and 1235.5 becomes 1236.
    return qint64(std::nearbyint(v));
}

// Stored amounts become whole cents through llround, which rounds halves away from zero and
// absorbs binary noise in values such as 12.34 × 100.
qint64 cents(const QVariant &v) { return qint64(std::llround(v.toDouble() * 100.0)); }

// --- database access ---------------------------------------------------------------------------

QString g_connectionOf(const QString &tag) { return QStringLiteral("demo_") + tag; }

// Executes sql on the named Qt connection. Any failure calls qFatal with the statement and the
// driver's error, which ends the whole test process, not just the current test function.
// Forward-only mode keeps the driver from caching rows already read.
QSqlQuery run(const QString &connection, const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(connection));
    q.setForwardOnly(true);
    if (!q.exec(sql))
        qFatal("%s\n%s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

// Returns the first column of the first row as text. The result is an empty string when the query
// yields no rows, and also when that value is NULL.
QString one(const QString &connection, const QString &sql)
{
    QSqlQuery q = run(connection, sql);
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace

// Every test with a _data function runs once per row that offices() adds, that is, against the
// demo office and against the generated one. generatorIsDeterministic and resetEmptiesTheOffice
// have no data rows and build their own databases.
class TstDemo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void monthsAndOffice_data() { offices(); }
    void monthsAndOffice();
    void currentMeters_data() { offices(); }
    void currentMeters();
    void meterHistory_data() { offices(); }
    void meterHistory();
    void amountsFollowTheTariff_data() { offices(); }
    void amountsFollowTheTariff();
    void receipts_data() { offices(); }
    void receipts();
    void documentsAndCredits_data() { offices(); }
    void documentsAndCredits();
    void routeStatistics_data() { offices(); }
    void routeStatistics();
    void users_data() { offices(); }
    void users();
    void menuRights_data() { offices(); }
    void menuRights();

    void generatorIsDeterministic();
    void resetEmptiesTheOffice();

private:
    void offices();
    // Parameters of the two databases created in initTestCase; gen_ also serves as the reference
    // that generatorIsDeterministic compares against.
    testdb::Params demo_, gen_;
};

// The row values are the Qt connection names that initTestCase registers, and each test reads its
// connection with QFETCH.
void TstDemo::offices()
{
    QTest::addColumn<QString>("connection");
    QTest::newRow("demo") << g_connectionOf(QStringLiteral("demo"));
    QTest::newRow("generador") << g_connectionOf(QStringLiteral("gen"));
}

// Fills database p by running bench/gen_office.sql through psql, passing contracts and routes to
// the script as psql variables.
static void runGenerator(const testdb::Params &p, int contracts, int routes)
{
    const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    if (psql.isEmpty())
        QFAIL("psql not found");
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through the PGPASSWORD environment variable, so psql does not prompt for
    // it.
    env.insert(QStringLiteral("PGPASSWORD"), p.password);
    proc.setProcessEnvironment(env);
    // -X skips the user's psqlrc, so local settings cannot change the run. ON_ERROR_STOP=1 makes
    // psql stop at the first failing statement and exit non-zero, which the exit-code check below
    // catches.
    proc.start(psql, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                      QStringLiteral("-v"), QStringLiteral("contracts=%1").arg(contracts), QStringLiteral("-v"),
                      QStringLiteral("routes=%1").arg(routes), QStringLiteral("-h"), p.host, QStringLiteral("-p"),
                      QString::number(p.port), QStringLiteral("-U"), p.user, QStringLiteral("-d"), p.database,
                      QStringLiteral("-f"), testdb::sourcePath(QStringLiteral("bench/gen_office.sql"))});
    // Waits up to 300000 ms, five minutes, for the script to finish.
    QVERIFY(proc.waitForFinished(300000));
    // When psql fails, its standard error text becomes the failure message.
    QVERIFY2(proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0,
             proc.readAllStandardError().constData());
}

void TstDemo::initTestCase()
{
    demo_ = testdb::freshDemo(QStringLiteral("tst_demo"));
    gen_ = testdb::fresh(QStringLiteral("tst_demo_gen"));
    // 2000 contracts over 5 routes; monthsAndOffice requires at least 5 routes in each office.
    runGenerator(gen_, 2000, 5);
    testdb::addQtConnection(demo_, g_connectionOf(QStringLiteral("demo")));
    testdb::addQtConnection(gen_, g_connectionOf(QStringLiteral("gen")));
}

void TstDemo::cleanupTestCase()
{
    // database() returns a temporary that is destroyed at the end of the close() statement. No
    // handle to the connection is therefore left when removeDatabase runs.
    for (const QString &tag : {QStringLiteral("demo"), QStringLiteral("gen")}) {
        QSqlDatabase::database(g_connectionOf(tag)).close();
        QSqlDatabase::removeDatabase(g_connectionOf(tag));
    }
}

// The work month is the largest id; 12 closed months before it, consecutive, December followed by
// January of the next year; the office is in the middle of entering readings.
void TstDemo::monthsAndOffice()
{
    QFETCH(QString, connection);
    QSqlQuery q = run(connection, QStringLiteral("select idmesano, idmes, ano from mesano order by idmesano"));
    QList<int> ids, months, years;
    while (q.next()) {
        ids << q.value(0).toInt();
        months << q.value(1).toInt();
        // ano is read as text and converted to an integer for the year arithmetic below.
        years << q.value(2).toString().toInt();
    }
    // Twelve closed months plus the work month.
    QCOMPARE(ids.size(), 13);
    for (int i = 1; i < ids.size(); ++i) {
        QCOMPARE(ids[i], ids[i - 1] + 1);
        // Months follow each other with a wrap, so month 12 of one year must be followed by month
        // 1 of the next, and the year only changes at that point.
        QCOMPARE(months[i], months[i - 1] == 12 ? 1 : months[i - 1] + 1);
        QCOMPARE(years[i], months[i - 1] == 12 ? years[i - 1] + 1 : years[i - 1]);
    }
    // The name the qmesano view gives to the largest id must be the expected work month.
    QCOMPARE(one(connection, QStringLiteral("select mesano from qmesano where idmesano = (select max(idmesano) from mesano)")),
             QStringLiteral("Enero/2025"));

    QCOMPARE(one(connection, QStringLiteral("select count(*) from oficina")), QStringLiteral("1"));
    // The office must be neither prefoliated nor foliated; the query result must be the text
    // "false".
    QCOMPARE(one(connection, QStringLiteral("select prefoliada or foliada from oficina")), QStringLiteral("false"));
    // Every one of these office settings must be positive for the single expression to read
    // "true".
    QCOMPARE(one(connection, QStringLiteral("select mesescalcpromedioconsumo > 0 and mesesmetroroto > 0 and tarifaacu > 0 "
                                            "and tarifaalc > 0 and normaconsumo > 0 and tarifaxnorma > 0 from oficina")),
             QStringLiteral("true"));
    // No route may be processed or stopped while readings are still being entered.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from ruta where procesado or paralizada")), QStringLiteral("0"));
    QVERIFY(one(connection, QStringLiteral("select count(*) from ruta")).toInt() >= 5);
    // Nothing is waiting to be prefoliated, and the next check requires that no delivery, payment,
    // cancellation or advance-payment document is left in process.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from prefoliar")), QStringLiteral("0"));
    QCOMPARE(one(connection, QStringLiteral("select (select count(*) from recibo_entrega where enproceso) "
                                            "+ (select count(*) from recibo_pago where enproceso) "
                                            "+ (select count(*) from recibo_cancelacion where enproceso) "
                                            "+ (select count(*) from pagoadel where enproceso)")),
             QStringLiteral("0"));
    // No receipts yet for the work month.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from recibo where idmesano = (select max(idmesano) from mesano)")),
             QStringLiteral("0"));
    // Catalogs the windows pick from.
    for (const char *t : {"lectorcobrador", "directivo", "tipometro", "metro_causas", "metro_tarifas", "servicio", "meses"})
        QVERIFY2(one(connection, QStringLiteral("select count(*) from %1").arg(QLatin1String(t))).toInt() > 0, t);
    // Every route has contracts; contracts of a route are numbered 1.. in order.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from ruta r where not exists "
                                            "(select 1 from contrato c where c.idruta = r.idruta)")),
             QStringLiteral("0"));
    // For each route, the row count n, the largest consecutivo m and the distinct count d must all
    // agree. Consecutives 1, 2, 4 give n = 3 and m = 4, and 1, 1, 2 give n = 3 and d = 2; both are
    // counted as wrong.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from (select idruta, count(*) n, max(consecutivo) m, "
                                            "count(distinct consecutivo) d from contrato group by idruta) s "
                                            "where n <> m or n <> d")),
             QStringLiteral("0"));
    // Every contract must belong to an existing route and have a non-empty name and address, and
    // the name must be all upper case.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from contrato where idruta not in (select idruta from ruta) "
                                            "or length(nombre) = 0 or length(direccion) = 0 or nombre <> upper(nombre)")),
             QStringLiteral("0"));
}

// Open metered contracts have exactly one current meter; flat-rate and closed ones none. Some
// current meters already have the month's reading, others do not; broken ones are billed by average.
void TstDemo::currentMeters()
{
    QFETCH(QString, connection);
    // A current meter is one with idmesanofin = 0. Open contracts billed as '1' or '2' must have
    // exactly one; every other contract, closed or flat-rate, must have none.
    QCOMPARE(one(connection, QStringLiteral(
                 "select count(*) from contrato c where (select count(*) from metro m where m.contrato = c.contrato "
                 "and m.idmesanofin = 0) <> case when not c.cerrado and c.tipofacturado in ('1','2') then 1 else 0 end")),
             QStringLiteral("0"));
    // Meters exist only on contracts whose servacu is 'S'.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from metro m join contrato c on c.contrato = m.contrato "
                                            "where c.servacu <> 'S'")),
             QStringLiteral("0"));
    // Both kinds of billing, closed contracts, and services other than yes.
    for (const char *cond : {"tipofacturado = '0' and not cerrado", "tipofacturado = '1'", "tipofacturado = '2'",
                             "cerrado", "servalc = 'N'", "servalc = 'P'"})
        QVERIFY2(one(connection, QStringLiteral("select count(*) from contrato where %1").arg(QLatin1String(cond))).toInt() > 0,
                 cond);
    // Counts read and unread current meters; unread excludes broken ones, which the later check
    // requires to have no reading. Both kinds must be present for the office to be mid-entry.
    const int read = one(connection, QStringLiteral("select count(*) from metro where idmesanofin = 0 and lecturaactual is not null")).toInt();
    const int unread = one(connection, QStringLiteral("select count(*) from metro where idmesanofin = 0 and lecturaactual is null and not roto")).toInt();
    QVERIFY(read > 0);
    QVERIFY(unread > 0);
    // A meter without a reading carries no amount of the month; broken meters match their contracts.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from metro where lecturaactual is null and not roto "
                                            "and (consumo <> 0 or importe <> 0)")),
             QStringLiteral("0"));
    // A current meter is broken exactly when its contract is billed as '2'. A broken meter must
    // have no current reading and a cause listed in metro_causas, and its npersonasanterior must
    // equal the contract's persons.
    QCOMPARE(one(connection, QStringLiteral(
                 "select count(*) from metro m join contrato c on c.contrato = m.contrato where m.idmesanofin = 0 and "
                 "(m.roto <> (c.tipofacturado = '2') or (m.roto and (m.lecturaactual is not null or m.causa is null "
                 "or m.causa not in (select causa from metro_causas) or m.npersonasanterior <> c.npersonas)))")),
             QStringLiteral("0"));
    // Meter models exist, installation happened before the kept months, serial numbers differ.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from metro where idtipometro not in (select idtipometro from tipometro) "
                                            "or idmesanoini >= (select min(idmesano) from mesano) or fechainst is null")),
             QStringLiteral("0"));
    // count(distinct) skips NULLs, so a meter without a serial number also makes this difference
    // positive.
    QCOMPARE(one(connection, QStringLiteral("select count(*) - count(distinct numeroserie) from metro")), QStringLiteral("0"));
    // Readings stay within the register of the model.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from metro m join tipometro t using (idtipometro) "
                                            "where greatest(m.lecturaactual, m.lecturaanterior) >= power(10, t.digitosenteros)")),
             QStringLiteral("0"));
}

// Twelve closed months of history for every current meter, with readings that follow on.
void TstDemo::meterHistory()
{
    QFETCH(QString, connection);
    // Every current meter needs exactly 12 history rows, covering the months from max − 12 to max
    // − 1.
    QCOMPARE(one(connection, QStringLiteral(
                 "select count(*) from metro m where m.idmesanofin = 0 and (select count(*) from metro_consumo h where "
                 "h.idmetro = m.idmetro and h.idmesano between (select max(idmesano) - 12 from mesano) "
                 "and (select max(idmesano) - 1 from mesano)) <> 12")),
             QStringLiteral("0"));
    // History never reaches the work month and never refers to a month missing from mesano.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from metro_consumo where idmesano >= (select max(idmesano) from mesano) "
                                            "or idmesano not in (select idmesano from mesano)")),
             QStringLiteral("0"));
    // Ordering by meter and then by month puts each meter's months in sequence, so the loop can
    // compare each row with the one before.
    QSqlQuery q = run(connection, QStringLiteral(
        "select h.idmetro, h.lecturaactual, h.consumo, h.npersonas, c.npersonas, m.lecturaanterior, m.lecturaactual, m.consumo, m.roto "
        "from metro_consumo h join metro m on m.idmetro = h.idmetro join contrato c on c.contrato = m.contrato "
        "order by h.idmetro, h.idmesano"));
    // meter holds the previous row's meter id. It starts at -1, so the first row is never compared
    // with anything.
    int meter = -1;
    qint64 previous = 0;
    int rows = 0;
    struct Current {
        QVariant anterior, actual, consumo;
        bool roto;
        qint64 last;
    };
    // Holds, per meter, its current fields plus a last reading. Each row overwrites the entry, so
    // after the loop last holds the reading of the meter's latest history month.
    std::map<int, Current> current;
    while (q.next()) {
        ++rows;
        const int id = q.value(0).toInt();
        const qint64 reading = q.value(1).toLongLong();
        // The persons recorded in history must equal the contract's current persons.
        QCOMPARE(q.value(3).toInt(), q.value(4).toInt());
        QVERIFY(q.value(2).toDouble() >= 0);
        // Within one meter, a month's consumption is its reading minus the previous month's:
        // readings 120 and then 135 require a consumption of 15. The first row of each meter is
        // only checked for sign.
        if (id == meter)
            QCOMPARE(double(reading - previous), q.value(2).toDouble());
        meter = id;
        previous = reading;
        current[id] = Current{q.value(5), q.value(6), q.value(7), q.value(8).toBool(), reading};
    }
    QVERIFY(rows > 0);
    for (const auto &[id, c] : current) {
        // The meter's previous reading must continue from its last closed month.
        QCOMPARE(c.anterior.toLongLong(), c.last);
        // Only a meter already read this month is checked for consumption = current reading −
        // previous reading.
        if (!c.actual.isNull())
            QCOMPARE(c.consumo.toDouble(), double(c.actual.toLongLong() - c.anterior.toLongLong()));
    }
}

// History amounts, the month's amounts of read meters and the broken meters' estimate, recomputed.
void TstDemo::amountsFollowTheTariff()
{
    QFETCH(QString, connection);
    std::vector<Block> blocks;
    QSqlQuery t = run(connection, QStringLiteral("select desde, hasta, tarifa from metro_tarifas"));
    while (t.next())
        blocks.push_back({t.value(0).toDouble(), t.value(1).toDouble(), t.value(2).toDouble()});
    QVERIFY(blocks.size() >= 2);
    // At least one open block (hasta == 0) is required, so pricePerPerson does not return NaN for
    // large shares.
    QVERIFY(std::any_of(blocks.begin(), blocks.end(), [](const Block &b) { return b.hasta == 0; }));

    QStringList wrong;
    // Recomputes an amount and compares it with the stored value in cents. A difference is
    // accepted only when the exact value lies on a half cent and the stored value is off by one
    // cent. Mismatches are collected rather than failing at once, so the final message gives their
    // count and the first example.
    auto check = [&](const QString &what, int n, double c, const QVariant &stored) {
        bool tie = false;
        const qint64 expected = amountCents(blocks, n, c, &tie);
        const qint64 got = cents(stored);
        if (got != expected && !(tie && std::abs(got - expected) == 1))
            wrong << QStringLiteral("%1: %2 persons, %3 m3: %4 cents instead of %5")
                         .arg(what).arg(n).arg(c).arg(got).arg(expected);
    };

    int openBlockUsed = 0;
    QSqlQuery h = run(connection, QStringLiteral("select idmetro, idmesano, npersonas, consumo, importe from metro_consumo"));
    while (h.next()) {
        const double c = h.value(3).toDouble();
        const int n = h.value(2).toInt();
        // Counts history rows whose per-person consumption is above 10, and at least one such row
        // is required.
        if (c / n > 10)
            ++openBlockUsed;
        check(QStringLiteral("metro %1 mes %2").arg(h.value(0).toString(), h.value(1).toString()), n, c, h.value(4));
    }
    QVERIFY(openBlockUsed > 0);

    QSqlQuery m = run(connection, QStringLiteral("select m.idmetro, c.npersonas, m.consumo, m.importe from metro m "
                                                 "join contrato c on c.contrato = m.contrato "
                                                 "where m.idmesanofin = 0 and m.lecturaactual is not null"));
    while (m.next())
        check(QStringLiteral("metro %1 del mes").arg(m.value(0).toString()), m.value(1).toInt(), m.value(2).toDouble(),
              m.value(3));

    // The number of closed months averaged for a broken meter.
    const int months = one(connection, QStringLiteral("select mesescalcpromedioconsumo from oficina")).toInt();
    QSqlQuery b = run(connection, QStringLiteral("select m.idmetro, c.npersonas, m.consumo, m.importe from metro m "
                                                 "join contrato c on c.contrato = m.contrato where m.idmesanofin = 0 and m.roto"));
    int broken = 0;
    while (b.next()) {
        ++broken;
        const int n = b.value(1).toInt();
        // Takes the meter's latest `months` history rows, newest first; fewer rows come back if
        // the history is shorter.
        QSqlQuery last = run(connection, QStringLiteral("select consumo, npersonas from metro_consumo where idmetro = %1 "
                                                        "order by idmesano desc limit %2")
                                             .arg(b.value(0).toString())
                                             .arg(months));
        double sum = 0;
        int k = 0;
        while (last.next()) {
            // Each month's consumption is divided by that month's persons, so the average is per
            // person.
            sum += last.value(0).toDouble() / last.value(1).toDouble();
            ++k;
        }
        // With 3 months of per-person consumption 4, 5 and 6, the average is 5; for 2 persons the
        // estimate is 10.00. The result is rounded to cents and is 0 when no history row exists.
        const double estimate = std::nearbyint(n * (k ? sum / k : 0.0) * 100.0) / 100.0;
        // The stored consumption of a broken meter must equal the estimate to the cent.
        QCOMPARE(cents(b.value(2)), qint64(std::llround(estimate * 100)));
        // A positive estimate is priced through the tariff blocks. A zero estimate instead
        // requires an amount of n × 100 cents.
        if (estimate > 0)
            check(QStringLiteral("metro roto %1").arg(b.value(0).toString()), n, estimate, b.value(3));
        else
            QCOMPARE(cents(b.value(3)), qint64(n) * 100);
    }
    QVERIFY(broken > 0);
    // A single failure reports how many amounts differed, with the first of them as an example.
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 wrong amounts, e.g. %2").arg(wrong.size()).arg(wrong.value(0))));
}

// One receipt per billed contract and closed month, amounts from the tariffs of the office and the
// meter's history, folios numbered route by route without gaps.
void TstDemo::receipts()
{
    QFETCH(QString, connection);
    // Amounts of each receipt against the contract and the history of its month.
    QCOMPARE(one(connection, QStringLiteral(
                 "select count(*) from recibo r join contrato c on c.contrato = r.contrato cross join oficina o "
                 "left join metro m on m.contrato = c.contrato and m.idmesanofin = 0 "
                 "left join metro_consumo h on h.idmetro = m.idmetro and h.idmesano = r.idmesano "
                 "where r.importealc <> case when c.servalc = 'S' then c.npersonas * o.tarifaalc::numeric else 0 end "
                 "or r.importeacu <> case when c.servacu <> 'S' then 0 when c.tipofacturado = '0' "
                 "then c.npersonas * o.tarifaacu::numeric else h.importe end "
                 "or r.importeacu + r.importealc <= 0 or c.cerrado")),
             QStringLiteral("0"));
    // Every open contract with something to bill has its receipt in every closed month.
    QCOMPARE(one(connection, QStringLiteral(
                 "select count(*) from contrato c cross join mesano ms where not c.cerrado "
                 "and ms.idmesano < (select max(idmesano) from mesano) "
                 "and (c.servalc = 'S' or (c.servacu = 'S' and (c.tipofacturado = '0' or exists (select 1 from metro m "
                 "join metro_consumo h on h.idmetro = m.idmetro where m.contrato = c.contrato and m.idmesanofin = 0 "
                 "and h.idmesano = ms.idmesano and h.importe > 0)))) "
                 "and not exists (select 1 from recibo r where r.contrato = c.contrato and r.idmesano = ms.idmesano)")),
             QStringLiteral("0"));
    // A receipt's tipofacturado copies the contract's, except that contracts billed as '2' issue
    // receipts marked '1'.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from recibo r join contrato c using (contrato) where "
                                            "r.tipofacturado <> case c.tipofacturado when '2' then '1' else c.tipofacturado end")),
             QStringLiteral("0"));

    // Folios: two letters of the 27-letter alphabet and six digits, in the order of the folio.
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNÑOPQRSTUVWXYZ");
    // Receipts ordered by month, route, consecutive and contract; both folios and idrecibo must
    // follow this order.
    QSqlQuery q = run(connection, QStringLiteral("select r.idrecibo, r.folio from recibo r join contrato c using (contrato) "
                                                 "order by r.idmesano, c.idruta, c.consecutivo, r.contrato"));
    const QRegularExpression shape(QStringLiteral("^[A-ZÑ]{2}[0-9]{6}$"));
    qint64 expectedSeq = 0;
    int expectedId = 0;
    while (q.next()) {
        const QString folio = q.value(1).toString();
        QVERIFY2(shape.match(folio).hasMatch(), qPrintable(folio));
        // The two letters give a series from 0 to 27 × 27 − 1, and seq = series × 999999 + number.
        // For example, AA999999 gives 999999 and AB000001 gives 1 × 999999 + 1 = 1000000, so they
        // are consecutive.
        const qint64 series = alphabet.indexOf(folio[0]) * 27 + alphabet.indexOf(folio[1]);
        const qint64 number = folio.mid(2).toLongLong();
        QVERIFY(number >= 1 && number <= 999999);
        const qint64 seq = series * 999999 + number;
        // expectedSeq is zero only before the first row, because every seq is at least 1.
        if (expectedSeq)
            QCOMPARE(seq, expectedSeq);
        expectedSeq = seq + 1;
        // idrecibo must run 1, 2, 3… in the same order as the folios.
        QCOMPARE(q.value(0).toInt(), ++expectedId);
    }
    QVERIFY(expectedId > 0);
}

// Closed documents: declared counts and amounts equal what they stamped; a receipt is never both
// paid and cancelled; the open credits are what the closed advance-payment voucher added.
void TstDemo::documentsAndCredits()
{
    QFETCH(QString, connection);
    // A delivery with no receipts sums to NULL, and the comparison with NULL is not true, so such
    // a row is not counted. The cancellation check below uses coalesce so that it compares against
    // 0 instead.
    QCOMPARE(one(connection, QStringLiteral(
                 "select count(*) from recibo_entrega e where cantidad <> (select count(*) from recibo where idactaentrega = e.idactaentrega) "
                 "or importe <> (select sum(importeacu + importealc) from recibo where idactaentrega = e.idactaentrega)")),
             QStringLiteral("0"));
    // A payment voucher must also name an existing reader and carry the year of its month.
    QCOMPARE(one(connection, QStringLiteral(
                 "select count(*) from recibo_pago v where cantidad <> (select count(*) from recibo where idvalepagorec = v.idvalepagorec) "
                 "or importe <> (select sum(importeacu + importealc) from recibo where idvalepagorec = v.idvalepagorec) "
                 "or idlector not in (select idlector from lectorcobrador) "
                 "or ano <> (select ano from mesano where idmesano = v.idmesano)")),
             QStringLiteral("0"));
    QCOMPARE(one(connection, QStringLiteral(
                 "select count(*) from recibo_cancelacion x where cantidad <> (select count(*) from recibo where idcancelacion = x.idcancelacion) "
                 "or importe <> (select coalesce(sum(importeacu + importealc), 0) from recibo where idcancelacion = x.idcancelacion) "
                 "or iddirectivo not in (select iddirectivo from directivo)")),
             QStringLiteral("0"));
    // Voucher numbers restart at 1 every month.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from (select idmesano, min(vale) v, max(vale) x, count(*) n "
                                            "from recibo_pago group by idmesano) s where v <> 1 or x <> n")),
             QStringLiteral("0"));
    // A receipt may not be both paid and cancelled. Every receipt must be on a delivery act. A
    // paid receipt's voucher must exist in the receipt's own month, and a cancellation must exist
    // when referenced; 0 means none in each column.
    QCOMPARE(one(connection, QStringLiteral(
                 "select count(*) from recibo r where (r.idvalepagorec > 0 and r.idcancelacion > 0) "
                 "or r.idactaentrega = 0 "
                 "or (r.idvalepagorec > 0 and not exists (select 1 from recibo_pago v where v.idvalepagorec = r.idvalepagorec "
                 "and v.idmesano = r.idmesano)) "
                 "or (r.idcancelacion > 0 and not exists (select 1 from recibo_cancelacion x where x.idcancelacion = r.idcancelacion))")),
             QStringLiteral("0"));
    // Debts of several ages remain, and some receipts were cancelled.
    QVERIFY(one(connection, QStringLiteral("select count(distinct idmesano) from recibo where idvalepagorec = 0 and idcancelacion = 0")).toInt() >= 4);
    // At least one receipt has been cancelled.
    QVERIFY(one(connection, QStringLiteral("select count(*) from recibo where idcancelacion > 0")).toInt() > 0);

    // Each advance-payment voucher's count and total must equal its contract lines.
    QCOMPARE(one(connection, QStringLiteral(
                 "select count(*) from pagoadel p where cantidad <> (select count(*) from pagoadel_contrato l where l.idvalepagoadel = p.idvalepagoadel) "
                 "or importe <> (select sum(pagado) from pagoadel_contrato l where l.idvalepagoadel = p.idvalepagoadel)")),
             QStringLiteral("0"));
    // The full join flags contracts that have payments but no credit, and credits that have no
    // payments; is distinct from treats the NULLs this produces as unequal values.
    QCOMPARE(one(connection, QStringLiteral(
                 "select count(*) from (select contrato, sum(pagado) s from pagoadel_contrato group by contrato) l "
                 "full join pagoadel_credito c using (contrato) where l.s is distinct from c.credito")),
             QStringLiteral("0"));
    QVERIFY(one(connection, QStringLiteral("select count(*) from pagoadel_credito where credito > 0")).toInt() > 0);
    // No discounts against the credits have been taken yet.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from pagoadel_descuentos")), QStringLiteral("0"));
}

// The statistics of each closed month add up to that month's receipts.
void TstDemo::routeStatistics()
{
    QFETCH(QString, connection);
    // The full join counts both a ruta_mes row with no receipts, whose r.alc is NULL, and a
    // route-month with receipts but no statistics row.
    QCOMPARE(one(connection, QStringLiteral(
                 "select count(*) from ruta_mes s full join (select c.idruta, r.idmesano, sum(r.importeacu) acu, "
                 "sum(r.importealc) alc from recibo r join contrato c using (contrato) group by 1, 2) r "
                 "using (idruta, idmesano) where s.importealc is distinct from r.alc "
                 "or s.importeacu_nomet + s.importeacu_met is distinct from r.acu")),
             QStringLiteral("0"));
    // cont must equal the route's open contracts as they are now, and contacu_met may not be below
    // contacures.
    QCOMPARE(one(connection, QStringLiteral(
                 "select count(*) from ruta_mes s where cont <> (select count(*) from contrato c where c.idruta = s.idruta "
                 "and not c.cerrado) or contacu_met < contacures")),
             QStringLiteral("0"));
}

// Checks both known passwords against the rules, then compares each user's stored clave with
// codeOf of that password and checks the change dates and password history.
void TstDemo::users()
{
    QFETCH(QString, connection);
    const QString admin = QStringLiteral("Administrador");
    QVERIFY(validPassword(admin, QString::fromLatin1(kAdminPassword)));
    QVERIFY(validPassword(QString::fromLatin1(kOtherUser), QString::fromLatin1(kOtherPassword)));
    // 'a', 'b' and 'c' are 97, 98 and 99; times 180 they give 17460, 17640 and 17820, whose second
    // digits make "777".
    QCOMPARE(codeOf(QStringLiteral("abc")), QStringLiteral("777"));

    QCOMPARE(one(connection, QStringLiteral("select clave from usuario where usuario = 'Administrador' and idtipo = '0'")),
             codeOf(QString::fromLatin1(kAdminPassword)));
    QCOMPARE(one(connection, QStringLiteral("select clave from usuario where usuario = '%1' and idtipo <> '0'")
                                 .arg(QLatin1String(kOtherUser))),
             codeOf(QString::fromLatin1(kOtherPassword)));
    // Neither password has expired today, and each code is in the history of its user.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from usuario u join tipousuario t using (idtipo) "
                                            "where current_date > u.fechacambio + t.diascaducaclave or u.fechacambio <> current_date")),
             QStringLiteral("0"));
    // Each user's current code must appear in usuario_claves.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from usuario u where not exists (select 1 from usuario_claves k "
                                            "where k.usuario = u.usuario and k.clave = u.clave)")),
             QStringLiteral("0"));
    // The office holds exactly two users.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from usuario")), QStringLiteral("2"));
}

// Rows for every menu position of each user type; the administrator sees everything, the other type not all.
void TstDemo::menuRights()
{
    QFETCH(QString, connection);
    // The five menus have 9 + 10 + 9 + 11 + 2 = 41 positions in all.
    const QList<int> entries = {9, 10, 9, 11, 2}; // entries of the five visible menus
    int positions = 0;
    for (int n : entries)
        positions += n;
    for (const char *type : {"0", "1"}) {
        // Each user type must cover all 41 (nivel1, nivel2) pairs.
        QCOMPARE(one(connection, QStringLiteral("select count(distinct (nivel1, nivel2)) from tipo_usuario_opciones "
                                                "where idtipo = '%1'").arg(QLatin1String(type))).toInt(),
                 positions);
        // Menu m must have exactly entries[m] rows with nivel2 from 0 to entries[m] − 1 for this
        // type.
        for (int menu = 0; menu < entries.size(); ++menu)
            QCOMPARE(one(connection, QStringLiteral("select count(*) from tipo_usuario_opciones where idtipo = '%1' and "
                                                    "nivel1 = %2 and nivel2 between 0 and %3")
                                         .arg(QLatin1String(type)).arg(menu).arg(entries[menu] - 1)).toInt(),
                     entries[menu]);
    }
    // The administrator type ('0') has every option enabled.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from tipo_usuario_opciones where idtipo = '0' and si <> '1'")),
             QStringLiteral("0"));
    // Type '1' must have at least one option hidden, but not all 41.
    const int hidden = one(connection, QStringLiteral("select count(*) from tipo_usuario_opciones where idtipo = '1' and si = '0'")).toInt();
    QVERIFY(hidden > 0 && hidden < positions);
    // Buttons are tool-bar slots 0..31 or -1 (none), each slot named at most once per type.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from tipo_usuario_opciones where boton < -1 or boton > 31")),
             QStringLiteral("0"));
    // Counts (type, button) pairs used more than once among real slots; -1 is excluded, so many
    // entries may have no button.
    QCOMPARE(one(connection, QStringLiteral("select count(*) from (select idtipo, boton from tipo_usuario_opciones "
                                            "where boton >= 0 group by 1, 2 having count(*) > 1) s")),
             QStringLiteral("0"));
}

// Two runs of the generator with the same sizes give the same office.
void TstDemo::generatorIsDeterministic()
{
    // A separate database, so the comparison is with gen_ as built in initTestCase.
    const testdb::Params again = testdb::fresh(QStringLiteral("tst_demo_gen2"));
    runGenerator(again, 2000, 5);
    // Ordering by x inside string_agg makes the digest independent of the order rows come back in.
    // format() renders NULL arguments as empty text.
    const QString digest = QStringLiteral(
        "select md5(string_agg(x, '|' order by x)) from ("
        "select format('%s %s %s %s %s %s %s %s', contrato, idruta, nombre, direccion, npersonas, servacu, servalc, tipofacturado) x from contrato "
        "union all select format('%s %s %s %s %s', idmetro, contrato, lecturaanterior, lecturaactual, importe) from metro "
        "union all select format('%s %s %s %s', idmetro, idmesano, consumo, importe) from metro_consumo "
        "union all select format('%s %s %s %s %s', idrecibo, folio, importeacu, idvalepagorec, idcancelacion) from recibo) s");
    QCOMPARE(testdb::value(again, digest), testdb::value(gen_, digest));
}

// The database reset deletes in an order the references allow and keeps the fixed lists and users.
void TstDemo::resetEmptiesTheOffice()
{
    // A separate demo database, so the deletions do not affect the offices the other tests read.
    const testdb::Params p = testdb::freshDemo(QStringLiteral("tst_demo_reset"));
    // PostgreSQL folds unquoted identifiers to lower case, so these mixed-case names address the
    // same tables the other tests query in lower case.
    const QStringList deleted = {"Recibo_Pago", "Recibo_Entrega", "Recibo_Cancelacion", "Recibo", "PreFoliar",
                                 "PagoAdel", "PagoAdel_Descuentos", "PagoAdel_Credito", "Metro_Roto", "Metro_Consumo",
                                 "Metro", "Ruta_Mes", "Contrato", "Ruta", "MesAno", "Directivo", "LectorCobrador",
                                 "TipoMetro"};
    QString text;
    for (const QString &t : deleted)
        text += QStringLiteral("delete from %1;\n").arg(t);
    // A std::runtime_error thrown by any of the three statements becomes a test failure carrying
    // its message.
    try {
        // The log entry is written before the deletions, and usuario_bitacora is among the tables
        // later required to be non-empty.
        testdb::exec(p, QStringLiteral("insert into usuario_bitacora (fecha,usuario,accion,detalles) values "
                                       "(CURRENT_TIMESTAMP,user,'Inicializa BD','Inicializó la Base de Datos');"));
        testdb::exec(p, text);
        testdb::exec(p, QStringLiteral("update Oficina set PreFoliada = false, Foliada = false "));
    } catch (const std::runtime_error &e) {
        QFAIL(e.what());
    }
    // Every table in the deletion list must now be empty.
    for (const QString &t : deleted)
        QCOMPARE(testdb::value(p, QStringLiteral("select count(*) from %1").arg(t)), QStringLiteral("0"));
    // The fixed lists, the office row, users, their types, rights and the log must keep their
    // rows.
    for (const char *t : {"oficina", "meses", "servicio", "metro_tarifas", "metro_causas", "usuario", "usuario_claves",
                          "tipousuario", "tipo_usuario_opciones", "usuario_bitacora"})
        QVERIFY2(testdb::value(p, QStringLiteral("select count(*) from %1").arg(QLatin1String(t))).toInt() > 0, t);
}

// Supplies main() with a QCoreApplication and no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstDemo)
#include "tst_demo.moc"
