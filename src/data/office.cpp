/*
 * Reads the lowest-numbered oficina row into an Office value; with no row it returns a default
 * Office whose exists stays false.
 */
#include "data/office.h"

#include "platform/db/connection.h"

namespace data {

Office readOffice(db::Connection &conn)
{
    const db::Result r = conn.query(QStringLiteral(
        "SELECT idoficina, empresa, tarifaacu, tarifaalc, mesescalcpromedioconsumo, prefoliada, foliada "
        "FROM oficina ORDER BY idoficina LIMIT 1"));
    Office o;
    if (r.rows() < 1)
        return o;
    o.exists = true;
    o.id = int(r.integer(0, 0));
    o.empresa = r.text(0, 1);
    o.tarifaAcu = r.number(0, 2);
    o.tarifaAlc = r.number(0, 3);
    // The months column is read as a number and truncated toward zero into an int.
    o.mesesCalcPromedioConsumo = int(r.number(0, 4));
    o.preFoliada = r.flag(0, 5);
    o.foliada = r.flag(0, 6);
    return o;
}

} // namespace data
