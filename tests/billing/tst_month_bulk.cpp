// The month's bulk loads: the statements rewritten for speed give the same rows as the ones they
// replaced (kept here as the reference), and the foreign keys checked once per load still refuse
// a row that breaks them and are back, validated, after every process.

#include "billing/month/bulkload.h"
#include "billing/month/folioprocess.h"
#include "billing/month/monthinit.h"
#include "billing/month/prefolio.h"
#include "billing/rules/contract.h"
#include "billing/rules/credits.h"
#include "billing/rules/money.h"
#include "billing/rules/folio.h"
#include "data/officelock.h"
#include "monthfixture.h"

#include "platform/db/errors.h"
#include "platform/db/transaction.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace monthtest;

namespace {

// The demo office with the cases it lacks: a paralysed route, broken meters at the limit and
// without a month count, a closed contract with a broken meter and one with a sound meter, water
// suspended on a metered contract, sewerage suspended, a meter installed this month, a broken
// current meter of no contract, a contract on a route missing from Ruta, one without persons, a
// current meter without an amount, a metered contract without a current meter, advance payments
// that cover a bill and ones that do not.
const char *const kEdgeCases = R"SQL(
UPDATE ruta SET paralizada = true WHERE idruta = 2;
UPDATE metro SET mesesroto = 2 WHERE idmetro IN
    (SELECT idmetro FROM metro WHERE roto AND idmesanofin = 0 ORDER BY idmetro LIMIT 3);
UPDATE metro SET mesesroto = NULL WHERE idmetro =
    (SELECT idmetro FROM metro WHERE roto AND idmesanofin = 0 ORDER BY idmetro OFFSET 3 LIMIT 1);
UPDATE contrato SET cerrado = true WHERE contrato IN
    ((SELECT contrato FROM metro WHERE roto AND idmesanofin = 0 ORDER BY idmetro OFFSET 4 LIMIT 1),
     (SELECT contrato FROM metro WHERE NOT roto AND idmesanofin = 0 ORDER BY idmetro LIMIT 1));
UPDATE contrato SET servacu = 'P' WHERE contrato =
    (SELECT contrato FROM metro WHERE NOT roto AND idmesanofin = 0 ORDER BY idmetro OFFSET 1 LIMIT 1);
UPDATE metro SET idmesanoini = (SELECT max(idmesano) FROM mesano) WHERE idmetro =
    (SELECT idmetro FROM metro WHERE NOT roto AND idmesanofin = 0 ORDER BY idmetro OFFSET 2 LIMIT 1);
UPDATE contrato SET servalc = 'P' WHERE contrato IN (SELECT contrato FROM contrato ORDER BY contrato LIMIT 5);
INSERT INTO metro (idmetro, contrato, idmesanofin, roto, mesesroto) VALUES (99999, NULL, 0, true, 1);
UPDATE contrato SET idruta = 250 WHERE contrato = (SELECT contrato FROM contrato ORDER BY contrato OFFSET 7 LIMIT 1);
UPDATE contrato SET npersonas = NULL WHERE contrato = (SELECT contrato FROM contrato ORDER BY contrato OFFSET 8 LIMIT 1);
UPDATE metro SET importe = NULL WHERE idmetro =
    (SELECT idmetro FROM metro WHERE NOT roto AND idmesanofin = 0 ORDER BY idmetro OFFSET 3 LIMIT 1);
UPDATE contrato SET tipofacturado = '1' WHERE contrato = (SELECT contrato FROM contrato c WHERE tipofacturado = '0'
    AND NOT EXISTS (SELECT 1 FROM metro m WHERE m.contrato = c.contrato AND m.idmesanofin = 0) AND servalc = 'S'
    ORDER BY contrato DESC LIMIT 1);
INSERT INTO pagoadel_credito (contrato, credito)
    SELECT contrato, CASE WHEN contrato % 2 = 0 THEN 1000 ELSE 0.35 END FROM contrato ORDER BY contrato DESC LIMIT 6
    ON CONFLICT (contrato) DO UPDATE SET credito = EXCLUDED.credito;
)SQL";

// The route statistics as they were written before: 29 filtered sums over every contract.
const char *const kStatisticsBefore = R"SQL(
INSERT INTO ruta_mes (idruta, idmesano, cont, npers,
    contalc, npersalc, importealc,
    contalc_par, npersalc_par, importealc_par,
    contacu_nomet, npersacu_nomet, importeacu_nomet,
    contacu_nomet_par, npersacu_nomet_par, importeacu_nomet_par,
    contacu_met, npersacu_met, consumoacu_met, importeacu_met,
    contacures, npersacures,
    contacu_met_par, npersacu_met_par, importeacu_met_par,
    contacu_met_roto, npersacu_met_roto, consumoacu_met_roto, importeacu_met_roto)
