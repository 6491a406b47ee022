// Speed of the report catalogue on a large office (bench/gen_office.sql): for R1.4, R-1.1 and
// of the largest route, R-9.2 and the useful-life list, the time to open the report's queries beside
// the floor of the same SQL read by a plain query in the same run, the layout time per page and the
// pages' memory (the process's resident size before and after the layout); and the peak resident
// size of the run. Settings: TORNAK_BENCH_HOST / TORNAK_BENCH_PORT / TORNAK_BENCH_DB. The reports
// only read. Without a display it runs offscreen.

#include "benchconn.h"
#include "benchtime.h"
#include "platform/db/errors.h"
#include "reports/catalog/cobros.h"
#include "reports/catalog/metros.h"
#include "reports/catalog/recibos.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A figure of /proc/self/status in MiB ("VmRSS", "VmHWM"); 0 where there is none.
double statusMiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// The same statement with the query's parameters, read whole by a plain query.
double floorOf(db::Connection &conn, const db::Dataset &q)
{
    db::Params params;
    for (const QString &p : q.paramNames())
        params.insert(p, q.param(p));
    return timed([&] { conn.query(q.sql(), params); });
}

void report(const char *name, db::Dataset &main, const std::function<void()> &open,
            const std::function<int()> &layout, db::Connection &conn)
{
    const double queries = timed(open);
    const double floor = floorOf(conn, main);
    int pages = 0;
    const double before = statusMiB("VmRSS:");
    const double lay = timed([&] { pages = layout(); });
    std::printf("%-28s rows %7d  queries %9.1f ms  floor %9.1f ms  layout %9.1f ms  pages %5d  %7.2f ms/page"
                "  pages' memory %7.1f MiB\n",
                name, main.recordCount(), queries, floor, lay, pages, pages ? lay / pages : 0.0,
                statusMiB("VmRSS:") - before);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        db::Connection conn;
        configureBench(conn);
        reports::ReportHeader h;
        h.empresa = conn.value(QStringLiteral("select empresa from oficina"));
        h.mesAno = conn.value(QStringLiteral("select mesano from qmesano order by idmesano desc limit 1"));
        const int month = conn.value(QStringLiteral("select max(idmesano) from mesano")).toInt();
        const int route = conn.value(QStringLiteral(
            "select idruta from contrato group by idruta order by count(*) desc, idruta limit 1")).toInt();

        {
            reports::TfrmRptRecibosMet w(&conn);
            w.setHeader(h);
            report("R1.4", *w.query(QStringLiteral("Q")), [&] { w.query(QStringLiteral("Q"))->open(); },
                   [&] { w.QRep.prepare(); return w.QRep.prepared().pageCount(); }, conn);
        }
        {
            reports::TfrmRpt2Tm r(&conn);
            r.setHeader(h);
            r.setParam(QStringLiteral("IdMesAno"), conn.value(QStringLiteral("select max(idmesano) from recibo")));
            r.setParam(QStringLiteral("IdRuta"), route);
            report("R-1.1 largest route", r.Q, [&] { r.openQueries(); },
                   [&] { r.QRep.prepare(); return r.QRep.prepared().pageCount(); }, conn);
        }
        {
            reports::TfrmRpt16 r(&conn);
            r.setHeader(h);
            r.setParam(QStringLiteral("IdMesAno"), month);
            r.setParam(QStringLiteral("idRuta"), route);
            report("R-5.2 largest route", r.Q, [&] { r.openQueries(); },
                   [&] { r.QRep.prepare(); return r.QRep.prepared().pageCount(); }, conn);
        }
        {
            reports::TfrmRptConsOfic r(&conn);
            r.setHeader(h);
            report("R-9.2", r.Q, [&] { r.openQueries(); },
                   [&] { r.QRep.prepare(); return r.QRep.prepared().pageCount(); }, conn);
        }
        {
            reports::TVencidos w(&conn);
            w.setHeader(h);
            report("1.4- useful life", *w.query(QStringLiteral("QVencidos")),
                   [&] { w.query(QStringLiteral("QVencidos"))->open(); },
                   [&] { w.QRep.prepare(); return w.QRep.prepared().pageCount(); }, conn);
        }
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("peak resident size %.1f MiB\n", statusMiB("VmHWM:"));
    return 0;
}
