// Layout of banded reports: groups and totals, page breaks, stretching rows, text export,
// prepared-report files, printing and the preview hand-off.

#include "platform/report/report.h"
#include "platform/report/source.h"
#include "platform/report/textexport.h"

#include "fakeprompts.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace rpt;

namespace {

// A text line with each piece starting at the given character column.
QString row(std::initializer_list<std::pair<int, QString>> pieces)
{
    // Pads with spaces up to each piece's column before appending the piece, so {{0, "Ana"}, {10,
    // "10.50"}} gives "Ana", then seven spaces, then "10.50". A piece whose column has already
    // been passed follows the previous text directly.
    QString s;
    for (const auto &p : pieces) {
        if (s.size() < p.first)
            s += QString(p.first - s.size(), QLatin1Char(' '));
        s += p.second;
    }
    return s;
}

QStringList pageText(const PreparedReport &r, int page)
{
    // Copies only the one page into a fresh prepared report, so the text export covers that page
    // alone.
    PreparedReport one;
    one.pages = {r.pages.at(page)};
    return exportLines(one);
}

QRectF printable(const Page &p)
{
    // The page rectangle minus its margins, in the same page coordinates as the elements'
    // rectangles.
    return QRectF(QPointF(p.margins.left(), p.margins.top()),
                  QPointF(p.size.width() - p.margins.right(), p.size.height() - p.margins.bottom()));
}

// Numbered rows under a page header with the page number, a column header and a page footer.
struct NumberedReport {
    // Each row's texto is long enough that the wrapped field at x 120 needs several lines.
    TableSource src{{"n", "texto"}};
    Report report;

    // With wrap set, the detail band also gets a word-wrapped text field 100 wide at x 120, which
    // makes each detail row taller than its 20-unit band. Without it, each detail row prints only
    // its number.
    explicit NumberedReport(int rows, bool wrap = false)
    {
        for (int i = 1; i <= rows; ++i)
            src.addRow({i, QStringLiteral("fila %1 el texto largo que no cabe en una sola linea de la columna").arg(i)});
        report.setMainSource("Q", &src);
        report.setTitle("Numerados");
        Band &ph = report.band(BandType::PageHeader);
        ph.setHeight(30);
        ph.addLabel("cab", "Cabecera", QRectF(0, 0, 200, 16));
        ph.addSystemData("pag", TextItem::System::PageNumber, QRectF(300, 0, 150, 16), "Página # ");
        // An image item named Logo with no picture yet; tests that want it drawn set one through
        // report.image("Logo").
        ph.addImage("Logo", QRectF(600, 0, 40, 28));
        report.band(BandType::ColumnHeader).setHeight(20);
        report.band(BandType::ColumnHeader).addLabel("colN", "Numero", QRectF(0, 0, 100, 16));
        Band &d = report.band(BandType::Detail);
        d.setHeight(20);
        d.addField("n", "Q.n", QRectF(0, 0, 50, 16));
        if (wrap)
            d.addField("texto", "texto", QRectF(120, 0, 100, 16))->setWordWrap(true);
        Band &pf = report.band(BandType::PageFooter);
        pf.setHeight(30);
        pf.addLabel("pie", "Pie", QRectF(0, 10, 100, 16));
    }
};

} // namespace

