/*
 * Prices metered water with a block tariff: pricePerPerson prices one person's share on a sorted
 * copy of the blocks, and meteredAmount multiplies that price by the persons and rounds to cents.
 */
#include "billing/rules/tariff.h"

#include "billing/rules/money.h"

#include <algorithm>

namespace billing {

QString tariffErrorText()
{
    return QStringLiteral("Ocurrió un error en los cálculos. Puede ser en las tarifas.");
}

std::optional<double> pricePerPerson(const QVector<TariffBlock> &blocks, int persons,
                                     double consumption)
{
    if (blocks.isEmpty() || persons <= 0)
        return std::nullopt;

    // The sort is stable, so blocks of equal desde keep their given order.
    QVector<TariffBlock> sorted = blocks;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TariffBlock &a, const TariffBlock &b) { return a.desde < b.desde; });

    const double share = consumption / persons;
    double accumulated = 0;
    for (const TariffBlock &b : sorted) {
        // Blocks [0,10] at 1 and open [10,0] at 2, with 30 m3 for 2 persons: the share is 15, the
        // first block adds 10, and the open block gives 2 * 5 + 10 = 20, so meteredAmount is 40.
        if (b.hasta >= share || b.hasta == 0)
            return b.tarifa * (share - b.desde) + accumulated;
        accumulated += (b.hasta - b.desde) * b.tarifa;
    }
    // Beyond the last closed block: the excess at that block's price.
    const TariffBlock &last = sorted.constLast();
    return accumulated + last.tarifa * (share - last.hasta);
}

std::optional<double> meteredAmount(const QVector<TariffBlock> &blocks, int persons,
                                    double consumption)
{
    if (consumption <= 0)
        return 0.0;
    const std::optional<double> price = pricePerPerson(blocks, persons, consumption);
    if (!price)
        return std::nullopt;
    return roundTo(*price * persons);
}

} // namespace billing
