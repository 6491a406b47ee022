// Speed of the browse window's grid on a large office (bench/gen_office.sql): the contracts list at
// 20 000 and 98 000 rows and the list of 10 000 delivery acts, with the data module's datasets; for
// each, the time from showing the window to its first paint, Ctrl+End, an edit of one row saved, and
// a title click that sorts (by the name, by the amount); beside them, the floor measured in the same
// run: the list's statement read whole by a plain query.
// Runs without a display (offscreen). An argument runs only the lists whose name holds it. Settings: TORNAK_BENCH_HOST / TORNAK_BENCH_PORT / TORNAK_BENCH_DB.
// It writes each edited row back with the value it had, and adds delivery acts when the office has
// fewer than 10 000 in process.

#include "benchtime.h"
#include "collection/tfrmbasemostrar1.h"
#include "data/datos.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"

#include <QApplication>
#include <QKeyEvent>

#include <cstdio>

namespace {

// Everything the step left to do, then the grid drawn.
void painted(forms::TfrmBaseMostrar &w)
{
    QApplication::processEvents();
    w.DBGrid1->viewport()->repaint();
}

int columnOf(const db::DBGrid &g, const QString &field)
{
    for (int c = 0; c < g.model()->columnCount(); ++c)
        if (g.columnField(c) && g.columnField(c)->name().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void browse(const char *name, forms::TfrmBaseMostrar &w, db::Dataset &ds, const QString &editField,
            const QString &sortField)
{
    w.resize(1000, 700);
    w.LlenarGrid(&ds);
    const double open = timed([&] {
        w.show();
        painted(w);
    });
    db::DBGrid &g = *w.DBGrid1;
    g.setFocus();
    const double end = timed([&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(&g, &press);
        painted(w);
    });
    // The row in the middle, saved with the value it holds.
    ds.setRecNo(ds.recordCount() / 2);
    painted(w);
    const double edit = timed([&] {
        ds.edit();
        db::Field &f = ds.fieldByName(editField);
        f.setValue(f.value());
        ds.post();
        painted(w);
    });
    const int col = columnOf(g, sortField);
    const double sort = timed([&] {
        w.tituloClic(col);
        painted(w);
    });
    db::Params params;
    for (const QString &p : ds.paramNames())
        params.insert(p, ds.param(p));
    const double floor = timed([&] { ds.connection()->query(ds.sql(), params); });
    std::printf("%-28s rows %6d  open %8.1f ms  ctrl+end %7.1f ms  edit+save %7.1f ms  sort %8.1f ms  "
                "floor (read) %8.1f ms\n",
                name, ds.recordCount(), open, end, edit, sort, floor);
    std::fflush(stdout);
    w.hide();
}

// The contracts of the data module's list (its fields as the program shows them), not of one route.
QString only;   // the lists to run: those whose name holds it

void contracts(TfrmDatos &datos, const char *name, const QString &sql)
{
    if (!QString::fromUtf8(name).contains(only))
        return;
    db::Dataset &ds = *datos.Cont;
    ds.close();
    ds.setMaster(nullptr);
    ds.setSql(sql);
    forms::TfrmBaseMostrar w;
    browse(name, w, ds, QStringLiteral("nombre"), QStringLiteral("nombre"));
    ds.close();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1)
        only = QString::fromLocal8Bit(argv[1]);
    try {
        // The data module connects as the program does, to the bench's server.
        if (!qEnvironmentVariableIsEmpty("TORNAK_BENCH_PORT"))
            qputenv("PGPORT", qgetenv("TORNAK_BENCH_PORT"));
        TfrmDatos datos(qEnvironmentVariable("TORNAK_BENCH_HOST", QStringLiteral("localhost")), nullptr,
                        qEnvironmentVariable("TORNAK_BENCH_DB", QStringLiteral("Tornak")));
        {
            // The first window pays the style's and the fonts' loading.
            forms::TfrmBaseMostrar w;
            w.show();
            painted(w);
        }
        contracts(datos, "contracts 20 000", QStringLiteral("select * from contrato order by contrato limit 20000"));
        contracts(datos, "contracts 98 000", QStringLiteral("select * from contrato where not cerrado"));

        if (!QStringLiteral("delivery acts").contains(only))
            return 0;
        datos.Conec->exec(QStringLiteral(
            "INSERT INTO recibo_entrega (idactaentrega, idlector, fecha, cantidad, importe, enproceso) "
            "SELECT m + g, 1 + g % 7, date '2024-01-01' + g % 365, g % 300, (g % 90000) / 100.0, true "
            "FROM generate_series(1, 10000 - (SELECT count(*) FROM recibo_entrega WHERE enproceso)::int) g, "
            "(SELECT coalesce(max(idactaentrega), 0) AS m FROM recibo_entrega) x"));
        collection::TfrmBaseMostrar1 w;
        browse("delivery acts", w, *datos.Entrega, QStringLiteral("cantidad"), QStringLiteral("importe"));
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
