/*
 * Table-driven QtTest cases for the meter rules: roll-over consumption on a register of a given
 * number of whole digits, the over-consumption warning, the whole meter calculation and the
 * helpers used when saving. Each calculate row builds a MeterRow with the chainable Meter builder.
 * It runs calculateMeter against a MeterContext that holds the persons, the tariff blocks, the
 * office flat rate and an average callback. The Dialogue stub logs every message and question, and
 * its single answer replies to any question. The expected log is compared whole, so the order and
 * count of prompts matter as much as the numbers.
 */
#include "billing/rules/meterrules.h"

#include <QtTest>

using namespace billing;

using Blocks = QVector<TariffBlock>;
// Both row types are registered with the meta-type system so QTest::addColumn and QFETCH can carry
// them as test data.
Q_DECLARE_METATYPE(Blocks)
Q_DECLARE_METATYPE(MeterRow)

namespace {

// (0, 5, 0.25), (5, 10, 0.50), (10, open, 1.00)
Blocks tariff()
{
    // The rows price consumption per person through these blocks and multiply back by the persons:
    // 45 over 3 persons is 15 each, 5*0.25 + 5*0.50 + 5*1.00 = 8.75, times 3 = 26.25.
    return {{0, 5, 0.25}, {5, 10, 0.50}, {10, 0, 1.00}};
}

// Flat rate per person charged when a broken meter has no history: 3 persons give 4.50.
const double kOfficeWaterRate = 1.50;

// Told after a declined roll-over and after one that cannot be computed; both rows end with ok
// false.
const QString kRefused = QStringLiteral("Debe declarar el Metro Roto. No se han guardado los cambios.");
// Written with the "? " prefix that Dialogue adds, so it compares directly against the log.
const QString kRollOverQuestion = QStringLiteral(
    "? El Consumo es Negativo. ¿Calcular teniendo en cuenta que el Metro llegó a su máxima lectura?");

// Records what the computation tells and asks, in order (questions as "? text"), and answers.
struct Dialogue : MeterDialogue {
    QStringList log;
    // The reply to every question; false unless a row sets it, so a test that leaves it alone
    // declines any roll-over.
    bool answer = false;
    void tell(const QString &text) override { log << text; }
    bool ask(const QString &question) override
    {
        log << QStringLiteral("? ") + question;
        return answer;
    }
};

// A meter row built field by field.
struct Meter {
    MeterRow r;
    Meter &installing() { r.isNew = true; return *this; }
    Meter &noModel() { r.modelChosen = false; return *this; }
    Meter &digits(int d) { r.integerDigits = d; return *this; }
    // Sets the broken flag together with the months already broken; broken(0) is the first broken
    // month, the only one where the average is asked.
    Meter &broken(int months) { r.broken = true; r.brokenMonths = months; return *this; }
    // Sets the month count without the broken flag, which the rows use for a repaired meter that
    // still carries its broken months.
    Meter &brokenMonths(int months) { r.brokenMonths = months; return *this; }
    Meter &readings(std::optional<qint64> previous, std::optional<qint64> current)
    {
        r.previous = previous;
        r.current = current;
        return *this;
    }
    // Values left by an earlier calculation of the month, with the persons they were computed for;
    // broken and repaired rows rescale them when the persons differ.
    Meter &stored(double consumption, double amount, int persons)
    {
        r.consumption = consumption;
        r.amount = amount;
        r.previousPersons = persons;
        return *this;
    }
    // The implicit conversion lets a builder chain be passed wherever a MeterRow is expected, as
    // in the calculateMeter calls below.
    operator MeterRow() const { return r; }
};

} // namespace

class TstMeterRules : public QObject {
    Q_OBJECT
private slots:
    void rollOver_data();
    void rollOver();
    void warnings_data();
    void warnings();
    void calculate_data();
    void calculate();
    void averageAskedOnlyInFirstBrokenMonth();
    void saveRules();
};

