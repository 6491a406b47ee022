/*
 * Builds the SQL of the collection documents and runs their writes. Each Documento constant
 * carries a header from data, its line table and its mismatch message, and every statement is
 * produced by filling %1 with a table and %2 with the id column. Line writes go through enProceso,
 * which locks the header and requires it to be in process, then writes in the same transaction.
 * culmina and culminaCaja run under data::OfficeTransaction and stamp receipts from the lines
 * before the lines or the in-process flag change.
 */
#include "collection/documentos.h"

#include "billing/rules/money.h"
#include "data/officelock.h"
#include "platform/db/transaction.h"

#include <algorithm>

namespace collection {

namespace {

// Brace-initialised base first: the header from data, then the line table, then the mismatch
// message.
const Documento kEntrega{data::cabeceraEntrega(), QStringLiteral("Recibo_Entrega_D"),
                        QStringLiteral("No se ha Culminado la Entrega porque la Cantidad o el Importe del Acta "
                                       "no coinciden con los totales de los Recibos captados. Revise.")};
const Documento kPago{data::cabeceraPago(), QStringLiteral("Recibo_Pago_D"),
                     QStringLiteral("No se ha Culminado el Pago porque la Cantidad o el Importe del Depósito no "
                                    "coinciden con los totales de los Recibos captados. Revise.")};
const Documento kCancelacion{
    data::cabeceraCancelacion(), QStringLiteral("Recibo_Cancelacion_D"),
    QStringLiteral("No se ha Culminado la Cancelación porque la Cantidad o el Importe del Depósito no coinciden "
                   "con los totales de los Recibos captados. Revise.")};
// Reached only through valeAdelantado(); documento() never returns it, so no Clase-based statement
// here uses its line table.
const Documento kValeAdelantado{
    data::cabeceraPagoAdel(), QStringLiteral("PagoAdel_Contrato"),
    QStringLiteral("No se ha culminado el Pago porque la Cantidad o el Importe del Vale no coinciden con los "
                   "totales de los Pagos captados. Revise.")};

// A receipt neither paid nor cancelled (an empty id counts as none).
const QString kPendiente =
    QStringLiteral("coalesce(Recibo.idValePagoRec, 0) = 0 AND coalesce(Recibo.idCancelacion, 0) = 0");
// The same, where an empty id does not qualify.
const QString kPendienteEstricto = QStringLiteral("Recibo.idValePagoRec = 0 AND Recibo.idCancelacion = 0");

// The lines a closing counts and stamps: a delivery act all of them, whatever became of their
// receipts; a payment or a cancellation only those whose receipt is still pending, so that no receipt
// ends both paid and cancelled.
QString queCuentan(Clase c)
{
    // The text begins with " AND " so it appends to a WHERE that already holds a condition.
    return c == Clase::Entrega ? QString() : QStringLiteral(" AND ") + kPendiente;
}

QString sinLinea(const QString &tabla)
{
    // Excludes a receipt that has a line in that table under any document, not only the current
    // one.
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 WHERE %1.IdRecibo = Recibo.IdRecibo)").arg(tabla);
}

// FROM and WHERE of the candidates of a kind; `porRuta` adds the route.
QString desdeCandidatos(Clase c, bool porRuta)
{
    QString s = QStringLiteral(" FROM Recibo JOIN Contrato ON Contrato.Contrato = Recibo.Contrato");
    // A payment takes only receipts delivered in an act whose idLector is :IdLector.
    if (c == Clase::Pago)
        s += QStringLiteral(" JOIN Recibo_Entrega ON Recibo_Entrega.idActaEntrega = Recibo.IdActaEntrega"
                            " AND Recibo_Entrega.idLector = :IdLector");
    s += QStringLiteral(" WHERE Recibo.idMesAno = :idMesAno");
    // Each caller in this file passes true.
    if (porRuta)
        s += QStringLiteral(" AND Contrato.idRuta = :idRuta");
    // Deliveries use the lenient pending test and skip receipts already in a delivery line;
    // payments and cancellations use the strict one, where a NULL id fails the = 0 comparison, and
    // skip receipts in any payment or cancellation line, so one receipt cannot sit in both.
    switch (c) {
    case Clase::Entrega:
        s += QStringLiteral(" AND ") + kPendiente + sinLinea(kEntrega.detalle);
        break;
    case Clase::Pago:
    case Clase::Cancelacion:
        s += QStringLiteral(" AND ") + kPendienteEstricto + sinLinea(kPago.detalle) + sinLinea(kCancelacion.detalle);
        break;
    }
    return s;
}

// Importe is the sum of the two amount columns, the same sum the line and totals statements use.
const QString kColumnasCandidato =
    QStringLiteral("SELECT Recibo.IdRecibo, Contrato.Contrato, Contrato.Nombre, Recibo.Folio, "
                   "Recibo.ImporteAcu + Recibo.ImporteAlc AS Importe");

QString ordenCandidatos(Orden o)
{
    return o == Orden::Folio ? QStringLiteral(" ORDER BY Recibo.Folio") : QStringLiteral(" ORDER BY Contrato.Contrato");
}

} // namespace

