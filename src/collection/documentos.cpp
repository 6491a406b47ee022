#include "collection/documentos.h"

#include "billing/rules/money.h"
#include "data/officelock.h"
#include "platform/db/errors.h"

namespace collection {

namespace {

const Documento kEntrega{Clase::Entrega, QStringLiteral("Recibo_Entrega"), QStringLiteral("Recibo_Entrega_D"),
                         QStringLiteral("idActaEntrega"),
                         QStringLiteral("No se ha Culminado la Entrega porque la Cantidad o el Importe del Acta no "
                                        "coinciden con los totales de los Recibos captados. Revise.")};
const Documento kPago{Clase::Pago, QStringLiteral("Recibo_Pago"), QStringLiteral("Recibo_Pago_D"),
                      QStringLiteral("idValePagoRec"),
                      QStringLiteral("No se ha Culminado el Pago porque la Cantidad o el Importe del Depósito no "
                                     "coinciden con los totales de los Recibos captados. Revise.")};
const Documento kCancelacion{Clase::Cancelacion, QStringLiteral("Recibo_Cancelacion"),
                             QStringLiteral("Recibo_Cancelacion_D"), QStringLiteral("idCancelacion"),
                             QStringLiteral("No se ha Culminado la Cancelación porque la Cantidad o el Importe del "
                                            "Depósito no coinciden con los totales de los Recibos captados. Revise.")};

// A receipt neither paid nor cancelled (an empty id counts as none).
const QString kPendiente =
    QStringLiteral("coalesce(Recibo.idValePagoRec, 0) = 0 AND coalesce(Recibo.idCancelacion, 0) = 0");
// The same, where an empty id does not qualify.
const QString kPendienteEstricto = QStringLiteral("Recibo.idValePagoRec = 0 AND Recibo.idCancelacion = 0");

QString sinLinea(const QString &tabla)
{
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 WHERE %1.IdRecibo = Recibo.IdRecibo)").arg(tabla);
}

// FROM and WHERE of the candidates of a kind; `porRuta` adds the route.
QString desdeCandidatos(Clase c, bool porRuta)
{
    QString s = QStringLiteral(" FROM Recibo JOIN Contrato ON Contrato.Contrato = Recibo.Contrato");
    if (c == Clase::Pago)
        s += QStringLiteral(" JOIN Recibo_Entrega ON Recibo_Entrega.idActaEntrega = Recibo.IdActaEntrega"
                            " AND Recibo_Entrega.idLector = :IdLector");
    s += QStringLiteral(" WHERE Recibo.idMesAno = :idMesAno");
    if (porRuta)
        s += QStringLiteral(" AND Contrato.idRuta = :idRuta");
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

const QString kColumnasCandidato =
    QStringLiteral("SELECT Recibo.IdRecibo, Contrato.Contrato, Contrato.Nombre, Recibo.Folio, "
                   "Recibo.ImporteAcu + Recibo.ImporteAlc AS Importe");

QString ordenCandidatos(Orden o)
{
    return o == Orden::Folio ? QStringLiteral(" ORDER BY Recibo.Folio") : QStringLiteral(" ORDER BY Contrato.Contrato");
}

} // namespace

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

QString sqlCandidatos(Clase c, Orden o)
{
    return kColumnasCandidato + desdeCandidatos(c, true) + ordenCandidatos(o);
}

QString sqlCandidatosCajero(bool soloEntregados)
{
    // The payment conditions without the reader-collector and the route.
    QString s = kColumnasCandidato + QStringLiteral(" FROM Recibo JOIN Contrato ON Contrato.Contrato = Recibo.Contrato");
    if (soloEntregados)
        s += QStringLiteral(" JOIN Recibo_Entrega ON Recibo_Entrega.idActaEntrega = Recibo.IdActaEntrega");
    s += QStringLiteral(" WHERE Recibo.idMesAno = :idMesAno AND ") + kPendienteEstricto + sinLinea(kPago.detalle) +
         sinLinea(kCancelacion.detalle);
    return s + ordenCandidatos(Orden::Folio);
}

QString sqlAgregarTodos(Clase c)
{
    const Documento &d = documento(c);
    return QStringLiteral("INSERT INTO %1 (%2, IdRecibo) SELECT :%2, Recibo.IdRecibo").arg(d.detalle, d.idCampo) +
           desdeCandidatos(c, true);
}

QString sqlDetalles(Clase c, Orden o)
{
    const Documento &d = documento(c);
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
    return QStringLiteral("SELECT count(%1.IdRecibo) AS cantidad, "
                          "coalesce(sum(Recibo.ImporteAcu + Recibo.ImporteAlc), 0) AS ImporteTotal "
                          "FROM %1 JOIN Recibo ON Recibo.IdRecibo = %1.IdRecibo WHERE %1.%2 = :%2 AND ")
               .arg(d.detalle, d.idCampo) +
           kPendiente;
}

QString sqlAgregarDetalle(Clase c)
{
    const Documento &d = documento(c);
    return QStringLiteral("insert into %1 values (:%2, :IdRecibo)").arg(d.detalle, d.idCampo);
}

QString sqlEliminaUnDetalle(Clase c)
{
    const Documento &d = documento(c);
    return QStringLiteral("delete from %1 where (%2 = :%2 ) and (IdRecibo = :idRecibo );").arg(d.detalle, d.idCampo);
}

QString sqlEliminaDetalle(Clase c)
{
    const Documento &d = documento(c);
    return QStringLiteral("DELETE FROM %1 WHERE %2 = :%2").arg(d.detalle, d.idCampo);
}

bool totalesCoinciden(double cantidadDeclarada, double importeDeclarado, double cantidadLineas, double importeLineas)
{
    using billing::simpleRoundTo;
    if (simpleRoundTo(cantidadDeclarada) != simpleRoundTo(cantidadLineas))
        return false;
    return simpleRoundTo(importeDeclarado) == simpleRoundTo(importeLineas);
}

Totales Totales::de(const db::Result &r)
{
    Totales t;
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

// Inside the caller's transaction: the header's row locked, its declared count and amount.
db::Result cabeceraEnProceso(db::Connection &conn, const Documento &d, const db::Params &p)
{
    const db::Result h = conn.query(
        QStringLiteral("SELECT Cantidad, Importe, EnProceso FROM %1 WHERE %2 = :%2 FOR UPDATE").arg(d.cabecera, d.idCampo),
        p);
    if (h.rows() == 0 || !h.flag(0, 2))
        throw db::Error(QStringLiteral("El documento ya no está en proceso."));
    return h;
}

// Archivar: stamps the document on the pending receipts of its lines.
void archiva(db::Connection &conn, const Documento &d, const db::Params &p)
{
    conn.exec(QStringLiteral("UPDATE Recibo SET %2 = %1.%2 FROM %1 WHERE %1.IdRecibo = Recibo.IdRecibo "
                             "AND %1.%2 = :%2 AND ")
                      .arg(d.detalle, d.idCampo) +
                  kPendiente,
              p);
}

void fueraDeProceso(db::Connection &conn, const Documento &d, const db::Params &p)
{
    conn.exec(QStringLiteral("UPDATE %1 SET EnProceso = false WHERE %2 = :%2").arg(d.cabecera, d.idCampo), p);
}

} // namespace

Cierre culmina(db::Connection &conn, Clase c, int id)
{
    const Documento &d = documento(c);
    const db::Params p{{d.idCampo, id}};
    data::OfficeTransaction tx(conn);
    const db::Result h = cabeceraEnProceso(conn, d, p);
    const Totales t = totalDetalles(conn, c, id);
    if (!totalesCoinciden(h.number(0, 0), h.number(0, 1), t.cantidad, t.importe))
        return Cierre::NoCoincide;
    archiva(conn, d, p);
    conn.exec(sqlEliminaDetalle(c), p);
    fueraDeProceso(conn, d, p);
    tx.commit();
    return Cierre::Hecho;
}

void culminaCaja(db::Connection &conn, int id)
{
    const Documento &d = documento(Clase::Pago);
    const db::Params p{{d.idCampo, id}};
    data::OfficeTransaction tx(conn);
    cabeceraEnProceso(conn, d, p);
    archiva(conn, d, p);
    fueraDeProceso(conn, d, p);
    tx.commit();
}

void agregaCajero(db::Connection &conn, int idActa, int idVale, int idRecibo)
{
    db::Transaction tx(conn);
    if (idActa > 0)
        conn.exec(QStringLiteral("INSERT INTO Recibo_Entrega_D (idActaEntrega, IdRecibo) SELECT :idActaEntrega, "
                                 ":IdRecibo WHERE NOT EXISTS (SELECT 1 FROM Recibo_Entrega_D WHERE IdRecibo = :IdRecibo)"),
                  {{QStringLiteral("idActaEntrega"), idActa}, {QStringLiteral("IdRecibo"), idRecibo}});
    conn.exec(sqlAgregarDetalle(Clase::Pago),
              {{QStringLiteral("idValePagoRec"), idVale}, {QStringLiteral("IdRecibo"), idRecibo}});
    tx.commit();
}

bool numeroValido(const QString &texto)
{
    if (texto == QLatin1String("0"))
        return false;
    return !(texto.size() <= 5 && texto.count(QLatin1Char(' ')) == texto.size());
}

bool fechaVacia(const QString &texto)
{
    for (const QChar ch : texto)
        if (ch != QLatin1Char('/') && ch != QLatin1Char(' ') && ch != QLatin1Char('_'))
            return false;
    return true;
}

} // namespace collection