class TstReport : public QObject {
    Q_OBJECT

private slots:
    // Expects group headers, per-group COUNT and SUM footers and a grand summary, all on one page
    // and exported as text lines.
    void groupsTotalsAndTextExport()
    {
        TableSource src({"ruta", "contrato", "nombre", "importe"});
        // The Double field type makes the string "1.005" in the second row read as a number.
        src.setFieldType("importe", QMetaType(QMetaType::Double));
        src.addRow({1, 101, "Ana", 10.5});
        src.addRow({1, 102, "Luis", "1.005"});
        src.addRow({2, 201, "Eva", 3});
        Report r;
        r.setReportDate(QDate(2024, 3, 5));
        r.setMainSource("Q", &src);
        Band &ph = r.band(BandType::PageHeader);
        ph.addLabel("emp", "Empresa X", QRectF(0, 0, 200, 16));
        ph.addSystemData("fecha", TextItem::System::Date, QRectF(300, 0, 150, 16), "Fecha: ");
        ph.addSystemData("pag", TextItem::System::PageNumber, QRectF(480, 0, 120, 16), "Página # ");
        r.band(BandType::Title).addLabel("Titulo", "Titulo", QRectF(0, 0, 300, 20));
        Band &ch = r.band(BandType::ColumnHeader);
        ch.addLabel("c1", "Contrato", QRectF(0, 0, 55, 16));
        ch.addLabel("c2", "Nombre", QRectF(60, 0, 170, 16));
        ch.addLabel("c3", "Importe", QRectF(240, 0, 80, 16));
        // A new group starts whenever Q.ruta changes: the first two rows are route 1 and the third
        // is route 2.
        Group &g = r.addGroup("Q.ruta");
        g.header().setHeight(18);
        g.header().addExpression("gh", "'Ruta: ' + Q.ruta", QRectF(0, 0, 200, 16));
        g.footer().setHeight(18);
        g.footer().addLabel("gf1", "Contratos:", QRectF(0, 0, 70, 16));
        g.footer().addExpression("gf2", "COUNT", QRectF(72, 0, 50, 16));
        g.footer().addExpression("gf3", "SUM(Q.importe)", QRectF(240, 0, 80, 16), "0.00");
        Band &d = r.band(BandType::Detail);
        // The expected output relies on field names matching without regard to case or the Q.
        // prefix: "contrato", "Nombre" and "Q.Importe" all resolve to the source's columns.
        d.addField("d1", "contrato", QRectF(0, 0, 50, 16));
        d.addField("d2", "Nombre", QRectF(60, 0, 170, 16));
        d.addField("d3", "Q.Importe", QRectF(240, 0, 80, 16), "0.00");
        Band &s = r.band(BandType::Summary);
        s.addLabel("s1", "Total", QRectF(0, 0, 70, 16));
        s.addExpression("s2", "COUNT", QRectF(72, 0, 50, 16));
        s.addExpression("s3", "SUM(importe)", QRectF(240, 0, 80, 16), "0.00");
        // White text does not show on paper but still appears in the text export, at column 70 (x
        // 420).
        s.addLabel("qrlcp", "qrlcp", QRectF(420, 0, 50, 16))->setColor(Qt::white);

        // The label's text is changed after the label was added but before prepare, so the
        // prepared page shows the new text.
        r.textItem("Titulo")->setText("LISTA DE PRUEBA");   // launchers set labels by name
        QVERIFY2(r.prepare(), qPrintable(r.errorString()));
        QCOMPARE(r.prepared().pageCount(), 1);
        // In the export, each character column is 6 units of x: x 60 becomes column 10, x 240
        // becomes 40, x 300 becomes 50 and x 480 becomes 80.
        const QStringList expected = {
            row({{0, "Empresa X"}, {50, "Fecha: 05/03/2024"}, {80, "Página # 1"}}),
            "LISTA DE PRUEBA",
            row({{0, "Contrato"}, {10, "Nombre"}, {40, "Importe"}}),
            "Ruta: 1",
            row({{0, "101"}, {10, "Ana"}, {40, "10.50"}}),
            row({{0, "102"}, {10, "Luis"}, {40, "1.01"}}),
            row({{0, "Contratos:"}, {12, "2"}, {40, "11.51"}}),   // 10.5 + 1.005 exactly
            "Ruta: 2",
            row({{0, "201"}, {10, "Eva"}, {40, "3.00"}}),
            row({{0, "Contratos:"}, {12, "1"}, {40, "3.00"}}),
            row({{0, "Total"}, {12, "3"}, {40, "14.51"}, {70, "qrlcp"}}),
        };
        // The route 1 total, 10.5 + 1.005 = 11.505, must round up to 11.51, and the grand total,
        // 14.505, to 14.51. This holds only if the amounts add up without binary rounding drift.
        QCOMPARE(exportLines(r.prepared()), expected);
    }