// Entrega breaks out of the switch so that any value not matched also falls to kEntrega.
const Documento &documento(Clase c)
{
    switch (c) {
    case Clase::Pago:
        return kPago;
    case Clase::Cancelacion:
        return kCancelacion;
    case Clase::Entrega:
        break;
    }
    return kEntrega;
}

const Documento &valeAdelantado()
{
    return kValeAdelantado;
}

QString sqlCandidatos(Clase c, Orden o)
{
    // Binds :idMesAno and :idRuta, plus :IdLector for a payment.
    return kColumnasCandidato + desdeCandidatos(c, true) + ordenCandidatos(o);
}

QString sqlCandidatosCajero(bool soloEntregados)
{
    // The payment conditions without the reader-collector and the route.
    QString s = kColumnasCandidato + QStringLiteral(" FROM Recibo JOIN Contrato ON Contrato.Contrato = Recibo.Contrato");
    // The inner join keeps only receipts whose IdActaEntrega matches an act, of any reader.
    if (soloEntregados)
        s += QStringLiteral(" JOIN Recibo_Entrega ON Recibo_Entrega.idActaEntrega = Recibo.IdActaEntrega");
    s += QStringLiteral(" WHERE Recibo.idMesAno = :idMesAno AND ") + kPendienteEstricto + sinLinea(kPago.detalle) +
         sinLinea(kCancelacion.detalle);
    return s + ordenCandidatos(Orden::Folio);
}

QString sqlDetalles(Clase c, Orden o)
{
    const Documento &d = documento(c);
    // The parameter is named after idCampo, and lines come grouped by route before the chosen
    // order.
    QString s = QStringLiteral("SELECT Contrato.idRuta, Contrato.Contrato, Contrato.Nombre, Recibo.Folio, "
                               "Recibo.ImporteAcu + Recibo.ImporteAlc AS Importe, %1.%2, %1.IdRecibo "
                               "FROM %1 JOIN Recibo ON Recibo.IdRecibo = %1.IdRecibo "
                               "JOIN Contrato ON Contrato.Contrato = Recibo.Contrato "
                               "WHERE %1.%2 = :%2 ORDER BY Contrato.idRuta, ")
                    .arg(d.detalle, d.idCampo);
    return s + (o == Orden::Folio ? QStringLiteral("Recibo.Folio") : QStringLiteral("Contrato.Contrato"));
}

QString sqlTotalDetalles(Clase c)
{
    const Documento &d = documento(c);
    // count and coalesce give 0 and 0 for a document without lines instead of a NULL sum.
    return QStringLiteral("SELECT count(%1.IdRecibo) AS cantidad, "
                          "coalesce(sum(Recibo.ImporteAcu + Recibo.ImporteAlc), 0) AS ImporteTotal "
                          "FROM %1 JOIN Recibo ON Recibo.IdRecibo = %1.IdRecibo WHERE %1.%2 = :%2")
               .arg(d.detalle, d.idCampo) +
           queCuentan(c);
}