void TstMeterRules::rollOver_data()
{
    QTest::addColumn<qint64>("current");
    QTest::addColumn<qint64>("previous");
    QTest::addColumn<int>("digits");
    QTest::addColumn<qint64>("consumption"); // -1: refused

    // Consumption is 10^digits - previous + current: 10000 - 9990 + 5 = 15.
    QTest::newRow("4 digits") << qint64(5) << qint64(9990) << 4 << qint64(15);
    QTest::newRow("to zero") << qint64(0) << qint64(9999) << 4 << qint64(1);
    QTest::newRow("5 digits") << qint64(20) << qint64(99950) << 5 << qint64(70);
    QTest::newRow("1 digit") << qint64(2) << qint64(8) << 1 << qint64(4);
    // 10^10 does not fit in a 32-bit int, so the register has to be worked out in 64 bits:
    // 10000000000 - 9999999990 + 1 = 11.
    QTest::newRow("10 digits beyond int") << qint64(1) << qint64(9999999990) << 10 << qint64(11);
    // With zero or negative digits there is no register, and the result is empty.
    QTest::newRow("no whole digits") << qint64(5) << qint64(9990) << 0 << qint64(-1);
    QTest::newRow("negative digits") << qint64(5) << qint64(9990) << -3 << qint64(-1);
    // A previous reading of 12000 cannot come from a 4-digit register, which tops out at 9999, so
    // it is refused too.
    QTest::newRow("previous beyond the register") << qint64(5) << qint64(12000) << 4 << qint64(-1);
}

void TstMeterRules::rollOver()
{
    QFETCH(qint64, current);
    QFETCH(qint64, previous);
    QFETCH(int, digits);
    QFETCH(qint64, consumption);
    const std::optional<qint64> got = rollOverConsumption(current, previous, digits);
    // An empty optional turns into -1, which matches the refused rows.
    QCOMPARE(got.value_or(-1), consumption);
}

void TstMeterRules::warnings_data()
{
    QTest::addColumn<double>("consumption");
    QTest::addColumn<int>("persons");
    QTest::addColumn<QString>("over");

    QTest::newRow("15 per person") << 45.0 << 3 << "Sobreconsumo: 15.00 metros por persona. !!Revise!!";
    // The warning starts strictly above 10 per person: 30 over 3 is not warned, while 31 over 3
    // (10.33) is.
    QTest::newRow("exactly 10") << 30.0 << 3 << "";
    QTest::newRow("just above 10") << 31.0 << 3 << "Sobreconsumo: 10.33 metros por persona. !!Revise!!";
    QTest::newRow("large") << 250000.0 << 2 << "Sobreconsumo: 125000.00 metros por persona. !!Revise!!";
    // Negative consumption and zero persons give no text, and isOverConsumption is false for both.
    QTest::newRow("negative") << -45.0 << 3 << "";
    QTest::newRow("no persons") << 45.0 << 0 << "";
}

void TstMeterRules::warnings()
{
    QFETCH(double, consumption);
    QFETCH(int, persons);
    QFETCH(QString, over);
    QCOMPARE(overConsumptionText(consumption, persons), over);
    // The flag and the text must agree: a text exists exactly when the flag is set.
    QCOMPARE(isOverConsumption(consumption, persons), !over.isEmpty());
    if (!over.isEmpty())
        QVERIFY(over.endsWith(QLatin1String(" !!Revise!!")));
}

