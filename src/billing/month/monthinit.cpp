#include "billing/month/monthinit.h"

#include "billing/month/monthdata.h"
#include "billing/month/processui.h"
#include "data/officelock.h"
#include "platform/db/connection.h"

namespace billing {

namespace {

enum Step { History, Readings, Unbroken, BrokenMonths, RetireBroken, FlatRate, NewMonth, Routes, Office, StepCount };

const char *const kDialogTexts[StepCount] = {
    "Insertando en la tabla MetroConsumo.",
    "moviendo lecturas en la tabla Metro.",
    "poniendo Consumo 0 a los metros no Rotos.",
    "actualizando Meses Roto.",
    "finalizando Metros Rotos.",
    "pasando a tarifados Metros Rotos Finalizados.",
    "Incrementando MesAno de Trabajo.",
    "Actualizando Rutas a no Procesadas.",
    "Actualizando Oficina a No Prefoleada",
};

const char *const kOfficeTexts[StepCount] = {
    "Insertando en la tabla MetroConsumo.",
    "Moviendo lecturas en la tabla Metro.",
    "Poniendo Consumo 0 a los metros no Rotos.",
    "Actualizando Meses Roto.",
    "Finalizando Metros Rotos.",
    "Pasando a tarifados Metros Rotos Finalizados.",
    "Incrementando Mes-Año de trabajo.",
    "Actualizando las Rutas a No Procesadas",
    "Actualizando Oficina a No Prefoleada",
};

QString text(MonthInit::Origin origin, Step s)
{
    return QString::fromUtf8(origin == MonthInit::Origin::WorkMonthDialog ? kDialogTexts[s] : kOfficeTexts[s]);
}

} // namespace

QStringList MonthInit::stepTexts(Origin origin)
{
    QStringList l;
    for (int s = 0; s < StepCount; ++s)
        l << text(origin, Step(s));
    if (origin == Origin::OfficeRecord)
        l.swapItemsAt(Routes, Office);
    return l;
}

void MonthInit::closeMonth(db::Connection &conn, Origin origin, QString &step)
{
    const WorkMonth work = readWorkMonth(conn);
    const db::Params mes{{QStringLiteral("mes"), work.id}};

    step = text(origin, History);
    conn.exec(QStringLiteral(
                  "INSERT INTO metro_consumo (idmetro, idmesano, npersonas, lecturaactual, consumo, importe) "
                  "SELECT m.idmetro, :mes, c.npersonas, m.lecturaactual, m.consumo, m.importe "
                  "FROM ruta r JOIN contrato c ON r.idruta = c.idruta JOIN metro m ON c.contrato = m.contrato "
                  "WHERE NOT r.paralizada AND NOT c.cerrado AND m.idmesanofin = 0 AND c.servacu = 'S' "
                  "AND m.idmesanoini IS DISTINCT FROM :mes"),
              mes);

    // Current meters of open contracts (the rows of the views contratosmetrados and
    // contratosmetradosnorotos, joined directly: a contract has one current meter at most); a meter
    // without a reading keeps its previous one.
    step = text(origin, Readings);
    conn.exec(QStringLiteral("UPDATE metro SET lecturaanterior = coalesce(metro.lecturaactual, metro.lecturaanterior), "
                             "lecturaactual = NULL FROM contrato "
                             "WHERE metro.contrato = contrato.contrato AND NOT contrato.cerrado "
                             "AND metro.idmesanofin = 0"));

    step = text(origin, Unbroken);
    conn.exec(QStringLiteral("UPDATE metro SET consumo = 0, importe = 0, npersonasanterior = 0, mesesroto = 0 "
                             "FROM contrato "
                             "WHERE metro.contrato = contrato.contrato AND NOT contrato.cerrado "
                             "AND metro.idmesanofin = 0 AND NOT metro.roto"));

    step = text(origin, BrokenMonths);
    conn.exec(QStringLiteral("UPDATE metro SET mesesroto = coalesce(mesesroto, 0) + 1 "
                             "WHERE idmesanofin = 0 AND roto"));

    step = text(origin, RetireBroken);
    conn.exec(QStringLiteral("UPDATE metro SET idmesanofin = :mes FROM contrato, oficina "
                             "WHERE metro.contrato = contrato.contrato AND NOT contrato.cerrado "
                             "AND metro.idmesanofin = 0 AND metro.roto "
                             "AND metro.mesesroto >= oficina.mesesmetroroto"),
              mes);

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
        conn.exec(QStringLiteral("UPDATE oficina SET prefoliada = false, foliada = false"));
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
