#include "billing/month/prefolio.h"

#include "billing/month/bulkload.h"
#include "billing/month/monthdata.h"
#include "billing/month/processui.h"
#include "billing/month/routestats.h"
#include "billing/rules/contract.h"
#include "billing/rules/credits.h"
#include "billing/rules/money.h"
#include "data/office.h"
#include "data/officelock.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

#include <QHash>

namespace billing {

namespace {

const char *const kRoutesNotProcessed =
    "SELECT idruta AS \"Ruta\" FROM ruta WHERE NOT procesado ORDER BY idruta";

// Unbroken current meters without a reading of open contracts with water on working routes.
const char *const kMetersWithoutReading =
    "FROM ruta JOIN contrato ON ruta.idruta = contrato.idruta "
    "JOIN metro ON contrato.contrato = metro.contrato "
    "WHERE metro.lecturaactual IS NULL AND NOT metro.roto AND metro.idmesanofin = 0 "
    "AND NOT contrato.cerrado AND contrato.servacu = 'S' AND NOT ruta.paralizada";

QString metersWithoutReadingSql()
{
    return QStringLiteral("SELECT contrato.idruta AS \"Ruta\", contrato.contrato AS \"Contrato\" ")
        + QLatin1String(kMetersWithoutReading) + QStringLiteral(" ORDER BY contrato.idruta, contrato.contrato");
}

// Exact text of a double for a float8 column.
QByteArray floatText(double v) { return QByteArray::number(v, 'g', 17); }

// The texts of a result column holding codes of one letter, shared instead of made per row.
class CodeTexts
{
public:
    const QString &operator()(const QByteArray &value)
    {
        const unsigned char c = value.isEmpty() ? 0 : static_cast<unsigned char>(value.at(0));
        if (c == 0 || c >= 0x80 || value.size() != 1) {
            other_ = QString::fromUtf8(value);
            return other_;
        }
        if (!known_[c]) {
            texts_[c] = QString::fromLatin1(value);
            known_[c] = true;
        }
        return texts_[c];
    }

private:
    QString texts_[128];
    bool known_[128] = {};
    QString other_;
};

// The bills of the open contracts (flat-rate first, then metered), each as COPY text for PreFoliar,
// and the advance-payment credits they spent (contract, credit left, discount) for
// prefoliar_credito.
struct Bills
{
    QByteArray flatRate, metered, credits;
};

// The advance-payment credits above 0, by contract.
QHash<qint64, double> readCredits(db::Connection &conn)
{
    const db::Result r = conn.query(QStringLiteral("SELECT contrato, credito FROM pagoadel_credito WHERE credito > 0"));
    QHash<qint64, double> credits;
    credits.reserve(r.rows());
    for (int i = 0; i < r.rows(); ++i)
        credits.insert(r.integer(i, 0), r.number(i, 1));
    return credits;
}

// One read of the open contracts: the flat-rate ones (billing type "0") and the metered ones (type
// "1" or "2" with a current meter) on a route of Ruta priced with the contract rule, less the
// contract's credit, a bill left at 0 dropped; every contract with a route counted for the
// statistics.
Bills readContracts(db::Connection &conn, int idMesAno, RouteStatistics &stats, const QHash<qint64, double> &credits)
{
    const data::Office office = data::readOffice(conn);
    db::Result r = conn.query(QString::fromLatin1(openContractsSql()));
    const int n = r.rows();
    const QByteArray month = QByteArray::number(idMesAno);
    CodeTexts acu, alc, type;
    AmountTextCache amount(floatText);
    Bills bills;
    bills.flatRate.reserve(n * 24);
    bills.metered.reserve(n * 24);
    for (int i = 0; i < n; ++i) {
        stats.add(r, i);
        if (!r.flag(i, ocRutaConocida))
            continue;
        const QByteArray billingType = r.bytes(i, ocTipoFacturado);
        const bool flatRate = billingType == "0";
        const bool metered = (billingType == "1" || billingType == "2") && r.flag(i, ocMedido);
        if (!flatRate && !metered)
            continue;
        ContractBilling c;
        c.persons = int(r.integer(i, ocPersonas));
        c.servAcu = acu(r.bytes(i, ocServAcu));
        c.servAlc = alc(r.bytes(i, ocServAlc));
        c.billingType = type(billingType);
        c.routeParalysed = r.flag(i, ocParalizada);
        c.hasCurrentMeter = metered;
        c.meterAmount = metered ? r.number(i, ocImporte) : 0.0;
        const BillAmounts b = preFolioAmounts(c, office.tarifaAcu, office.tarifaAlc);
        if (!b.billed)
            continue;
        double water = b.water, sewerage = b.sewerage;
        const auto credit = credits.constFind(r.integer(i, ocContrato));
        if (credit != credits.cend()) {
            const CreditApplication a = applyCredit(water, sewerage, *credit);
            if (a.applied) {
                water = a.water;
                sewerage = a.sewerage;
                appendCopyRow(bills.credits, {r.view(i, ocContrato), amountText(a.credit).toLatin1(),
                                              amountText(a.discount).toLatin1()});
            }
        }
        if (water == 0 && sewerage == 0)
            continue;
        appendCopyRow(metered ? bills.metered : bills.flatRate,
                      {month, r.view(i, ocContrato), amount(water), amount(sewerage), billingType});
    }
    return bills;
}

void loadBills(db::Connection &conn, const QByteArray &rows)
{
    conn.copyInData(QStringLiteral("COPY prefoliar (idmesano, contrato, importeacu, importealc, tipofacturado) "
                                   "FROM STDIN"),
                    rows);
}

// The credits spent (Bills::credits): credit left and discount of the month.
void spendCredits(db::Connection &conn, int idMesAno, const QByteArray &credits)
{
    if (credits.isEmpty())
        return;
    conn.exec(QStringLiteral("CREATE TEMP TABLE prefoliar_credito (contrato integer PRIMARY KEY, credito numeric, "
                             "descontado numeric) ON COMMIT DROP"));
    conn.copyInData(QStringLiteral("COPY prefoliar_credito FROM STDIN"), credits);
    conn.exec(QStringLiteral("UPDATE pagoadel_credito SET credito = t.credito "
                             "FROM prefoliar_credito t WHERE pagoadel_credito.contrato = t.contrato;"
                             "INSERT INTO pagoadel_descuentos (idmesano, contrato, descontado) "
                             "SELECT :mes, contrato, descontado FROM prefoliar_credito;"
                             "DROP TABLE prefoliar_credito"),
              {{QStringLiteral("mes"), idMesAno}});
}

} // namespace

QString PreFolio::stepCheck() { return QStringLiteral("Revisando el estado de la Oficina"); }
QString PreFolio::stepClear() { return QStringLiteral("Eliminando información de la tabla PreFoliar"); }
QString PreFolio::stepFlatRate() { return QStringLiteral("Insertando Folios Tarifa Fija"); }
QString PreFolio::stepMetered() { return QStringLiteral("Insertando Folios Metrado"); }
QString PreFolio::stepCredits() { return QStringLiteral("Haciendo Descuentos Pagos Adelantados"); }
QString PreFolio::stepStatistics() { return QStringLiteral("Llenando tablas Estadísticas por Rutas"); }
QString PreFolio::stepOffice() { return QStringLiteral("Actualizando Oficina a Prefoliada"); }
QString PreFolio::stepCommit() { return QStringLiteral("Guardando el Prefoliado"); }

namespace {

// The guards that list what stops the pre-folio (routes not processed, unbroken meters without a
// reading) or name the advance-payment vouchers in process; true when one stopped it.
bool guardsStop(db::Connection &conn, ProcessUi &ui)
{
    {
        db::Dataset routes(&conn, QString::fromLatin1(kRoutesNotProcessed));
        routes.open();
        if (!routes.isEmpty()) {
            ui.showList(routes, QStringLiteral("Rutas No Procesadas"), 5);
            return true;
        }
    }
    {
        db::Dataset meters(&conn, metersWithoutReadingSql());
        meters.open();
        if (!meters.isEmpty()) {
            ui.showList(meters, QStringLiteral("Metros No Rotos sin Lectura Actual."), 10);
            return true;
        }
    }
    return hayEnProceso(conn, ui, DocumentKind::AdvancePayments);
}

// The same guards as plain answers, for the check under the office lock.
bool guardsFail(db::Connection &conn)
{
    return !conn.value(QString::fromLatin1(kRoutesNotProcessed) + QStringLiteral(" LIMIT 1")).isEmpty()
        // Counted, not the first one sought: with no such meter (the usual case) a search for
        // the first one in order walks every contract.
        || conn.value(QStringLiteral("SELECT count(*) ") + QLatin1String(kMetersWithoutReading)).toLongLong() > 0
        || documentsInProcess(conn, DocumentKind::AdvancePayments) > 0;
}

} // namespace

PreFolio::Result PreFolio::run(db::Connection &conn, ProcessUi &ui)
{
    if (guardsStop(conn, ui))
        return Result::Refused;

    // Under the office lock the state is read again: another clerk may have pre-folio'd, or changed
    // what the guards look at, while this one was answering or waiting.
    enum { Ran, AlreadyDone, GuardFailed } outcome = Ran;
    QString step = stepCheck(), refusal;
    try {
        data::OfficeTransaction tx(conn);
        const ProcessUi::Wait wait(ui);
        const MonthState state = readMonthState(conn);
        refusal = state.preFolioRefusal();
        if (!refusal.isEmpty()) {
            outcome = AlreadyDone;
        } else if (guardsFail(conn)) {
            outcome = GuardFailed;
        } else {
            const int month = readWorkMonth(conn).id;
            step = stepClear();
            setBulkMemory(conn);
            conn.exec(QStringLiteral("delete from PreFoliar"));
            // The bills come from the contracts themselves, one per contract: the work table's keys
            // are checked once for all of them.
            KeysCheckedOnce keys(conn, QStringLiteral("prefoliar"), estimatedRows(conn, QStringLiteral("contrato")),
                                 KeysCheckedOnce::Keys::All);
            step = stepFlatRate();
            RouteStatistics stats;
            const Bills bills = readContracts(conn, month, stats, readCredits(conn));
            loadBills(conn, bills.flatRate);
            step = stepMetered();
            loadBills(conn, bills.metered);
            keys.restore();
            step = stepCredits();
            spendCredits(conn, month, bills.credits);
            step = stepStatistics();
            stats.write(conn, month);
            step = stepOffice();
            const bool billsLeft =
                conn.value(QStringLiteral("SELECT Max(PreFoliar.idMesAno) AS Maximo FROM PreFoliar")).toInt() > 0;
            writeMonthState(conn, state.afterPreFolio(billsLeft));
            step = stepCommit();
            tx.commit();
        }
    } catch (...) {
        ui.inform(QStringLiteral("Error ") + step);
        throw;
    }
    switch (outcome) {
    case AlreadyDone:
        ui.inform(refusal);
        return Result::AlreadyPreFolioed;
    case GuardFailed:
        guardsStop(conn, ui);
        return Result::Refused;
    case Ran:
        break;
    }
    ui.inform(QStringLiteral("Proceso Terminado."), sys::Prompts::Kind::Information);
    return Result::Done;
}

void PreFolio::execute(db::Connection &conn, ProcessUi &ui)
{
    ui.refreshData();
    const QString refusal = readMonthState(conn).preFolioRefusal();
    if (!refusal.isEmpty()) {
        ui.inform(refusal);
        return;
    }
    if (!ui.confirm(QStringLiteral("Antes de Prefoliar se recomienda hacer una Salva de Datos. Este proceso no "
                                   "tiene marcha atrás. ¿Desea Continuar? ")))
        return;
    // Found pre-folio'd under the lock: the flag test refused, as it would have before the question.
    if (run(conn, ui) == Result::AlreadyPreFolioed)
        return;
    ui.audit(QStringLiteral("Prefoliar"), QStringLiteral("Se realizó el prefoliado"));
}

} // namespace billing
