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
// Cash-desk windows: receipts of :idMesAno of any route, neither paid nor cancelled nor in an open
// payment or cancellation line; the cashier's delivered or not, the cash desk's delivered only.
QString sqlCandidatosCajero(bool soloEntregados = false);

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
    // From the first row of a query giving the count and the amount (zeros without a row).
    static Totales de(const db::Result &r);
};
Totales totalDetalles(db::Connection &conn, Clase c, int id);

enum class Cierre { Hecho, NoCoincide };
// Closes document `id`: under the office lock, re-reads its declared count and amount and the totals
// of its pending lines; when they match, stamps the pending receipts, deletes the lines and takes the
// header out of process, in one transaction. Raises db::Error (everything rolled back) on failure,
// also when the header is no longer in process.
Cierre culmina(db::Connection &conn, Clase c, int id);

// The cashier's add, in one transaction: a payment line of voucher `idVale` and, when an act is
// current (`idActa` > 0) and the receipt has no delivery line yet, a delivery line of that act.
void agregaCajero(db::Connection &conn, int idActa, int idVale, int idRecibo);

// The cash desk's closing of voucher `id`, without the totals test: under the office lock, stamps the
// pending receipts of its lines and takes it out of process; the lines stay. Raises db::Error on failure.
void culminaCaja(db::Connection &conn, int id);

// Header checks of the editors. A voucher or act number may not be "0", empty or one to five
// blanks ("00" and " 5" pass); a date edit is empty when only its mask's literals and blanks are left
// ("  /  /  ", or "//" as Qt gives an empty mask).
bool numeroValido(const QString &texto);
bool fechaVacia(const QString &texto);

} // namespace collection
