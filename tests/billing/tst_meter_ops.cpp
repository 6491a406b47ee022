// Meter operations against the real schema: install, read, roll over, broken, uninstall, delete,
// and closing a contract.
#include "billing/contracts/contractmeter.h"
#include "billing/contracts/contractstore.h"
#include "contractfixture.h"
#include "data/officelock.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

using namespace billing;

// The slots use the LogicTest members p, messages, questions, answer and row(). As read below,
// messages and questions collect the prompts shown, and answer is the reply given to each
// question.
class TstMeterOps : public fixture::LogicTest {
    Q_OBJECT

private slots:
    // Each slot starts on a freshly reset database, so the meter rows and contract states it
    // checks are only its own.
    void init() { reset(QStringLiteral("tst_meter_ops")); }

    void install_data()
    {
        QTest::addColumn<int>("model");     // 0: none chosen
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QVariant>("current");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // consumo|importe of the new meter
        // Contract 200 has 3 persons, so a reading of 45 from 0 is 15.00 per person. That brings
        // the over-consumption message and still saves.
        QTest::newRow("over consumption") << 1 << false << QVariant(45) << true
                                          << "Sobreconsumo: 15.00 metros por persona. !!Revise!!" << "45|26.25";
        // A reading of 30 for 3 persons is 10 per person: no message, and the colour is Normal.
        QTest::newRow("ten each") << 1 << false << QVariant(30) << true << QString() << "30|11.25";
        // Each of the three refusal rows saves nothing and leaves the contract at billing type 0.
        QTest::newRow("no model") << 0 << false << QVariant(30) << false
                                  << "Debe seleccionar primeramente un Modelo de Metro Contador." << QString();
        QTest::newRow("broken") << 1 << true << QVariant(30) << false << "No puede instalar un Metro Contador Roto."
                                << QString();
        QTest::newRow("no reading") << 1 << false << QVariant() << false
                                    << "No puede instalar un Metro Contador sin su Lectura inicial." << QString();
    }

    // Seleccionar on the flat-rate contract 200 (3 persons here), then the save.
    void install()
    {
        QFETCH(int, model);
        QFETCH(bool, broken);
        QFETCH(QVariant, current);
        QFETCH(bool, saved);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        testdb::exec(p, QStringLiteral("update contrato set npersonas = 3 where contrato = 200"));
        fixture::Editor e(p);
        ContractMeterLogic logic(e.conn, *e.cont, *e.metro);
        e.edit(200);
        // startMeter puts the meter in Insert and sets TipoFacturado to "1" in the editor only.
        // After a refused save the database still holds 0, as the else branch checks.
        logic.startMeter();
        QCOMPARE(e.metro->state(), db::Dataset::Insert);
        QCOMPARE(e.cont->value(QStringLiteral("TipoFacturado")).toString(), QStringLiteral("1"));
        if (model)
            e.metro->setValue(QStringLiteral("idTipoMetro"), model);
        // With a previous reading of 0, the consumption equals the current reading.
        e.metro->setValue(QStringLiteral("LecturaAnterior"), 0);
        e.metro->setValue(QStringLiteral("LecturaActual"), current);
        logic.setBroken(broken, QStringLiteral("GOLPE EXTERNO"));
        const auto r = logic.save();
        QCOMPARE(r.saved, saved);
        QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
        if (saved) {
            QCOMPARE(row("select consumo || '|' || importe from metro where contrato = 200 and idmesanofin = 0"),
                     stored);
            // The new meter starts in month 13, the work month, and is not broken, even in the
            // broken row, which is refused.
            QCOMPARE(row("select idmesanoini || '|' || roto::text from metro where contrato = 200"),
                     QStringLiteral("13|false"));
            QCOMPARE(row("select tipofacturado from contrato where contrato = 200"), QStringLiteral("1"));
            // The colour follows the message: Excess only when over consumption was reported.
            QCOMPARE(r.colour, message.isEmpty() ? ConsumptionColour::Normal : ConsumptionColour::Excess);
        } else {
            QCOMPARE(row("select count(*) from metro where contrato = 200"), QStringLiteral("0"));
            QCOMPARE(row("select tipofacturado from contrato where contrato = 200"), QStringLiteral("0"));
        }
    }

