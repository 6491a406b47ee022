// The pre-folio and the route statistics on a small office in a real database.

#include "billing/month/prefolio.h"
#include "monthfixture.h"

#include "platform/db/errors.h"
#include "platform/sys/waitwindow.h"

#include <QLabel>
#include <QtTest>

#include <optional>
#include <stdexcept>

using namespace monthtest;
using billing::PreFolio;

// Tests PreFolio against a fresh database seeded for each test with the office fixture. execute()
// is the whole action, with its question, messages and audit row, all recorded by RecordingUi;
// run() is called directly and returns a result. Tests check the rows written and, on refusals and
// failures, that a snapshot of the touched tables is unchanged and that conn_ holds no open
// transaction. Data-driven cases cover the preconditions that stop the run and each step whose
// failure must undo everything.
class TstPreFolio : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void billsCreditsAndStatistics();
    void guards_data();
    void guards();
    void refusedBeforeRunning();
    void everyBillCovered();
    void failedStepLeavesNothing_data();
    void failedStepLeavesNothing();
    void waitWindowWhileRunning();

private:
    // Reads one value through p_, apart from conn_, the connection under test.
    QString q(const QString &sql) { return testdb::value(p_, sql); }
    QStringList col(const QString &sql) { return testdb::column(p_, sql); }
    testdb::Params p_;
    db::Connection conn_;
};

void TstPreFolio::init()
{
    // Each test gets its own database, so no test sees rows left by another.
    p_ = testdb::fresh(QStringLiteral("tst_prefolio"));
    testdb::exec(p_, QString::fromUtf8(officeSql()));
    connectTo(conn_, p_);
}

void TstPreFolio::billsCreditsAndStatistics()
{
    RecordingUi ui;
    // RecordingUi answers the question yes unless answer is set false, as in refusedBeforeRunning.
    PreFolio::execute(conn_, ui);
    QCOMPARE(ui.messages, QStringList{QStringLiteral("Proceso Terminado.")});
    QCOMPARE(ui.kinds, QList<sys::Prompts::Kind>{sys::Prompts::Kind::Information});
    QCOMPARE(ui.questions, QStringList{QStringLiteral("Antes de Prefoliar se recomienda hacer una Salva de Datos. "
                                                      "Este proceso no tiene marcha atrás. ¿Desea Continuar? ")});
    QCOMPARE(ui.audits, QStringList{QStringLiteral("Prefoliar:Se realizó el prefoliado")});
    QVERIFY(!ui.waitShown);

    // Water first from the credit; 110 fully covered and gone; paralysed water and closed contracts not billed.
    QCOMPARE(col(QStringLiteral("SELECT format('%s %s %s %s %s', contrato, round(importeacu::numeric, 2), "
                                "round(importealc::numeric, 2), tipofacturado, idmesano) FROM prefoliar ORDER BY contrato")),
             QStringList({"101 4.50 0.90 0 24", "102 3.00 0.00 0 24", "104 0.00 0.60 0 24", "106 6.00 0.60 1 24",
                          "108 4.50 0.90 2 24", "109 0.00 0.60 1 24", "111 2.00 1.20 0 24", "112 0.00 1.50 1 24",
                          "113 0.00 0.30 1 24"}));
    // Contract 110 drops out of prefoliar: 3.6 was discounted and 6.4 credit is left. For 112, its
    // 7.5 credit is used up, leaving importeacu 0.00 and importealc 1.50 still billed.
    QCOMPARE(col(QStringLiteral("SELECT contrato || ' ' || credito FROM pagoadel_credito ORDER BY contrato")),
             QStringList({"101 0", "110 6.4", "111 0", "112 0"}));
    QCOMPARE(col(QStringLiteral("SELECT idmesano || ' ' || contrato || ' ' || descontado FROM pagoadel_descuentos "
                                "ORDER BY contrato")),
             QStringList({"24 110 3.6", "24 111 4", "24 112 7.5"}));
    // foliada stays false because bills remain; everyBillCovered shows it becomes true when
    // prefoliar ends empty.
    QCOMPARE(q(QStringLiteral("SELECT prefoliada::text || foliada::text FROM oficina")), QStringLiteral("truefalse"));

    // Joining the columns makes each route one comparable string, and the float8 casts print
    // amounts without trailing zeros.
    const QString cols = QStringLiteral(
        "concat_ws(' ', idruta, cont, npers, contalc, npersalc, importealc::float8, contalc_par, "
        "contacu_nomet, npersacu_nomet, importeacu_nomet::float8, contacu_nomet_par, npersacu_nomet_par, "
        "importeacu_nomet_par::float8, contacu_met, npersacu_met, consumoacu_met::float8, importeacu_met::float8, "
        "contacures, npersacures, contacu_met_par, npersacu_met_par, importeacu_met_par::float8, "
        "contacu_met_roto, npersacu_met_roto, consumoacu_met_roto::float8, importeacu_met_roto::float8)");
    QCOMPARE(col(QStringLiteral("SELECT %1 FROM ruta_mes WHERE idmesano = 24 ORDER BY idruta").arg(cols)),
             QStringList({"1 3 7 2 5 1.5 0 2 5 7.5 0 0 0 0 0 0 0 0 0 1 2 2 0 0 0 0",
                          "2 3 7 2 3 0.9 0 0 0 0 2 6 9 0 0 0 0 0 0 1 1 1 0 0 0 0",
                          "3 6 22 5 21 6.3 0 2 6 9 0 0 0 4 16 45 16.5 3 15 0 0 0 1 3 15 4.5"}));
    // The e_ tables are left empty by a successful run.
    for (const char *t : {"e_alc", "e_alc_par", "e_acu_nomet", "e_acu_nomet_par", "e_acu_met", "e_acu_met_par",
                          "e_acu_met_roto"})
        QCOMPARE(q(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))), QStringLiteral("0"));

    // A second time: refused by the flag, no question, no audit row.
    RecordingUi again;
    // The prefoliada flag set by the first run refuses before any question is asked.
    PreFolio::execute(conn_, again);
    QCOMPARE(again.messages, QStringList{QStringLiteral("Ya la Oficina fue Prefoliada.")});
    QVERIFY(again.questions.isEmpty());
    QVERIFY(again.audits.isEmpty());
}