SELECT idruta, %1, count(*), coalesce(sum(np), 0),
    count(*) FILTER (WHERE alc), coalesce(sum(np) FILTER (WHERE alc), 0),
        coalesce(sum(np * tarifaalc) FILTER (WHERE alc), 0),
    count(*) FILTER (WHERE alc_par), coalesce(sum(np) FILTER (WHERE alc_par), 0),
        coalesce(sum(np * tarifaalc) FILTER (WHERE alc_par), 0),
    count(*) FILTER (WHERE nomet), coalesce(sum(np) FILTER (WHERE nomet), 0),
        coalesce(sum(np) FILTER (WHERE nomet) * tarifaacu, 0),
    count(*) FILTER (WHERE nomet_par), coalesce(sum(np) FILTER (WHERE nomet_par), 0),
        coalesce(sum(np) FILTER (WHERE nomet_par) * tarifaacu, 0),
    count(*) FILTER (WHERE met), coalesce(sum(np) FILTER (WHERE met), 0),
        coalesce(sum(consumo) FILTER (WHERE met), 0), coalesce(sum(importe) FILTER (WHERE met), 0),
    count(*) FILTER (WHERE met AND importe <> 0), coalesce(sum(np) FILTER (WHERE met AND importe <> 0), 0),
    count(*) FILTER (WHERE met_par), coalesce(sum(np) FILTER (WHERE met_par), 0),
        coalesce(sum(np * normaconsumo * tarifaxnorma) FILTER (WHERE met_par), 0),
    count(*) FILTER (WHERE roto), coalesce(sum(np) FILTER (WHERE roto), 0),
        coalesce(sum(consumo) FILTER (WHERE roto), 0), coalesce(sum(importe) FILTER (WHERE roto), 0)
FROM (
    SELECT c.idruta, c.npersonas AS np, o.tarifaacu, o.tarifaalc, o.normaconsumo, o.tarifaxnorma,
           m.consumo, m.importe,
           c.servalc = 'S' AS alc,
           c.servalc = 'P' AS alc_par,
           c.tipofacturado = '0' AND NOT r.paralizada AND c.servacu = 'S' AS nomet,
           c.tipofacturado = '0' AND (r.paralizada AND c.servacu IN ('S', 'P')
                                      OR NOT r.paralizada AND c.servacu = 'P') AS nomet_par,
           c.tipofacturado IN ('1', '2') AND m.idmetro IS NOT NULL AND NOT r.paralizada
               AND c.servacu = 'S' AS met,
           c.tipofacturado IN ('1', '2') AND m.idmetro IS NOT NULL
               AND (r.paralizada AND c.servacu IN ('S', 'P') OR NOT r.paralizada AND c.servacu = 'P') AS met_par,
           c.tipofacturado = '2' AND m.idmetro IS NOT NULL AND NOT r.paralizada AND c.servacu = 'S' AS roto
      FROM contrato c
     CROSS JOIN oficina o
      LEFT JOIN ruta r ON r.idruta = c.idruta
      LEFT JOIN metro m ON m.contrato = c.contrato AND m.idmesanofin = 0
     WHERE NOT c.cerrado AND c.idruta IS NOT NULL
) s
GROUP BY idruta, tarifaacu
)SQL";

// The meters' part of the month close as it was written before: four updates, the current meters
// of open contracts written twice.
const char *const kMetersCloseBefore = R"SQL(
UPDATE metro SET lecturaanterior = coalesce(metro.lecturaactual, metro.lecturaanterior),
    lecturaactual = NULL FROM contrato
 WHERE metro.contrato = contrato.contrato AND NOT contrato.cerrado AND metro.idmesanofin = 0;
UPDATE metro SET consumo = 0, importe = 0, npersonasanterior = 0, mesesroto = 0 FROM contrato
 WHERE metro.contrato = contrato.contrato AND NOT contrato.cerrado AND metro.idmesanofin = 0 AND NOT metro.roto;
UPDATE metro SET mesesroto = coalesce(mesesroto, 0) + 1 WHERE idmesanofin = 0 AND roto;
UPDATE metro SET idmesanofin = %1 FROM contrato, oficina
 WHERE metro.contrato = contrato.contrato AND NOT contrato.cerrado AND metro.idmesanofin = 0 AND metro.roto
   AND metro.mesesroto >= oficina.mesesmetroroto;
)SQL";

