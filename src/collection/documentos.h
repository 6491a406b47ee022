#pragma once
// The collection documents over receipts (delivery act, payment voucher, cancellation act): their
// statements, the totals test, every write to their lines and headers, and the closing. Windows call
// these; nothing here shows anything.

#include "data/enproceso.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <QList>
#include <QString>

#include <functional>

namespace collection {

enum class Clase { Entrega, Pago, Cancelacion };

// What sets one kind apart: its header (table, key, which is also the line column and the receipt
// column stamped, and refusal) with its line table and mismatch message.
struct Documento : data::Cabecera {
    QString detalle;     // line table
    QString noCoincide;  // message of a totals mismatch
};
const Documento &documento(Clase c);
// The advance-payment voucher (lines PagoAdel_Contrato, kept after its closing).
const Documento &valeAdelantado();

// A write the service refuses; the message is the clerk's reason.
class Rechazo : public db::Error
{
public:
    using db::Error::Error;
};
// Refused because the document was closed or deleted meanwhile (by another clerk).
using data::NoEnProceso;

// The header lock of a document, taken inside the caller's transaction.
using data::bloqueaEnProceso;
// Runs `escribe` in a transaction of its own that first locks header `id` and finds it in process
// (NoEnProceso otherwise, and nothing runs); its statements join that transaction.
void enProceso(db::Connection &conn, const Documento &d, int id, const std::function<void()> &escribe);

// Order of the candidates and lines ("Ordenar por" of the payment window).
enum class Orden { Folio, Contrato };

// Candidates of the line windows: idrecibo, contrato, nombre, folio, importe of the receipts of
// :idMesAno and :idRuta that the kind may take (payment: delivered to :IdLector).
QString sqlCandidatos(Clase c, Orden o = Orden::Folio);
// Cash-desk windows: receipts of :idMesAno of any route, neither paid nor cancelled nor in an open
// payment or cancellation line; the cashier's delivered or not, the cash desk's delivered only.
QString sqlCandidatosCajero(bool soloEntregados = false);

// Lines of the header whose id is the param named idCampo: idruta, contrato, nombre, folio, importe,
// the document id and idrecibo.
QString sqlDetalles(Clase c, Orden o);
// Count (cantidad) and sum (ImporteTotal) of the lines that count: every line of a delivery act, the
// lines of a payment or cancellation whose receipt is neither paid nor cancelled.
QString sqlTotalDetalles(Clase c);

// The lines of document `id`, each written only while it is in process (NoEnProceso otherwise, and
// nothing written). Adding all takes every candidate of `filtro` (:idMesAno, :idRuta, payment
// :IdLector) and gives how many.
void agregaLinea(db::Connection &conn, Clase c, int id, int idRecibo);
int agregaTodas(db::Connection &conn, Clase c, int id, const db::Params &filtro);
void quitaLinea(db::Connection &conn, Clase c, int id, int idRecibo);
void quitaTodas(db::Connection &conn, Clase c, int id);
// Deletes headers `ids` of `d` with their lines, all of them or, when one is no longer in process,
// none (NoEnProceso).
void eliminaCabeceras(db::Connection &conn, const Documento &d, const QList<int> &ids);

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
// of the lines that count; when they match, stamps those receipts, deletes the lines and takes the
// header out of process, in one transaction. Raises NoEnProceso when the header is no longer in
// process, db::Error on any other failure (everything rolled back).
Cierre culmina(db::Connection &conn, Clase c, int id);

// The cashier's add, in one transaction: a payment line of voucher `idVale` and, when an act is
// current (`idActa` > 0) and the receipt has no delivery line yet, a delivery line of that act; both
// documents must be in process (NoEnProceso of the one that is not, and nothing written).
void agregaCajero(db::Connection &conn, int idActa, int idVale, int idRecibo);

// The cash desk's closing of voucher `id`, without the totals test: under the office lock, stamps the
// pending receipts of its lines and takes it out of process; the lines stay. Raises as culmina.
void culminaCaja(db::Connection &conn, int id);

// Header checks of the editors. A voucher or act number may not be "0", empty or one to five
// blanks ("00" and " 5" pass); a date edit is empty when only its mask's literals and blanks are left
// ("  /  /  ", or "//" as Qt gives an empty mask).
bool numeroValido(const QString &texto);
bool fechaVacia(const QString &texto);

} // namespace collection
