#pragma once
// The office row (Oficina), read by one function for every room that needs it. The schema allows one
// row at the most.

#include <QString>

namespace db {
class Connection;
}

namespace data {

struct Office {
    bool exists = false;          // false without a row: every other member keeps its zero
    int id = 0;                   // IdOficina
    QString empresa;              // Empresa
    double tarifaAcu = 0;         // TarifaAcu, per person
    double tarifaAlc = 0;         // TarifaAlc, per person
    int mesesCalcPromedioConsumo = 0;
    bool preFoliada = false;
    bool foliada = false;
};

Office readOffice(db::Connection &conn);

} // namespace data