void enProceso(db::Connection &conn, const Documento &d, int id, const std::function<void()> &escribe)
{
    // The lock is taken before escribe, so the in-process check and the writes stand under one
    // lock; if either throws, commit is never reached.
    db::Transaction tx(conn);
    bloqueaEnProceso(conn, d, id);
    escribe();
    tx.commit();
}

namespace {

// Runs `sql` (%1 the line table, %2 the document id) over the lines of document `id` while it is in
// process; gives the rows it touched.
int enLineas(db::Connection &conn, Clase c, int id, const QString &sql, db::Params p)
{
    const Documento &d = documento(c);
    // The id is bound under idCampo so the statement's :%2 finds it; p is a copy, so the caller's
    // params are unchanged.
    p.insert(d.idCampo, id);
    int n = 0;
    enProceso(conn, d, id, [&] { n = conn.exec(sql.arg(d.detalle, d.idCampo), p); });
    return n;
}

} // namespace

void agregaLinea(db::Connection &conn, Clase c, int id, int idRecibo)
{
    // Positional insert: the line table's columns must be the document id, then the receipt.
    enLineas(conn, c, id, QStringLiteral("insert into %1 values (:%2, :IdRecibo)"),
             {{QStringLiteral("IdRecibo"), idRecibo}});
}

int agregaTodas(db::Connection &conn, Clase c, int id, const db::Params &filtro)
{
    // Reuses the candidate conditions, so adding all takes exactly the rows sqlCandidatos lists
    // for the same filtro; the count returned is the number of rows inserted.
    return enLineas(conn, c, id,
                    QStringLiteral("INSERT INTO %1 (%2, IdRecibo) SELECT :%2, Recibo.IdRecibo") +
                        desdeCandidatos(c, true),
                    filtro);
}

void quitaLinea(db::Connection &conn, Clase c, int id, int idRecibo)
{
    enLineas(conn, c, id, QStringLiteral("delete from %1 where (%2 = :%2 ) and (IdRecibo = :idRecibo );"),
             {{QStringLiteral("idRecibo"), idRecibo}});
}

void quitaTodas(db::Connection &conn, Clase c, int id)
{
    // No params of its own; enLineas adds the document id.
    enLineas(conn, c, id, QStringLiteral("DELETE FROM %1 WHERE %2 = :%2"), {});
}

void eliminaCabeceras(db::Connection &conn, const Documento &d, const QList<int> &ids)
{
    QList<int> orden = ids;
    std::sort(orden.begin(), orden.end());   // every clerk locks in the same order
    db::Transaction tx(conn);
    // Every header is locked before any is deleted, so one that is out of process raises before
    // anything is written.
    for (int id : orden)
        bloqueaEnProceso(conn, d, id);
    // Their lines go with them (the line tables cascade).
    for (int id : orden)
        conn.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :%2").arg(d.tabla, d.idCampo), {{d.idCampo, id}});
    tx.commit();
}

bool totalesCoinciden(double cantidadDeclarada, double importeDeclarado, double cantidadLineas, double importeLineas)
{
    using billing::simpleRoundTo;
    // Counts arrive as doubles and go through the same rounding; 125.399999999 and 125.4 both
    // round to 125.4 and match.
    if (simpleRoundTo(cantidadDeclarada) != simpleRoundTo(cantidadLineas))
        return false;
    return simpleRoundTo(importeDeclarado) == simpleRoundTo(importeLineas);
}

Totales Totales::de(const db::Result &r)
{
    Totales t;
    // Column 0 is the count and column 1 the amount; without a row both stay zero.
    if (r.rows() > 0) {
        t.cantidad = int(r.integer(0, 0));
        t.importe = r.number(0, 1);
    }
    return t;
}

Totales totalDetalles(db::Connection &conn, Clase c, int id)
{
    const db::Result r = conn.query(sqlTotalDetalles(c), {{documento(c).idCampo, id}});
    return Totales::de(r);
}

