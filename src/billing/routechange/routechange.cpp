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

QString unmarkedContractsSql(const QString &field, const QString &direction, const QString &columns)
{
    return QStringLiteral("select %1, false as selec from contrato c where not exists "
                          "(select 1 from pg_temp.contrato_marca m where m.contrato = c.contrato) "
                          "and c.idruta=:idruta order by ")
               .arg(columns)
           + orderBy(field, direction);
}

QString markedContractsSql(const QString &field, const QString &direction, const QString &columns)
{
    return QStringLiteral("select %1, true as selec from contrato c where exists "
                          "(select 1 from pg_temp.contrato_marca m where m.contrato = c.contrato) order by ")
               .arg(columns)
           + orderBy(field, direction);
}

QString toggledDirection(const QString &direction)
{
    return direction == QLatin1String(" ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
}

void RouteChange::start()
{
    ensureMarks();
    clearMarks();
    // A database the window ran on before may still carry the shared column selec: leave it out,
    // the lists compute their own.
    columns_ = conn_.value(QStringLiteral(
        "select string_agg('c.' || quote_ident(attname), ', ' order by attnum) from pg_attribute "
        "where attrelid = 'contrato'::regclass and attnum > 0 and not attisdropped and attname <> 'selec'"));
    if (columns_.isEmpty())
        columns_ = QStringLiteral("c.*");
}

void RouteChange::ensureMarks()
{
    if (conn_.value(QStringLiteral("select 1 where to_regclass('pg_temp.contrato_marca') is not null")).isEmpty())
        conn_.exec(QStringLiteral("create temporary table contrato_marca (contrato integer primary key)"));
}

void RouteChange::clearMarks()
{
    ensureMarks();
    conn_.exec(QStringLiteral("delete from pg_temp.contrato_marca"));
}

void RouteChange::mark(const QList<int> &contracts, bool marked)
{
    if (contracts.isEmpty())
        return;
    ensureMarks();
    QStringList ids;
    for (const int c : contracts)
        ids << QString::number(c);
    const db::Params params{{QStringLiteral("ids"), QStringLiteral("{%1}").arg(ids.join(QLatin1Char(',')))}};
    if (marked)
        conn_.exec(QStringLiteral("insert into pg_temp.contrato_marca (contrato) select contrato from contrato "
                                  "where contrato = any(cast(:ids as integer[])) on conflict do nothing"),
                   params);
    else
        conn_.exec(QStringLiteral("delete from pg_temp.contrato_marca where contrato = any(cast(:ids as integer[]))"),
                   params);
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
    // Only this connection's marks: no other clerk's contract moves. Marks of a failed move stay.
    const int moved = conn_.exec(QStringLiteral("update contrato set idruta=:idruta where contrato in "
                                                "(select contrato from pg_temp.contrato_marca)"),
                                 {{QStringLiteral("idruta"), target.trimmed().toInt()}});
    conn_.exec(QStringLiteral("delete from pg_temp.contrato_marca"));
    tx.commit();
    return moved;
}

} // namespace billing
