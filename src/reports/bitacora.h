#pragma once
// The statements of the audit-log viewer: every row in time order, the filter of the viewer's
// combos with its values bound, the lists of the combos, and the toggle of a column sort.

#include "platform/db/sqltext.h"

#include <QString>
#include <QStringList>

#include <array>

namespace db {
class Connection;
}

namespace reports {

struct Sentencia {
    QString sql;
    db::Params params;
};

// The texts of the viewer's combos; "Todo" leaves a column free.
struct FiltroBitacora {
    QString ano, mes;
    QString fecha, hora, usuario, accion, tabla, contrato;
};

extern const QString kTodo;   // "Todo"

// Every audit row in time order. Columns: fecha ("dd/mm/yyyy"), hora ("HH24:MI:SS"), usuario,
// accion, tabla, contrato, detalles (150 characters) and momento (the timestamp, for sorting).
Sentencia sentenciaInicial();
// The rows of the chosen year and month narrowed by every other combo not on "Todo", in time
// order. Values travel as parameters; one that cannot match (a contract that is not a number, a
// month that is not two digits) yields no rows.
Sentencia sentenciaFiltro(const FiltroBitacora &f);

// The lists of the combos, in the viewer's order (year, month, date, hour, user, action, table,
// contract), in one pass over the table: each sorted, without repeats, contracts without the empty one.
std::array<QStringList, 8> listasBitacora(db::Connection &conn);

// Sort text after a click on a column's title: "<campo> DESC" when the sort already begins with the
// field and is not descending, "<campo> ASC" otherwise.
QString ordenSiguiente(const QString &ordenActual, const QString &campo);

} // namespace reports