void TstPreFolio::guards_data()
{
    // Each row gives the setup SQL that breaks a precondition, the expected list title, its row
    // count and the expected message; an empty string means nothing of that kind is expected.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("message");
    QTest::newRow("route not processed")
        << "UPDATE ruta SET procesado = false WHERE idruta IN (2, 4)" << "Rutas No Procesadas/5" << 2 << "";
    QTest::newRow("unbroken meter without reading")
        << "UPDATE metro SET lecturaactual = NULL WHERE idmetro = 1" << "Metros No Rotos sin Lectura Actual./10" << 1
        << "";
    QTest::newRow("advance payment in process")
        << "INSERT INTO pagoadel (idvalepagoadel, enproceso) VALUES (1, true)" << "" << 0
        << "Existen Pagos Adelantados en Proceso. Debe culminar esta operación.";
}

void TstPreFolio::guards()
{
    QFETCH(QString, setup);
    QFETCH(QString, list);
    QFETCH(int, rows);
    QFETCH(QString, message);
    testdb::exec(p_, setup);
    const QStringList tables{"prefoliar", "pagoadel_credito", "pagoadel_descuentos", "ruta_mes", "oficina"};
    const QString before = snapshot(p_, tables);
    RecordingUi ui;
    PreFolio::execute(conn_, ui);
    QCOMPARE(ui.lists, list.isEmpty() ? QStringList() : QStringList{list});
    QCOMPARE(ui.listRows, rows);
    QCOMPARE(ui.messages, message.isEmpty() ? QStringList() : QStringList{message});
    // The refusal leaves every listed table exactly as it was.
    QCOMPARE(snapshot(p_, tables), before);
    // The action's audit row is written although nothing was pre-folio'd.
    QCOMPARE(ui.audits, QStringList{QStringLiteral("Prefoliar:Se realizó el prefoliado")});
    // No transaction is left open after a refusal.
    QVERIFY(!conn_.inTransaction());
}

void TstPreFolio::refusedBeforeRunning()
{
    RecordingUi no;
    // Declining the question must stop the run before it writes, messages or audits anything.
    no.answer = false;
    PreFolio::execute(conn_, no);
    QCOMPARE(no.questions.size(), 1);
    QVERIFY(no.messages.isEmpty());
    QVERIFY(no.audits.isEmpty());
    QCOMPARE(q(QStringLiteral("SELECT count(*) FROM prefoliar")), QStringLiteral("0"));
}

void TstPreFolio::everyBillCovered()
{
    // The upsert gives every contract a credit of 1000, so every bill is covered.
    testdb::exec(p_, QStringLiteral("INSERT INTO pagoadel_credito SELECT contrato, 1000 FROM contrato "
                                    "ON CONFLICT (contrato) DO UPDATE SET credito = 1000"));
    RecordingUi ui;
    QCOMPARE(PreFolio::run(conn_, ui), PreFolio::Result::Done);
    QCOMPARE(q(QStringLiteral("SELECT count(*) FROM prefoliar")), QStringLiteral("0"));
    QCOMPARE(q(QStringLiteral("SELECT prefoliada::text || foliada::text FROM oficina")), QStringLiteral("truetrue"));
    // Contract 111's bills total 7.2 (4 discounted plus 2.00 and 1.20 billed in the first test),
    // so 1000 - 7.2 = 992.8.
    QCOMPARE(q(QStringLiteral("SELECT credito FROM pagoadel_credito WHERE contrato = 111")), QStringLiteral("992.8"));
    // Statistics are not lowered by credits.
    QCOMPARE(q(QStringLiteral("SELECT importeacu_nomet FROM ruta_mes WHERE idruta = 3")), QStringLiteral("9"));
}

