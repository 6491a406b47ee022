#include "billing/routechange/routechange.h"

#include "data/officelock.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <QStringList>

namespace billing {

QString emptyTargetRouteText() { return QStringLiteral("Debe seleccionar una ruta de destino"); }
QString unknownTargetRouteText() { return QStringLiteral("La ruta de destino no existe."); }

namespace {
QString orderBy(const QString &field, const QString &direction)
{
    // Sort fields come from the grid's columns; quote them so no text reaches the SQL as such.
    const QString dir = direction.trimmed().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0
                            ? QStringLiteral(" DESC")
                            : QStringLiteral(" ASC");
    QString f = field.toLower();
    f.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + f + QLatin1Char('"') + dir;
}
} // namespace

QString unmarkedContractsSql(const QString &field, const QString &direction)
{
    return QStringLiteral("select * from contrato where not selec and idruta=:idruta order by ")
           + orderBy(field, direction);
}

QString markedContractsSql(const QString &field, const QString &direction)
{
    return QStringLiteral("select * from contrato where selec order by ") + orderBy(field, direction);
}

QString toggledDirection(const QString &direction)
{
    return direction == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
}

void RouteChange::start()
{
    const QString has = conn_.value(QStringLiteral(
        "select 1 from pg_attribute where attrelid = 'contrato'::regclass and attname = 'selec' "
        "and not attisdropped"));
    if (has.isEmpty())
        conn_.exec(QStringLiteral(
            "ALTER TABLE contrato ADD COLUMN IF NOT EXISTS selec boolean NOT NULL DEFAULT false"));
    clearMarks();
}

void RouteChange::clearMarks() { conn_.exec(QStringLiteral("update contrato set selec=false where selec")); }

void RouteChange::mark(const QList<int> &contracts, bool marked)
{
    if (contracts.isEmpty())
        return;
    QStringList ids;
    for (const int c : contracts)
        ids << QString::number(c);
    conn_.exec(QStringLiteral("update contrato set selec=:selec where contrato = any(cast(:ids as integer[]))"),
               {{QStringLiteral("selec"), marked},
                {QStringLiteral("ids"), QStringLiteral("{%1}").arg(ids.join(QLatin1Char(',')))}});
}

QList<int> RouteChange::routes()
{
    const db::Result r = conn_.query(QStringLiteral("select idruta from ruta order by idruta"));
    QList<int> ids;
    for (int i = 0; i < r.rows(); ++i)
        ids << int(r.integer(i, 0));
    return ids;
}

QString RouteChange::moveRefusal(const QString &target)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return emptyTargetRouteText();
    bool ok = false;
    const int route = t.toInt(&ok);
    if (!ok || conn_.value(QStringLiteral("select 1 from ruta where idruta = :r"), {{QStringLiteral("r"), route}})
                   .isEmpty())
        return unknownTargetRouteText();
    return QString();
}

int RouteChange::moveMarked(const QString &target)
{
    QString refusal = moveRefusal(target);
    if (!refusal.isEmpty())
        throw db::Error(refusal);
    data::OfficeTransaction tx(conn_);
    // Under the office lock: the target route may have gone while this clerk waited.
    refusal = moveRefusal(target);
    if (!refusal.isEmpty())
        throw db::Error(refusal);
    const int moved = conn_.exec(QStringLiteral("update contrato set idruta=:idruta where selec"),
                                 {{QStringLiteral("idruta"), target.trimmed().toInt()}});
    clearMarks();
    tx.commit();
    return moved;
}

} // namespace billing