    void rollOver_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes") << true << true << "15|3.75";
        QTest::newRow("no") << false << false << "0|0.00";
    }

    void rollOver()
    {
        QFETCH(bool, yes);
        QFETCH(bool, saved);
        QFETCH(QString, stored);
        // Previous reading 9990 against current reading 5 makes the save ask one question. The
        // stored 15 of the yes row equals 10000 − 9990 + 5.
        testdb::exec(p, QStringLiteral("update metro set lecturaanterior = 9990 where idmetro = 10"));
        fixture::Editor e(p);
        ContractMeterLogic logic(e.conn, *e.cont, *e.metro);
        answer = yes;
        e.edit(100);
        e.metro->setValue(QStringLiteral("LecturaActual"), 5);
        QCOMPARE(logic.save().saved, saved);
        QCOMPARE(questions.size(), 1);
        // Answering no refuses the save with a message. The meter row keeps 0|0.00.
        QCOMPARE(messages, yes ? QStringList()
                               : QStringList{QStringLiteral("Debe declarar el Metro Roto. No se han guardado los cambios.")});
        QCOMPARE(row("select consumo || '|' || importe from metro where idmetro = 10"), stored);
    }

    // The average per person of meter 10's newest months, as the broken-meter save reads it.
    void average_data()
    {
        QTest::addColumn<QString>("history"); // "consumo personas" of each month, newest first
        QTest::addColumn<int>("months");
        QTest::addColumn<double>("average");
        const QString example = QStringLiteral("12 4, 9 3, 0 3, 30 2");
        // Shares per person of the example: 12/4 = 3, 9/3 = 3, 0/3 = 0, 30/2 = 15. The three
        // newest give (3+3+0)/3 = 2, and all four give 21/4 = 5.25.
        QTest::newRow("worked example: 3 newest") << example << 3 << 2.0;
        QTest::newRow("one month: the last one") << example << 1 << 3.0;
        QTest::newRow("all four") << example << 4 << 5.25;
        // Asking for 6 months with only two rows averages the rows that exist: (12/4 + 10/2)/2 =
        // 4.
        QTest::newRow("fewer rows than months") << "12 4, 10 2" << 6 << 4.0;
        QTest::newRow("no history") << "" << 3 << 0.0;
        QTest::newRow("no months") << example << 0 << 0.0;
        QTest::newRow("share per row, then average") << "10 3, 10 1" << 2 << (10.0 / 3 + 10.0) / 2;
        // With persons 0 the middle row is not counted at all: (12/4 + 6/3)/2 = 2.5, not divided
        // by 3.
        QTest::newRow("row without persons left out") << "12 4, 5 0, 6 3" << 3 << 2.5;
        QTest::newRow("row without consumption left out") << "12 4, null 3, 6 3" << 3 << 2.5;
    }

    void average()
    {
        QFETCH(QString, history);
        QFETCH(int, months);
        QFETCH(double, average);
        // Months count down from 99, so the first entry of history gets the highest month and is
        // the newest.
        int month = 99;
        for (const QString &m : history.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
            const QStringList v = m.split(QLatin1Char(' '));
            testdb::exec(p, QStringLiteral("insert into metro_consumo (idmetro, idmesano, consumo, npersonas) "
                                           "values (10, %1, %2, %3)")
                                .arg(month--)
                                .arg(v.at(0), v.at(1)));
        }
        fixture::Editor e(p);
        QCOMPARE(readAverageConsumption(e.conn, 10, months), average);
    }

    void brokenMeter_data()
    {
        QTest::addColumn<QString>("history");  // Metro_Consumo rows of meter 10
        QTest::addColumn<QString>("stored");   // consumo|importe|npersonasanterior
        QTest::addColumn<QString>("message");
        // With no history the average is 0: the stored consumption is 0 with amount 6.00, and a
        // second message warns of the flat rate.
        QTest::newRow("no history: flat water rate") << QString() << "0|6.00|4"
            << "Si declara el Metro Roto en estas condiciones tenga en cuenta que al usuario se le cobrará por tarifa "
               "fija.";
        // Newest three months: 12/4, 9/3, 0/3 -> 3, 3, 0 per person: 2 each, 8 for 4 persons.
        QTest::newRow("average of three months") << "(10, 9, 2, 0, 30, 0), (10, 10, 3, 0, 0, 0), "
                                                    "(10, 11, 3, 0, 9, 0), (10, 12, 4, 0, 12, 0)"
                                                 << "8|2.00|4" << QString();
        // A month without persons has no share and is left out: 12/4 and 9/3 -> 3 each, 12 for 4.
        QTest::newRow("month without persons left out") << "(10, 10, 0, 0, 5, 0), (10, 11, 3, 0, 9, 0), "
                                                           "(10, 12, 4, 0, 12, 0)"
                                                        << "12|3.00|4" << QString();
    }

    void brokenMeter()
    {
        QFETCH(QString, history);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        // The no-history row skips the insert, so meter 10 has no consumption months.
        if (!history.isEmpty())
            testdb::exec(p, QStringLiteral("insert into metro_consumo values ") + history);
        fixture::Editor e(p);
        ContractMeterLogic logic(e.conn, *e.cont, *e.metro);
        e.edit(100);
        // A reading given on a broken meter is refused with the first message. The save still goes
        // through and stores the reading as null.
        e.metro->setValue(QStringLiteral("LecturaActual"), 120);
        logic.setBroken(true, QStringLiteral("AGUJA TRABADA"));
        QVERIFY(logic.save().saved);
        QStringList expected{QStringLiteral("No puede haber Lectura estando el Metro Roto.")};
        if (!message.isEmpty())
            expected << message;
        QCOMPARE(messages, expected);
        QCOMPARE(row("select consumo || '|' || importe || '|' || npersonasanterior from metro where idmetro = 10"),
                 stored);
        QCOMPARE(row("select coalesce(lecturaactual::text, 'null') || '|' || roto::text || '|' || causa "
                     "from metro where idmetro = 10"),
                 QStringLiteral("null|true|AGUJA TRABADA"));
        // Declaring the meter broken sets the contract's billing type to 2.
        QCOMPARE(row("select tipofacturado from contrato where contrato = 100"), QStringLiteral("2"));
    }

    // Later broken months: the stored consumption follows the household; 0 previous persons skip it.
    void brokenRescale()
    {
        // Meter 10 is already broken with consumption 12 for 4 persons, and the contract is billed
        // as broken.
        testdb::exec(p, QStringLiteral("update metro set roto = true, mesesroto = 2, consumo = 12, importe = 2.25, "
                                       "npersonasanterior = 4, lecturaanterior = null where idmetro = 10; "
                                       "update contrato set tipofacturado = '2' where contrato = 100"));
        fixture::Editor e(p);
        ContractMeterLogic logic(e.conn, *e.cont, *e.metro);
        e.edit(100);
        e.cont->setValue(QStringLiteral("NPersonas"), 3);
        QVERIFY(logic.save().saved);
        // 12 for 4 persons becomes 12 × 3/4 = 9 for 3 persons. The amount stays 2.25 and the
        // previous persons become 3.
        QCOMPARE(row("select consumo || '|' || importe || '|' || npersonasanterior from metro where idmetro = 10"),
                 QStringLiteral("9|2.25|3"));

        // A separate editor after this update makes the second save read the changed row.
        testdb::exec(p, QStringLiteral("update metro set npersonasanterior = 0 where idmetro = 10"));
        fixture::Editor e2(p);
        ContractMeterLogic logic2(e2.conn, *e2.cont, *e2.metro);
        e2.edit(100);
        e2.cont->setValue(QStringLiteral("NPersonas"), 2);
        QVERIFY(logic2.save().saved);
        // With 0 previous persons the consumption stays 9, and npersonasanterior stays 0 although
        // the household is now 2.
        QCOMPARE(row("select consumo || '|' || npersonasanterior from metro where idmetro = 10"),
                 QStringLiteral("9|0"));
    }

    void uninstall()
    {
        fixture::Editor e(p);
        ContractMeterLogic logic(e.conn, *e.cont, *e.metro);
        // Installed in the work month: refused.
        QVERIFY(e.cont->locate(QStringLiteral("Contrato"), 300));
        // Meter 30 of contract 300 was installed in month 13, the month given here, so it must be
        // deleted instead. Its end month stays 0.
        QVERIFY(!logic.uninstallMeter(13));
        QCOMPARE(messages.last(),
                 QStringLiteral("No se Puede Desintalar un Metro el mismo mes que se instala. Lo debe eliminar."));
        QCOMPARE(row("select idmesanofin from metro where idmetro = 30"), QStringLiteral("0"));
        // Installed before: ended in the work month, contract flat rate, row and history kept.
        QVERIFY(e.cont->locate(QStringLiteral("Contrato"), 100));
        // The uninstall asks first; the default answer lets it go on.
        QVERIFY(logic.uninstallMeter(13));
        QCOMPARE(questions.last(), QStringLiteral("Esta Acción Desintala el Metro Actual. ¿Desea Continuar? "));
        QCOMPARE(row("select idmesanofin from metro where idmetro = 10"), QStringLiteral("13"));
        QCOMPARE(row("select tipofacturado from contrato where contrato = 100"), QStringLiteral("0"));
        // The row is kept with end month 13, but the editor's meter dataset no longer shows a
        // current meter.
        QVERIFY(e.metro->isEmpty());
        // No current meter any more: refused.
        messages.clear();
        QVERIFY(!logic.uninstallMeter(13));
        QVERIFY(!logic.deleteMeter());
        // Uninstall and delete both refuse with the same no-meter text, once each.
        QCOMPARE(messages, QStringList(2, ContractMeterLogic::noMeterText()));
    }

    void deleteMeter()
    {
        // A consumption row for meter 10 makes its delete hit the foreign key.
        testdb::exec(p, QStringLiteral("insert into metro_consumo values (10, 12, 4, 100, 20, 3.75)"));
        fixture::Editor e(p);
        ContractMeterLogic logic(e.conn, *e.cont, *e.metro);
        // With history: the foreign key refuses, nothing changes.
        QVERIFY(e.cont->locate(QStringLiteral("Contrato"), 100));
        QVERIFY(!logic.deleteMeter());
        QCOMPARE(messages, QStringList{QStringLiteral("No se Puede Eliminar el Metro.")});
        QCOMPARE(row("select count(*) from metro where idmetro = 10"), QStringLiteral("1"));
        QCOMPARE(row("select tipofacturado from contrato where contrato = 100"), QStringLiteral("1"));
        // The refused delete leaves no transaction open on the editor's connection.
        QVERIFY(!e.conn.inTransaction());
        // Without history: gone, contract flat rate.
        QVERIFY(e.cont->locate(QStringLiteral("Contrato"), 300));
        answer = false;
        // Declining the question deletes nothing and leaves meter 30 in place.
        QVERIFY(!logic.deleteMeter());
        QCOMPARE(row("select count(*) from metro where idmetro = 30"), QStringLiteral("1"));
        answer = true;
        QVERIFY(logic.deleteMeter());
        QCOMPARE(row("select count(*) from metro where idmetro = 30"), QStringLiteral("0"));
        QCOMPARE(row("select tipofacturado from contrato where contrato = 300"), QStringLiteral("0"));
    }

    void closeContract_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("free") << QString() << QString();
        // A receipt without idvalepagorec counts as pending; the paid row below sets it and does
        // not block the close.
        QTest::newRow("pending receipt") << "insert into recibo (idrecibo, idmesano, contrato) values (1, 12, 200)"
                                         << "El usuario tiene Recibos pendientes de Pago";
        QTest::newRow("paid receipt") << "insert into recibo (idrecibo, idmesano, contrato, idvalepagorec) "
                                         "values (1, 12, 200, 5)" << QString();
        // Any positive credit blocks the close, even one of 0.40.
        QTest::newRow("credit below one unit") << "insert into pagoadel_credito values (200, 0.40)"
                                               << "El usuario tiene Saldo en la Cuenta de Pagos Adelantados";
        // With both causes the refusal is a single combined message.
        QTest::newRow("both") << "insert into recibo (idrecibo, idmesano, contrato) values (1, 12, 200); "
                                 "insert into pagoadel_credito values (200, 3)"
                              << "El usuario tiene Recibos pendientes de Pago y Saldo en la Cuenta de Pagos "
                                 "Adelantados";
    }

    void closeContract()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        if (!setup.isEmpty())
            testdb::exec(p, setup);
        fixture::Editor e(p);
        ContractMeterLogic logic(e.conn, *e.cont, *e.metro);
        QVERIFY(e.cont->locate(QStringLiteral("Contrato"), 200));
        // The confirmation question is asked in every row, refused or not, before the receipts and
        // credit are checked.
        QCOMPARE(logic.closeContract(), message.isEmpty());
        QCOMPARE(questions, QStringList{QStringLiteral("¿Está seguro de Cerrar el Contrato?")});
        QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(row("select cerrado::text from contrato where contrato = 200"),
                 message.isEmpty() ? QStringLiteral("true") : QStringLiteral("false"));
        // The editor's contract dataset goes from 3 rows to 2 once contract 200 is closed, and
        // keeps 3 when the close is refused.
        QCOMPARE(e.cont->recordCount(), message.isEmpty() ? 2 : 3);
    }

    // Another clerk's process, under the office lock, bills contract 200 while this clerk closes it:
    // the close waits for that process and is refused by the receipt it left.
    void closeContractWaitsForTheOffice()
    {
        std::atomic<bool> billed{false};
        // The thread uses its own connection, so its office transaction is a separate session from
        // the editor's.
        std::unique_ptr<QThread> other(QThread::create([this, &billed] {
            db::Connection conn;
            testdb::configure(conn, p);
            {
                data::OfficeTransaction tx(conn);
                conn.exec(QStringLiteral("insert into recibo (idrecibo, idmesano, contrato) values (1, 13, 200)"));
                // The receipt exists only inside this uncommitted transaction when billed is set.
                billed = true;
                // Until this clerk waits for the lock (or long enough to see it will not).
                QDeadlineTimer deadline(5000);
                // The wait ends when any advisory lock in this database is waiting to be granted,
                // taken as the close waiting on the office, or after 5 seconds.
                while (!deadline.hasExpired()
                       && conn.value(QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' "
                                                    "and not granted and database = (select oid from pg_database "
                                                    "where datname = current_database())")) == QLatin1String("0"))
                    QThread::msleep(20);
                tx.commit();
            }
            conn.close();
        }));
        other->start();
        // The close must not start before the other session holds the office and has inserted its
        // receipt.
        while (!billed && !other->isFinished())
            QThread::msleep(5);
        fixture::Editor e(p);
        ContractMeterLogic logic(e.conn, *e.cont, *e.metro);
        QVERIFY(e.cont->locate(QStringLiteral("Contrato"), 200));
        // The close blocks until the other transaction commits, then sees its receipt and refuses.
        QVERIFY(!logic.closeContract());
        QVERIFY(other->wait(20000));
        QCOMPARE(messages, QStringList{QStringLiteral("El usuario tiene Recibos pendientes de Pago")});
        QCOMPARE(row("select cerrado::text from contrato where contrato = 200"), QStringLiteral("false"));
    }
};

// No widgets are shown here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstMeterOps)
#include "tst_meter_ops.moc"
