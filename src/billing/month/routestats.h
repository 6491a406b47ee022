#pragma once
// EstadisticasRutas: the month's statistics per route in Ruta_Mes.

#include <QtGlobal>

#include <map>
#include <string>
#include <tuple>

namespace db {
class Connection;
class Result;
} // namespace db

namespace billing {

// The open contracts as the pre-folio and the route statistics read them, one row each, in these
// columns (OpenContract).
const char *openContractsSql();
enum OpenContract {
    ocContrato,
    ocPersonas,
    ocServAcu,
    ocServAlc,
    ocTipoFacturado,
    ocParalizada,    // null when the contract's route is not in Ruta
    ocImporte,       // of the current meter; null without one
    ocRuta,
    ocRutaConocida,  // the route is in Ruta
    ocMedido,        // the contract has a current meter
    ocConsumo        // of the current meter
};

// One Ruta_Mes row per route with open contracts for the month: contracts and persons, and by
// group (sewerage "S" / "P", flat-rate water working / suspended or on a paralysed route, metered
// water, metered with an amount, metered suspended valued at the office's norm, broken meter)
// the contracts, persons, consumption and amount. Groups a route does not reach stay 0. Figures
// come from contracts, current meters and office tariffs, not from PreFoliar.
//
// The contracts are counted here by route and by what classifies them, as they are read (few
// groups per route); the server then makes the 29 filtered sums of each route over those groups.
class RouteStatistics
{
public:
    // A row of openContractsSql(); contracts without a route are not counted.
    void add(const db::Result &r, int row);
    // Writes the rows of the month inside the caller's transaction; raises on failure.
    void write(db::Connection &conn, int idMesAno) const;

private:
    // Route, sewerage, water, billing type (a text as "=" and its value, empty for null), paralysed,
    // metered, with an amount (-1 for null).
    using Key = std::tuple<qint64, std::string, std::string, std::string, int, int, int>;
    struct Sums
    {
        qint64 contracts = 0;
        qint64 persons = 0;
        bool hasPersons = false;
        double consumption = 0;
        bool hasConsumption = false;
        qint64 cents = 0;   // amounts are numeric(19, 2): summed exactly
        bool hasAmount = false;
    };
    std::map<Key, Sums> groups_;
};

} // namespace billing