    // Sums 3000 amounts shown to nine decimals, so any drift from binary floating point would show
    // in the last digits.
    void totalsToTheCent()
    {
        TableSource src({"ruta", "importe"});
        // i / 1000 makes three groups of 1000 rows. Odd rows hold 0.2 and even rows 0.1, so each
        // group sums to 500 × 0.1 + 500 × 0.2 = 150.
        for (int i = 0; i < 3000; ++i)
            src.addRow({i / 1000, i % 2 ? 0.2 : 0.1});
        Report r;
        r.setMainSource("Q", &src);
        Group &g = r.addGroup("ruta");
        g.footer().setHeight(18);
        g.footer().addExpression("gf", "SUM(importe)", QRectF(0, 0, 200, 16), "0.000000000");
        // An expression can add two aggregates: 450 + 450 gives the 900 on the last line.
        r.band(BandType::Summary).addExpression("s", "SUM(importe)+SUM(importe)", QRectF(0, 0, 200, 16), "0.000000000");
        QVERIFY2(r.prepare(), qPrintable(r.errorString()));
        QCOMPARE(exportLines(r.prepared()),
                 QStringList({"150.000000000", "150.000000000", "150.000000000", "900.000000000"}));
    }

    // A box too narrow for its value: numbers and dates keep every character (reaching out on the
    // side away from their alignment); a cut text ends in "…" on paper and is whole in the text export.
    void narrowBoxes_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<int>("align");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("text");   // ending in "…": its start, then the mark
        const int right = Qt::AlignRight, left = Qt::AlignLeft, centre = Qt::AlignHCenter;
        QTest::newRow("amount, right") << QVariant(2147483522.0) << "#,##0.00" << right << 30.0
                                       << "2,147,483,522.00";
        QTest::newRow("amount, left") << QVariant(99874.0) << "0.00" << left << 10.0 << "99874.00";
        QTest::newRow("amount, centred") << QVariant(-1234.5) << "0.00" << centre << 12.0 << "-1234.50";
        // With an empty mask, the date comes out day first, as 05/03/2024.
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << "" << left << 15.0 << "05/03/2024";
        QTest::newRow("text fits") << QVariant("Contrato") << "" << left << 200.0 << "Contrato";
        QTest::newRow("text cut") << QVariant("Empresa de Acueductos y Alcantarillado") << "" << left << 90.0
                                  << "Empresa de…";
        // A 1-wide box leaves room only for the mark itself, so the expected paper text is just
        // the ellipsis.
        QTest::newRow("text in no room") << QVariant("Nombre") << "" << right << 1.0 << "…";
    }

    // Prepares a one-row report whose only element is this field. It then checks either the cut
    // text or where a value that may outgrow its box is anchored.
    void narrowBoxes()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, mask);
        QFETCH(int, align);
        QFETCH(double, width);
        QFETCH(QString, text);
        TableSource src({"v"});
        src.addRow({value});
        Report r;
        r.setMainSource("Q", &src);
        const QRectF box(100, 0, width, 16);
        // Qt::AlignTop is added so that only the horizontal part of the alignment varies between
        // rows.
        r.band(BandType::Detail).addField("v", "Q.v", box, mask)->setAlignment(Qt::Alignment(align) | Qt::AlignTop);
        QVERIFY2(r.prepare(), qPrintable(r.errorString()));
        const QVector<Element> &els = r.prepared().pages.at(0).elements;
        QCOMPARE(els.size(), 1);
        const Element &e = els.first();
        // Texts expected to end in the ellipsis are checked by their start plus the mark, since
        // where the cut falls depends on font metrics.
        if (text.endsWith(QChar(0x2026))) {
            QVERIFY2(e.text.startsWith(text.chopped(1)) && e.text.endsWith(QChar(0x2026)), qPrintable(e.text));
            // The drawn text, measured by its advance, must fit the box with half a unit of slack,
            // unless only the mark remains, as in the 1-wide case.
            QVERIFY2(e.advance <= width + 0.5 || e.text.size() == 1, qPrintable(e.text));
            QCOMPARE(e.rect.width(), width);
        } else {
            QCOMPARE(e.text, text);
            // A value that keeps all its characters gets a rectangle at least as wide as its drawn
            // text.
            QVERIFY(e.rect.width() >= e.advance);
            // Anchored where its alignment says.
            const double left = e.rect.left() - r.prepared().pages.at(0).margins.left();
            // Element rectangles are in page coordinates, so the margin is subtracted before
            // comparing with the band-relative box. A right-aligned value keeps its right edge at
            // 100 + width, a left-aligned one its left edge at 100, and a centred one its centre.
            if (align == Qt::AlignRight)
                QCOMPARE(left + e.rect.width(), box.right());
            else if (align == Qt::AlignLeft)
                QCOMPARE(left, box.left());
            else
                QCOMPARE(left + e.rect.width() / 2, box.center().x());
        }
        // The text export carries the whole value of a cut text.
        const QString whole = text.endsWith(QChar(0x2026)) ? value.toString() : text;
        // The export has no box limits, so the whole value comes out; trimmed removes the padding
        // that places it at its column.
        QCOMPARE(exportLines(r.prepared()).join(QString()).trimmed(), whole);
    }

    // With 200 detail rows the report runs to at least four pages. Each page must repeat the page
    // header with its own page number, the column header and the footer. The detail numbers,
    // collected across pages, must run from 1 to 200 with none lost or repeated.
    void pageBreaksRepeatHeaders()
    {
        NumberedReport f(200);
        QImage logo(20, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        f.report.image("Logo")->setImage(logo);
        QVERIFY2(f.report.prepare(), qPrintable(f.report.errorString()));
        const PreparedReport &p = f.report.prepared();
        QVERIFY(p.pageCount() >= 4);
        QStringList numbers;
        for (int i = 0; i < p.pageCount(); ++i) {
            const QStringList lines = pageText(p, i);
            QCOMPARE(lines.first(), row({{0, "Cabecera"}, {50, QStringLiteral("Página # %1").arg(i + 1)}}));
            QCOMPARE(lines.at(1), QString("Numero"));
            QCOMPARE(lines.last(), QString("Pie"));
            // The lines between the two header lines and the footer are this page's detail
            // numbers.
            numbers += lines.mid(2, lines.size() - 3);

            // Nothing outside the printable area, detail rows one under another, the logo on each page.
            const QRectF area = printable(p.pages[i]).adjusted(-0.5, -0.5, 0.5, 0.5);
            double lastBottom = 0;
            int images = 0;
            for (const Element &e : p.pages[i].elements) {
                QVERIFY2(area.contains(e.rect.normalized()), qPrintable(e.text));
                images += e.kind == Element::Image;
                // Leaves out the header and footer labels and anything starting with P, which
                // catches the page number text. Only the column header and the detail rows are
                // checked for stacking.
                if (e.kind == Element::Text && e.text != "Pie" && e.text != "Cabecera" && !e.text.startsWith("P")) {
                    // The 0.01 slack absorbs rounding where a row starts exactly at the previous
                    // row's bottom.
                    QVERIFY(e.rect.top() >= lastBottom - 0.01);
                    lastBottom = e.rect.bottom();
                }
            }
            QCOMPARE(images, 1);
        }
        QStringList all;
        for (int i = 1; i <= 200; ++i)
            all << QString::number(i);
        QCOMPARE(numbers, all);

        // The page as pixels: white outside the printable area, the logo drawn.
        const QImage img = p.pageImage(1, 1.0);
        // One pixel of slack on each side covers anti-aliased edges, and every other pixel is
        // sampled to keep the loop short.
        const QRect inside = printable(p.pages[1]).toAlignedRect().adjusted(-1, -1, 1, 1);
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                if (!inside.contains(x, y))
                    QCOMPARE(img.pixelColor(x, y), QColor(Qt::white));
        // x 620, y 14 is the centre of the 40 × 28 logo box placed at x 600 in the page header.
        QCOMPARE(img.pixelColor(int(p.pages[1].margins.left()) + 620, int(p.pages[1].margins.top()) + 14),
                 QColor(Qt::red));
    }

    // Long wrapped texts make each detail row several lines tall. The test expects a row never to
    // be split across a page break and never to run into the footer.
    void stretchedRowsStayWhole()
    {
        NumberedReport f(80, true);
        QVERIFY2(f.report.prepare(), qPrintable(f.report.errorString()));
        const PreparedReport &p = f.report.prepared();
        QVERIFY(p.pageCount() >= 2);
        int expectedRow = 1;
        for (const Page &page : p.pages) {
            QStringList lines;   // the wrapped column, top to bottom
            double lastBottom = 0;
            // 30 is the page footer height set in NumberedReport, so wrapped lines must end above
            // where the footer starts.
            const double limit = page.size.height() - page.margins.bottom() - 30;   // above the footer
            for (const Element &e : page.elements) {
                // Keeps only text elements 120 units from the margin, the wrapped column; the
                // number field and every label sit at other x positions.
                if (e.kind != Element::Text || e.rect.left() != page.margins.left() + 120)
                    continue;
                QVERIFY(e.rect.top() >= lastBottom - 0.01);
                QVERIFY(e.rect.bottom() <= limit + 0.01);
                lastBottom = e.rect.bottom();
                lines << e.text;
            }
            QVERIFY(!lines.isEmpty());
            // If a page's first wrapped line is not the start of a row, that row was continued
            // from the previous page.
            QVERIFY2(lines.first().startsWith("fila"), "a row went on past the page's end");
            // Joining the lines with spaces and splitting at each "fila " rebuilds one string per
            // row, so where a row wrapped does not matter.
            const QStringList rows = lines.join(' ').split("fila ", Qt::SkipEmptyParts);
            for (const QString &r : rows) {
                // Past the source's last row the expected text is empty, which makes the
                // comparison fail for any extra row.
                QCOMPARE(("fila " + r).trimmed(), f.src.rowCount() >= expectedRow
                             ? QStringLiteral("fila %1 el texto largo que no cabe en una sola linea de la columna")
                                   .arg(expectedRow)
                             : QString());
                ++expectedRow;
            }
            // More lines than rows on a page shows that at least one row took several lines.
            QVERIFY(lines.size() > rows.size());   // the text really wrapped
        }
        // All 80 rows were seen, in order, across the pages.
        QCOMPARE(expectedRow, 81);
    }

    // Nine rows in three routes of three, each group forced onto its own page. Page 1 holds rows
    // 0, 1 and 2 and the footer sum 3; page 3 holds rows 6, 7 and 8 and the sum 6 + 7 + 8 = 21.
    void groupOnNewPage()
    {
        TableSource src({"ruta", "n"});
        for (int i = 0; i < 9; ++i)
            src.addRow({i / 3 + 1, i});
        Report r;
        r.setMainSource("Q", &src);
        r.band(BandType::PageHeader).addSystemData("p", TextItem::System::PageNumber, QRectF(0, 0, 100, 16), "Hoja ");
        Group &g = r.addGroup("Q.ruta");
        g.setForceNewPage(true);
        g.header().setHeight(20);
        // The header expression names ruta without the Q. prefix while the group key uses Q.ruta;
        // both refer to the same column.
        g.header().addExpression("h", "'Ruta: ' + ruta", QRectF(0, 0, 100, 16));
        g.footer().setHeight(20);
        g.footer().addExpression("f", "SUM(n)", QRectF(0, 0, 100, 16));
        r.band(BandType::Detail).addField("n", "n", QRectF(0, 0, 50, 16));
        QVERIFY2(r.prepare(), qPrintable(r.errorString()));
        QCOMPARE(r.prepared().pageCount(), 3);
        QCOMPARE(pageText(r.prepared(), 0), QStringList({"Hoja 1", "Ruta: 1", "0", "1", "2", "3"}));
        QCOMPARE(pageText(r.prepared(), 2), QStringList({"Hoja 3", "Ruta: 3", "6", "7", "8", "21"}));
    }

    // With no rows, the title, the column header and the summary still print, with SUM giving 0.00
    // and COUNT 0. The COUNT at x 200 lands at column 33, which is 200 / 6 truncated.
    void emptyReportStillPrints()
    {
        TableSource src({"importe"});
        Report r;
        r.setMainSource("Q", &src);
        r.band(BandType::Title).addLabel("t", "TITULO", QRectF(0, 0, 100, 16));
        r.band(BandType::ColumnHeader).addLabel("c", "Importe", QRectF(0, 0, 100, 16));
        r.band(BandType::Detail).addField("d", "importe", QRectF(0, 0, 100, 16), "0.00");
        r.band(BandType::Summary).addExpression("s", "SUM(importe)", QRectF(0, 0, 100, 16), "0.00");
        r.band(BandType::Summary).addExpression("c", "COUNT", QRectF(200, 0, 100, 16));
        QVERIFY(r.prepare());
        QCOMPARE(exportLines(r.prepared()), QStringList({"TITULO", "Importe", row({{0, "0.00"}, {33, "0"}})}));
        // Once printing of empty reports is turned off, the same prepare succeeds but yields no
        // pages.
        r.setPrintIfEmpty(false);
        QVERIFY(r.prepare());
        QCOMPARE(r.prepared().pageCount(), 0);
    }

    // One expression lacks a closing parenthesis; the other names a field the source does not
    // have.
    void badExpressionIsReported_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::newRow("syntax") << "SUM(importe";
        QTest::newRow("unknown field") << "SUM(importes)";
    }

    void badExpressionIsReported()
    {
        QFETCH(QString, expr);
        TableSource src({"importe"}, {{1}});
        Report r;
        r.setMainSource("Q", &src);
        r.band(BandType::Detail).addField("d", "importe", QRectF(0, 0, 100, 16));
        // A first, good prepare leaves one page holding the single row's value, 1.
        QVERIFY(r.prepare());
        r.band(BandType::Summary).addExpression("Total1", expr, QRectF(0, 0, 100, 16));
        // The failing prepare gives an error that names the item, Total1, and leaves the earlier
        // pages in prepared().
        QVERIFY(!r.prepare());
        QVERIFY2(r.errorString().startsWith("Error en la expresión"), qPrintable(r.errorString()));
        QVERIFY2(r.errorString().contains("Total1"), qPrintable(r.errorString()));
        QCOMPARE(exportLines(r.prepared()), QStringList({"1"}));   // the earlier pages stay
    }

    // The expected numbers fit a Letter sheet turned sideways at 96 units per inch: 11 × 96 = 1056
    // wide and 8.5 × 96 = 816 high. Each 12.7 mm margin is half an inch, or 48 units, so 816 − 96
    // = 720 remain.
    void landscapePage()
    {
        Report r;
        r.page().orientation = QPageLayout::Landscape;
        r.page().marginsMm = QMarginsF(12.7, 12.7, 12.7, 12.7);
        r.band(BandType::Title).addLabel("t", "x", QRectF(0, 0, 100, 16));
        QVERIFY(r.prepare());
        const Page &p = r.prepared().pages.first();
        QCOMPARE(qRound(p.size.width()), 1056);
        QCOMPARE(qRound(p.size.height()), 816);
        QCOMPARE(qRound(p.size.height() - p.margins.top() - p.margins.bottom()), 720);
    }

    // Saves the prepared pages through the report's printer and loads them back, then compares the
    // title, the page count, the text and the rendered pixels of every page.
    void saveAndLoad()
    {
        NumberedReport f(120);
        QImage logo(16, 16, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        f.report.image("Logo")->setImage(logo);
        // Cut on paper, whole in the text export of the loaded pages too.
        const QString longText = "Un texto demasiado largo para su caja";
        // A 60-wide box is far too narrow for this label, so the paper shows it cut while the text
        // export must still hold all of it, before and after the round trip.
        f.report.band(BandType::PageFooter).addLabel("largo", longText, QRectF(120, 10, 60, 16));
        QVERIFY(f.report.prepare());
        QVERIFY(exportLines(f.report.prepared()).join('\n').contains(longText));
        QTemporaryDir dir;
        const QString path = dir.filePath("r.QRP");
        QString err;
        QVERIFY2(f.report.printer()->save(path, &err), qPrintable(err));

        PreparedReport loaded;
        QVERIFY2(loaded.load(path, &err), qPrintable(err));
        const PreparedReport &orig = f.report.prepared();
        QCOMPARE(loaded.title, QString("Numerados"));
        QCOMPARE(loaded.pageCount(), orig.pageCount());
        QCOMPARE(exportLines(loaded), exportLines(orig));
        for (int i = 0; i < orig.pageCount(); ++i)
            QCOMPARE(loaded.pageImage(i, 0.5), orig.pageImage(i, 0.5));

        // Through the report printer: the loaded pages have no report behind them.
        ReportPrinter other;
        // A printer with no report can load the file on its own; it then reports Finished and has
        // no report behind it.
        QVERIFY(other.load(path, &err));
        QCOMPARE(other.pageCount(), orig.pageCount());
        QCOMPARE(other.status(), ReportPrinter::Status::Finished);
        QVERIFY(other.report() == nullptr);
        const QString txt = dir.filePath("r.txt");
        QVERIFY(other.exportText(txt, &err));
        QFile t(txt);
        QVERIFY(t.open(QIODevice::ReadOnly));
        // exportText writes the same lines as exportLines, in UTF-8, with every line ending in a
        // newline, the last one included.
        QCOMPARE(QString::fromUtf8(t.readAll()), exportLines(orig).join('\n') + '\n');
    }

    // Ways to spoil a saved file: removed, cut in half, one byte changed near the end, replaced by
    // plain text, emptied, or given a higher version number.
    void damagedFileRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing") << "missing";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("flipped byte") << "flip";
        QTest::newRow("not a report") << "text";
        QTest::newRow("empty") << "empty";
        QTest::newRow("newer version") << "version";
    }

    // After a 60-row report is saved and its file damaged, a printer that already holds another
    // report's page must refuse the load with a message and keep its own pages and report.
    void damagedFileRefused()
    {
        QFETCH(QString, damage);
        NumberedReport f(60);
        QVERIFY(f.report.prepare());
        QTemporaryDir dir;
        const QString path = dir.filePath("r.QRP");
        QVERIFY(f.report.printer()->save(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        if (damage == "truncated")
            bytes.truncate(bytes.size() / 2);
        else if (damage == "flip")
            bytes[bytes.size() - 20] = char(bytes[bytes.size() - 20] ^ 0x55);
        else if (damage == "text")
            bytes = "Esto no es un reporte\n";
        else if (damage == "empty")
            bytes.clear();
        else if (damage == "version")
            bytes[9] = char(bytes[9] + 1);   // version, big-endian after the 8-byte magic
        if (damage == "missing") {
            QFile::remove(path);
        } else {
            // For every damage except a missing file, the file is rewritten with the changed
            // bytes.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
            file.close();
        }

        TableSource other({"n"}, {{7}});
        Report r;
        r.setMainSource("Q", &other);
        r.band(BandType::Detail).addField("n", "n", QRectF(0, 0, 50, 16));
        QVERIFY(r.prepare());
        ReportPrinter *printer = r.printer();
        QString err;
        QVERIFY(!printer->load(path, &err));
        QVERIFY(!err.isEmpty());
        if (damage == "missing")
            QCOMPARE(err, QString("Error!  El Fichero no existe."));
        else if (damage == "version")
            QVERIFY2(err.contains("versión más nueva"), qPrintable(err));
        else
            QVERIFY2(err.contains("dañado") || err.contains("no es un reporte"), qPrintable(err));
        // The failed load leaves the printer's pages as they were: the single row 7 of this
        // report.
        QCOMPARE(exportLines(printer->pages()), QStringList({"7"}));
        QVERIFY(printer->report() == &r);
    }

    // Prints to PDF twice, once with pages 2 to 3 and once with no range, and counts the pages in
    // each file.
    void printsPageRangeAndCopies()
    {
        NumberedReport f(200);
        QVERIFY(f.report.prepare());
        QVERIFY(f.report.prepared().pageCount() >= 4);
        QTemporaryDir dir;
        auto pagesIn = [](const QString &path) {
            QFile pdf(path);
            pdf.open(QIODevice::ReadOnly);
            // Counts page objects; the lookahead skips "/Type /Pages", the page tree node, so each
            // match is one printed page.
            return int(QString::fromLatin1(pdf.readAll()).count(QRegularExpression("/Type\\s*/Page(?!s)")));
        };
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("a.pdf"));
        printer.setPrintRange(QPrinter::PageRange);
        // With PageRange set, only pages 2 and 3 of the four or more are printed.
        printer.setFromTo(2, 3);
        QVERIFY(f.report.print(&printer));
        QCOMPARE(pagesIn(dir.filePath("a.pdf")), 2);

        QPrinter all(QPrinter::HighResolution);
        all.setOutputFormat(QPrinter::PdfFormat);
        all.setOutputFileName(dir.filePath("b.pdf"));
        QVERIFY(f.report.print(&all));
        QCOMPARE(pagesIn(dir.filePath("b.pdf")), f.report.prepared().pageCount());
        // After the report's pages are printed, the printer's page size is Letter.
        QCOMPARE(all.pageLayout().pageSize().id(), QPageSize::Letter);
    }

    // Pages that cannot be laid out: nothing shown and nothing said here, the caller raises the
    // message once.
    void previewOfPagesThatCannotBeLaidOut()
    {
        // The fake prompts catch any message box, so the test can check that none was raised.
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        NumberedReport f(3);
        // A field naming a column the source lacks makes layout fail.
        f.report.band(BandType::Detail).addField("mal", "Q.no_existe", QRectF(300, 0, 50, 16));
        int shown = 0;
        // The registered window factory counts its calls, and its widget would close itself once
        // the event loop runs.
        ScopedPreview window([&](ReportPrinter *) -> QWidget * {
            ++shown;
            auto *w = new QWidget;
            w->setAttribute(Qt::WA_DeleteOnClose);
            QTimer::singleShot(0, w, &QWidget::close);
            return w;
        });
        // preview fails before any window is made and raises no message. It leaves the reason,
        // naming the field in «», in errorString for the caller.
        QVERIFY(!f.report.preview());
        QCOMPARE(shown, 0);
        QVERIFY2(fake.messages.isEmpty(), qPrintable(fake.messages.join('\n')));
        QVERIFY(f.report.errorString().contains(QStringLiteral("«Q.no_existe»")));
    }

    // First a registered window receives the printer with its pages; then, with none registered,
    // the built-in viewer runs. In the second case, closed is already true when preview returns,
    // so preview ran until the modal viewer was closed.
    void previewHandsOverAndWaits()
    {
        NumberedReport f(100);
        int shownPages = 0;
        QString shownTitle;
        {
            // The factory reads the printer's page count and title, and its window closes itself
            // after 50 ms.
            ScopedPreview window([&](ReportPrinter *p) {
                shownPages = p->pageCount();
                shownTitle = p->title();
                auto *w = new QWidget;
                w->setAttribute(Qt::WA_DeleteOnClose);
                QTimer::singleShot(50, w, &QWidget::close);
                return w;
            });
            QVERIFY(f.report.preview());
        }
        // The printer handed to the window carries all the prepared pages and the report's title.
        QCOMPARE(shownPages, f.report.prepared().pageCount());
        QCOMPARE(shownTitle, QString("Numerados"));

        // Without a registered window the built-in viewer shows the pages, modally.
        bool closed = false;
        // Queued before preview starts: 50 ms later it closes whatever modal widget is active,
        // which can happen only while preview is still running.
        QTimer::singleShot(50, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                closed = true;
                w->close();
            }
        });
        QVERIFY(f.report.preview());
        // closed is true only if a modal widget was active when the timer fired.
        QVERIFY(closed);
    }
};

QTEST_MAIN(TstReport)
#include "tst_report.moc"
