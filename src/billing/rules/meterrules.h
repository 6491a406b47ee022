#pragma once

#include "billing/rules/tariff.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace billing {

// Consumption per person above which the save warns (strictly above 10.0).
constexpr double kOverConsumptionPerPerson = 10.0;
// Persons above which the save warns after storing the contract.
constexpr int kManyPersons = 14;

// True when consumption / persons is above 10.0 (persons > 0).
bool isOverConsumption(double consumption, int persons);

// "Sobreconsumo: 15.00 metros por persona. !!Revise!!" when isOverConsumption, else empty.
QString overConsumptionText(double consumption, int persons);

// "Demasiadas personas: 15 !!Revise!!" when persons > 14, else empty.
QString tooManyPersonsText(int persons);

// ConsumoVueltaMetro: consumption across a register roll-over, (10^digits - 1) - previous +
// current + 1 (4 digits, 9990 -> 5 gives 15). No value when the model has no whole digits
// (or more than 18), or when the previous reading does not fit the register: the roll-over is
// then refused.
std::optional<qint64> rollOverConsumption(qint64 current, qint64 previous, int integerDigits);

// The current meter as the save computes it (fields of Metro plus the state of the editor).
struct MeterRow {
    bool isNew = false;             // the row is being inserted (a meter installed now)
    bool modelChosen = true;        // idTipoMetro is set
    int integerDigits = 0;          // DigitosEnteros of its model
    bool broken = false;            // roto "1"
    std::optional<qint64> current;  // LecturaActual, empty = null
    std::optional<qint64> previous; // LecturaAnterior, empty = null
    int previousPersons = 0;        // NPersonasAnterior
    double consumption = 0;         // Consumo
    double amount = 0;              // Importe
    int brokenMonths = 0;           // MesesRoto
};

// TipoFacturado set by the save before anything else: "0" without a current meter, else "1" for
// a working meter and "2" for a broken one.
QString billingTypeForSave(bool hasCurrentMeter, bool broken);

// Water suspended ("P") on a metered contract (TipoFacturado "1" or "2"): the current reading
// becomes the previous one, consumption and amount 0. Other contracts are returned unchanged.
MeterRow withSuspendedWater(MeterRow meter, const QString &servAcu, const QString &billingType);

// How the consumption text is painted after the computation.
enum class ConsumptionColour { Unchanged, Normal, Excess };

// Whoever shows the computation's messages and answers its one question (Yes/No).
class MeterDialogue {
public:
    virtual ~MeterDialogue() = default;
    virtual void tell(const QString &text) = 0;
    virtual bool ask(const QString &question) = 0;
};

// What the computation needs besides the meter.
struct MeterContext {
    int persons = 0;                          // Contrato.NPersonas (> 0, validated before)
    QVector<TariffBlock> tariff;              // Metro_Tarifas
    double officeWaterRate = 0;               // Oficina.TarifaAcu, per person
    std::function<double()> averagePerPerson; // ConsumoPromedio of this meter; asked only
                                              // in the first broken month
};

struct MeterResult {
    bool ok = false;    // false: the save stops and nothing is posted
    MeterRow meter;     // the meter's new values (meaningful when ok)
    QString billingType; // TipoFacturado after the computation
    ConsumptionColour colour = ConsumptionColour::Unchanged;
};

// CalculaMetro: turns readings (or the broken-meter average) into Consumo and Importe.
// - New meter: needs a model, not broken, a current reading; consumption = current - previous
//   (null previous = 0), priced when above 0; over-consumption warned and painted.
// - Broken, first month: no reading allowed; consumption = roundTo(persons * average); priced when
//   above 0, otherwise the office's flat water rate: roundTo(TarifaAcu * persons), with its notice.
//   Later months: the stored consumption is rescaled to the new household when persons changed.
// - Working: a pending rescale, then no reading (warned, month values cleared unless broken
//   months), or a negative consumption (roll-over on Yes; refused on No or when impossible),
//   or the plain difference priced.
// A rescale is skipped when the previous number of persons is 0. A pricing failure tells
// tariffErrorText() and refuses. Messages and the one question go to `dialogue`, in order.
MeterResult calculateMeter(const MeterRow &meter, const QString &billingType, const MeterContext &context,
                           MeterDialogue &dialogue);

} // namespace billing
