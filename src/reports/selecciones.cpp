/*
 * Reads the lists the report selection dialogs offer: the closed document numbers of a month for
 * one report code, a reader-collector's closed vouchers or delivery acts, and a contract's name.
 * Each function runs one parameterized statement on the given connection and copies the result
 * into plain Qt values. The month statement is chosen by report code, and an unknown code returns
 * an empty list without querying.
 */
#include "reports/selecciones.h"

#include "platform/db/connection.h"

namespace reports {

namespace {

// Maps a report code to its month statement; the match is exact and case-sensitive, so "rpt18"
// gets the empty string. Every statement keeps only rows with EnProceso false and binds the single
// parameter idMesAno.
QString sentenciaDelMes(const QString &codigo)
{
    if (codigo == QLatin1String("Rpt18"))
        return QStringLiteral("SELECT Vale FROM Recibo_Pago WHERE ((idMesAno=:idMesAno) AND (EnProceso=False));");
    if (codigo == QLatin1String("Rpt19"))
        return QStringLiteral("SELECT Vale FROM PagoAdel WHERE ((idMesAno=:idMesAno) AND (EnProceso=False));");
    if (codigo == QLatin1String("Rpt20"))
        return QStringLiteral(
            "SELECT Acta FROM Recibo_Cancelacion WHERE ((idMesAno=:idMesAno) AND (EnProceso=False));");
    return QString();
}

} // namespace

QStringList documentosDelMes(db::Connection &conn, const QString &codigo, const QVariant &idMesAno)
{
    QStringList out;
    const QString sql = sentenciaDelMes(codigo);
    // An unknown code ends here with an empty list, so no query runs.
    if (sql.isEmpty())
        return out;
    const db::Result r = conn.query(sql, {{QStringLiteral("idMesAno"), idMesAno}});
    // Only the first column is read, the voucher or act number as text, in whatever order the
    // statement returns, since it has no order by.
    for (int i = 0; i < r.rows(); ++i)
        out << r.text(i, 0);
    return out;
}

QList<DocumentoElegible> documentosDelLector(db::Connection &conn, DocumentoDeLector tipo, const QVariant &idLector,
                                             const QVariant &idMesAno)
{
    const QString sql =
        tipo == DocumentoDeLector::Deposito
            ? QStringLiteral("select recibo_pago.idlector,nombre,idvalepagorec,vale,idmesano from recibo_pago inner "
                             "join lectorcobrador on (recibo_pago.idlector=lectorcobrador.idlector) where "
                             "((recibo_pago.idLector=:idLector) AND (idMesAno=:idMesAno) AND (EnProceso=false)) "
                             "order by vale;")
            : QStringLiteral("select distinct lectorcobrador.idlector,nombre,recibo_entrega.idactaentrega,"
                             "recibo.idmesano from lectorcobrador inner join (recibo_entrega inner join recibo on "
                             "recibo_entrega.idactaentrega=recibo.idactaentrega) on "
                             "(recibo_entrega.idlector=lectorcobrador.idlector) where "
                             "((recibo_entrega.idLector=:idLector) AND (idMesAno=:idMesAno) AND (EnProceso=false)) "
                             "order by recibo_entrega.idactaentrega;");
    const db::Result r = conn.query(sql, {{QStringLiteral("idLector"), idLector}, {QStringLiteral("idMesAno"), idMesAno}});
    // Columns are found by name. A voucher yields idvalepagorec as its id and vale as its text,
    // while a delivery act uses idactaentrega for both, so its id and text show the same number.
    const int id = r.column(tipo == DocumentoDeLector::Deposito ? QStringLiteral("idvalepagorec")
                                                                : QStringLiteral("idactaentrega"));
    const int texto = r.column(tipo == DocumentoDeLector::Deposito ? QStringLiteral("vale")
                                                                   : QStringLiteral("idactaentrega"));
    QList<DocumentoElegible> out;
    for (int i = 0; i < r.rows(); ++i)
        out.append({int(r.integer(i, id)), r.text(i, texto)});
    return out;
}

QString nombreContrato(db::Connection &conn, int contrato)
{
    // The name is trimmed so trailing blanks from the column do not reach the dialog.
    return conn.value(QStringLiteral("select nombre from contrato where contrato = :contrato"),
                      {{QStringLiteral("contrato"), contrato}})
        .trimmed();
}

} // namespace reports
