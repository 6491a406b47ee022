// Prepares a 5000-row list report (about 100 pages) and exports it as text; prints the time per page
// beside a floor measured in the same run: the rows read from the source and their texts written
// into lines, with no layout.

#include "platform/report/report.h"
#include "platform/report/source.h"
#include "platform/report/textexport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

// A stand-alone benchmark: it builds a report over an in-memory table, then times preparation,
// text export and the floor over three runs.
int main(int argc, char **argv)
{
    // The offscreen platform is chosen only when none is set, and it must be set before
    // QApplication is built, so the benchmark runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    rpt::TableSource src({"Contrato", "Nombre", "Direccion", "NPersonas", "Importe"});
    // Importe is declared Double, but each row gives it as text. For example, i = 7 gives "7.07",
    // since i % 300 = 7 and i % 100 = 7 is padded to "07".
    src.setFieldType("Importe", QMetaType(QMetaType::Double));
    for (int i = 0; i < 5000; ++i)
        src.addRow({100000 + i, QStringLiteral("Cliente número %1").arg(i), QStringLiteral("Calle %1 No. %2").arg(i % 97).arg(i),
                    1 + i % 6, QStringLiteral("%1.%2").arg(i % 300).arg(i % 100, 2, 10, QLatin1Char('0'))});

    rpt::Report r;
    r.setTitle(QStringLiteral("Prueba de velocidad"));
    r.page().marginsMm = QMarginsF(12.7, 12.7, 12.7, 12.7);
    // The name given here is the one the summary expressions use in sum(DSName.field).
    r.setMainSource(QStringLiteral("DSName"), &src);
    rpt::Band &ph = r.band(rpt::BandType::PageHeader);
    ph.setHeight(30);
    ph.addSystemData(QStringLiteral("fecha"), rpt::TextItem::System::Date, QRectF(0, 0, 150, 20));
    ph.addSystemData(QStringLiteral("pag"), rpt::TextItem::System::PageNumber, QRectF(520, 0, 200, 20),
                     QStringLiteral("Página # "))->setAlignment(Qt::AlignRight);
    rpt::Band &title = r.band(rpt::BandType::Title);
    title.setHeight(32);
    title.setFrame(true, true);
    title.addLabel(QStringLiteral("Titulo"), r.title(), QRectF(0, 4, 600, 24))->setFont(QFont("Bookman Old Style", 16, QFont::Bold));
    rpt::Band &ch = r.band(rpt::BandType::ColumnHeader);
    ch.setHeight(27);
    rpt::Band &d = r.band(rpt::BandType::Detail);
    d.setHeight(19);
    rpt::Band &s = r.band(rpt::BandType::Summary);
    s.setHeight(20);
    s.setFrame(true, true);
    const QStringList fields = src.fieldNames();
    // One width per field: the loop reads widths[i] for each of the five field names.
    const double widths[] = {72, 180, 200, 81, 80};
    double x = 0;
    // Each column starts 8 units after the previous one ends. With these widths the columns start
    // at 0, 80, 268, 476 and 565.
    for (int i = 0; i < fields.size(); ++i) {
        const QRectF rect(x, 0, widths[i], 18);
        ch.addLabel(QStringLiteral("h") + fields[i], fields[i], rect)->setFont(QFont("Bookman Old Style", 11, QFont::Bold));
        // Only Importe, the column at index 4, gets the "0.00" format.
        d.addField(QStringLiteral("d") + fields[i], fields[i], rect, i == 4 ? QStringLiteral("0.00") : QString())
            ->setFont(QFont("Bookman Old Style", 10));
        // Only NPersonas and Importe get a summary sum; Importe is shown with two decimals and
        // NPersonas as a whole number.
        if (i >= 3)
            s.addExpression(QStringLiteral("s") + fields[i], QStringLiteral("sum(DSName.%1)").arg(fields[i]), rect,
                            i == 4 ? QStringLiteral("0.00") : QStringLiteral("0"));
        x += widths[i] + 8;
    }
    r.band(rpt::BandType::PageFooter).setHeight(40);

    // The floor: every row's texts, formatted as the fields show them, joined into lines.
    auto floorMs = [&] {
        QElapsedTimer f;
        f.start();
        QStringList lines;
        // The floor walks the same source the report reads, which moves the source's cursor.
        for (src.first(); !src.eof(); src.next()) {
            QStringList cells;
            for (int i = 0; i < fields.size(); ++i) {
                const QVariant v = src.value(i);
                // Importe is formatted with two decimals, matching the detail field's "0.00".
                cells << (i == 4 ? QString::number(v.toDouble(), 'f', 2) : v.toString());
            }
            lines << cells.join(QLatin1Char(' '));
        }
        return lines.isEmpty() ? 0.0 : f.nsecsElapsed() / 1e6;
    };

    QTextStream out(stdout);
    QElapsedTimer t;
    for (int run = 0; run < 3; ++run) {
        t.start();
        // If preparation fails, the error is printed and the program exits with status 1.
        if (!r.prepare()) {
            out << r.errorString() << Qt::endl;
            return 1;
        }
        // Preparation is read before export, so export time is total minus prep.
        const qint64 prep = t.nsecsElapsed();
        const QStringList lines = rpt::exportLines(r.prepared());
        const qint64 total = t.nsecsElapsed();
        const int pages = r.prepared().pageCount();
        // The floor is measured after both timed steps, so it does not count toward total.
        const double floor = floorMs();
        out << QStringLiteral("run %1: %2 pages, %3 text lines; prepare %4 ms (%5 ms/page), text export %6 ms, total %7 ms/page; "
                              "floor %8 ms (%9 ms/page, total %10x floor)")
                   .arg(run + 1).arg(pages).arg(lines.size())
                   .arg(prep / 1e6, 0, 'f', 1).arg(prep / 1e6 / pages, 0, 'f', 2)
                   .arg((total - prep) / 1e6, 0, 'f', 1).arg(total / 1e6 / pages, 0, 'f', 2)
                   .arg(floor, 0, 'f', 1).arg(floor / pages, 0, 'f', 3).arg(floor > 0 ? total / 1e6 / floor : 0.0, 0, 'f', 1)
            << Qt::endl;
    }
    return 0;
}
