/*
 * Table-driven Qt tests of the contract rules, each pure function with no database:
 * validateContract on the edit form's fields, preFolioAmounts on what a contract is billed,
 * amountsPanel on the amounts panel's text, and closeContractRefusal on whether a contract may be
 * closed. Each *_data slot builds rows from a complete, valid contract changed by one lambda, and
 * the matching slot fetches one row, calls the rule and compares every column. Tariffs are passed
 * as arguments, so the expected amounts are persons times tariff.
 */
#include "billing/rules/contract.h"

#include <QtTest>

using namespace billing;

// Both structs are test-table columns, which QTest::addColumn accepts only for registered
// meta-types.
Q_DECLARE_METATYPE(ContractFields)
Q_DECLARE_METATYPE(ContractBilling)

namespace {

// A contract that passes every check; each validation row breaks only what it names, so a failure
// points at that one field.
ContractFields complete()
{
    ContractFields c;
    c.idRuta = QStringLiteral("3");
    c.consecutivo = QStringLiteral("12");
    c.nucleo = QStringLiteral("A1234");
    c.personas = 4;
    c.nombre = QStringLiteral("ANA PEREZ");
    c.direccion = QStringLiteral("CALLE 5 No 3");
    c.servAcu = QStringLiteral("S");
    c.servAlc = QStringLiteral("N");
    return c;
}

template <typename F>
ContractFields with(F change)
{
    ContractFields c = complete();
    change(c);
    return c;
}

// Builds a contract to bill; any billing type but "0" (flat rate) is given a current meter, even
// the empty type of the "unknown billing type" row.
ContractBilling contract(const char *type, int persons, const char *acu, const char *alc)
{
    ContractBilling c;
    c.billingType = QString::fromLatin1(type);
    c.persons = persons;
    c.servAcu = QString::fromLatin1(acu);
    c.servAlc = QString::fromLatin1(alc);
    // Rows that need a metered contract without a meter clear this afterwards, as "metered without
    // current meter" does.
    c.hasCurrentMeter = c.billingType != QLatin1String("0");
    return c;
}

template <typename F>
ContractBilling with(ContractBilling c, F change)
{
    change(c);
    return c;
}

// With 4 persons these give water 4 × 1.25 = 5.0 and sewerage 4 × 0.40 = 1.6, the figures
// throughout billing_data.
const double kTarifaAcu = 1.25;
const double kTarifaAlc = 0.40;

} // namespace

class TstContract : public QObject {
    Q_OBJECT
private slots:
    void validation_data();
    void validation();
    void billing_data();
    void billing();
    void panel_data();
    void panel();
    void closing_data();
    void closing();
};