void TstMeterRules::calculate_data()
{
    QTest::addColumn<MeterRow>("meter");
    QTest::addColumn<int>("persons");
    QTest::addColumn<Blocks>("blocks");
    // Returned by the averagePerPerson callback, which only the first broken month reads.
    QTest::addColumn<double>("average");  // ConsumoPromedio of the meter
    QTest::addColumn<bool>("answer");     // to the roll-over question
    QTest::addColumn<bool>("ok");
    // In rows where ok is false these and the later columns are filled in but never checked,
    // because calculate() stops after ok.
    QTest::addColumn<double>("consumption");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("billingType"); // entered as "1"
    QTest::addColumn<int>("previousPersons");
    QTest::addColumn<bool>("readingKept");
    QTest::addColumn<int>("colour");
    QTest::addColumn<QStringList>("prompts"); // messages; questions start with "? "

    const int unchanged = int(ConsumptionColour::Unchanged);
    const int normal = int(ConsumptionColour::Normal);
    const int excess = int(ConsumptionColour::Excess);
    const QStringList none;

    // New meter.
    QTest::newRow("new: over-consumption 15 per person")
        << MeterRow(Meter().installing().readings(0, 45)) << 3 << tariff() << 0.0 << false
        << true << 45.0 << 26.25 << "1" << 0 << true << excess
        << QStringList{"Sobreconsumo: 15.00 metros por persona. !!Revise!!"};
    QTest::newRow("new: exactly 10 per person")
        << MeterRow(Meter().installing().readings(0, 30)) << 3 << tariff() << 0.0 << false
        << true << 30.0 << 11.25 << "1" << 0 << true << normal << none;
    QTest::newRow("new: no previous reading counts as 0")
        << MeterRow(Meter().installing().readings(std::nullopt, 12)) << 4 << tariff() << 0.0
        << false << true << 12.0 << 3.00 << "1" << 0 << true << normal << none;
    // A current reading below the starting one gives zero consumption and amount with no roll-over
    // question, unlike a working meter.
    QTest::newRow("new: below its starting reading")
        << MeterRow(Meter().installing().readings(50, 40)) << 4 << tariff() << 0.0 << false
        << true << 0.0 << 0.0 << "1" << 0 << true << normal << none;
    // Each refusal of a new meter stops with one message and ok false.
    QTest::newRow("new: no model")
        << MeterRow(Meter().installing().noModel().readings(0, 10)) << 2 << tariff() << 0.0
        << false << false << 0.0 << 0.0 << "1" << 0 << true << unchanged
        << QStringList{"Debe seleccionar primeramente un Modelo de Metro Contador."};
    QTest::newRow("new: broken")
        << MeterRow(Meter().installing().broken(0).readings(0, 10)) << 2 << tariff() << 0.0
        << false << false << 0.0 << 0.0 << "1" << 0 << true << unchanged
        << QStringList{"No puede instalar un Metro Contador Roto."};
    QTest::newRow("new: no starting reading")
        << MeterRow(Meter().installing().readings(0, std::nullopt)) << 2 << tariff() << 0.0
        << false << false << 0.0 << 0.0 << "1" << 0 << true << unchanged
        << QStringList{"No puede instalar un Metro Contador sin su Lectura inicial."};

    // Broken meter.
    QTest::newRow("broken, first month: the average")
        << MeterRow(Meter().broken(0).readings(100, std::nullopt)) << 4 << tariff() << 2.0
        << false << true << 8.0 << 2.00 << "2" << 4 << true << unchanged << none;
    // 10/3 per person times 3 persons is 10.0 once rounded to cents, and 3.33 per person priced in
    // the first block is about 0.83 each, so 2.50 in all.
    QTest::newRow("broken, first month: average rounded to cents")
        << MeterRow(Meter().broken(0).readings(100, std::nullopt)) << 3 << tariff()
        << 10.0 / 3 << false << true << 10.0 << 2.50 << "2" << 3 << true << unchanged << none;
    // With no history the average is 0: consumption stays 0, and the amount is the flat rate, 1.50
    // * 3 = 4.50.
    QTest::newRow("broken, first month, no history: the office's flat rate")
        << MeterRow(Meter().broken(0).readings(100, std::nullopt)) << 3 << tariff() << 0.0
        << false << true << 0.0 << 4.50 << "2" << 3 << true << unchanged
        << QStringList{"Si declara el Metro Roto en estas condiciones tenga en cuenta que al "
                       "usuario se le cobrará por tarifa fija."};
    // A reading on a broken meter is reported and dropped; readingKept false checks that the
    // result's reading differs from the input's.
    QTest::newRow("broken with a reading: the reading is dropped")
        << MeterRow(Meter().broken(0).readings(100, 130)) << 4 << tariff() << 2.0 << false
        << true << 8.0 << 2.00 << "2" << 4 << false << unchanged
        << QStringList{"No puede haber Lectura estando el Metro Roto."};
    // A later broken month rescales the stored month by persons: 12 * 3 / 4 = 9, which is 3 per
    // person, so 0.75 * 3 = 2.25.
    QTest::newRow("broken, later month: household of 4 now 3")
        << MeterRow(Meter().broken(2).readings(100, std::nullopt).stored(12, 3.00, 4)) << 3
        << tariff() << 0.0 << false << true << 9.0 << 2.25 << "2" << 3 << true << unchanged
        << none;
    // With the same persons nothing is rescaled, and the billing type stays the entered "1".
    QTest::newRow("broken, later month: same household keeps its values")
        << MeterRow(Meter().broken(2).readings(100, std::nullopt).stored(12, 3.00, 4)) << 4
        << tariff() << 0.0 << false << true << 12.0 << 3.00 << "1" << 4 << true << unchanged
        << none;
    // A stored persons count of 0 leaves the stored values and the type as they are.
    QTest::newRow("broken, later month: previous persons 0 skips the rescale")
        << MeterRow(Meter().broken(1).readings(100, std::nullopt).stored(12, 3.00, 0)) << 3
        << tariff() << 0.0 << false << true << 12.0 << 3.00 << "1" << 0 << true << unchanged
        << none;

    // Working meter.
    QTest::newRow("working: plain difference")
        << MeterRow(Meter().readings(100, 120)) << 4 << tariff() << 0.0 << false << true
        << 20.0 << 5.00 << "1" << 0 << true << unchanged << none;
    // Equal readings replace the stored 7 and 1.75 with zero.
    QTest::newRow("working: no consumption")
        << MeterRow(Meter().readings(120, 120).stored(7, 1.75, 0)) << 4 << tariff() << 0.0
        << false << true << 0.0 << 0.0 << "1" << 0 << true << unchanged << none;
    // A working meter is warned about over-consumption but keeps the colour Unchanged; only the
    // new meter row is painted Excess.
    QTest::newRow("working: over-consumption warned, not painted")
        << MeterRow(Meter().readings(0, 45)) << 3 << tariff() << 0.0 << false << true << 45.0
        << 26.25 << "1" << 0 << true << unchanged
        << QStringList{"Sobreconsumo: 15.00 metros por persona. !!Revise!!"};
    // No current reading clears consumption, amount and persons, and says why.
    QTest::newRow("working: no reading clears the month")
        << MeterRow(Meter().readings(100, std::nullopt).stored(7, 1.75, 3)) << 4 << tariff()
        << 0.0 << false << true << 0.0 << 0.0 << "1" << 0 << true << unchanged
        << QStringList{"No le ha puesto Lectura Actual al Metro."};
    // With no previous reading the stored values stay, and nothing is said.
    QTest::newRow("working: reading without previous one")
        << MeterRow(Meter().readings(std::nullopt, 100).stored(7, 1.75, 3)) << 4 << tariff()
        << 0.0 << false << true << 7.0 << 1.75 << "1" << 3 << true << unchanged << none;
    // A repaired meter with both readings uses the plain difference: 4 for 2 persons is 2 each,
    // 0.50 * 2 = 1.00, and the new persons are recorded.
    QTest::newRow("working: repaired meter, household changed, then read")
        << MeterRow(Meter().brokenMonths(1).readings(100, 104).stored(12, 3.00, 4)) << 2
        << tariff() << 0.0 << false << true << 4.0 << 1.00 << "1" << 2 << true << unchanged
        << none;
    // Without a reading it rescales the stored month like a broken meter, 12 * 2 / 4 = 6, and
    // still warns about the missing reading.
    QTest::newRow("working: repaired meter without reading keeps the rescaled month")
        << MeterRow(Meter().brokenMonths(1).readings(100, std::nullopt).stored(12, 3.00, 4))
        << 2 << tariff() << 0.0 << false << true << 6.0 << 1.50 << "2" << 2 << true
        << unchanged << QStringList{"No le ha puesto Lectura Actual al Metro."};

    // Negative consumption.
    QTest::newRow("roll-over accepted")
        << MeterRow(Meter().digits(4).readings(9990, 5)) << 1 << tariff() << 0.0 << true
        << true << 15.0 << 8.75 << "1" << 0 << true << unchanged
        << QStringList{kRollOverQuestion};
    // Declining keeps the stored values, and the refusal follows the question in the log.
    QTest::newRow("roll-over declined")
        << MeterRow(Meter().digits(4).readings(9990, 5).stored(7, 1.75, 0)) << 1 << tariff()
        << 0.0 << false << false << 7.0 << 1.75 << "1" << 0 << true << unchanged
        << QStringList{kRollOverQuestion, kRefused};
    // Accepting does not help when the model has no whole digits, because the roll-over has no
    // result, so the refusal follows.
    QTest::newRow("roll-over with a model of no whole digits")
        << MeterRow(Meter().digits(0).readings(9990, 5)) << 1 << tariff() << 0.0 << true
        << false << 0.0 << 0.0 << "1" << 0 << true << unchanged
        << QStringList{kRollOverQuestion, kRefused};

    // Failures of the inputs.
    QTest::newRow("empty tariff refuses")
        << MeterRow(Meter().readings(100, 120)) << 4 << Blocks() << 0.0 << false << false
        << 20.0 << 0.0 << "1" << 0 << true << unchanged
        << QStringList{"Ocurrió un error en los cálculos. Puede ser en las tarifas."};
    QTest::newRow("no persons refuses")
        << MeterRow(Meter().readings(100, 120)) << 0 << tariff() << 0.0 << false << false
        << 0.0 << 0.0 << "1" << 0 << true << unchanged
        << QStringList{"La cantidad de Personas debe ser mayor que cero"};
}

