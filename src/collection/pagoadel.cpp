/*
 * Reads and closes advance-payment vouchers through a db::Connection: the totals of a voucher's
 * lines, the closing that moves each line's paid amount into its contract's credit, and two
 * contract lookups. culminaPagoAdel opens an office transaction and locks the header with
 * bloqueaEnProceso. It then rejects a bad line and compares the header's declared figures with
 * totalPagoAdel's. Only after those checks does it raise and insert credits and clear EnProceso,
 * committing at the end. A return or throw before tx.commit() leaves none of its writes committed.
 */
#include "collection/pagoadel.h"

#include "data/officelock.h"
#include "platform/db/errors.h"

namespace collection {

Totales totalPagoAdel(db::Connection &conn, int id)
{
    // Counts the voucher's lines and sums their paid amounts, rounded to two decimals; coalesce
    // makes a voucher with no lines read as 0 and 0 rather than as a null sum.
    const db::Result r = conn.query(
        QStringLiteral("SELECT Count(PagoAdel_Contrato.idValePagoAdel) AS Cantidad, "
                       "coalesce(round(Sum(PagoAdel_Contrato.Pagado), 2), 0) AS ImporteTotal "
                       "FROM PagoAdel_Contrato WHERE PagoAdel_Contrato.idValePagoAdel = :idValePagoAdel"),
        {{QStringLiteral("idValePagoAdel"), id}});
    return Totales::de(r);
}

Cierre culminaPagoAdel(db::Connection &conn, int id)
{
    const db::Params p{{QStringLiteral("idValePagoAdel"), id}};
    data::OfficeTransaction tx(conn);
    // The locked header row supplies the declared count in column 0 and the declared amount in
    // column 1, which are compared with the line totals below.
    const db::Result h = bloqueaEnProceso(conn, valeAdelantado(), id);
    // A line without an amount, or of a contract that is gone, would stop the credits below.
    const db::Result mala = conn.query(
        QStringLiteral("SELECT PagoAdel_Contrato.Contrato, PagoAdel_Contrato.Pagado IS NULL FROM PagoAdel_Contrato "
                       "LEFT JOIN Contrato ON Contrato.Contrato = PagoAdel_Contrato.Contrato "
                       "WHERE PagoAdel_Contrato.idValePagoAdel = :idValePagoAdel "
                       "AND (PagoAdel_Contrato.Pagado IS NULL OR Contrato.Contrato IS NULL) "
                       "ORDER BY PagoAdel_Contrato.Contrato LIMIT 1"),
        p);
    // Column 1 is true when the amount is missing, which picks the Pagado message; otherwise the
    // LEFT JOIN found no contract. ORDER BY with LIMIT 1 names the lowest such contract: with
    // contract 40 lacking an amount and contract 12 gone, contract 12 is reported as not existing.
    if (mala.rows() > 0)
        throw Rechazo(mala.flag(0, 1)
                          ? QStringLiteral("No se puede culminar el vale: el contrato %1 no tiene un valor correcto en "
                                           "el campo Pagado.")
                                .arg(mala.text(0, 0))
                          : QStringLiteral("No se puede culminar el vale: el contrato %1 no existe.").arg(mala.text(0, 0)));
    const Totales t = totalPagoAdel(conn, id);
    // A mismatch returns before any credit is written and before the commit, so the voucher stays
    // in process.
    if (!totalesCoinciden(h.number(0, 0), h.number(0, 1), t.cantidad, t.importe))
        return Cierre::NoCoincide;
    // ActualizaCreditos before InsertaCreditos: a credit row made here is not raised twice.
    conn.exec(QStringLiteral("UPDATE PagoAdel_Credito SET Credito = PagoAdel_Credito.Credito + PagoAdel_Contrato.Pagado "
                             "FROM PagoAdel_Contrato WHERE PagoAdel_Contrato.Contrato = PagoAdel_Credito.Contrato "
                             "AND PagoAdel_Contrato.idValePagoAdel = :idValePagoAdel"),
              p);
    // Only lines whose contract has no credit row yet are inserted. Contract 7 with a credit of
    // 100 and a line of 30 ends at 130 through the update; contract 9 without a row gets a new row
    // holding its line's amount.
    conn.exec(QStringLiteral("INSERT INTO PagoAdel_Credito (Contrato, Credito) "
                             "SELECT PagoAdel_Contrato.Contrato, PagoAdel_Contrato.Pagado FROM PagoAdel_Contrato "
                             "LEFT JOIN PagoAdel_Credito ON PagoAdel_Credito.Contrato = PagoAdel_Contrato.Contrato "
                             "WHERE PagoAdel_Contrato.idValePagoAdel = :idValePagoAdel "
                             "AND PagoAdel_Credito.Contrato IS NULL"),
              p);
    // EnProceso is cleared last, in the same transaction, so the voucher leaves process only
    // together with its credits.
    conn.exec(QStringLiteral("UPDATE PagoAdel SET EnProceso = false WHERE idValePagoAdel = :idValePagoAdel"), p);
    tx.commit();
    return Cierre::Hecho;
}

bool contratoExiste(db::Connection &conn, int contrato)
{
    // True when any row has that number; Cerrado is not looked at.
    return conn.query(QStringLiteral("SELECT 1 FROM Contrato WHERE Contrato = :c"), {{QStringLiteral("c"), contrato}})
               .rows() > 0;
}

DatosContrato contratoAbierto(db::Connection &conn, const QString &texto)
{
    // The number is compared as text and closed contracts are excluded, so texto must read exactly
    // as the server prints the number: " 123" or "0123" finds nothing for contract 123.
    const db::Result r = conn.query(
        QStringLiteral("SELECT Contrato.Nombre, Contrato.Direccion FROM Contrato "
                       "WHERE Contrato.Contrato::text = :Contrato AND NOT Contrato.Cerrado"),
        {{QStringLiteral("Contrato"), texto}});
    // No open contract matches, so both fields come back empty.
    if (r.rows() == 0)
        return {};
    return {r.text(0, 0), r.text(0, 1)};
}

} // namespace collection