// Every key of the database (primary, unique, foreign) with its definition and whether it is
// validated, and the indexes that stand for them.
const char *const kKeys =
    "SELECT c.conrelid::regclass || ' ' || c.conname || ' ' || pg_get_constraintdef(c.oid) || ' ' || c.convalidated "
    "|| ' ' || coalesce(pg_get_indexdef(c.conindid), '') FROM pg_constraint c WHERE c.contype IN ('p', 'u', 'f') "
    "ORDER BY 1";

// A trigger that sets `column` of one new row of `table` to `value`.
QString breakingTrigger(const QString &table, const QString &column, const QString &when, int value = -1)
{
    // %1 to %4 are the table, column, condition and value, filled in that order by the two arg
    // calls. The default -1 points the row at no parent, while 106 on prefoliar repeats a contract
    // that is already there. The function and trigger names are fixed, so a database can hold only
    // one such trigger.
    return QStringLiteral("CREATE FUNCTION rompe() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "NEW.%2 := %4; RETURN NEW; END $$;"
                          "CREATE TRIGGER rompe BEFORE INSERT ON %1 FOR EACH ROW WHEN (%3) EXECUTE FUNCTION rompe();")
        .arg(table, column, when)
        .arg(value);
}

// A fresh copy of the demo office with `setup` run on it.
testdb::Params demoWith(const QString &setup)
{
    // Each call makes a fresh copy of the demo office under this test's name.
    const testdb::Params p = testdb::freshDemo(QStringLiteral("tst_month_bulk"));
    if (!setup.isEmpty())
        testdb::exec(p, setup);
    return p;
}

// The route statistics of a month, as rows.
QString statisticsOf(const QString &month)
{
    // Parenthesised so snapshot() can take it as a source alongside plain table names.
    return QStringLiteral("(SELECT * FROM ruta_mes WHERE idmesano = %1)").arg(month);
}

// The route statistics of the month as the old statement made them (left out of ruta_mes again).
QString statisticsBefore(const testdb::Params &p, const QString &month)
{
    // The month is cleared first so the old statement inserts into an empty month, and again
    // afterwards so the process under test also starts from none; %1 stands for the month in every
    // statement.
    testdb::exec(p, QStringLiteral("DELETE FROM ruta_mes WHERE idmesano = %1").arg(month));
    testdb::exec(p, QString::fromUtf8(kStatisticsBefore).arg(month));
    const QString rows = snapshot(p, {statisticsOf(month)});
    testdb::exec(p, QStringLiteral("DELETE FROM ruta_mes WHERE idmesano = %1").arg(month));
    return rows;
}

} // namespace

class TstMonthBulk : public QObject
{
    Q_OBJECT
private slots:
    void metersCloseAsBefore_data();
    void metersCloseAsBefore();
    void brokenKeyRefused_data();
    void brokenKeyRefused();
    void keysBackAfterTheMonth();
    void keysOfALongTableStay();
    void preFolioAsBefore_data();
    void preFolioAsBefore();
    void receiptsInRouteOrderAsBefore_data();
    void receiptsInRouteOrderAsBefore();

private:
    void edgeCasesData();
};

// Shared by the _data slots: the demo office as it is, and with kEdgeCases run on it.
void TstMonthBulk::edgeCasesData()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("demo office") << QString();
    QTest::newRow("edge cases") << QString::fromUtf8(kEdgeCases);
}

void TstMonthBulk::metersCloseAsBefore_data() { edgeCasesData(); }