void TstContract::validation_data()
{
    QTest::addColumn<ContractFields>("fields");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");

    // The column holds an int because ContractField is an enum class; the slot converts the result
    // the same way before comparing.
    const auto F = [](ContractField f) { return int(f); };
    QTest::newRow("complete") << complete() << F(ContractField::None) << "";
    QTest::newRow("sewerage only") << with([](ContractFields &c) {
        c.servAcu = "N";
        c.servAlc = "S";
    }) << F(ContractField::None) << "";
    QTest::newRow("suspended water") << with([](ContractFields &c) { c.servAcu = "P"; })
                                     << F(ContractField::None) << "";
    QTest::newRow("no route") << with([](ContractFields &c) { c.idRuta.clear(); })
                              << F(ContractField::Ruta) << "Debe escribir un valor en el campo Ruta";
    QTest::newRow("no consecutive") << with([](ContractFields &c) { c.consecutivo.clear(); })
                                    << F(ContractField::Consecutivo)
                                    << "Debe escribir un valor en el campo Consecutivo";
    QTest::newRow("no ration book") << with([](ContractFields &c) { c.nucleo.clear(); })
                                    << F(ContractField::Nucleo)
                                    << "Debe escribir un valor en el campo # Libreta de Consumo";
    QTest::newRow("no persons") << with([](ContractFields &c) { c.personas = 0; })
                                << F(ContractField::Personas)
                                << "La cantidad de Personas debe ser mayor que cero";
    // A name of only spaces counts as missing, not just an empty one.
    QTest::newRow("no name") << with([](ContractFields &c) { c.nombre = "  "; })
                             << F(ContractField::Nombre) << "Debe escribir un valor en el campo Nombre";
    QTest::newRow("no address") << with([](ContractFields &c) { c.direccion.clear(); })
                                << F(ContractField::Direccion)
                                << "Debe escribir un valor en el campo Dirección Particular";
    const QString noService = QStringLiteral(
        "No puede existir un Contrato sin recibir servicios de Acueducto o Alcantarillado.");
    // Water "N" with sewerage already "N" in complete() means no service at all, reported on the
    // water field.
    QTest::newRow("no services") << with([](ContractFields &c) { c.servAcu = "N"; })
                                 << F(ContractField::ServAcu) << noService;
    QTest::newRow("services empty") << with([](ContractFields &c) {
        c.servAcu.clear();
        c.servAlc.clear();
    }) << F(ContractField::ServAcu) << noService;
    QTest::newRow("water X") << with([](ContractFields &c) { c.servAcu = "X"; })
                             << F(ContractField::ServAcu) << "El Servicio de Acueducto debe ser S, N o P.";
    // With water "S", an empty sewerage value is an invalid code, not a missing service, so it
    // gets the S, N or P message on its own field.
    QTest::newRow("sewerage empty") << with([](ContractFields &c) { c.servAlc.clear(); })
                                    << F(ContractField::ServAlc)
                                    << "El Servicio de Alcantarillado debe ser S, N o P.";
    // The first failure wins.
    QTest::newRow("several") << with([](ContractFields &c) {
        c.nombre.clear();
        c.personas = 0;
        c.servAcu = "X";
    }) << F(ContractField::Personas) << "La cantidad de Personas debe ser mayor que cero";
}

void TstContract::validation()
{
    QFETCH(ContractFields, fields);
    const ContractCheck check = validateContract(fields);
    QTEST(int(check.field), "field");
    QTEST(check.message, "message");
}

void TstContract::billing_data()
{
    QTest::addColumn<ContractBilling>("contract");
    QTest::addColumn<bool>("billed");
    QTest::addColumn<double>("water");
    QTest::addColumn<double>("sewerage");

    // On a paralysed route water is not charged: a water-only contract is then not billed at all,
    // while one with sewerage is billed for sewerage alone.
    const auto paralysed = [](ContractBilling &c) { c.routeParalysed = true; };
    QTest::newRow("flat, both") << contract("0", 4, "S", "S") << true << 5.0 << 1.6;
    QTest::newRow("flat, water only") << contract("0", 4, "S", "N") << true << 5.0 << 0.0;
    QTest::newRow("flat, water suspended") << contract("0", 4, "P", "S") << true << 0.0 << 1.6;
    QTest::newRow("flat, water only, paralysed route")
        << with(contract("0", 4, "S", "N"), paralysed) << false << 0.0 << 0.0;
    QTest::newRow("flat, both, paralysed route")
        << with(contract("0", 4, "S", "S"), paralysed) << true << 0.0 << 1.6;
    QTest::newRow("flat, closed")
        << with(contract("0", 4, "S", "S"), [](ContractBilling &c) { c.closed = true; })
        << false << 0.0 << 0.0;
    // A metered contract's water is the meter's amount, not persons × tariff; sewerage stays per
    // person.
    QTest::newRow("metered")
        << with(contract("1", 4, "S", "S"), [](ContractBilling &c) { c.meterAmount = 11.0; })
        << true << 11.0 << 1.6;
    QTest::newRow("broken meter by average")
        << with(contract("2", 3, "S", "N"), [](ContractBilling &c) { c.meterAmount = 2.25; })
        << true << 2.25 << 0.0;
    // An amount of 0 with no sewerage leaves nothing to bill, so billed is false; with sewerage
    // the bill goes out for 1.6.
    QTest::newRow("metered, amount 0, no sewerage") << contract("1", 4, "S", "N") << false
                                                    << 0.0 << 0.0;
    QTest::newRow("metered, amount 0, sewerage") << contract("1", 4, "S", "S") << true << 0.0
                                                 << 1.6;
    QTest::newRow("metered, water suspended")
        << with(contract("1", 4, "P", "S"), [](ContractBilling &c) { c.meterAmount = 11.0; })
        << true << 0.0 << 1.6;
    // A metered type with no current meter is not billed even though an amount is set.
    QTest::newRow("metered without current meter")
        << with(contract("1", 4, "S", "S"), [](ContractBilling &c) {
               c.meterAmount = 11.0;
               c.hasCurrentMeter = false;
           })
        << false << 0.0 << 0.0;
    QTest::newRow("unknown billing type") << contract("", 4, "S", "S") << false << 0.0 << 0.0;
}

