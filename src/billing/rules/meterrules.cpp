/*
 * Meter rules used by the contract save: warnings for over-consumption and too many persons,
 * register roll-over, the billing type, suspended water, and calculateMeter. calculateMeter copies
 * the meter and billing type into a MeterComputation, which runs one branch on its copy, sends
 * each message and the single Yes/No question through the MeterDialogue in order, and returns the
 * result. The caller's meter is left untouched; a false ok means the computed values must not be
 * kept.
 */
#include "billing/rules/meterrules.h"

#include "billing/rules/money.h"

namespace billing {

namespace {

// Suffix shared by both warning texts.
const char *const kRevise = " !!Revise!!";

QString refuseText()
{
    return QStringLiteral("Debe declarar el Metro Roto. No se han guardado los cambios.");
}

// Computation state shared by the branches of calculateMeter.
class MeterComputation {
public:
    // Only references to the context and dialogue are kept, so both must outlive run(); the meter
    // and billing type are copied into the result.
    MeterComputation(const MeterRow &meter, const QString &billingType, const MeterContext &context,
                     MeterDialogue &dialogue)
        : ctx(context), dialogue_(dialogue)
    {
        result.meter = meter;
        result.billingType = billingType;
    }

    // Persons are checked first because rescaling and the over-consumption test use them. isNew is
    // tested before broken, so a new broken meter reaches newMeter, which refuses it.
    MeterResult run()
    {
        if (ctx.persons <= 0) {
            inform(QStringLiteral("La cantidad de Personas debe ser mayor que cero"));
            result.ok = false;
        } else if (result.meter.isNew)
            result.ok = newMeter();
        else if (result.meter.broken)
            result.ok = brokenMeter();
        else
            result.ok = workingMeter();
        return result;
    }

private:
    const MeterContext &ctx;
    MeterDialogue &dialogue_;
    MeterResult result;

    void inform(const QString &text) const { dialogue_.tell(text); }
    bool confirm(const QString &text) const { return dialogue_.ask(text); }

    // Importe := the tariff amount of c (0 when c <= 0); false after the tariff message.
    bool price(double c)
    {
        const std::optional<double> amount = meteredAmount(ctx.tariff, ctx.persons, c);
        if (!amount) {
            inform(tariffErrorText());
            return false;
        }
        result.meter.amount = *amount;
        return true;
    }

    // The stored consumption moved to the present household; false on a pricing failure.
    bool rescale()
    {
        MeterRow &m = result.meter;
        const double c = roundTo(ctx.persons * (m.consumption / m.previousPersons));
        m.consumption = c;
        m.previousPersons = ctx.persons;
        result.billingType = QStringLiteral("2");
        return price(c);
    }

    bool newMeter()
    {
        MeterRow &m = result.meter;
        if (!m.modelChosen) {
            inform(QStringLiteral("Debe seleccionar primeramente un Modelo de Metro Contador."));
            return false;
        }
        if (m.broken) {
            inform(QStringLiteral("No puede instalar un Metro Contador Roto."));
            return false;
        }
        if (!m.current) {
            inform(QStringLiteral("No puede instalar un Metro Contador sin su Lectura inicial."));
            return false;
        }
        // A null previous reading counts as 0: current 25 with no previous gives 25.
        const double c = double(*m.current - m.previous.value_or(0));
        // Example: 33 for 3 persons is 11 per person, above 10, so it warns and paints Excess;
        // this is the only branch that sets the colour.
        if (isOverConsumption(c, ctx.persons)) {
            inform(overConsumptionText(c, ctx.persons));
            result.colour = ConsumptionColour::Excess;
        } else {
            result.colour = ConsumptionColour::Normal;
        }
        // A difference of 0 or less is not refused: Consumo keeps its old value and only the
        // amount is cleared.
        if (c > 0) {
            m.consumption = c;
            return price(c);
        }
        m.amount = 0;
        return true;
    }

    bool brokenMeter()
    {
        MeterRow &m = result.meter;
        // A reading on a broken meter is dropped after the warning and the save goes on.
        if (m.current) {
            inform(QStringLiteral("No puede haber Lectura estando el Metro Roto."));
            m.current.reset();
        }
        // First broken month: the average is asked only here, and a missing function counts as 0.
        // Example: 4 persons, average 2.5 gives 10, priced; average 0 gives amount
        // roundTo(officeWaterRate * 4) with Consumo 0.
        if (m.brokenMonths == 0) {
            const double average = ctx.averagePerPerson ? ctx.averagePerPerson() : 0.0;
            const double c = roundTo(ctx.persons * average);
            m.consumption = c;
            m.previousPersons = ctx.persons;
            result.billingType = QStringLiteral("2");
            if (c > 0)
                return price(c);
            m.amount = roundTo(ctx.officeWaterRate * ctx.persons);
            inform(QStringLiteral("Si declara el Metro Roto en estas condiciones tenga en cuenta "
                                  "que al usuario se le cobrará por tarifa fija."));
            return true;
        }
        // Later broken months keep the stored values unless there is a positive consumption and
        // the household size changed.
        if (m.consumption > 0 && m.previousPersons != ctx.persons && m.previousPersons != 0)
            return rescale();
        return true;
    }