// The whole close on one copy of the office, the old statements on another: the same meters,
// history and contracts.
void TstMonthBulk::metersCloseAsBefore()
{
    QFETCH(QString, setup);
    const QStringList tables{"metro", "metro_consumo", "contrato"};
    // Marks the office pre-folio'd and folio'd, the state in which the month can be initialised.
    const QString folioed = QStringLiteral("UPDATE oficina SET prefoliada = true, foliada = true");

    // The reference copy runs the statements by hand in the order the close needs: the history
    // first, while the meters still hold this month's readings and amounts, then the old updates
    // that reset them.
    const testdb::Params ref = testdb::freshDemo(QStringLiteral("tst_month_bulk_ref"));
    if (!setup.isEmpty())
        testdb::exec(ref, setup);
    testdb::exec(ref, folioed);
    // The current work month, which the statements below take as %1.
    const QString month = testdb::value(ref, QStringLiteral("SELECT max(idmesano) FROM mesano"));
    // History and flat rate are the statements of today (unchanged); the meters' updates the old ones.
    testdb::exec(ref, QStringLiteral(
                          "INSERT INTO metro_consumo (idmetro, idmesano, npersonas, lecturaactual, consumo, importe) "
                          "SELECT m.idmetro, %1, c.npersonas, m.lecturaactual, m.consumo, m.importe "
                          "FROM ruta r JOIN contrato c ON r.idruta = c.idruta JOIN metro m ON c.contrato = m.contrato "
                          "WHERE NOT r.paralizada AND NOT c.cerrado AND m.idmesanofin = 0 AND c.servacu = 'S' "
                          "AND m.idmesanoini IS DISTINCT FROM %1")
                          .arg(month));
    // Carries the last reading forward, zeroes the working meters, adds a broken month to each
    // current broken meter and retires those broken long enough as of this month.
    testdb::exec(ref, QString::fromUtf8(kMetersCloseBefore).arg(month));
    // Contracts whose broken meter was retired this month and that are left without a current
    // meter go back to billing type "0".
    testdb::exec(ref, QStringLiteral("UPDATE contrato SET tipofacturado = '0' FROM metro, oficina "
                                     "WHERE metro.contrato = contrato.contrato AND NOT contrato.cerrado "
                                     "AND metro.idmesanofin = %1 AND metro.roto "
                                     "AND metro.mesesroto >= oficina.mesesmetroroto "
                                     "AND NOT EXISTS (SELECT 1 FROM metro actual WHERE actual.contrato = contrato.contrato "
                                     "AND actual.idmesanofin = 0)")
                          .arg(month));
    const QString expected = snapshot(ref, tables);
    // The cases are there: meters retired, history written, broken months counted without a contract.
    QVERIFY(testdb::value(ref, QStringLiteral("SELECT count(*) FROM metro WHERE idmesanofin = %1").arg(month)).toInt()
            >= (setup.isEmpty() ? 0 : 3));
    QVERIFY(testdb::value(ref, QStringLiteral("SELECT count(*) FROM metro_consumo WHERE idmesano = %1").arg(month)).toInt()
            > 100);

    const testdb::Params p = demoWith(setup);
    testdb::exec(p, folioed);
    db::Connection conn;
    connectTo(conn, p);
    RecordingUi ui;
    QCOMPARE(billing::MonthInit::run(conn, ui, billing::MonthInit::Origin::WorkMonthDialog),
             billing::MonthInit::Result::Done);
    // The process must leave the same meters, history and contracts as the reference.
    QCOMPARE(snapshot(p, tables), expected);
}

void TstMonthBulk::brokenKeyRefused_data()
{
    QTest::addColumn<QString>("process");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");
    // Fragments expected in the text of the raised error.
    const QString foreign = QStringLiteral("llave foránea");
    // On prefoliar, contract 108 is rewritten to -1, which breaks the foreign key.
    QTest::newRow("pre-folio, no contract")
        << "prefolio" << breakingTrigger("prefoliar", "contrato", "NEW.contrato = 108") << ""
        << "Error Insertando Folios Metrado" << foreign;
    // Rewriting 108 to 106 gives contract 106 a second bill, which is refused as a duplicate.
    QTest::newRow("pre-folio, a contract twice")
        << "prefolio" << breakingTrigger("prefoliar", "contrato", "NEW.contrato = 108", 106) << ""
        << "Error Insertando Folios Metrado" << "duplicada";
    // The folio needs the office pre-folio'd and the initialisation needs it folio'd too, so each
    // row sets the flags its process checks.
    QTest::newRow("folio") << "folio" << breakingTrigger("recibo", "contrato", "NEW.contrato = 106")
                           << "UPDATE oficina SET prefoliada = true" << "Error copiando en la tabla recibos." << foreign;
    QTest::newRow("month initialisation")
        << "monthinit" << breakingTrigger("metro_consumo", "idmetro", "NEW.idmetro = 3")
        << "UPDATE oficina SET prefoliada = true, foliada = true" << "Error Insertando en la tabla MetroConsumo."
        << foreign;
}

