/*
 * Each of the four kinds of collection-document header is a function-local constant naming its
 * table, key field and refusal text. bloqueaEnProceso reads the header row with FOR UPDATE inside
 * the caller's transaction, so the row stays locked until that transaction ends. It then refuses
 * with the kind's own message when the row is missing or no longer in process.
 */
#include "data/enproceso.h"

namespace data {

// Function statics throughout: the collection's tables are built from these while statics start.
namespace {

QString acta() { return QStringLiteral("El acta ya no está en proceso."); }
QString vale() { return QStringLiteral("El vale ya no está en proceso."); }

} // namespace

const Cabecera &cabeceraEntrega()
{
    static const Cabecera c{QStringLiteral("Recibo_Entrega"), QStringLiteral("idActaEntrega"), acta()};
    return c;
}

const Cabecera &cabeceraPago()
{
    static const Cabecera c{QStringLiteral("Recibo_Pago"), QStringLiteral("idValePagoRec"), vale()};
    return c;
}

const Cabecera &cabeceraCancelacion()
{
    static const Cabecera c{QStringLiteral("Recibo_Cancelacion"), QStringLiteral("idCancelacion"), acta()};
    return c;
}

const Cabecera &cabeceraPagoAdel()
{
    static const Cabecera c{QStringLiteral("PagoAdel"), QStringLiteral("idValePagoAdel"), vale()};
    return c;
}

db::Result bloqueaEnProceso(db::Connection &conn, const Cabecera &c, int id)
{
    const db::Result h = conn.query(
        QStringLiteral("SELECT Cantidad, Importe, EnProceso FROM %1 WHERE %2 = :%2 FOR UPDATE").arg(c.tabla, c.idCampo),
        {{c.idCampo, id}});
    // Column 2 is EnProceso; a deleted header (no row) and a closed one get the same refusal, and
    // the locked row is returned only when it passes.
    if (h.rows() == 0 || !h.flag(0, 2))
        throw NoEnProceso(c.noEnProceso);
    return h;
}

} // namespace data
