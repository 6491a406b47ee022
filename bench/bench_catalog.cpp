// Speed of the report catalogue on a large office (bench/gen_office.sql): for R1.4, R-5.2 of the
// largest route, R-9.2 and the useful-life list, the time to open the report's queries beside the
// floor of the same SQL read by a plain query in the same run, and the layout time per page.
// Settings: TORNAK_BENCH_HOST / TORNAK_BENCH_PORT / TORNAK_BENCH_DB. The reports only read.

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "reports/catalog/cobros.h"
#include "reports/catalog/metros.h"
#include "reports/catalog/recibos.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

double timed(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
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
    const double lay = timed([&] { pages = layout(); });
    std::printf("%-28s rows %7d  queries %9.1f ms  floor %9.1f ms  layout %9.1f ms  pages %5d  %7.2f ms/page\n", name,
                main.recordCount(), queries, floor, lay, pages, pages ? lay / pages : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    try {
        db::Connection conn;
        conn.setHost(qEnvironmentVariable("TORNAK_BENCH_HOST", QStringLiteral("localhost")));
        conn.setPort(qEnvironmentVariableIntValue("TORNAK_BENCH_PORT"));
        conn.setDatabaseName(qEnvironmentVariable("TORNAK_BENCH_DB", QStringLiteral("Tornak")));
        conn.setUser(QStringLiteral("Vestu"));
        conn.setPassword(QStringLiteral("tq618#+="));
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
    return 0;
}