// A row pointing at no parent, or a second bill of a contract, is refused as before: the process fails, nothing of it is written
// and the keys are as they were.
void TstMonthBulk::brokenKeyRefused()
{
    QFETCH(QString, process);
    QFETCH(QString, trigger);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(QString, error);
    // A fresh database loaded with the office of officeSql() rather than the demo copy.
    const testdb::Params p = testdb::fresh(QStringLiteral("tst_month_bulk"));
    testdb::exec(p, QString::fromUtf8(officeSql()));
    if (!setup.isEmpty())
        testdb::exec(p, setup);
    // The folio numbers existing bills, so contracts 101, 106 and 108 get one each; the range
    // KM000001 to KM000003 below covers exactly these three.
    if (process == QLatin1String("folio"))
        bills(p, QStringLiteral("101, 106, 108"));
    // The trigger is installed after the setup so it touches only the rows the process writes.
    testdb::exec(p, trigger);
    const QStringList tables{"prefoliar", "recibo", "metro", "metro_consumo", "contrato", "pagoadel_credito",
                             "pagoadel_descuentos", "ruta_mes", "mesano", "oficina"};
    // The snapshot and the keys are taken once the trigger is in place and before the run, so they
    // describe the state the process started from.
    const QString before = snapshot(p, tables);
    const QStringList keys = testdb::column(p, QString::fromLatin1(kKeys));

    db::Connection conn;
    connectTo(conn, p);
    RecordingUi ui;
    // Output folder of the folio, removed when the object goes out of scope.
    QTemporaryDir folder;
    bool refused = false;
    QString raised;
    try {
        if (process == QLatin1String("prefolio"))
            billing::PreFolio::run(conn, ui);
        else if (process == QLatin1String("folio"))
            billing::FolioProcess::run(conn, ui, QStringLiteral("KM000001"), QStringLiteral("KM000003"), folder.path());
        else
            billing::MonthInit::run(conn, ui, billing::MonthInit::Origin::WorkMonthDialog);
    } catch (const db::Error &e) {
        // Only db::Error is caught here; any other exception fails the test.
        refused = true;
        raised = e.message();
    }
    QVERIFY(refused);
    QVERIFY2(raised.contains(error), qPrintable(raised));
    // The user sees exactly one message, the process's own.
    QCOMPARE(ui.messages, QStringList{message});
    // No transaction may be left open on the connection.
    QVERIFY(!conn.inTransaction());
    QCOMPARE(snapshot(p, tables), before);
    // The keys come back exactly as before, validated flag included.
    QCOMPARE(testdb::column(p, QString::fromLatin1(kKeys)), keys);
}

// The demo office through a whole month: every key back and validated, every row within them.
void TstMonthBulk::keysBackAfterTheMonth()
{
    const testdb::Params p = testdb::freshDemo(QStringLiteral("tst_month_bulk"));
    const QStringList keys = testdb::column(p, QString::fromLatin1(kKeys));
    // Makes sure the key query sees the schema, so the equal comparisons below mean something.
    QVERIFY(keys.size() > 5);
    // Marks every route processed, clears the enproceso flags of the four tables and gives each
    // working current meter that lacks a reading one 7 above its previous reading, or 7 when it
    // has none.
    testdb::exec(p, QStringLiteral("UPDATE ruta SET procesado = true; UPDATE pagoadel SET enproceso = false;"
                                   "UPDATE recibo_entrega SET enproceso = false; UPDATE recibo_pago SET enproceso = false;"
                                   "UPDATE recibo_cancelacion SET enproceso = false;"
                                   "UPDATE metro SET lecturaactual = coalesce(lecturaanterior, 0) + 7 "
                                   "WHERE idmesanofin = 0 AND NOT roto AND lecturaactual IS NULL"));
    db::Connection conn;
    connectTo(conn, p);
    RecordingUi ui;
    QCOMPARE(billing::PreFolio::run(conn, ui), billing::PreFolio::Result::Done);
    // After each of the three processes the key list is compared whole, validated flag included.
    QCOMPARE(testdb::column(p, QString::fromLatin1(kKeys)), keys);
    const qint64 bills = testdb::value(p, QStringLiteral("SELECT count(*) FROM prefoliar")).toLongLong();
    QVERIFY(bills > 100);
    // The pre-folio totals rounded to cents, as text, which the folio's bills must add up to.
    const QString billed = testdb::value(p, QStringLiteral("SELECT sum(round(importeacu::numeric, 2)) || ' ' || "
                                                           "sum(round(importealc::numeric, 2)) FROM prefoliar"));

    QTemporaryDir folder;
    // The last folio for exactly the pre-folio's count: 150 bills give KM000150.
    const QString last = QStringLiteral("KM%1").arg(bills, 6, 10, QLatin1Char('0'));
    QCOMPARE(billing::FolioProcess::run(conn, ui, QStringLiteral("KM000001"), last, folder.path()),
             billing::FolioProcess::Result::Done);
    QCOMPARE(testdb::column(p, QString::fromLatin1(kKeys)), keys);
    // A subquery spliced into the statements below as the current month.
    const QString month = QStringLiteral("(SELECT max(idmesano) FROM mesano)");
    QCOMPARE(testdb::value(p, QStringLiteral("SELECT sum(importeacu) || ' ' || sum(importealc) FROM recibo "
                                             "WHERE idmesano = %1").arg(month)),
             billed);

    QCOMPARE(billing::MonthInit::run(conn, ui, billing::MonthInit::Origin::WorkMonthDialog),
             billing::MonthInit::Result::Done);
    QCOMPARE(testdb::column(p, QString::fromLatin1(kKeys)), keys);
    // Every history row written by the initialisation points at an existing meter.
    QCOMPARE(testdb::value(p, QStringLiteral("SELECT count(*) FROM metro_consumo h "
                                             "WHERE NOT EXISTS (SELECT 1 FROM metro m WHERE m.idmetro = h.idmetro)")),
             QStringLiteral("0"));
}

