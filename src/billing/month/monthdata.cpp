#include "billing/month/monthdata.h"

#include "billing/month/processui.h"
#include "data/office.h"
#include "platform/db/connection.h"

namespace billing {

MonthState readMonthState(db::Connection &conn)
{
    const data::Office o = data::readOffice(conn);
    MonthState s;
    s.preFolioed = o.preFoliada;
    s.folioed = o.foliada;
    return s;
}

WorkMonth readWorkMonth(db::Connection &conn)
{
    db::Result r = conn.query(
        QStringLiteral("SELECT idmesano, idmes, ano FROM mesano ORDER BY idmesano DESC LIMIT 1"));
    WorkMonth m;
    if (r.rows() > 0) {
        m.id = int(r.integer(0, 0));
        m.month = int(r.integer(0, 1));
        m.year = r.text(0, 2).trimmed().toInt();
    }
    return m;
}

QVector<TariffBlock> readTariff(db::Connection &conn)
{
    const db::Result r = conn.query(QStringLiteral("SELECT desde, hasta, tarifa FROM metro_tarifas ORDER BY desde, id"));
    QVector<TariffBlock> blocks;
    for (int i = 0; i < r.rows(); ++i)
        blocks.append({r.number(i, 0), r.number(i, 1), r.number(i, 2)});
    return blocks;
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
    const QString refusal = inProcessRefusal(conn, {kind});
    if (refusal.isEmpty())
        return false;
    ui.inform(refusal);
    return true;
}

QString inProcessRefusal(db::Connection &conn, std::initializer_list<DocumentKind> kinds)
{
    for (const DocumentKind k : kinds)
        if (documentsInProcess(conn, k) > 0)
            return inProcessText(documentKindText(k));
    return QString();
}

} // namespace billing
