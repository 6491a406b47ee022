// Speed of the month's processes on a large office (bench/gen_office.sql), each beside a floor
// measured in the same run: PostgreSQL copying as many rows of the same width out of and into a
// plain table. Settings: TORNAK_BENCH_HOST / TORNAK_BENCH_PORT / TORNAK_BENCH_DB.
//
// The steps are a table: each developer adds the steps of his process (prepare, run, floor).
// The processes change the database: load a fresh generated office before each run.

#include "billing/month/folioprocess.h"
#include "billing/month/monthinit.h"
#include "billing/month/prefolio.h"
#include "billing/month/processui.h"
#include "billing/readings/readingsimport.h"
#include "billing/rules/folio.h"
#include "benchconn.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

class QuietUi : public billing::ProcessUi
{
public:
    bool confirm(const QString &) override { return true; }
    void inform(const QString &m) override { last = m; }
    void showList(db::Dataset &, const QString &title, int) override { last = title; }
    void audit(const QString &, const QString &) override {}
    void showWait() override {}
    void hideWait() override {}
    QString last;
};

double timed(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

// Copies the rows of `select` out to memory and into a plain table made `like` another.
double copyFloor(db::Connection &conn, const QString &select, const QString &like)
{
    conn.exec(QStringLiteral("DROP TABLE IF EXISTS bench_floor; CREATE TABLE bench_floor AS %1 WITH NO DATA")
                  .arg(like));
    const double ms = timed([&] {
        const QByteArray rows = conn.copyOutData(QStringLiteral("COPY (%1) TO STDOUT").arg(select));
        conn.copyInData(QStringLiteral("COPY bench_floor FROM STDIN"), rows);
    });
    conn.exec(QStringLiteral("DROP TABLE bench_floor"));
    return ms;
}

// The readers' file for every contract of the office (header line, eleven CSV values); closed ones
// and those without a current meter are read and passed over, as in a real file.
void writeReadingsFile(db::Connection &conn, const QString &path)
{
    QByteArray data = "contrato,roto,nombre,direccion,consumo,sector,DH2,barra,lecturaactual,lecturaanterior,"
                      "npersonas\r\n";
    data += conn.copyOutData(QStringLiteral(
        "COPY (SELECT c.contrato, CASE WHEN m.roto THEN '1' ELSE '0' END, c.nombre, c.direccion, m.consumo, "
        "c.idruta, '', '', coalesce(m.lecturaanterior, 0) + 1 + c.contrato % 23, m.lecturaanterior, c.npersonas "
        "FROM contrato c LEFT JOIN metro m ON m.contrato = c.contrato AND m.idmesanofin = 0 "
        "ORDER BY c.idruta, c.consecutivo) TO STDOUT WITH (FORMAT csv)"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        throw db::Error(QStringLiteral("No se puede escribir el fichero %1").arg(path));
}

// The same rows copied into a plain table of the same eleven text columns.
double readingsFloor(db::Connection &conn, const QString &headerless)
{
    conn.exec(QStringLiteral("DROP TABLE IF EXISTS bench_floor; CREATE TABLE bench_floor (LIKE metro_lectura)"));
    const double ms = timed([&] {
        conn.copyIn(QStringLiteral("COPY bench_floor FROM STDIN WITH (FORMAT csv)"), headerless);
    });
    conn.exec(QStringLiteral("DROP TABLE bench_floor"));
    return ms;
}

struct Step {
    const char *name;
    std::function<void(db::Connection &)> prepare; // not timed
    std::function<void(db::Connection &)> run;
    std::function<double(db::Connection &)> floor;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QuietUi ui;
    try {
        db::Connection conn;
        configureBench(conn);

        const QString readings = folder.filePath(QStringLiteral("lecturas.csv"));
        const std::vector<Step> steps = {
            {"readings import",
             [&readings](db::Connection &c) { writeReadingsFile(c, readings); },
             [&readings, &ui](db::Connection &c) {
                 const billing::ReadingsImportResult r = billing::importReadings(c, readings);
                 ui.last = QStringLiteral("%1 lines, %2 accepted, %3 refused").arg(r.lines).arg(r.accepted).arg(r.refused);
             },
             [&readings](db::Connection &c) { return readingsFloor(c, readings + QStringLiteral(".txt")); }},
            {"pre-folio with statistics",
             [](db::Connection &c) {
                 // The month ready for it: every route processed, every reading in, no voucher open.
                 c.exec(QStringLiteral(
                     "UPDATE ruta SET procesado = true;"
                     "UPDATE metro SET lecturaactual = coalesce(lecturaanterior, 0) + 7 "
                     "WHERE idmesanofin = 0 AND NOT roto AND lecturaactual IS NULL;"
                     "UPDATE pagoadel SET enproceso = false;"
                     "UPDATE oficina SET prefoliada = false, foliada = false;"
                     "DELETE FROM prefoliar;"
                     "DELETE FROM ruta_mes WHERE idmesano = (SELECT max(idmesano) FROM mesano);"
                     "DELETE FROM pagoadel_descuentos WHERE idmesano = (SELECT max(idmesano) FROM mesano);"
                     "DELETE FROM recibo WHERE idmesano = (SELECT max(idmesano) FROM mesano);"
                     "ANALYZE"));
             },
             [&ui](db::Connection &c) { billing::PreFolio::run(c, ui); },
             [](db::Connection &c) {
                 return copyFloor(c, QStringLiteral("SELECT c.contrato, c.npersonas, c.servacu, c.servalc, "
                                                    "c.tipofacturado, m.importe FROM contrato c "
                                                    "LEFT JOIN metro m ON m.contrato = c.contrato AND m.idmesanofin = 0"),
                                  QStringLiteral("SELECT c.contrato, c.npersonas, c.servacu, c.servalc, "
                                                 "c.tipofacturado, m.importe FROM contrato c, metro m"));
             }},
            {"folio",
             [](db::Connection &) {},
             [&ui, &folder](db::Connection &c) {
                 const qint64 n = c.value(QStringLiteral("SELECT count(*) FROM prefoliar")).toLongLong();
                 const QString first = QStringLiteral("KM000001");
                 billing::FolioProcess::run(c, ui, first, billing::lastFolioForCount(first, n), folder.path());
             },
             [](db::Connection &c) {
                 return copyFloor(c, QStringLiteral("SELECT idrecibo, idmesano, contrato, folio, tipofacturado, "
                                                    "importeacu, importealc, 0, 0, 0 FROM recibo WHERE idmesano = "
                                                    "(SELECT max(idmesano) FROM recibo)"),
                                  QStringLiteral("SELECT * FROM recibo"));
             }},
            {"month initialisation",
             [](db::Connection &c) {
                 c.exec(QStringLiteral("UPDATE recibo_entrega SET enproceso = false; UPDATE recibo_pago SET enproceso = false;"
                                       "UPDATE recibo_cancelacion SET enproceso = false; UPDATE pagoadel SET enproceso = false"));
             },
             [&ui](db::Connection &c) {
                 billing::MonthInit::run(c, ui, billing::MonthInit::Origin::WorkMonthDialog);
             },
             [](db::Connection &c) {
                 return copyFloor(c, QStringLiteral("SELECT * FROM metro"), QStringLiteral("SELECT * FROM metro"));
             }},
        };

        std::printf("%-28s %10s %10s %8s\n", "step", "ms", "floor ms", "ratio");
        for (const Step &s : steps) {
            s.prepare(conn);
            ui.last.clear();
            const double ms = timed([&] { s.run(conn); });
            const double floor = s.floor(conn);
            std::printf("%-28s %10.1f %10.1f %7.2fx   %s\n", s.name, ms, floor, ms / floor, qPrintable(ui.last));
        }
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
