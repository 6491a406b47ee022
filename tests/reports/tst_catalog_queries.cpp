// Every query of the report catalogue opens and every report lays out, on an empty database and on
// the demo office; on the demo office every page reads well: nothing cut where its line has room,
// nothing outside the printable area, a column in one size, no binary residue in a number, fitted
// columns that read as columns (also when long names leave the line short); and each report is laid
// out in one walk over its rows.

#include "reports/catalog/cobros.h"
#include "reports/catalog/metros.h"
#include "reports/catalog/recibos.h"

#include "catalogfixture.h"

#include <QRegularExpression>
#include <QSet>

using namespace reports;
using namespace catalogtest;

// Runs every report class on two fresh databases and checks that each prepares. On the demo
// office, and on a copy with long names, it lays out each report and checks the pages element by
// element. demo() creates the demo databases on first use and caches them for all data rows.
class TstCatalogQueries : public QObject {
    Q_OBJECT

    static std::map<QString, WindowMaker> windows()
    {
        // The twelve window-based classes by class name. allReports adds them to
        // catalogueClasses(), and runReport and withReport take them to build these classes.
        return {{"TfrmRptCobrado", window<TfrmRptCobrado>()},
                {"TfrmRpt2Tmd", window<TfrmRpt2Tmd>()},             {"TfrmRpt2Mmd", window<TfrmRpt2Mmd>()},
                {"TfrmRptDeposito", window<TfrmRptDeposito>()},     {"TfrmRptEntrega", window<TfrmRptEntrega>()},
                {"TfrmDeposito", window<TfrmDeposito>()},           {"TfrmChequeras", window<TfrmChequeras>()},
                {"TVencidos", window<TVencidos>()},                 {"TfrmMetroRoto", window<TfrmMetroRoto>()},
                {"TfrmConsumoEstado", window<TfrmConsumoEstado>()}, {"TfrmPrimeraLectura", window<TfrmPrimeraLectura>()},
                {"TfrmLectConsumo", window<TfrmLectConsumo>()}};
    }