void TstMeterRules::calculate()
{
    QFETCH(MeterRow, meter);
    QFETCH(int, persons);
    QFETCH(Blocks, blocks);
    QFETCH(double, average);
    QFETCH(bool, answer);

    // The average is a callback, so a value is produced only when the calculation asks for it; [&]
    // captures the fetched average.
    Dialogue ui;
    ui.answer = answer;
    MeterContext ctx;
    ctx.persons = persons;
    ctx.tariff = blocks;
    ctx.officeWaterRate = kOfficeWaterRate;
    ctx.averagePerPerson = [&] { return average; };

    const MeterResult r = calculateMeter(meter, QStringLiteral("1"), ctx, ui);

    // The log is compared first, so wrong or extra prompts fail even on refused rows.
    QTEST(ui.log, "prompts");
    QTEST(r.ok, "ok");
    if (!r.ok)
        return; // nothing of a refused computation is stored
    QTEST(r.meter.consumption, "consumption");
    QTEST(r.meter.amount, "amount");
    QTEST(r.billingType, "billingType");
    QTEST(r.meter.previousPersons, "previousPersons");
    // True when the reading came through untouched, false where it was dropped.
    QTEST(r.meter.current == meter.current, "readingKept");
    QTEST(int(r.colour), "colour");
    // Where a reading is missing on either side, the previous reading must stay as it was; rows
    // that have both readings leave it unchecked.
    if (!r.meter.current.has_value() || !meter.current.has_value())
        QCOMPARE(r.meter.previous, meter.previous);
}