    bool workingMeter()
    {
        MeterRow &m = result.meter;
        // A meter that was broken in earlier months is rescaled first; a pricing failure there
        // stops the branch before any reading is looked at.
        if (m.brokenMonths > 0 && m.previousPersons != ctx.persons && m.previousPersons != 0) {
            if (!rescale())
                return false;
        }
        if (!m.current) {
            inform(QStringLiteral("No le ha puesto Lectura Actual al Metro."));
            // A meter with broken months keeps its rescaled consumption and amount; the save still
            // goes on (true).
            if (m.brokenMonths == 0) {
                m.consumption = 0;
                m.amount = 0;
                m.previousPersons = 0;
            }
            return true;
        }
        // With a current but no previous reading nothing is computed and the billing type stays as
        // it came.
        if (!m.previous)
            return true;

        const qint64 diff = *m.current - *m.previous;
        const double c = double(diff);
        // Only a positive difference can warn; the colour stays Unchanged in this branch.
        if (isOverConsumption(c, ctx.persons))
            inform(overConsumptionText(c, ctx.persons));
        if (diff < 0) {
            if (!confirm(QStringLiteral("El Consumo es Negativo. ¿Calcular teniendo en cuenta que "
                                        "el Metro llegó a su máxima lectura?"))) {
                inform(refuseText());
                return false;
            }
            // Example: 4 digits, previous 9990, current 5 gives 15. This path leaves the billing
            // type as it came or as the rescale set it, unlike the plain difference below.
            const std::optional<qint64> rolled =
                rollOverConsumption(*m.current, *m.previous, m.integerDigits);
            if (!rolled) {
                inform(refuseText());
                return false;
            }
            m.consumption = double(*rolled);
            return price(m.consumption);
        }
        m.consumption = c;
        result.billingType = QStringLiteral("1");
        return price(c);
    }
};

} // namespace

// The persons guard avoids a division by zero; strictly above, so 30 for 3 persons is not over.
bool isOverConsumption(double consumption, int persons)
{
    return persons > 0 && consumption / persons > kOverConsumptionPerPerson;
}

QString overConsumptionText(double consumption, int persons)
{
    if (!isOverConsumption(consumption, persons))
        return QString();
    return QStringLiteral("Sobreconsumo: ") + formatMoney(consumption / persons)
        + QStringLiteral(" metros por persona.") + QLatin1String(kRevise);
}

QString tooManyPersonsText(int persons)
{
    // 14 persons pass silently, 15 warn.
    if (persons <= kManyPersons)
        return QString();
    return QStringLiteral("Demasiadas personas: ") + QString::number(persons) + QLatin1String(kRevise);
}

std::optional<qint64> rollOverConsumption(qint64 current, qint64 previous, int integerDigits)
{
    // Up to 18 digits so that 10^digits fits in qint64; only the previous reading is checked
    // against the register's maximum.
    if (integerDigits <= 0 || integerDigits > 18)
        return std::nullopt;
    qint64 maximum = 1;
    for (int i = 0; i < integerDigits; ++i)
        maximum *= 10;
    maximum -= 1;
    if (previous < 0 || previous > maximum || current < 0)
        return std::nullopt;
    return maximum - previous + current + 1;
}

QString billingTypeForSave(bool hasCurrentMeter, bool broken)
{
    if (!hasCurrentMeter)
        return QStringLiteral("0");
    return broken ? QStringLiteral("2") : QStringLiteral("1");
}

MeterRow withSuspendedWater(MeterRow meter, const QString &servAcu, const QString &billingType)
{
    // Flat-rate contracts and other service codes come back unchanged; the current reading takes
    // the previous one even when that is null.
    if (servAcu == QLatin1String("P")
        && (billingType == QLatin1String("1") || billingType == QLatin1String("2"))) {
        meter.current = meter.previous;
        meter.consumption = 0;
        meter.amount = 0;
    }
    return meter;
}

// A fresh computation per call, so nothing carries over between saves.
MeterResult calculateMeter(const MeterRow &meter, const QString &billingType, const MeterContext &context,
                           MeterDialogue &dialogue)
{
    return MeterComputation(meter, billingType, context, dialogue).run();
}

} // namespace billing
