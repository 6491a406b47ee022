// Speed of the dataset layer against a plain QSqlQuery read of the same 100000 rows.
// Settings: TORNAK_BENCH_HOST / TORNAK_BENCH_PORT / TORNAK_BENCH_DB (localhost, PGPORT or 5432, Tornak).

#include "benchconn.h"
#include "benchtime.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>
#include <functional>

namespace {

// Runs fn the given number of times and keeps the smallest time, so a single slow run does not set
// the figure; with runs at 0 it returns 1e18.
double bestOf(int runs, const std::function<void()> &fn)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, timed(fn));
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        db::Connection conn;
        configureBench(conn);
        // The WHERE NOT EXISTS fills the table only while it is empty, so later runs reuse the
        // same 100000 rows. For example, g = 2 gives 'Nombre 15838', 'Calle 2', 0.02, 2020-01-03
        // and false.
        conn.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS bench_dataset (id int PRIMARY KEY, nombre varchar(35), "
            "direccion varchar(30), importe numeric(12,2), fecha date, activo boolean);"
            "INSERT INTO bench_dataset SELECT g, 'Nombre ' || (g * 7919 % 100000), 'Calle ' || (g % 300), "
            "(g % 10000) / 100.0, date '2020-01-01' + (g % 1500), g % 3 = 0 FROM generate_series(1, 100000) g "
            "WHERE NOT EXISTS (SELECT 1 FROM bench_dataset)"));
        const QString sql = QStringLiteral("select * from bench_dataset");

        // Every read loop adds to this and it is printed at the end, so each field read has a
        // visible result.
        long checksum = 0;
        // The floor is a forward-only query that touches each value once.
        const double floor = bestOf(3, [&] {
            QSqlQuery q(conn.database());
            q.setForwardOnly(true);
            q.exec(sql);
            const int n = q.record().count();
            while (q.next())
                for (int i = 0; i < n; ++i)
                    checksum += q.value(i).isNull() ? 0 : 1;
        });

        db::Dataset ds(&conn, sql);
        const double open = bestOf(3, [&] {
            // Closing first makes each of the three timings a full open rather than a call on an
            // already open dataset.
            ds.close();
            ds.open();
        });
        const int rows = ds.recordCount();
        const double openRead = bestOf(3, [&] {
            ds.close();
            ds.open();
            const int n = ds.fieldCount();
            for (ds.first(); !ds.eof(); ds.next())
                for (int i = 0; i < n; ++i)
                    checksum += ds.field(i).isNull() ? 0 : 1;
        });
        // Sorting and then clearing the sort inside one timing leaves every run starting from the
        // unsorted order.
        const double sortName = bestOf(3, [&] { ds.setSort(QStringLiteral("nombre DESC")); ds.setSort(QString()); });
        const double sortAmount = bestOf(3, [&] { ds.setIndexFieldNames(QStringLiteral("importe;id")); });
        const double filter = bestOf(3, [&] {
            // The filter is switched off before it is set again, so each run applies it afresh.
            ds.setFiltered(false);
            ds.setFilter(QStringLiteral("importe > 50 AND nombre LIKE 'Nombre 1%' AND fecha >= '01/06/2021'"));
            ds.setFiltered(true);
        });
        // This is read while the filter is still on, so it counts only the matching rows. The next
        // line switches the filter off so the scroll covers every row.
        const int filtered = ds.recordCount();
        ds.setFiltered(false);
        const double scroll = bestOf(3, [&] {
            for (ds.first(); !ds.eof(); ds.next())
                checksum += ds.fieldByName(QStringLiteral("id")).asInteger() & 1;
        });

        std::printf("rows: %d (filtered: %d)\n", rows, filtered);
        std::printf("QSqlQuery read (floor):       %8.1f ms\n", floor);
        // The ratio divides by the floor: for example, an open of 120 ms against a floor of 80 ms
        // prints 1.50x.
        std::printf("Dataset open:                 %8.1f ms  (%.2fx floor)\n", open, open / floor);
        std::printf("Dataset open + read all:      %8.1f ms  (%.2fx floor)\n", openRead, openRead / floor);
        std::printf("sort by text desc + unsort:   %8.1f ms\n", sortName);
        std::printf("sort by numeric;id:           %8.1f ms\n", sortAmount);
        std::printf("filter (3 conditions):        %8.1f ms\n", filter);
        std::printf("scroll all rows:              %8.1f ms\n", scroll);
        std::printf("(checksum %ld)\n", checksum);
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
