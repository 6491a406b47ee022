#include "billing/month/monthinit.h"

#include "billing/month/bulkload.h"
#include "billing/month/monthdata.h"
#include "billing/month/processui.h"
#include "data/officelock.h"
#include "platform/db/connection.h"

namespace billing {

namespace {

// The readings step also clears the unbroken meters and retires the broken ones: those two steps
// have no statement, and no text, of their own.
enum Step { History, Readings, BrokenMonths, FlatRate, NewMonth, Routes, Office, Commit, StepCount };

const char *const kDialogTexts[StepCount] = {
    "Insertando en la tabla MetroConsumo.",
    "moviendo lecturas en la tabla Metro.",
    "actualizando Meses Roto.",
    "pasando a tarifados Metros Rotos Finalizados.",
    "Incrementando MesAno de Trabajo.",
    "Actualizando Rutas a no Procesadas.",
    "Actualizando Oficina a No Prefoleada",
    "Guardando el nuevo Mes de Trabajo.",
};

const char *const kOfficeTexts[StepCount] = {
    "Insertando en la tabla MetroConsumo.",
    "Moviendo lecturas en la tabla Metro.",
    "Actualizando Meses Roto.",
    "Pasando a tarifados Metros Rotos Finalizados.",
    "Incrementando Mes-Año de trabajo.",
    "Actualizando las Rutas a No Procesadas",
    "Actualizando Oficina a No Prefoleada",
    "Guardando el nuevo Mes de Trabajo.",
};

QString text(MonthInit::Origin origin, Step s)
{
    return QString::fromUtf8(origin == MonthInit::Origin::WorkMonthDialog ? kDialogTexts[s] : kOfficeTexts[s]);
}

} // namespace

void MonthInit::closeMonth(db::Connection &conn, Origin origin, QString &step)
{
    const WorkMonth work = readWorkMonth(conn);
    const db::Params mes{{QStringLiteral("mes"), work.id}};

    step = text(origin, History);
    setBulkMemory(conn);
    // The history's key to the meter, checked once for the month while the history is short.
    KeysCheckedOnce keys(conn, QStringLiteral("metro_consumo"), estimatedRows(conn, QStringLiteral("metro")));
    conn.exec(QStringLiteral(
                  "INSERT INTO metro_consumo (idmetro, idmesano, npersonas, lecturaactual, consumo, importe) "
                  "SELECT m.idmetro, :mes, c.npersonas, m.lecturaactual, m.consumo, m.importe "
                  "FROM ruta r JOIN contrato c ON r.idruta = c.idruta JOIN metro m ON c.contrato = m.contrato "
                  "WHERE NOT r.paralizada AND NOT c.cerrado AND m.idmesanofin = 0 AND c.servacu = 'S' "
                  "AND m.idmesanoini IS DISTINCT FROM :mes"),
              mes);
    keys.restore();

    // Each current meter is written once. Meters of open contracts (the rows of the views
    // contratosmetrados and contratosmetradosnorotos, joined directly: a contract has one current
    // meter at most): the reading moves on (a meter without one keeps its previous reading), an
    // unbroken meter is cleared, a broken one counts one more month and is retired when it has been
    // broken as long as the office allows. A second write of a row in the same transaction would
    // check both of the meter's foreign keys again.
    step = text(origin, Readings);
    conn.exec(QStringLiteral(
                  "UPDATE metro SET lecturaanterior = coalesce(metro.lecturaactual, metro.lecturaanterior), "
                  "lecturaactual = NULL, "
                  "consumo = CASE WHEN metro.roto THEN metro.consumo ELSE 0 END, "
                  "importe = CASE WHEN metro.roto THEN metro.importe ELSE 0 END, "
                  "npersonasanterior = CASE WHEN metro.roto THEN metro.npersonasanterior ELSE 0 END, "
                  "mesesroto = CASE WHEN metro.roto THEN coalesce(metro.mesesroto, 0) + 1 ELSE 0 END, "
                  "idmesanofin = CASE WHEN metro.roto AND coalesce(metro.mesesroto, 0) + 1 >= "
                  "(SELECT mesesmetroroto FROM oficina) THEN :mes ELSE 0 END "
                  "FROM contrato WHERE metro.contrato = contrato.contrato AND NOT contrato.cerrado "
                  "AND metro.idmesanofin = 0"),
              mes);

    // Broken current meters of closed contracts (or of none) count their month too.
    step = text(origin, BrokenMonths);
    conn.exec(QStringLiteral("UPDATE metro SET mesesroto = coalesce(mesesroto, 0) + 1 "
                             "WHERE idmesanofin = 0 AND roto AND NOT EXISTS (SELECT 1 FROM contrato "
                             "WHERE contrato.contrato = metro.contrato AND NOT contrato.cerrado)"));

    // A contract that got a new meter after the broken one was taken out keeps its billing.
    step = text(origin, FlatRate);
    conn.exec(QStringLiteral("UPDATE contrato SET tipofacturado = '0' FROM metro, oficina "
                             "WHERE metro.contrato = contrato.contrato AND NOT contrato.cerrado "
                             "AND metro.idmesanofin = :mes AND metro.roto "
                             "AND metro.mesesroto >= oficina.mesesmetroroto "
                             "AND NOT EXISTS (SELECT 1 FROM metro actual WHERE actual.contrato = contrato.contrato "
                             "AND actual.idmesanofin = 0)"),
              mes);

    step = text(origin, NewMonth);
    const WorkMonth next = nextMonth(work);
    conn.exec(QStringLiteral("INSERT INTO mesano (idmesano, idmes, ano) VALUES (:id, :mes, :ano)"),
              {{QStringLiteral("id"), next.id},
               {QStringLiteral("mes"), next.month},
               {QStringLiteral("ano"), QString::number(next.year)}});

    const auto routes = [&] {
        step = text(origin, Routes);
        conn.exec(QStringLiteral("UPDATE ruta SET procesado = false"));
    };
    const auto office = [&] {
        step = text(origin, Office);
        writeMonthState(conn, readMonthState(conn).afterInitialise());
    };
    if (origin == Origin::WorkMonthDialog) {
        routes();
        office();
    } else {
        office();
        routes();
    }
}

namespace {

// Why the work month cannot be closed now: not folio'd, or the first kind of document in process.
QString closeRefusal(db::Connection &conn)
{
    const QString refusal = readMonthState(conn).initialiseRefusal();
    if (!refusal.isEmpty())
        return refusal;
    return inProcessRefusal(conn, {DocumentKind::AdvancePayments, DocumentKind::Deliveries, DocumentKind::Payments,
                                   DocumentKind::Cancellations});
}

} // namespace

MonthInit::Result MonthInit::run(db::Connection &conn, ProcessUi &ui, Origin origin)
{
    if (!ui.confirm(QStringLiteral("Antes de inicializar el mes se recomienda hacer una Salva de Datos. "
                                   "¿Desea Continuar? ")))
        return Result::Cancelled;
    if (readWorkMonth(conn).id <= 0)
        return Result::FirstMonth;
    QString refusal = closeRefusal(conn);
    if (!refusal.isEmpty()) {
        ui.inform(refusal);
        return Result::Refused;
    }

    QString step;
    try {
        data::OfficeTransaction tx(conn);
        // Under the office lock: another clerk may have closed the month, or opened a document,
        // while this one was answering or waiting.
        refusal = closeRefusal(conn);
        if (refusal.isEmpty()) {
            closeMonth(conn, origin, step);
            step = text(origin, Commit);
            tx.commit();
        }
    } catch (...) {
        // Before the first step (the lock, the checks) there is no step to name: the error
        // handler shows what failed.
        if (step.isEmpty())
            throw;
        if (origin == Origin::OfficeRecord) {
            ui.inform(step);
            return Result::Failed;
        }
        ui.inform(QStringLiteral("Error ") + step);
        throw;
    }
    if (!refusal.isEmpty()) {
        ui.inform(refusal);
        return Result::Refused;
    }
    return Result::Done;
}

QString checkFirstMonth(const FirstMonthEntry &e)
{
    bool ok = false;
    const int id = e.idText.trimmed().toInt(&ok);
    if (!ok || id <= 0)
        return QStringLiteral("El Código del mes debe ser un número entero mayor que 0.");
    if (e.month < 1 || e.month > 12)
        return QStringLiteral("Debe escoger el Mes.");
    const QString year = e.yearText.trimmed();
    bool yearOk = year.size() == 4;
    for (const QChar c : year)
        yearOk = yearOk && c.isDigit() && c.unicode() < 128;
    if (!yearOk)
        return QStringLiteral("El Año debe tener cuatro dígitos.");
    return QString();
}

void saveFirstMonth(db::Connection &conn, const FirstMonthEntry &e)
{
    const db::Params p{{QStringLiteral("id"), e.idText.trimmed().toInt()},
                       {QStringLiteral("mes"), e.month},
                       {QStringLiteral("ano"), e.yearText.trimmed()},
                       {QStringLiteral("old"), e.oldId}};
    if (e.editing)
        conn.exec(QStringLiteral("UPDATE mesano SET idmesano = :id, idmes = :mes, ano = :ano WHERE idmesano = :old"), p);
    else
        conn.exec(QStringLiteral("INSERT INTO mesano (idmesano, idmes, ano) VALUES (:id, :mes, :ano)"), p);
}

bool firstMonthEditable(db::Connection &conn)
{
    return conn.value(QStringLiteral("SELECT Count(MesAno.IdMes) AS Cantidad FROM MesAno")).toInt() == 1
        && !readMonthState(conn).preFolioed;
}

} // namespace billing
