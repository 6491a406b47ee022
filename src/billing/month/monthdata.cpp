#include "billing/month/monthdata.h"

#include "billing/month/processui.h"
#include "platform/db/connection.h"

#include <libpq-fe.h>

namespace billing {

MonthState readMonthState(db::Connection &conn)
{
    db::Result r = conn.query(QStringLiteral("SELECT prefoliada, foliada FROM oficina"));
    MonthState s;
    if (PQntuples(r.get()) > 0) {
        s.preFolioed = qstrcmp(PQgetvalue(r.get(), 0, 0), "t") == 0;
        s.folioed = qstrcmp(PQgetvalue(r.get(), 0, 1), "t") == 0;
    }
    return s;
}

WorkMonth readWorkMonth(db::Connection &conn)
{
    db::Result r = conn.query(
        QStringLiteral("SELECT idmesano, idmes, ano FROM mesano ORDER BY idmesano DESC LIMIT 1"));
    WorkMonth m;
    if (PQntuples(r.get()) > 0) {
        m.id = QByteArray(PQgetvalue(r.get(), 0, 0)).toInt();
        m.month = QByteArray(PQgetvalue(r.get(), 0, 1)).toInt();
        m.year = QByteArray(PQgetvalue(r.get(), 0, 2)).trimmed().toInt();
    }
    return m;
}

QString documentKindText(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::AdvancePayments:
        return QStringLiteral("Pagos Adelantados");
    case DocumentKind::Deliveries:
        return QStringLiteral("Entregas de Recibos");
    case DocumentKind::Payments:
        return QStringLiteral("Pagos de Recibos");
    case DocumentKind::Cancellations:
        return QStringLiteral("Cancelaciones de Recibos");
    }
    return QString();
}

int documentsInProcess(db::Connection &conn, DocumentKind kind)
{
    const char *table = "pagoadel";
    switch (kind) {
    case DocumentKind::AdvancePayments:
        table = "pagoadel";
        break;
    case DocumentKind::Deliveries:
        table = "recibo_entrega";
        break;
    case DocumentKind::Payments:
        table = "recibo_pago";
        break;
    case DocumentKind::Cancellations:
        table = "recibo_cancelacion";
        break;
    }
    return conn.value(QStringLiteral("SELECT count(*) AS cuenta FROM %1 WHERE enproceso")
                          .arg(QLatin1String(table)))
        .toInt();
}

bool hayEnProceso(db::Connection &conn, ProcessUi &ui, DocumentKind kind)
{
    if (documentsInProcess(conn, kind) <= 0)
        return false;
    ui.inform(inProcessText(documentKindText(kind)));
    return true;
}

void rollbackQuietly(db::Connection &conn)
{
    try {
        if (conn.inTransaction())
            conn.rollbackTrans();
    } catch (...) {
    }
}

} // namespace billing