// Counts the calls of the callback. A working meter and a meter broken for 3 months must not call
// it. A first broken month calls it once, and 1.0 per person times 2 persons gives 2.0.
void TstMeterRules::averageAskedOnlyInFirstBrokenMonth()
{
    int asked = 0;
    MeterContext ctx;
    ctx.persons = 2;
    ctx.tariff = tariff();
    ctx.averagePerPerson = [&] {
        ++asked;
        return 1.0;
    };
    // It keeps the default answer false, since none of these calls expects a question.
    Dialogue quiet;
    calculateMeter(Meter().readings(10, 20), QStringLiteral("1"), ctx, quiet);
    calculateMeter(Meter().broken(3).stored(4, 1.00, 2), QStringLiteral("2"), ctx, quiet);
    QCOMPARE(asked, 0);
    const MeterResult r = calculateMeter(Meter().broken(0), QStringLiteral("1"), ctx, quiet);
    QCOMPARE(asked, 1);
    QCOMPARE(r.meter.consumption, 2.0);
}

void TstMeterRules::saveRules()
{
    // With the first flag false the result is "0" either way; with it true the result is "1", or
    // "2" when the second flag is also true.
    QCOMPARE(billingTypeForSave(false, false), QStringLiteral("0"));
    QCOMPARE(billingTypeForSave(false, true), QStringLiteral("0"));
    QCOMPARE(billingTypeForSave(true, false), QStringLiteral("1"));
    QCOMPARE(billingTypeForSave(true, true), QStringLiteral("2"));

    const MeterRow m = Meter().readings(100, 130).stored(30, 11.25, 0);
    // Water suspended with "P" on type "1" or "2" puts the current reading back to the previous
    // 100 and zeroes consumption and amount.
    for (const char *type : {"1", "2"}) {
        const MeterRow s = withSuspendedWater(m, QStringLiteral("P"), QString::fromLatin1(type));
        QCOMPARE(s.current, std::optional<qint64>(100));
        QCOMPARE(s.consumption, 0.0);
        QCOMPARE(s.amount, 0.0);
    }
    // Service "S", or type "0", leaves the row alone, so the amount stays 11.25.
    QCOMPARE(withSuspendedWater(m, QStringLiteral("S"), QStringLiteral("1")).amount, 11.25);
    QCOMPARE(withSuspendedWater(m, QStringLiteral("P"), QStringLiteral("0")).amount, 11.25);

    // 15 persons are warned and 14 are not.
    QCOMPARE(tooManyPersonsText(15), QStringLiteral("Demasiadas personas: 15 !!Revise!!"));
    QCOMPARE(tooManyPersonsText(14), QString());
}

// Runs the slots without a GUI application; the moc include below is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstMeterRules)
#include "tst_meterrules.moc"