namespace {

// Archivar: stamps the document on the receipts of the lines that count.
void archiva(db::Connection &conn, Clase c, const db::Params &p)
{
    const Documento &d = documento(c);
    // Copies the document id from each counted line onto its receipt's column of the same name.
    conn.exec(QStringLiteral("UPDATE Recibo SET %2 = %1.%2 FROM %1 WHERE %1.IdRecibo = Recibo.IdRecibo "
                             "AND %1.%2 = :%2")
                      .arg(d.detalle, d.idCampo) +
                  queCuentan(c),
              p);
}

void fueraDeProceso(db::Connection &conn, const Documento &d, const db::Params &p)
{
    // Once cleared, the header fails the in-process check of every later write.
    conn.exec(QStringLiteral("UPDATE %1 SET EnProceso = false WHERE %2 = :%2").arg(d.tabla, d.idCampo), p);
}

} // namespace

Cierre culmina(db::Connection &conn, Clase c, int id)
{
    const Documento &d = documento(c);
    const db::Params p{{d.idCampo, id}};
    data::OfficeTransaction tx(conn);
    // The declared count and amount come from the locked header row, columns 0 and 1, and the line
    // totals are read after the lock, so both reads stand under it.
    const db::Result h = bloqueaEnProceso(conn, d, id);
    const Totales t = totalDetalles(conn, c, id);
    // A mismatch returns before commit, so nothing is stamped or deleted.
    if (!totalesCoinciden(h.number(0, 0), h.number(0, 1), t.cantidad, t.importe))
        return Cierre::NoCoincide;
    // Stamping must come before the delete, since archiva reads the receipts from the lines.
    archiva(conn, c, p);
    conn.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :%2").arg(d.detalle, d.idCampo), p);
    fueraDeProceso(conn, d, p);
    tx.commit();
    return Cierre::Hecho;
}

void culminaCaja(db::Connection &conn, int id)
{
    const db::Params p{{kPago.idCampo, id}};
    data::OfficeTransaction tx(conn);
    bloqueaEnProceso(conn, kPago, id);
    archiva(conn, Clase::Pago, p);
    fueraDeProceso(conn, kPago, p);
    tx.commit();
}

void agregaCajero(db::Connection &conn, int idActa, int idVale, int idRecibo)
{
    db::Transaction tx(conn);
    // The act before the voucher, in every cashier's order.
    if (idActa > 0)
        bloqueaEnProceso(conn, kEntrega, idActa);
    bloqueaEnProceso(conn, kPago, idVale);
    if (idActa > 0)
        conn.exec(QStringLiteral("INSERT INTO Recibo_Entrega_D (idActaEntrega, IdRecibo) SELECT :idActaEntrega, "
                                 ":IdRecibo WHERE NOT EXISTS (SELECT 1 FROM Recibo_Entrega_D WHERE IdRecibo = :IdRecibo)"),
                  {{QStringLiteral("idActaEntrega"), idActa}, {QStringLiteral("IdRecibo"), idRecibo}});
    // Positional insert into the payment line table: the voucher id, then the receipt.
    conn.exec(QStringLiteral("insert into Recibo_Pago_D values (:idValePagoRec, :IdRecibo)"),
              {{QStringLiteral("idValePagoRec"), idVale}, {QStringLiteral("IdRecibo"), idRecibo}});
    tx.commit();
}

bool numeroValido(const QString &texto)
{
    if (texto == QLatin1String("0"))
        return false;
    // A string of size 0 passes the all-blanks test, which is how the empty string is refused.
    return !(texto.size() <= 5 && texto.count(QLatin1Char(' ')) == texto.size());
}

bool fechaVacia(const QString &texto)
{
    // An empty string gives true.
    for (const QChar ch : texto)
        if (ch != QLatin1Char('/') && ch != QLatin1Char(' ') && ch != QLatin1Char('_'))
            return false;
    return true;
}

} // namespace collection
