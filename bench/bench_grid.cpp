// Speed of the browse window's grid on a large office (bench/gen_office.sql): the contracts list at
// 20 000 and 98 000 rows and a list of 10 000 delivery acts; for each, the time from showing the window
// to its first paint, Ctrl+End, an edit of one row saved, and a title click that sorts by the name.
// Runs without a display (offscreen). Settings: TORNAK_BENCH_HOST / TORNAK_BENCH_PORT / TORNAK_BENCH_DB.
// It writes each edited row back with the value it had, and adds delivery acts when the office has
// fewer than 10 000 in process.

#include "benchconn.h"
#include "collection/tfrmbasemostrar1.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>

#include <cstdio>
#include <functional>

namespace {

double timed(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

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
    std::printf("%-28s rows %6d  open %8.1f ms  ctrl+end %7.1f ms  edit+save %7.1f ms  sort %8.1f ms\n", name,
                ds.recordCount(), open, end, edit, sort);
    std::fflush(stdout);
    w.hide();
}

void contracts(db::Connection &conn, const char *name, const QString &sql)
{
    db::Dataset ds(&conn, sql);
    ds.define(QStringLiteral("idRuta")).setVisible(false);
    ds.define(QStringLiteral("Nombre")).setDisplayLabel(QStringLiteral("Jefe de Núcleo"));
    ds.define(QStringLiteral("Direccion")).setDisplayLabel(QStringLiteral("Dirección"));
    forms::TfrmBaseMostrar w;
    browse(name, w, ds, QStringLiteral("nombre"), QStringLiteral("nombre"));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        db::Connection conn;
        configureBench(conn);
        {
            // The first window pays the style's and the fonts' loading.
            forms::TfrmBaseMostrar w;
            w.show();
            painted(w);
        }
        contracts(conn, "contracts 20 000", QStringLiteral("select * from contrato order by contrato limit 20000"));
        contracts(conn, "contracts 98 000", QStringLiteral("select * from contrato where not cerrado"));

        conn.exec(QStringLiteral(
            "INSERT INTO recibo_entrega (idactaentrega, idlector, fecha, cantidad, importe, enproceso) "
            "SELECT m + g, 1 + g % 7, date '2024-01-01' + g % 365, g % 300, (g % 90000) / 100.0, true "
            "FROM generate_series(1, 10000 - (SELECT count(*) FROM recibo_entrega WHERE enproceso)::int) g, "
            "(SELECT coalesce(max(idactaentrega), 0) AS m FROM recibo_entrega) x"));
        db::Dataset acts(&conn, QStringLiteral("Select * from Recibo_Entrega where EnProceso = True"));
        collection::TfrmBaseMostrar1 w;
        browse("delivery acts", w, acts, QStringLiteral("cantidad"), QStringLiteral("importe"));
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