void TstContract::billing()
{
    QFETCH(ContractBilling, contract);
    const BillAmounts b = preFolioAmounts(contract, kTarifaAcu, kTarifaAlc);
    QTEST(b.billed, "billed");
    QTEST(b.water, "water");
    QTEST(b.sewerage, "sewerage");
}

void TstContract::panel_data()
{
    QTest::addColumn<ContractBilling>("contract");
    QTest::addColumn<QString>("flatWater");
    QTest::addColumn<QString>("sewerage");
    QTest::addColumn<QString>("total");

    // amountsPanel gets tariffs 1.00 and 0.3, so 4 persons give 4.00 water, 1.20 sewerage and 5.20
    // total, as text with two decimals.
    QTest::newRow("flat, 4 persons") << contract("0", 4, "S", "S") << "4.00" << "1.20" << "5.20";
    // A metered contract shows 0.00 flat water, but its meter amount counts in the total: 11.00 +
    // 1.20 = 12.20.
    QTest::newRow("metered 11.00")
        << with(contract("1", 4, "S", "S"), [](ContractBilling &c) { c.meterAmount = 11.0; })
        << "0.00" << "1.20" << "12.20";
    // Water "N" and sewerage "P" (suspended) both charge nothing.
    QTest::newRow("no services") << contract("0", 4, "N", "P") << "0.00" << "0.00" << "0.00";
    // 3 × 0.3 is slightly under 0.9 as a double; the row checks it still prints as 0.90.
    QTest::newRow("3 persons: 0.90 exactly") << contract("0", 3, "N", "S") << "0.00" << "0.90"
                                             << "0.90";
}

void TstContract::panel()
{
    QFETCH(ContractBilling, contract);
    const AmountsPanel p = amountsPanel(contract, 1.00, 0.3);
    QTEST(p.flatWater, "flatWater");
    QTEST(p.sewerage, "sewerage");
    QTEST(p.total, "total");
}

void TstContract::closing_data()
{
    // pending is a count of unpaid receipts and credit the advance-payment balance; either one
    // blocks closing.
    QTest::addColumn<int>("pending");
    QTest::addColumn<double>("credit");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("free") << 0 << 0.0 << "";
    QTest::newRow("pending receipt") << 1 << 0.0 << "El usuario tiene Recibos pendientes de Pago";
    QTest::newRow("credit") << 0 << 5.0 << "El usuario tiene Saldo en la Cuenta de Pagos Adelantados";
    // Any positive credit blocks closing, even under one unit.
    QTest::newRow("credit below one unit") << 0 << 0.40
                                           << "El usuario tiene Saldo en la Cuenta de Pagos Adelantados";
    // When both hold, the two reasons are joined in one message with " y ".
    QTest::newRow("both") << 2 << 1.0
                          << "El usuario tiene Recibos pendientes de Pago y Saldo en la Cuenta de "
                             "Pagos Adelantados";
}

void TstContract::closing()
{
    QFETCH(int, pending);
    QFETCH(double, credit);
    QTEST(closeContractRefusal(pending, credit), "refusal");
}

// Runs the test object without a GUI application, since every slot calls plain functions only.
QTEST_GUILESS_MAIN(TstContract)
#include "tst_contract.moc"