// A table long beside what is loaded keeps its keys (checked row by row); a short one has them
// dropped until restore() brings them back as they were.
void TstMonthBulk::keysOfALongTableStay()
{
    const testdb::Params p = testdb::freshDemo(QStringLiteral("tst_month_bulk"));
    // ANALYZE refreshes PostgreSQL's statistics of recibo before the table is weighed against the
    // load sizes below.
    testdb::exec(p, QStringLiteral("ANALYZE recibo"));
    const QStringList keys = testdb::column(p, QString::fromLatin1(kKeys));
    db::Connection conn;
    connectTo(conn, p);
    // Outside a transaction, a load large enough to drop the keys throws db::Error.
    QVERIFY_THROWS_EXCEPTION(db::Error, billing::KeysCheckedOnce(conn, QStringLiteral("recibo"), 1e6));
    data::OfficeTransaction tx(conn);
    {
        // Ten rows against the demo recibo leave the keys in place; the inner scope ends this
        // object before the large load.
        billing::KeysCheckedOnce kept(conn, QStringLiteral("recibo"), 10);
        QVERIFY(!kept.dropped());
    }
    // A million rows outweigh the table, so its foreign keys are dropped, as the count of type 'f'
    // constraints shows.
    billing::KeysCheckedOnce dropped(conn, QStringLiteral("recibo"), 1e6);
    QVERIFY(dropped.dropped());
    QCOMPARE(conn.value(QStringLiteral("SELECT count(*) FROM pg_constraint WHERE conrelid = 'recibo'::regclass "
                                       "AND contype = 'f'")),
             QStringLiteral("0"));
    // restore() runs before the commit so the keys return inside the same transaction; afterwards
    // they must match the ones taken at the start, validated flag included.
    dropped.restore();
    tx.commit();
    QCOMPARE(testdb::column(p, QString::fromLatin1(kKeys)), keys);
}

void TstMonthBulk::preFolioAsBefore_data() { edgeCasesData(); }

