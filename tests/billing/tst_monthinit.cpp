// The month initialisation and the work-month dialog on a small office in a real database.

#include "billing/month/monthinit.h"
#include "billing/month/tfrmmesano.h"
#include "monthfixture.h"

#include "platform/db/errors.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace monthtest;
using billing::MonthInit;

// Registering Origin as a metatype lets QTest::addColumn and QFETCH carry it as a typed column in
// failedStep_data.
Q_DECLARE_METATYPE(MonthInit::Origin)

class TstMonthInit : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before every test function and every data row. Each case therefore starts
    // from a fresh database holding the office fixture, with both folio flags set so that run gets
    // past its folio check. conn_ is then connected to that database.
    void init();
    void closesTheMonth();
    void refusals_data();
    void refusals();
    void failedStep_data();
    void failedStep();
    void firstMonth_data();
    void firstMonth();
    void dialogFirstMonth();

private:
    // q returns one value and col one column of a query. Both are run through p_, not through
    // conn_, the connection under test.
    QString q(const QString &sql) { return testdb::value(p_, sql); }
    QStringList col(const QString &sql) { return testdb::column(p_, sql); }
    testdb::Params p_;
    db::Connection conn_;
    // These tables are snapshotted before and after a refused, cancelled or failed run to show
    // that the run left them unchanged.
    const QStringList tables_{"metro", "metro_consumo", "mesano", "contrato", "ruta", "oficina"};
};

void TstMonthInit::init()
{
    p_ = testdb::fresh(QStringLiteral("tst_monthinit"));
    testdb::exec(p_, QString::fromUtf8(officeSql()));
    testdb::exec(p_, QStringLiteral("UPDATE oficina SET prefoliada = true, foliada = true"));
    connectTo(conn_, p_);
}

void TstMonthInit::closesTheMonth()
{
    RecordingUi ui;
    // The dialog origin, with RecordingUi's default answer, asks exactly one backup question and
    // shows no message.
    QCOMPARE(MonthInit::run(conn_, ui, MonthInit::Origin::WorkMonthDialog), MonthInit::Result::Done);
    QVERIFY(ui.messages.isEmpty());
    QCOMPARE(ui.questions, QStringList{QStringLiteral("Antes de inicializar el mes se recomienda hacer una Salva de "
                                                      "Datos. ¿Desea Continuar? ")});
    // History: current meters of open contracts with water on working routes, not installed this month.
    QCOMPARE(col(QStringLiteral("SELECT concat_ws(' ', idmetro, idmesano, npersonas, lecturaactual, consumo, importe) "
                                "FROM metro_consumo ORDER BY idmetro")),
             QStringList({"1 24 2 120 20 6.00", "3 24 1 100 0 0.00", "4 24 3 15 4.50"}));
    // Readings moved on current meters only; no reading keeps the previous one; the retired meter untouched;
    // the broken meter past the limit retired and its contract on flat rate.
    QCOMPARE(col(QStringLiteral("SELECT concat_ws(' ', idmetro, coalesce(lecturaactual::text, '-'), lecturaanterior, "
                                "consumo, importe, mesesroto, idmesanofin) FROM metro ORDER BY idmetro")),
             QStringList({"1 - 120 0 0.00 0 0", "2 60 50 10 3.00 0 15", "3 - 100 0 0.00 0 0",
                          "4 - 300 15 4.50 3 24", "5 - 77 0 0.00 0 0", "6 - 50 0 0.00 0 0", "7 - 33 0 0.00 0 0",
                          "8 12 10 2 0.60 0 0"}));
    // Each string is the contract followed by its tipofacturado. 1061 is contract 106 with 1, and
    // 1080 is contract 108 with 0.
    QCOMPARE(q(QStringLiteral("SELECT string_agg(contrato || tipofacturado, ',' ORDER BY contrato) FROM contrato "
                              "WHERE contrato IN (106, 108)")),
             QStringLiteral("1061,1080"));
    // Row 25 (January 2010) is added after the last month, 24 (December 2009), so the month rolls
    // over into the next year.
    QCOMPARE(col(QStringLiteral("SELECT concat_ws(' ', idmesano, idmes, ano) FROM mesano ORDER BY idmesano")),
             QStringList({"23 11 2009", "24 12 2009", "25 1 2010"}));
    // Every route is reset to not processed.
    QCOMPARE(q(QStringLiteral("SELECT count(*) FROM ruta WHERE procesado")), QStringLiteral("0"));
    // Both folio flags are cleared, and this is what makes the second run below refuse.
    QCOMPARE(q(QStringLiteral("SELECT prefoliada::text || foliada::text FROM oficina")), QStringLiteral("falsefalse"));

    // The new month is not folio'd: a second initialisation is refused.
    RecordingUi again;
    // The refusal happens with the OfficeRecord origin too, before any question is asked.
    QCOMPARE(MonthInit::run(conn_, again, MonthInit::Origin::OfficeRecord), MonthInit::Result::Refused);
    QCOMPARE(again.messages, QStringList{QStringLiteral("No se puede inicializar el mes sin antes haber Foliado.")});
}

