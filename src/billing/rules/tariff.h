#pragma once

#include <QString>
#include <QVector>

#include <optional>

namespace billing {

// One row of the metered-water tariff (Metro_Tarifas): the block [desde, hasta] in cubic metres
// per person and the price of one cubic metre inside it; hasta 0 marks the open block.
struct TariffBlock {
    double desde = 0;
    double hasta = 0;
    double tarifa = 0;
};

// Shown by every caller when pricing fails; nothing is stored then.
QString tariffErrorText(); // "Ocurrió un error en los cálculos. Puede ser en las tarifas."

// CalculaImporte: the block-tariff price of ONE person's share (consumption / persons). The blocks
// are walked in ascending desde whatever order they are given in. Every closed block below the
// share adds its full amount (hasta - desde) * tarifa; the first block whose hasta is at least the
// share, or the open block, prices the rest: tarifa * (share - desde). A share above the last
// closed block with no open block is priced at that last block's tarifa for the excess.
// Empty tariff or persons <= 0: no value.
std::optional<double> pricePerPerson(const QVector<TariffBlock> &blocks, int persons,
                                     double consumption);

// The amount of a metered contract: 0 when consumption <= 0 (the tariff is not consulted),
// otherwise roundTo(pricePerPerson(...) * persons). No value when pricing fails.
std::optional<double> meteredAmount(const QVector<TariffBlock> &blocks, int persons,
                                    double consumption);

} // namespace billing