    // Fitted columns read as columns: on every line the texts of two neighbouring columns stand at
    // least a character "0" of their fonts apart; a title over columns stands centred over their texts.
    static void columnFaults(const rpt::Report &r, QStringList *faults)
    {
        // Each ColumnRow lists the column groups of one fitted line and the spans of titles over
        // them.
        const rpt::PreparedReport &prep = r.prepared();
        struct Text {
            int column;
            double baseline, left, right, letter;
            QString text;
        };
        for (const rpt::ColumnRow &row : r.columnRows()) {
            // Maps each column's shrink group to its index, so a text's group gives its column
            // number.
            QHash<QString, int> columnOf;
            for (size_t i = 0; i < row.columns.size(); ++i)
                columnOf.insert(row.columns[i].group, int(i));
            QHash<QString, QPair<double, double>> spans;   // title's extent by span group
            // The text extent of each column across all pages. The start values {1e9, −1e9} are
            // replaced by the first text's left and right.
            std::vector<QPair<double, double>> extents(row.columns.size(), {1e9, -1e9});
            // The number of elements a span title produces on page 1. More than one means the
            // title wrapped.
            QHash<QString, int> spanLines;
            for (int n = 0; n < prep.pageCount(); ++n) {
                std::vector<Text> texts;
                for (const rpt::Element &e : prep.pages[n].elements) {
                    const rpt::TextItem *item = r.textItem(prep.itemName(e));
                    if (e.kind != rpt::Element::Text || !item || e.text.trimmed().isEmpty())
                        continue;
                    // Finds where the text actually starts. Right-aligned text starts at
                    // rect.right − advance, and centred text at centre − advance / 2. Example: a
                    // 40-wide rect from 100 to 140 with advance 10 starts at 130 when
                    // right-aligned and at 115 when centred.
                    double x = e.rect.left();
                    if (e.align & Qt::AlignRight)
                        x = e.rect.right() - e.advance;
                    else if (e.align & Qt::AlignHCenter)
                        x = e.rect.center().x() - e.advance / 2;
                    const QString group = item->shrinkGroup();
                    if (columnOf.contains(group)) {
                        const int c = columnOf.value(group);
                        // letter is the width of "0" in the text's own font, the smallest gap
                        // allowed next to it.
                        texts.push_back({c, e.baseline, x, x + e.advance, rpt::textAdvance(e.font, "0"), e.text});
                        extents[size_t(c)].first = qMin(extents[size_t(c)].first, x);
                        extents[size_t(c)].second = qMax(extents[size_t(c)].second, x + e.advance);
                    } else if (n == 0) {
                        for (const rpt::ColumnRow::Span &sp : row.spans)
                            if (sp.group == group) {
                                spans.insert(group, {x, x + e.advance});
                                ++spanLines[group];
                            }
                    }
                }
                // Only checks pairs on the same line (baselines within 2) where b is the next
                // column to the right of a. Example: with a "0" 5.5 wide in both fonts, a gap of
                // 5.0 is a fault and 5.5 is not (the 0.01 margin absorbs rounding).
                for (const Text &a : texts)
                    for (const Text &b : texts)
                        if (b.column == a.column + 1 && qAbs(a.baseline - b.baseline) < 2
                            && b.left - a.right < qMax(a.letter, b.letter) - 0.01)
                            *faults << QStringLiteral("page %1: «%2» and «%3» %4 apart")
                                           .arg(n + 1).arg(a.text, b.text).arg(b.left - a.right);
            }
            for (const rpt::ColumnRow::Span &sp : row.spans) {
                // Skips titles not found on page 1 and titles that take more than one line.
                if (!spans.contains(sp.group) || spanLines.value(sp.group) != 1)
                    continue;   // a wrapped title takes its columns' width
                // The title must centre over the text from the first to the last column it spans.
                const double from = extents[size_t(sp.first)].first, to = extents[size_t(sp.last)].second;
                const QPair<double, double> title = spans.value(sp.group);
                // A title at least as wide as its columns' texts is not checked. A narrower one is
                // a fault when its centre is more than 1 off. Prepended so title faults come first
                // in the report of twelve.
                if (title.second - title.first < to - from
                    && qAbs((title.first + title.second) / 2 - (from + to) / 2) > 1)
                    faults->prepend(QStringLiteral("title at %1..%2 over texts at %3..%4")
                                        .arg(title.first).arg(title.second).arg(from).arg(to));
            }
        }
    }

private slots:
    void allReports_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::newRow("empty database") << "tornak_tpl";
        QTest::newRow("demo office") << "tornak_demo";
    }

    void allReports()
    {
        QFETCH(QString, templ);
        // A fresh database per row, copied from the given template.
        const testdb::Params p = testdb::fresh("tst_reports_catalog_queries", templ);
        db::Connection conn;
        testdb::configure(conn, p);
        // On the empty database max(idmesano) and min(idruta) fall back to 1. IdMesAno1 is then
        // month − 2, which is −1, and the only check is that the report prepares.
        const int month = qMax(1, conn.value("select coalesce(max(idmesano), 1) from mesano").toInt());
        const int route = qMax(1, conn.value("select coalesce(min(idruta), 1) from ruta").toInt());
        // One map serves every class, so it carries the keys of all the reports at once.
        const QVariantMap params = {
            {"IdRuta", route},       {"IdMesAno", month},     {"IdMesAno1", month - 2}, {"IdMesAno2", month},
            {"IdMesAno3", month},    {"IdLector", 1},         {"Docum", "1"},           {"idvalepagorec", 1},
            {"idactaentrega", 1},    {"@MesAno", "Mes/Año"},
        };
        QStringList classes = catalogueClasses();
        for (const auto &w : windows())
            classes << w.first;
        // 38 classes in all, the same count as the rows of demoRows.
        QCOMPARE(classes.size(), 38);
        for (const QString &cls : classes) {
            const QStringList text = runReport(conn, cls, params, windows());
            // A run counts as failing when it prints nothing or when its first line starts with
            // "error:" or "prepare:".
            QVERIFY2(!text.isEmpty() && !text.first().startsWith("error:") && !text.first().startsWith("prepare:"),
                     qPrintable(cls + ": " + text.value(0)));
        }
    }

    // The catalogue over the demo office (work month 121, receipts up to 120, routes 1 to 6); with
    // `longNames`, on an office whose names and addresses are as long as their fields.
    static void demoRows(bool longNames = false)
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QVariantMap>("params");
        // Month reports take December 2024, month 120. The advance-payment and debt reports take
        // the work month 121.
        const QVariantMap month{{"idMesAno", 120}, {"@MesAno", "Diciembre/2024"}};
        const QVariantMap route{{"IdRuta", 1}, {"IdMesAno", 120}};
        const std::pair<const char *, std::pair<const char *, QVariantMap>> rows[] = {
            {"R-1.1", {"TfrmRpt2Tm", route}},
            {"R-1.2", {"TfrmRpt2Mm", route}},
            {"R-1.3", {"TfrmRpt3", month}},
            {"R-1.3 T", {"TfrmRpt3T", month}},
            {"R-1.3 M", {"TfrmRpt3M", month}},
            {"R1.4", {"TfrmRptRecibosMet", {}}},
            {"1.5", {"TfrmRptCobrado", {{"idmesano", 120}}}},
            {"R-1.6", {"TfrmRpt2Tmd", route}},
            {"R-1.7", {"TfrmRpt2Mmd", {{"IdRuta", 1}, {"IdMesAno", 120}, {"IdMesAno1", 120}}}},
            {"R-2.1", {"TfrmRptVentas1", month}},
            {"R-2.1 T", {"TfrmRptVentas1T", month}},
            {"R-2.1 M", {"TfrmRptVentas1M", month}},
            {"R-2.1 Al", {"TfrmRptVentas1Al", month}},
            {"R-2.2", {"TfrmRpt7", {{"idRuta", 1}}}},
            {"R-2.3", {"TfrmRptVentas2", month}},
            {"R-3.1", {"TfrmRpt8", {{"idRuta", 1}}}},
            {"R-4.1", {"TfrmRPT9", {{"IdRuta", 1}, {"IdMesAno", 121}}}},
            {"R-4.2", {"TfrmRPT9R", {{"IdMesAno", 121}}}},
            {"R-4.3", {"TfrmRpt112", month}},
            {"R-5.1", {"TfrmRpt12", {{"IdMesAno", 121}}}},
            {"R-5.2", {"TfrmRpt16", {{"IdRuta", 1}, {"IdMesAno", 121}}}},
            {"R-5.3", {"TfrmRpt16X", {{"IdLector", 1}, {"IdMesAno1", 110}, {"IdMesAno2", 121},
                                      {"QPeriodo1.idmesano", 110}, {"QPeriodo2.idmesano", 121}}}},
            {"R-6.1", {"TfrmRpt172", {{"idMesAno", 118}, {"@MesAno", "Octubre/2024"}}}},
            {"R-6.2", {"TfrmRpt20", {{"idMesAno", 118}, {"Docum", "0001"}}}},
            {"R-7.1", {"TfrmRpt18", {{"idMesAno", 120}, {"Docum", "1"}}}},
            {"R-7.2", {"TfrmRpt19", {{"idMesAno", 120}, {"Docum", "1"}}}},
            {"R7.3", {"TfrmRptDeposito", {{"idmesano", 120}, {"idlector", 1}, {"idvalepagorec", 67}}}},
            {"R7.4", {"TfrmRptEntrega", {{"idmesano", 120}, {"idlector", 1}, {"idactaentrega", 67}}}},
            {"R1.8", {"TfrmDeposito", {{"idmesano", 120}}}},
            {"checkbook act", {"TfrmChequeras", {}}},
            {"R-8.1", {"TfrmRpt21", {}}},
            {"1.4-", {"TVencidos", {}}},
            {"R8.4", {"TfrmMetroRoto", {}}},
            {"R8.5", {"TfrmConsumoEstado", {}}},
            {"R8.6", {"TfrmPrimeraLectura", {}}},
            {"R8.7", {"TfrmLectConsumo", {{"idruta", 1}}}},
            {"R-9.1", {"TfrmRptConsRuta", {{"IdRuta", 1}}}},
            {"R-9.2", {"TfrmRptConsOfic", {}}},
        };
        // The long-name variant appends ", long names" to the tag. The class and parameters stay
        // the same.
        for (const auto &[code, report] : rows)
            if (longNames)
                QTest::addRow("%s, long names", code) << QString::fromLatin1(report.first) << report.second;
            else
                QTest::newRow(code) << QString::fromLatin1(report.first) << report.second;
    }

    void demoPagesReadWell_data() { demoRows(); }

    void demoPagesReadWell()
    {
        QFETCH(QString, cls);
        QFETCH(QVariantMap, params);
        db::Connection &conn = demo();
        QStringList faults;
        int texts = 0;
        int passes = 0;
        // The callback gets the laid-out report. The checks below collect faults instead of
        // stopping, so one run lists every fault.
        const QString error = withReport(conn, cls, params, windows(), [&](const rpt::Report &r) {
            passes = r.layoutPasses();
            QHash<QString, QSet<double>> sizes;   // by shrink group, else by item
            for (int n = 0; n < r.prepared().pageCount(); ++n) {
                const rpt::Page &page = r.prepared().pages[n];
                // The printable area is the page less its four margins.
                const QRectF area(QPointF(page.margins.left(), page.margins.top()),
                                  QPointF(page.size.width() - page.margins.right(),
                                          page.size.height() - page.margins.bottom()));
                auto fault = [&](const QString &what, const rpt::Element &e) {
                    faults << QStringLiteral("page %1: %2 «%3»").arg(n + 1).arg(what, e.text);
                };
                for (const rpt::Element &e : page.elements) {
                    QRectF drawn = e.rect;
                    if (e.kind == rpt::Element::Text) {
                        ++texts;
                        double x = e.rect.left();
                        if (e.align & Qt::AlignRight)
                            x = e.rect.right() - e.advance;
                        else if (e.align & Qt::AlignHCenter)
                            x = e.rect.center().x() - e.advance / 2;
                        // The drawn box of a text runs from its aligned start for its advance, not
                        // the full rect. Other elements keep their rect.
                        drawn = QRectF(x, e.rect.top(), e.advance, e.rect.height());
                        // An ellipsis at the end marks a text cut to fit. It is a fault when the
                        // rightmost text on the same baseline ends more than 2 short of the right
                        // margin.
                        if (e.text.endsWith(QChar(0x2026))) {
                            // Cut only when its line is used up to the margin.
                            double right = 0;
                            for (const rpt::Element &o : page.elements)
                                if (o.kind == rpt::Element::Text && qAbs(o.baseline - e.baseline) < 2)
                                    right = qMax(right, o.rect.right());
                            if (right < area.right() - 2)
                                fault("cut while its line has room", e);
                        }
                        const QString name = r.prepared().itemName(e);
                        const rpt::TextItem *item = r.textItem(name);
                        // Texts of one shrink group form a column and must share one size. Texts
                        // without a group are grouped by item name.
                        const QString column = item && !item->shrinkGroup().isEmpty() ? item->shrinkGroup() : name;
                        sizes[column] << e.font.pointSizeF();
                        // A number of more than 15 significant digits carries a binary residue.
                        static const QRegularExpression number("^-?([0-9]+)(\\.([0-9]+))?$");
                        const QRegularExpressionMatch m = number.match(e.text);
                        if (m.hasMatch()) {
                            // Counts significant digits: the integer and fraction digits joined,
                            // with leading zeros dropped. Example: "0.30000000000000004" gives 17
                            // digits and is a residue fault, while "0.3" gives 1.
                            QString digits = m.captured(1) + m.captured(3);
                            while (digits.startsWith('0'))
                                digits.remove(0, 1);
                            if (digits.size() > 15)
                                fault("residue", e);
                        }
                    }
                    // Half a point of tolerance on each side of the printable area.
                    const QRectF inside = area.adjusted(-0.5, -0.5, 0.5, 0.5);
                    if (!inside.contains(drawn.topLeft()) || !inside.contains(drawn.bottomRight()))
                        fault("outside the printable area", e);
                }
            }
            // A group printed in more than one point size across the pages is a fault.
            for (auto it = sizes.constBegin(); it != sizes.constEnd(); ++it)
                if (it.value().size() > 1)
                    faults << QStringLiteral("%1 in %2 sizes").arg(it.key()).arg(it.value().size());
            columnFaults(r, &faults);
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(texts > 0);
        // Laid out in one walk over the rows, fitted columns and shrinking texts included.
        QCOMPARE(passes, 1);
        // At most the first twelve faults are shown.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 12).join('\n')));
    }

    // The fitted columns read as columns also when long names leave the line short.
    void fittedColumnsReadAsColumns_data() { demoRows(true); }

    void fittedColumnsReadAsColumns()
    {
        QFETCH(QString, cls);
        QFETCH(QVariantMap, params);
        QStringList faults;
        // Uses the long-name copy, where only the column checks apply.
        const QString error = withReport(demo(true), cls, params, windows(), [&](const rpt::Report &r) {
            columnFaults(r, &faults);
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 12).join('\n')));
    }

    void cleanupTestCase()
    {
        // Closes both cached connections once every test has run.
        demo_.reset();
        long_.reset();
    }

private:
    // The demo office; with `longNames`, a copy whose names and addresses are as long as their fields.
    db::Connection &demo(bool longNames = false)
    {
        // Picks the cache slot, so each kind of database is created once and shared by all data
        // rows.
        std::unique_ptr<db::Connection> &conn = longNames ? long_ : demo_;
        if (!conn) {
            const testdb::Params p =
                testdb::freshDemo(longNames ? "tst_reports_catalog_columns" : "tst_reports_catalog_demo");
            // The first 40 contracts by number get their name padded and cut to 35 characters and
            // their address to 30. This runs before the connection is opened, so every report sees
            // the long texts.
            if (longNames)
                testdb::exec(p, "update contrato set nombre = left(nombre || ' DE LOS ÁNGELES FERNÁNDEZ RODRÍGUEZ', 35), "
                                "direccion = left(direccion || ' ENTRE AVENIDA DEL PUERTO Y MARTÍ', 30) "
                                "where contrato in (select contrato from contrato order by contrato limit 40)");
            conn = std::make_unique<db::Connection>();
            testdb::configure(*conn, p);
        }
        return *conn;
    }

    std::unique_ptr<db::Connection> demo_, long_;
};

QTEST_MAIN(TstCatalogQueries)
#include "tst_catalog_queries.moc"