void TstMonthInit::refusals_data()
{
    // The columns are: SQL run before the call, the answer RecordingUi gives to the confirmation
    // question, the expected Result as an int, and the one expected message, or empty for none.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    // Answering no cancels without any message.
    QTest::newRow("no") << "" << false << int(MonthInit::Result::Cancelled) << "";
    QTest::newRow("not folio'd") << "UPDATE oficina SET foliada = false" << true << int(MonthInit::Result::Refused)
                                 << "No se puede inicializar el mes sin antes haber Foliado.";
    // A pending payment and a pending delivery both exist, and only the delivery message appears,
    // so the delivery check comes first.
    QTest::newRow("delivery before payment")
        << "INSERT INTO recibo_pago (idvalepagorec) VALUES (1); INSERT INTO recibo_entrega (idactaentrega) VALUES (1)"
        << true << int(MonthInit::Result::Refused)
        << "Existen Entregas de Recibos en Proceso. Debe culminar esta operación.";
    // Likewise, with a pending cancellation and a pending advance payment, the advance payment
    // message is the one shown.
    QTest::newRow("advance payments first")
        << "INSERT INTO recibo_cancelacion (idcancelacion) VALUES (1); INSERT INTO pagoadel (idvalepagoadel) VALUES (1)"
        << true << int(MonthInit::Result::Refused) << "Existen Pagos Adelantados en Proceso. Debe culminar esta operación.";
    QTest::newRow("cancellations") << "INSERT INTO recibo_cancelacion (idcancelacion) VALUES (1)" << true
                                   << int(MonthInit::Result::Refused)
                                   << "Existen Cancelaciones de Recibos en Proceso. Debe culminar esta operación.";
    // A payment row inserted with enproceso false does not block the run. Rows inserted without
    // enproceso, as in the rows above, do block it.
    QTest::newRow("closed documents do not count")
        << "INSERT INTO recibo_pago (idvalepagorec, enproceso) VALUES (1, false)" << true
        << int(MonthInit::Result::Done) << "";
}

void TstMonthInit::refusals()
{
    QFETCH(QString, setup);
    QFETCH(bool, answer);
    QFETCH(int, result);
    QFETCH(QString, message);
    // An empty setup means there is nothing to prepare.
    if (!setup.isEmpty())
        testdb::exec(p_, setup);
    // The snapshot is taken after setup, so only changes made by run are detected.
    const QString before = snapshot(p_, tables_);
    RecordingUi ui;
    ui.answer = answer;
    QCOMPARE(int(MonthInit::run(conn_, ui, MonthInit::Origin::WorkMonthDialog)), result);
    QCOMPARE(ui.messages, message.isEmpty() ? QStringList() : QStringList{message});
    // Only a Done run is allowed to change the tables.
    if (result != int(MonthInit::Result::Done))
        QCOMPARE(snapshot(p_, tables_), before);
}

void TstMonthInit::failedStep_data()
{
    QTest::addColumn<MonthInit::Origin>("origin");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("message");
    const auto dialog = MonthInit::Origin::WorkMonthDialog;
    const auto office = MonthInit::Origin::OfficeRecord;
    // Each trigger makes one step fail. The readings trigger fires only when a current reading is
    // cleared, which is what the move of readings does. The other three fail every insert or
    // update on their table.
    const QString readings = failingTrigger("metro", "UPDATE", "OLD.lecturaactual IS NOT NULL AND NEW.lecturaactual IS NULL");
    const QString month = failingTrigger("mesano", "INSERT", "true");
    const QString routes = failingTrigger("ruta", "UPDATE", "true");
    const QString flags = failingTrigger("oficina", "UPDATE", "true");
    // Each step is reported with a different text for each origin. The dialog texts mostly start
    // with "Error".
    QTest::newRow("dialog readings") << dialog << readings << "Error moviendo lecturas en la tabla Metro.";
    QTest::newRow("office readings") << office << readings << "Moviendo lecturas en la tabla Metro.";
    QTest::newRow("dialog month") << dialog << month << "Error Incrementando MesAno de Trabajo.";
    QTest::newRow("office month") << office << month << "Incrementando Mes-Año de trabajo.";
    QTest::newRow("dialog routes") << dialog << routes << "Error Actualizando Rutas a no Procesadas.";
    QTest::newRow("office routes") << office << routes << "Actualizando las Rutas a No Procesadas";
    QTest::newRow("dialog office") << dialog << flags << "Error Actualizando Oficina a No Prefoleada";
    QTest::newRow("office office") << office << flags << "Actualizando Oficina a No Prefoleada";
    // Rows built with failingAtCommit expect the message for saving the new month, the step after
    // all the updates.
    QTest::newRow("dialog commit") << dialog << failingAtCommit("oficina", "UPDATE")
                                   << "Error Guardando el nuevo Mes de Trabajo.";
    QTest::newRow("office commit") << office << failingAtCommit("ruta", "UPDATE")
                                   << "Guardando el nuevo Mes de Trabajo.";
}

