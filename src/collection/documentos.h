#pragma once
// The collection documents over receipts (delivery act, payment voucher, cancellation act): their
// statements, the totals test and the closing. Windows call these; nothing here shows anything.

#include "platform/db/connection.h"

#include <QString>

namespace collection {

enum class Clase { Entrega, Pago, Cancelacion };

// What sets one kind apart.
struct Documento {
    Clase clase;
    QString cabecera;    // header table
    QString detalle;     // line table
    QString idCampo;     // document id: the header key, the line column and the receipt column stamped
    QString noCoincide;  // message of a totals mismatch
};
const Documento &documento(Clase c);

// Order of the candidates and lines ("Ordenar por" of the payment window).
enum class Orden { Folio, Contrato };

// Candidates of the line windows: idrecibo, contrato, nombre, folio, importe of the receipts of
// :idMesAno and :idRuta that the kind may take (payment: delivered to :IdLector).
QString sqlCandidatos(Clase c, Orden o = Orden::Folio);
// Inserts every candidate of :idMesAno, :idRuta (payment: :IdLector) as a line of the document id param.
QString sqlAgregarTodos(Clase c);
// Cashier window: receipts of :idMesAno of any route, delivered or not, neither paid nor cancelled
// nor in an open payment or cancellation line.
QString sqlCandidatosCajero();

// Lines of the header whose id is the param named idCampo: idruta, contrato, nombre, folio, importe,
// the document id and idrecibo.
QString sqlDetalles(Clase c, Orden o);
// Count (cantidad) and sum (ImporteTotal) of the lines whose receipt is neither paid nor cancelled.
QString sqlTotalDetalles(Clase c);
// One line: params idCampo and IdRecibo.
QString sqlAgregarDetalle(Clase c);
QString sqlEliminaUnDetalle(Clase c);
QString sqlEliminaDetalle(Clase c);

// The totals test of every closing: count against count, then amount against amount, each rounded
// to cents by simpleRoundTo.
bool totalesCoinciden(double cantidadDeclarada, double importeDeclarado, double cantidadLineas,
                      double importeLineas);

struct Totales {
    int cantidad = 0;
    double importe = 0;
};
Totales totalDetalles(db::Connection &conn, Clase c, int id);

enum class Cierre { Hecho, NoCoincide };
// Closes document `id`: under the office lock, re-reads its declared count and amount and the totals
// of its pending lines; when they match, stamps the pending receipts, deletes the lines and takes the
// header out of process, in one transaction. Raises db::Error (everything rolled back) on failure,
// also when the header is no longer in process.
Cierre culmina(db::Connection &conn, Clase c, int id);

} // namespace collection
