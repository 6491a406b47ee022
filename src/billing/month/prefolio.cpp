#include "billing/month/prefolio.h"

#include "billing/month/monthdata.h"
#include "billing/month/processui.h"
#include "billing/month/routestats.h"
#include "billing/rules/contract.h"
#include "billing/rules/credits.h"
#include "billing/rules/money.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"


#include <libpq-fe.h>

namespace billing {

namespace {

const char *const kRoutesNotProcessed =
    "SELECT idruta AS \"Ruta\" FROM ruta WHERE NOT procesado ORDER BY idruta";

// Unbroken current meters without a reading of open contracts with water on working routes.
QString metersWithoutReadingSql(bool oneRoute)
{
    return QStringLiteral("SELECT contrato.idruta AS \"Ruta\", contrato.contrato AS \"Contrato\" "
                          "FROM ruta JOIN contrato ON ruta.idruta = contrato.idruta "
                          "JOIN metro ON contrato.contrato = metro.contrato "
                          "WHERE metro.lecturaactual IS NULL AND NOT metro.roto AND metro.idmesanofin = 0 "
                          "AND NOT contrato.cerrado AND contrato.servacu = 'S' AND NOT ruta.paralizada")
        + (oneRoute ? QStringLiteral(" AND ruta.idruta = :ruta ORDER BY contrato.contrato")
                    : QStringLiteral(" ORDER BY contrato.idruta, contrato.contrato"));
}

// Exact text of a double for a float8 column.
QByteArray floatText(double v) { return QByteArray::number(v, 'g', 17); }

double number(PGresult *r, int row, int col)
{
    return PQgetisnull(r, row, col) ? 0.0 : QByteArray(PQgetvalue(r, row, col)).toDouble();
}

struct Tariffs {
    double acu = 0;
    double alc = 0;
};

Tariffs officeTariffs(db::Connection &conn)
{
    db::Result r = conn.query(QStringLiteral("SELECT tarifaacu, tarifaalc FROM oficina"));
    Tariffs t;
    if (PQntuples(r.get()) > 0) {
        t.acu = number(r.get(), 0, 0);
        t.alc = number(r.get(), 0, 1);
    }
    return t;
}

// The texts of a result column holding codes of one letter, shared instead of made per row.
class CodeTexts
{
public:
    const QString &operator()(const char *value)
    {
        const unsigned char c = static_cast<unsigned char>(value[0]);
        if (c == 0 || c >= 0x80 || value[1] != 0) {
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

// Reads the contracts of one billing kind (contrato, npersonas, servacu, servalc, tipofacturado,
// paralizada, meter amount), prices them with the contract rule and loads the billed ones.
void insertBills(db::Connection &conn, int idMesAno, const QString &select, bool metered)
{
    const Tariffs t = officeTariffs(conn);
    db::Result res = conn.query(select);
    PGresult *r = res.get();
    const int n = PQntuples(r);
    const QByteArray month = QByteArray::number(idMesAno);
    CodeTexts acu, alc, type;
    AmountTextCache amount(floatText);
    QByteArray out;
    out.reserve(n * 48);
    for (int i = 0; i < n; ++i) {
        ContractBilling c;
        c.persons = QByteArray(PQgetvalue(r, i, 1)).toInt();
        c.servAcu = acu(PQgetvalue(r, i, 2));
        c.servAlc = alc(PQgetvalue(r, i, 3));
        c.billingType = type(PQgetvalue(r, i, 4));
        c.routeParalysed = qstrcmp(PQgetvalue(r, i, 5), "t") == 0;
        c.hasCurrentMeter = metered;
        c.meterAmount = metered ? number(r, i, 6) : 0.0;
        const BillAmounts b = preFolioAmounts(c, t.acu, t.alc);
        if (!b.billed)
            continue;
        out += month;
        out += '\t';
        out += PQgetvalue(r, i, 0);
        out += '\t';
        out += amount(b.water);
        out += '\t';
        out += amount(b.sewerage);
        out += '\t';
        out += PQgetvalue(r, i, 4);
        out += '\n';
    }
    res.reset();
    conn.copyInData(QStringLiteral("COPY prefoliar (idmesano, contrato, importeacu, importealc, tipofacturado) "
                                   "FROM STDIN"),
                    out);
}

} // namespace

QString PreFolio::stepFlatRate() { return QStringLiteral("Insertando Folios Tarifa Fija"); }
QString PreFolio::stepMetered() { return QStringLiteral("Insertando Folios Metrado"); }
QString PreFolio::stepCredits() { return QStringLiteral("Haciendo Descuentos Pagos Adelantados"); }
QString PreFolio::stepStatistics() { return QStringLiteral("Llenando tablas Estadísticas por Rutas"); }

void PreFolio::insertFlatRate(db::Connection &conn, int idMesAno)
{
    insertBills(conn, idMesAno,
                QStringLiteral("SELECT c.contrato, c.npersonas, c.servacu, c.servalc, c.tipofacturado, "
                               "r.paralizada FROM ruta r JOIN contrato c ON r.idruta = c.idruta "
                               "WHERE c.tipofacturado = '0' AND NOT c.cerrado"),
                false);
}

void PreFolio::insertMetered(db::Connection &conn, int idMesAno)
{
    insertBills(conn, idMesAno,
                QStringLiteral("SELECT c.contrato, c.npersonas, c.servacu, c.servalc, c.tipofacturado, "
                               "r.paralizada, m.importe FROM ruta r JOIN contrato c ON r.idruta = c.idruta "
                               "JOIN metro m ON c.contrato = m.contrato AND m.idmesanofin = 0 "
                               "WHERE c.tipofacturado IN ('1', '2') AND NOT c.cerrado"),
                true);
}

void PreFolio::applyCredits(db::Connection &conn, int idMesAno)
{
    db::Result res = conn.query(QStringLiteral(
        "SELECT p.contrato, p.importeacu, p.importealc, k.credito FROM prefoliar p "
        "JOIN pagoadel_credito k ON p.contrato = k.contrato AND k.credito > 0"));
    PGresult *r = res.get();
    const int n = PQntuples(r);
    QByteArray out;
    out.reserve(n * 64);
    for (int i = 0; i < n; ++i) {
        const CreditApplication a = applyCredit(number(r, i, 1), number(r, i, 2), number(r, i, 3));
        if (!a.applied)
            continue;
        out += PQgetvalue(r, i, 0);
        out += '\t';
        out += floatText(a.water);
        out += '\t';
        out += floatText(a.sewerage);
        out += '\t';
        out += amountText(a.credit).toLatin1();
        out += '\t';
        out += amountText(a.discount).toLatin1();
        out += '\n';
    }
    res.reset();
    conn.exec(QStringLiteral("CREATE TEMP TABLE prefoliar_credito (contrato integer PRIMARY KEY, "
                             "importeacu double precision, importealc double precision, credito numeric, "
                             "descontado numeric) ON COMMIT DROP"));
    conn.copyInData(QStringLiteral("COPY prefoliar_credito FROM STDIN"), out);
    conn.exec(QStringLiteral(
                  "UPDATE prefoliar SET importeacu = t.importeacu, importealc = t.importealc "
                  "FROM prefoliar_credito t WHERE prefoliar.contrato = t.contrato;"
                  "UPDATE pagoadel_credito SET credito = t.credito "
                  "FROM prefoliar_credito t WHERE pagoadel_credito.contrato = t.contrato;"
                  "INSERT INTO pagoadel_descuentos (idmesano, contrato, descontado) "
                  "SELECT :mes, contrato, descontado FROM prefoliar_credito;"
                  "DROP TABLE prefoliar_credito;"
                  "DELETE FROM prefoliar WHERE importeacu = 0 AND importealc = 0"),
              {{QStringLiteral("mes"), idMesAno}});
}

PreFolio::Result PreFolio::run(db::Connection &conn, ProcessUi &ui)
{
    {
        db::Dataset routes(&conn, QString::fromLatin1(kRoutesNotProcessed));
        routes.open();
        if (!routes.isEmpty()) {
            ui.showList(routes, QStringLiteral("Rutas No Procesadas"), 5);
            return Result::Refused;
        }
    }
    {
        db::Dataset meters(&conn, metersWithoutReadingSql(false));
        meters.open();
        if (!meters.isEmpty()) {
            ui.showList(meters, QStringLiteral("Metros No Rotos sin Lectura Actual."), 10);
            return Result::Refused;
        }
    }
    if (hayEnProceso(conn, ui, DocumentKind::AdvancePayments))
        return Result::Refused;

    const int month = readWorkMonth(conn).id;
    QString step;
    conn.beginTrans();
    ui.showWait();
    try {
        conn.exec(QStringLiteral("delete from PreFoliar"));
        step = stepFlatRate();
        insertFlatRate(conn, month);
        step = stepMetered();
        insertMetered(conn, month);
        step = stepCredits();
        applyCredits(conn, month);
        step = stepStatistics();
        fillRouteStatistics(conn, month);
        const bool billsLeft = conn.value(QStringLiteral("SELECT Max(PreFoliar.idMesAno) AS Maximo FROM PreFoliar"))
                                   .toInt() > 0;
        const MonthState state = readMonthState(conn).afterPreFolio(billsLeft);
        conn.exec(QStringLiteral("UPDATE oficina SET prefoliada = :p, foliada = :f"),
                  {{QStringLiteral("p"), state.preFolioed}, {QStringLiteral("f"), state.folioed}});
        conn.commitTrans();
    } catch (...) {
        ui.inform(QStringLiteral("Error ") + step);
        rollbackQuietly(conn);
        ui.hideWait();
        throw;
    }
    ui.hideWait();
    ui.inform(QStringLiteral("Proceso Terminado."));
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
    run(conn, ui);
    ui.audit(QStringLiteral("Prefoliar"), QStringLiteral("Se realizó el prefoliado"));
}

void PreFolio::metersToRead(db::Connection &conn, ProcessUi &ui, int idRuta)
{
    db::Dataset meters(&conn, metersWithoutReadingSql(true));
    meters.setParam(QStringLiteral("ruta"), idRuta);
    meters.open();
    if (meters.isEmpty())
        ui.inform(QStringLiteral("No existen metros sin lectura en la ruta ") + QString::number(idRuta));
    else
        ui.showList(meters, QStringLiteral("Metros No Rotos sin Lectura Actual."), 10);
}

} // namespace billing