// The pre-folio reads the open contracts once: the same bills as the two reads before (flat-rate
// contracts on a route of Ruta, then metered ones with their current meter, priced by the
// contract rule, less the advance-payment credits, zero bills left out), the same credits left
// and discounts, and the same route statistics.
void TstMonthBulk::preFolioAsBefore()
{
    QFETCH(QString, setup);
    const testdb::Params p = demoWith(setup);
    // Marks the routes processed, takes the advance payments out of process and fills in the
    // missing readings as in keysBackAfterTheMonth.
    testdb::exec(p, QStringLiteral("UPDATE ruta SET procesado = true; UPDATE pagoadel SET enproceso = false;"
                                   "UPDATE metro SET lecturaactual = coalesce(lecturaanterior, 0) + 7 "
                                   "WHERE idmesanofin = 0 AND NOT roto AND lecturaactual IS NULL"));
    const QString month = testdb::value(p, QStringLiteral("SELECT max(idmesano) FROM mesano"));
    // The old statistics are made on the same data before the pre-folio runs, and they are not
    // left in ruta_mes.
    const QString statistics = statisticsBefore(p, month);
    QVERIFY(statistics.count(QLatin1Char(';')) >= 4); // one row per route

    db::Connection conn;
    connectTo(conn, p);
    // The office tariffs are read once and passed to preFolioAmounts for every contract.
    const double tarifaAcu = conn.value(QStringLiteral("SELECT tarifaacu FROM oficina")).toDouble();
    const double tarifaAlc = conn.value(QStringLiteral("SELECT tarifaalc FROM oficina")).toDouble();
    QHash<QString, double> credits;
    // Only positive credits can discount a bill; they are keyed by the contract number as text.
    const db::Result k = conn.query(QStringLiteral("SELECT contrato, credito FROM pagoadel_credito WHERE credito > 0"));
    for (int i = 0; i < k.rows(); ++i)
        credits.insert(k.text(i, 0), k.number(i, 1));
    QStringList before, creditsBefore;
    // Flat-rate contracts first, then metered ones. The inner joins with ruta drop contracts whose
    // route is missing from Ruta, and the meter join keeps only contracts with a current meter.
    for (const bool metered : {false, true}) {
        const db::Result r = conn.query(
            metered ? QStringLiteral("SELECT c.contrato, c.npersonas, c.servacu, c.servalc, c.tipofacturado, "
                                     "r.paralizada, m.importe FROM ruta r JOIN contrato c ON r.idruta = c.idruta "
                                     "JOIN metro m ON c.contrato = m.contrato AND m.idmesanofin = 0 "
                                     "WHERE c.tipofacturado IN ('1', '2') AND NOT c.cerrado")
                    : QStringLiteral("SELECT c.contrato, c.npersonas, c.servacu, c.servalc, c.tipofacturado, "
                                     "r.paralizada FROM ruta r JOIN contrato c ON r.idruta = c.idruta "
                                     "WHERE c.tipofacturado = '0' AND NOT c.cerrado"));
        for (int i = 0; i < r.rows(); ++i) {
            billing::ContractBilling c;
            c.persons = int(r.integer(i, 1));
            c.servAcu = r.text(i, 2);
            c.servAlc = r.text(i, 3);
            c.billingType = r.text(i, 4);
            c.routeParalysed = r.flag(i, 5);
            c.hasCurrentMeter = metered;
            // Flat-rate contracts carry no meter amount.
            c.meterAmount = metered ? r.number(i, 6) : 0.0;
            const billing::BillAmounts b = billing::preFolioAmounts(c, tarifaAcu, tarifaAlc);
            // A contract the rule leaves unbilled gets neither a credit nor a bill.
            if (!b.billed)
                continue;
            double water = b.water, sewerage = b.sewerage;
            // A credit that applies lowers both amounts and records the credit left and the
            // discount through amountText, the form compared with the database below.
            if (credits.contains(r.text(i, 0))) {
                const billing::CreditApplication a = billing::applyCredit(water, sewerage, credits.value(r.text(i, 0)));
                if (a.applied) {
                    water = a.water;
                    sewerage = a.sewerage;
                    creditsBefore << QStringLiteral("%1 %2 %3").arg(r.text(i, 0), billing::amountText(a.credit),
                                                                    billing::amountText(a.discount));
                }
            }
            // A bill brought to zero by its credit is left out, like any zero bill.
            if (water != 0 || sewerage != 0)
                before << QStringLiteral("%1 %2 %3 %4").arg(r.text(i, 0), QString::number(water, 'g', 17),
                                                            QString::number(sewerage, 'g', 17), c.billingType);
        }
    }
    // Sorted because the two reads and prefoliar come back in different orders.
    std::sort(before.begin(), before.end());
    QVERIFY(before.size() > 100);

    RecordingUi ui;
    QCOMPARE(billing::PreFolio::run(conn, ui), billing::PreFolio::Result::Done);
    const db::Result bills = conn.query(QStringLiteral("SELECT contrato, importeacu, importealc, tipofacturado "
                                                       "FROM prefoliar"));
    QStringList after;
    for (int i = 0; i < bills.rows(); ++i)
        after << QStringLiteral("%1 %2 %3 %4").arg(bills.text(i, 0), QString::number(bills.number(i, 1), 'g', 17),
                                                   QString::number(bills.number(i, 2), 'g', 17), bills.text(i, 3));
    std::sort(after.begin(), after.end());
    QCOMPARE(after, before);
    std::sort(creditsBefore.begin(), creditsBefore.end());
    QVERIFY(!creditsBefore.isEmpty());
    // The credit left and the month's discount for each contract, space-separated in the same form
    // as creditsBefore.
    QStringList creditsAfter = testdb::column(p, QStringLiteral("SELECT concat_ws(' ', k.contrato, k.credito, d.descontado) "
                                                                "FROM pagoadel_credito k JOIN pagoadel_descuentos d "
                                                                "ON d.contrato = k.contrato AND d.idmesano = %1")
                                                     .arg(month));
    std::sort(creditsAfter.begin(), creditsAfter.end());
    QCOMPARE(creditsAfter, creditsBefore);
    // The route statistics must equal those of the old statement on the same data.
    QCOMPARE(snapshot(p, {statisticsOf(month)}), statistics);
}

