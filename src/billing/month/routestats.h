#pragma once
// EstadisticasRutas: the month's statistics per route in Ruta_Mes.

namespace db {
class Connection;
}

namespace billing {

// One Ruta_Mes row per route with open contracts for the month: contracts and persons, and by
// group (sewerage "S" / "P", flat-rate water working / suspended or on a paralysed route, metered
// water, metered with an amount, metered suspended valued at the office's norm, broken meter)
// the contracts, persons, consumption and amount. Groups a route does not reach stay 0. Figures
// come from contracts, current meters and office tariffs, not from PreFoliar. One statement; runs
// inside the caller's transaction and raises on failure.
void fillRouteStatistics(db::Connection &conn, int idMesAno);

} // namespace billing
