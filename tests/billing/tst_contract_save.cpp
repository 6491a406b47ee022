// Saving a contract and its meter against the real schema: what is stored, what is refused, and
// that a failure in the transaction leaves the database and the edit as they were.
#include "billing/contracts/contractmeter.h"
#include "billing/contracts/contractstore.h"
#include "contractfixture.h"

#include "platform/db/errors.h"

using namespace billing;

// Each slot builds a fixture::Editor on p, wraps its contract and meter datasets in a
// ContractMeterLogic and checks the result through row(), which returns one SQL value as a string,
// and through the messages the save showed.
class TstContractSave : public fixture::LogicTest {
    Q_OBJECT

private slots:
    // Qt Test calls init before every slot, so each slot starts right after reset under this
    // test's name.
    void init() { reset(QStringLiteral("tst_contract_save")); }

    void storeReadingPriced()
    {
        fixture::Editor e(p);
        ContractMeterLogic logic(e.conn, *e.cont, *e.metro);
        // edit(100) puts contract 100 and its meter in edit; the queries below read that meter's
        // row as idmetro 10.
        e.edit(100);
        e.metro->setValue(QStringLiteral("LecturaActual"), 132); // 32 for 4: 8 each -> 2.75 each
        const auto r = logic.save();
        QVERIFY(r.saved);
        QVERIFY(messages.isEmpty());
        // Consumption is the typed 132 minus the previous reading of 100, and the charge is 4 x
        // 2.75 = 11.00; the reading is stored as typed.
        QCOMPARE(row("select consumo || '|' || importe || '|' || lecturaactual from metro where idmetro = 10"),
                 QStringLiteral("32|11.00|132"));
        // A save with a priced meter sets tipofacturado to 1, where the meterless contract in
        // newContractFlatRate gets 0.
        QCOMPARE(row("select tipofacturado from contrato where contrato = 100"), QStringLiteral("1"));
        // Back in browse on the saved contract, its meter reread.
        QCOMPARE(e.cont->state(), db::Dataset::Browse);
        QCOMPARE(e.cont->value(QStringLiteral("Contrato")).toInt(), 100);
        // The dataset holds the charge computed by the save, which shows the meter was reread
        // rather than left as edited.
        QCOMPARE(e.metro->value(QStringLiteral("Importe")).toDouble(), 11.0);
    }