void TstMonthInit::failedStep()
{
    QFETCH(MonthInit::Origin, origin);
    QFETCH(QString, trigger);
    QFETCH(QString, message);
    testdb::exec(p_, trigger);
    const QString before = snapshot(p_, tables_);
    RecordingUi ui;
    // With the dialog origin the db::Error escapes run. With the office origin run returns Failed.
    // In both cases exactly the step's message is shown.
    if (origin == MonthInit::Origin::WorkMonthDialog)
        QVERIFY_THROWS_EXCEPTION(db::Error, MonthInit::run(conn_, ui, origin));
    else
        QCOMPARE(MonthInit::run(conn_, ui, origin), MonthInit::Result::Failed);
    QCOMPARE(ui.messages, QStringList{message});
    // The unchanged snapshot and the closed transaction together show that a failure at any step
    // undoes the earlier steps.
    QCOMPARE(snapshot(p_, tables_), before);
    QVERIFY(!conn_.inTransaction());
}

void TstMonthInit::firstMonth_data()
{
    // id and year are raw text as typed. month is a number where 0 means none was chosen.
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("error");
    QTest::newRow("good") << "1" << 1 << "2025" << "";
    // An empty id and a zero id give the same message, so the id must be an integer above 0.
    QTest::newRow("no id") << "" << 1 << "2025" << "El Código del mes debe ser un número entero mayor que 0.";
    QTest::newRow("zero id") << "0" << 1 << "2025" << "El Código del mes debe ser un número entero mayor que 0.";
    QTest::newRow("no month") << "1" << 0 << "2025" << "Debe escoger el Mes.";
    // The year needs exactly four digits. "20a5" has four characters but still fails.
    QTest::newRow("short year") << "1" << 3 << "25" << "El Año debe tener cuatro dígitos.";
    QTest::newRow("letters in year") << "1" << 3 << "20a5" << "El Año debe tener cuatro dígitos.";
}

void TstMonthInit::firstMonth()
{
    QFETCH(QString, id);
    QFETCH(int, month);
    QFETCH(QString, year);
    QFETCH(QString, error);
    billing::FirstMonthEntry e;
    e.idText = id;
    e.month = month;
    e.yearText = year;
    // An empty string means the entry is valid. Otherwise the result is the error text shown to
    // the user.
    QCOMPARE(billing::checkFirstMonth(e), error);
}

void TstMonthInit::dialogFirstMonth()
{
    // Emptying mesano and clearing both flags puts the office in its state before its first work
    // month.
    testdb::exec(p_, QStringLiteral("DELETE FROM mesano; UPDATE oficina SET prefoliada = false, foliada = false"));
    RecordingUi ui;
    billing::TfrmMesAno d(conn_, ui);
    QCOMPARE(d.windowTitle(), QStringLiteral("Mes y Año de Trabajo"));
    // The dialog opens read-only. Clicking Inicializa enters editing with the code field enabled.
    QVERIFY(!d.isEditing());
    d.Inicializa->click();
    QVERIFY(d.isEditing());
    QVERIFY(d.dbCodigo->isEnabled());
    d.dbCodigo->setText(QStringLiteral("5"));
    d.dbLkCbMes->setCurrentIndex(d.dbLkCbMes->findText(QStringLiteral("Diciembre")));
    d.dbEAno->setText(QStringLiteral("20"));
    // The two-digit year is refused through the ui message, and no row is inserted.
    d.Aceptar->click();
    QCOMPARE(ui.messages, QStringList{QStringLiteral("El Año debe tener cuatro dígitos.")});
    QCOMPARE(q(QStringLiteral("SELECT count(*) FROM mesano")), QStringLiteral("0"));
    d.dbEAno->setText(QStringLiteral("2009"));
    d.Aceptar->click();
    // The valid entry stores code 5, month 12 for Diciembre and year 2009, and accepts the dialog.
    QCOMPARE(col(QStringLiteral("SELECT concat_ws(' ', idmesano, idmes, ano) FROM mesano")), QStringList{"5 12 2009"});
    QCOMPARE(d.result(), int(QDialog::Accepted));

    // While it is the only month and the office is not pre-folio'd, the month stays editable.
    billing::TfrmMesAno again(conn_, ui);
    // A new dialog opens already editing and shows the stored month as name/year.
    QVERIFY(again.isEditing());
    QCOMPARE(again.lblMesAno->text(), QStringLiteral("Diciembre/2009"));
    again.dbCodigo->setText(QStringLiteral("24"));
    again.Aceptar->click();
    // Saving with code 24 changes the existing row's code instead of adding a second month.
    QCOMPARE(col(QStringLiteral("SELECT concat_ws(' ', idmesano, idmes, ano) FROM mesano")), QStringList{"24 12 2009"});
}

QTEST_MAIN(TstMonthInit)
#include "tst_monthinit.moc"