void TstPreFolio::failedStepLeavesNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("lockHeld");
    QTest::addColumn<QString>("step");
    // This row arms no trigger; the office lock is held from another session instead.
    QTest::newRow("office lock") << "" << true << "Revisando el estado de la Oficina";
    // Every other row arms a failure through failingTrigger on a table and operation with a
    // condition; the step text is what the error message must name.
    QTest::newRow("emptying") << failingTrigger("prefoliar", "DELETE", "true") << false
                              << "Eliminando información de la tabla PreFoliar";
    QTest::newRow("flat rate") << failingTrigger("prefoliar", "INSERT", "NEW.contrato = 111") << false
                               << "Insertando Folios Tarifa Fija";
    QTest::newRow("metered") << failingTrigger("prefoliar", "INSERT", "NEW.contrato = 108") << false
                             << "Insertando Folios Metrado";
    QTest::newRow("credits") << failingTrigger("pagoadel_descuentos", "INSERT", "NEW.contrato = 112") << false
                             << "Haciendo Descuentos Pagos Adelantados";
    QTest::newRow("statistics") << failingTrigger("ruta_mes", "INSERT", "NEW.idruta = 3") << false
                                << "Llenando tablas Estadísticas por Rutas";
    QTest::newRow("office") << failingTrigger("oficina", "UPDATE", "true") << false
                            << "Actualizando Oficina a Prefoliada";
    // Fails only at commit time, so the message names the saving step.
    QTest::newRow("commit") << failingAtCommit("oficina", "UPDATE") << false << "Guardando el Prefoliado";
}

void TstPreFolio::failedStepLeavesNothing()
{
    QFETCH(QString, trigger);
    QFETCH(bool, lockHeld);
    QFETCH(QString, step);
    // Left over from an earlier month's folio: the first step must empty it and roll back with the rest.
    testdb::exec(p_, QStringLiteral("INSERT INTO prefoliar (idmesano, contrato, importeacu, importealc) "
                                    "VALUES (23, 101, 1, 1)"));
    if (!trigger.isEmpty())
        testdb::exec(p_, trigger);
    std::optional<OfficeLockHeld> otherClerk;
    // otherClerk lives until the test ends; the error must then mention "candado".
    if (lockHeld)
        otherClerk.emplace(p_, conn_);
    const QStringList tables{"prefoliar", "pagoadel_credito", "pagoadel_descuentos", "ruta_mes", "oficina",
                             "e_alc", "e_acu_met"};
    // The snapshot after the failure must equal this one, proving the rollback.
    const QString before = snapshot(p_, tables);
    RecordingUi ui;
    bool raised = false;
    try {
        PreFolio::execute(conn_, ui);
    } catch (const db::Error &e) {
        raised = true;
        QVERIFY2(e.message().contains(lockHeld ? QStringLiteral("candado") : QStringLiteral("fallo provocado")),
                 qPrintable(e.message()));
    }
    QVERIFY(raised);
    // "Error " plus the step tells the clerk which step failed.
    QCOMPARE(ui.messages, QStringList{QStringLiteral("Error ") + step});
    QVERIFY(ui.audits.isEmpty());
    QVERIFY(!ui.waitShown);
    QVERIFY(!conn_.inTransaction());
    QCOMPARE(snapshot(p_, tables), before);
}

// The program's wait window (registered with sys, as the main window does) is shown while the run
// waits, and hidden however the scope is left.
void TstPreFolio::waitWindowWhileRunning()
{
    QLabel window(QStringLiteral("Espere un momento por favor..."));
    const sys::ScopedWaitWindow registered(&window);
    // Calls the ProcessUi versions rather than RecordingUi's, so the registered window is actually
    // shown and hidden.
    struct ProgramWait : RecordingUi {
        void showWait() override { ProcessUi::showWait(); }
        void hideWait() override { ProcessUi::hideWait(); }
    } ui;
    {
        // Wait shows the window when built and hides it when destroyed, so it is hidden both on
        // normal scope exit and when the exception leaves the block.
        const billing::ProcessUi::Wait wait(ui);
        QVERIFY(window.isVisible());
    }
    QVERIFY(!window.isVisible());
    try {
        const billing::ProcessUi::Wait wait(ui);
        QVERIFY(window.isVisible());
        throw std::runtime_error("fallo");
    } catch (const std::runtime_error &) {
    }
    QVERIFY(!window.isVisible());

    testdb::exec(p_, failingTrigger("oficina", "UPDATE", "true"));
    // The office update trigger makes run() throw, and the window must still end hidden.
    QVERIFY_THROWS_EXCEPTION(db::Error, PreFolio::run(conn_, ui));
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TstPreFolio)
#include "tst_prefolio.moc"