    // A statement failing inside the transaction: the contract row written before it is rolled
    // back, and both datasets stay in edit with what the user typed.
    void failureRollsBackEverything()
    {
        // The check lets the contract update succeed and the meter update fail, so the rollback of
        // the contract row can be seen.
        testdb::exec(p, QStringLiteral("alter table metro add constraint lectura_max check (lecturaactual < 100000)"));
        fixture::Editor e(p);
        ContractMeterLogic logic(e.conn, *e.cont, *e.metro);
        e.edit(100);
        e.cont->setValue(QStringLiteral("Nombre"), QStringLiteral("ANA MARIA PEREZ"));
        e.cont->setValue(QStringLiteral("NPersonas"), 5);
        e.metro->setValue(QStringLiteral("LecturaActual"), 200000);
        // A database failure ends save with an exception, not with a false saved flag.
        QVERIFY_THROWS_EXCEPTION(db::Error, logic.save());
        QCOMPARE(row("select nombre || '|' || npersonas from contrato where contrato = 100"),
                 QStringLiteral("ANA PEREZ|4"));
        // The meter row still has no reading, so no part of the meter write survived.
        QVERIFY(row("select lecturaactual from metro where idmetro = 10").isNull());
        QVERIFY(!e.conn.inTransaction());
        // Both datasets keep their edit state and typed values, so the user can correct one field
        // and save again.
        QCOMPARE(e.cont->state(), db::Dataset::Edit);
        QCOMPARE(e.metro->state(), db::Dataset::Edit);
        QCOMPARE(e.cont->value(QStringLiteral("Nombre")).toString(), QStringLiteral("ANA MARIA PEREZ"));
        QCOMPARE(e.metro->value(QStringLiteral("LecturaActual")).toInt(), 200000);
        // Corrected, the same edit saves.
        e.metro->setValue(QStringLiteral("LecturaActual"), 150);
        // The same logic object saves after the failure, with nothing left over from the failed
        // attempt in the way.
        QVERIFY(logic.save().saved);
        QCOMPARE(row("select nombre from contrato where contrato = 100"), QStringLiteral("ANA MARIA PEREZ"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("setup");   // SQL run before the edit
        QTest::addColumn<QString>("field");   // contract field changed
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // focus is the int value of the ContractField the save points to; None for refusals tied
        // to no field.
        QTest::addColumn<int>("focus");
        // The slot also stores servalc = 'N' for this row, so with ServAcu set to N neither
        // service is left.
        QTest::newRow("no services") << QString() << "ServAcu" << "N"
                                     << "No puede existir un Contrato sin recibir servicios de Acueducto o "
                                        "Alcantarillado." << int(ContractField::ServAcu);
        QTest::newRow("bad water") << QString() << "ServAcu" << "X" << "El Servicio de Acueducto debe ser S, N o P."
                                   << int(ContractField::ServAcu);
        QTest::newRow("no name") << QString() << "Nombre" << "" << "Debe escribir un valor en el campo Nombre"
                                 << int(ContractField::Nombre);
        // With the office marked pre-folioed any change is refused, whichever field was edited.
        QTest::newRow("pre-folio'd") << "update oficina set prefoliada = true" << "Nombre" << "OTRO"
                                     << "No se pueden hacer modificaciones hasta que inicialice el mes."
                                     << int(ContractField::None);
        // With no meter tariffs the charge cannot be computed, and the save is refused with the
        // calculation message.
        QTest::newRow("empty tariff") << "delete from metro_tarifas" << "Nombre" << "OTRO"
                                      << "Ocurrió un error en los cálculos. Puede ser en las tarifas."
                                      << int(ContractField::None);
    }

    // Nothing of a refused save reaches the database.
    void refusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(int, focus);
        if (!setup.isEmpty())
            testdb::exec(p, setup);
        if (field == QLatin1String("ServAcu") && value == QLatin1String("N"))
            testdb::exec(p, QStringLiteral("update contrato set servalc = 'N' where contrato = 100"));
        fixture::Editor e(p);
        ContractMeterLogic logic(e.conn, *e.cont, *e.metro);
        e.edit(100);
        // An empty value becomes a null QVariant, so the no-name row tests a missing name, not an
        // empty string.
        e.cont->setValue(field, value.isEmpty() ? QVariant() : QVariant(value));
        e.metro->setValue(QStringLiteral("LecturaActual"), 132);
        // Both rows as whole-row text, taken before the save and compared after it, so a change to
        // any column shows up.
        const QString before = row("select c::text || m::text from contrato c, metro m where c.contrato = 100 "
                                   "and m.idmetro = 10");
        const auto r = logic.save();
        QVERIFY(!r.saved);
        QCOMPARE(messages, QStringList{message});
        QCOMPARE(int(r.focus), focus);
        QCOMPARE(row("select c::text || m::text from contrato c, metro m where c.contrato = 100 "
                     "and m.idmetro = 10"),
                 before);
    }

    // Water status P: the typed reading 180 is not stored, the meter keeps 100 with no consumption
    // or charge, while 15 persons are stored and warned about.
    void suspendedWaterAndManyPersons()
    {
        fixture::Editor e(p);
        ContractMeterLogic logic(e.conn, *e.cont, *e.metro);
        e.edit(100);
        e.cont->setValue(QStringLiteral("ServAcu"), QStringLiteral("P"));
        e.cont->setValue(QStringLiteral("NPersonas"), 15);
        e.metro->setValue(QStringLiteral("LecturaActual"), 180);
        QVERIFY(logic.save().saved);
        QCOMPARE(row("select lecturaactual || '|' || consumo || '|' || importe from metro where idmetro = 10"),
                 QStringLiteral("100|0|0.00"));
        // The warning comes after the contract is stored.
        QCOMPARE(messages, QStringList{QStringLiteral("Demasiadas personas: 15 !!Revise!!")});
        QCOMPARE(row("select npersonas from contrato where contrato = 100"), QStringLiteral("15"));

        messages.clear();
        // With 14 persons the save raises no warning, so 15 is the first count warned about.
        e.edit(100);
        e.cont->setValue(QStringLiteral("NPersonas"), 14);
        QVERIFY(logic.save().saved);
        QVERIFY(messages.isEmpty());
    }

    // A new contract with no meter is saved with tipofacturado 0 and not closed, and the dataset
    // stays on contract 400.
    void newContractFlatRate()
    {
        fixture::Editor e(p);
        ContractMeterLogic logic(e.conn, *e.cont, *e.metro);
        e.cont->insert();
        const QStringList vals = {"Contrato=400", "idRuta=1", "Consecutivo=4", "Nucleo=44444", "NPersonas=2",
                                  "Nombre=PEDRO SOSA", "Direccion=CALLE 4", "ServAcu=S", "ServAlc=S"};
        for (const QString &v : vals)
            e.cont->setValue(v.section('=', 0, 0), v.section('=', 1));
        QVERIFY(logic.save().saved);
        QCOMPARE(row("select tipofacturado || cerrado::text from contrato where contrato = 400"),
                 QStringLiteral("0false"));
        QCOMPARE(e.cont->value(QStringLiteral("Contrato")).toInt(), 400);
        // The amounts panel uses the office's rates: 2 x 1.50 and 2 x 0.75.
        const AmountsPanel a = logic.amounts();
        QCOMPARE(a.flatWater, QStringLiteral("3.00"));
        QCOMPARE(a.sewerage, QStringLiteral("1.50"));
        QCOMPARE(a.total, QStringLiteral("4.50"));
    }
};

QTEST_GUILESS_MAIN(TstContractSave)
#include "tst_contract_save.moc"
