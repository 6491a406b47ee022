/*
 * Pure rules for one contract: the checks before a save, the month's pre-folio amounts, the
 * editor's amounts panel and the refusal to close. Each function takes plain values and returns a
 * value, with no state kept between calls, so they may be called in any order. The small helpers
 * in the anonymous namespace are shared among them.
 */
#include "billing/rules/contract.h"

#include "billing/rules/money.h"

#include <QStringList>

namespace billing {

namespace {

// Only these three exact upper-case codes pass; an empty string fails, so a single empty service
// reaches the S/N/P message of that service.
bool isService(const QString &s)
{
    return s == QLatin1String("S") || s == QLatin1String("N") || s == QLatin1String("P");
}

// A non-None field is what makes ok() false, so every failure must name the edit to focus.
ContractCheck fail(ContractField field, const char *message)
{
    ContractCheck c;
    c.field = field;
    c.message = QString::fromUtf8(message);
    return c;
}

bool isMetered(const QString &billingType)
{
    return billingType == QLatin1String("1") || billingType == QLatin1String("2");
}

} // namespace

// Returns at the first failing check, so the order of the tests decides which field and message
// the editor gets; trimmed() makes text of only spaces count as empty.
ContractCheck validateContract(const ContractFields &c)
{
    if (c.idRuta.trimmed().isEmpty())
        return fail(ContractField::Ruta, "Debe escribir un valor en el campo Ruta");
    if (c.consecutivo.trimmed().isEmpty())
        return fail(ContractField::Consecutivo, "Debe escribir un valor en el campo Consecutivo");
    if (c.nucleo.trimmed().isEmpty())
        return fail(ContractField::Nucleo,
                    "Debe escribir un valor en el campo # Libreta de Consumo");
    if (c.personas <= 0)
        return fail(ContractField::Personas, "La cantidad de Personas debe ser mayor que cero");
    if (c.nombre.trimmed().isEmpty())
        return fail(ContractField::Nombre, "Debe escribir un valor en el campo Nombre");
    if (c.direccion.trimmed().isEmpty())
        return fail(ContractField::Direccion,
                    "Debe escribir un valor en el campo Dirección Particular");
    // Both "N" or both empty is refused here; one "N" with the other empty passes this test but
    // then fails isService on the empty one, e.g. servAcu "N", servAlc "" gives the ServAlc
    // message.
    const bool bothNo = c.servAcu == QLatin1String("N") && c.servAlc == QLatin1String("N");
    const bool bothEmpty = c.servAcu.isEmpty() && c.servAlc.isEmpty();
    if (bothNo || bothEmpty)
        return fail(ContractField::ServAcu, "No puede existir un Contrato sin recibir servicios "
                                            "de Acueducto o Alcantarillado.");
    if (!isService(c.servAcu))
        return fail(ContractField::ServAcu, "El Servicio de Acueducto debe ser S, N o P.");
    if (!isService(c.servAlc))
        return fail(ContractField::ServAlc, "El Servicio de Alcantarillado debe ser S, N o P.");
    return ContractCheck();
}

// The early return leaves billed false and both amounts 0 for a closed contract, a billing type
// other than "0", "1", "2", or a metered one without its current meter.
BillAmounts preFolioAmounts(const ContractBilling &c, double tarifaAcu, double tarifaAlc)
{
    BillAmounts b;
    const bool waterOn = c.servAcu == QLatin1String("S");
    const bool sewerageOn = c.servAlc == QLatin1String("S");
    const bool flat = c.billingType == QLatin1String("0");
    const bool metered = isMetered(c.billingType);
    if (c.closed || !(flat || (metered && c.hasCurrentMeter)))
        return b;

    // Example: flat rate, 3 persons, tarifaAcu 1.5 gives water 4.5; a metered contract with
    // meterAmount 0 keeps water 0. A paralysed route skips only the water, the sewerage below is
    // still computed.
    if (waterOn && !c.routeParalysed) {
        if (flat)
            b.water = c.persons * tarifaAcu;
        else if (c.meterAmount > 0)
            b.water = c.meterAmount;
    }
    if (sewerageOn)
        b.sewerage = c.persons * tarifaAlc;
    // Example: water "S" metered with amount 0 and sewerage "N" gives billed false, and the next
    // step zeroes both amounts so an unbilled row never carries a value.
    b.billed = (b.water > 0 && waterOn) || (b.sewerage > 0 && sewerageOn);
    if (!b.billed)
        b.water = b.sewerage = 0;
    return b;
}

// Unlike preFolioAmounts, any billing type other than "1" and "2" counts as flat here, and the
// meter's amount goes only into the total, never into the flat-water text.
AmountsPanel amountsPanel(const ContractBilling &c, double waterRate, double sewerageRate)
{
    AmountsPanel p;
    p.flatWater = formatMoney(0);
    p.sewerage = formatMoney(0);
    double metered = 0;
    if (isMetered(c.billingType))
        metered = c.meterAmount;
    else if (c.servAcu == QLatin1String("S"))
        p.flatWater = formatMoney(c.persons * waterRate);
    if (c.servAlc == QLatin1String("S"))
        p.sewerage = formatMoney(c.persons * sewerageRate);
    // The total adds the amounts as shown.
    p.total = formatMoney(p.flatWater.toDouble() + p.sewerage.toDouble() + metered);
    return p;
}

// Reasons are added in a fixed order, receipts first; example: 1 pending receipt and credit 5 give
// "El usuario tiene Recibos pendientes de Pago y Saldo en la Cuenta de Pagos Adelantados".
QString closeContractRefusal(int pendingReceipts, double credit)
{
    QStringList reasons;
    if (pendingReceipts > 0)
        reasons << QStringLiteral("Recibos pendientes de Pago");
    if (roundTo(credit) > 0)
        reasons << QStringLiteral("Saldo en la Cuenta de Pagos Adelantados");
    if (reasons.isEmpty())
        return QString();
    return QStringLiteral("El usuario tiene ") + reasons.join(QStringLiteral(" y "));
}

} // namespace billing