void TstMonthBulk::receiptsInRouteOrderAsBefore_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("demo office") << QString();
    // Three contracts with no Consecutivo, four tied at 1, one with no route, and one on a route
    // absent from Ruta with a negative Consecutivo.
    QTest::newRow("ties and gaps")
        << "UPDATE contrato SET consecutivo = NULL WHERE contrato IN (SELECT contrato FROM contrato ORDER BY contrato LIMIT 3);"
           "UPDATE contrato SET consecutivo = 1 WHERE contrato IN "
           "    (SELECT contrato FROM contrato ORDER BY contrato DESC LIMIT 4);"
           "UPDATE contrato SET idruta = NULL WHERE contrato = (SELECT contrato FROM contrato ORDER BY contrato OFFSET 5 LIMIT 1);"
           "UPDATE contrato SET idruta = 32000, consecutivo = -5 WHERE contrato = "
           "    (SELECT contrato FROM contrato ORDER BY contrato OFFSET 6 LIMIT 1)";
}

// The folio numbers the bills in route, Consecutivo and contract order as the server's ORDER BY
// did before (nulls last, ties by contract), with the amounts the bills carry.
void TstMonthBulk::receiptsInRouteOrderAsBefore()
{
    QFETCH(QString, setup);
    const testdb::Params p = demoWith(setup);
    // One past the last month of the existing receipts, so the new bills cannot collide with them.
    const QString month = testdb::value(p, QStringLiteral("SELECT max(idmesano) + 1 FROM recibo"));
    // Pre-folio'd but not folio'd, so the folio may run. The pre-folio is replaced with one bill
    // per contract, its amounts taken from the contract number: for contract 101, 101 % 97 * 0.25
    // = 1.00 and 101 % 13 * 1.1 = 11.0.
    testdb::exec(p, QStringLiteral("UPDATE oficina SET prefoliada = true, foliada = false; DELETE FROM prefoliar;"
                                   "INSERT INTO prefoliar (idmesano, contrato, importeacu, importealc, tipofacturado) "
                                   "SELECT %1, contrato, contrato % 97 * 0.25, contrato % 13 * 1.1, tipofacturado "
                                   "FROM contrato")
                        .arg(month));
    // PostgreSQL's ascending ORDER BY puts nulls last, and the contract number breaks ties; the
    // amounts are cast to two decimals so they compare in cents.
    const QStringList before = testdb::column(
        p, QStringLiteral("SELECT concat_ws(' ', p.contrato, p.importeacu::numeric(12, 2), "
                          "p.importealc::numeric(12, 2), c.tipofacturado) "
                          "FROM contrato c JOIN prefoliar p ON c.contrato = p.contrato "
                          "ORDER BY c.idruta, c.consecutivo, p.contrato"));
    QVERIFY(before.size() > 100);

    db::Connection conn;
    connectTo(conn, p);
    QTemporaryDir dir;
    RecordingUi ui;
    // Ten folios before the end of the KM series, so the numbering has to cross into the next
    // series.
    const QString first = QStringLiteral("KM999990");
    QCOMPARE(billing::FolioProcess::run(conn, ui, first, billing::lastFolioForCount(first, before.size()), dir.path()),
             billing::FolioProcess::Result::Done);
    QCOMPARE(testdb::column(p, QStringLiteral("SELECT concat_ws(' ', contrato, importeacu::numeric(12, 2), "
                                              "importealc::numeric(12, 2), tipofacturado) "
                                              "FROM recibo WHERE idmesano = %1 ORDER BY idrecibo").arg(month)),
             before);
    // Consecutive ids and folios, across the change of series.
    QCOMPARE(testdb::value(p, QStringLiteral("SELECT max(idrecibo) - min(idrecibo) + 1 - count(*) FROM recibo "
                                             "WHERE idmesano = %1").arg(month)),
             QStringLiteral("0"));
    // After KM999999 the letter moves on and the number restarts at 000001.
    QCOMPARE(testdb::column(p, QStringLiteral("SELECT folio FROM recibo WHERE idmesano = %1 ORDER BY idrecibo "
                                              "LIMIT 12").arg(month)),
             (QStringList{"KM999990", "KM999991", "KM999992", "KM999993", "KM999994", "KM999995", "KM999996",
                          "KM999997", "KM999998", "KM999999", "KN000001", "KN000002"}));
}

QTEST_GUILESS_MAIN(TstMonthBulk)
#include "tst_month_bulk.moc"
