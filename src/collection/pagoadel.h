#pragma once
// Advance-payment vouchers: totals of a voucher's lines, its closing into the contracts' credits,
// and the contract checks of its lines.

#include "collection/documentos.h"

namespace collection {

// Count and sum (rounded to cents by the server) of the lines of voucher `id`.
Totales totalPagoAdel(db::Connection &conn, int id);

// Closes voucher `id` under the office lock: re-reads its declared count and amount and its totals;
// when they match, raises the credit of every contract with a line, creates the credit rows that are
// missing and takes the voucher out of process, in one transaction. The lines stay. Raises
// NoEnProceso when the voucher is no longer in process, Rechazo naming the contract of a line that
// cannot be credited, db::Error on any other failure (everything rolled back).
Cierre culminaPagoAdel(db::Connection &conn, int id);

// Whether contract `contrato` exists (open or closed).
bool contratoExiste(db::Connection &conn, int contrato);

// Name and address of the open contract whose number reads `texto`; both empty when there is none.
struct DatosContrato
{
    QString nombre, direccion;
};
DatosContrato contratoAbierto(db::Connection &conn, const QString &texto);

} // namespace collection
