// The list report built at run time: column widths and positions, totals, page texts, and the
// grid's current row after printing from a browse window.

#include "fixture.h"

#include "forms/reportedinamico.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/report/textexport.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

namespace {

// Takes the pages handed to the preview and closes the window at once.
struct PreviewCapture {
    // What the printer prepared, kept after its window is gone so the tests can read it.
    rpt::PreparedReport pages;
    int shown = 0;
    // Called with the printer when the report is previewed; the widget it returns is closed and
    // deleted on the next turn of the event loop, so no preview window stays open.
    rpt::ScopedPreview window{[this](rpt::ReportPrinter *printer) -> QWidget * {
        pages = printer->pages();
        ++shown;
        auto *w = new QWidget;
        QTimer::singleShot(0, w, [w] {
            w->close();
            w->deleteLater();
        });
        return w;
    }};
    // The prepared pages as lines of text, which hasLine searches.
    QStringList text() const { return rpt::exportLines(pages); }
};

// True when one single line holds every part in the given order, each searched after the end of
// the one before: {"3", "O'Neil"} matches "3  O'Neil ..." but not "O'Neil  3". No lines gives
// false.
bool hasLine(const QStringList &lines, const QStringList &parts)
{
    for (const QString &l : lines) {
        int at = 0;
        bool all = true;
        for (const QString &p : parts) {
            at = l.indexOf(p, at);
            if (at < 0) {
                all = false;
                break;
            }
            at += p.size();
        }
        if (all)
            return true;
    }
    return false;
}

} // namespace

class TstListReport : public QObject
{
    Q_OBJECT

    testdb::Params p_;
    // The connection lives for the whole run; the dataset is rebuilt in each init so widths and
    // visibility changed by one test do not carry into the next.
    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::Dataset> ds_;

private slots:
    void initTestCase()
    {
        p_ = testdb::fresh(QStringLiteral("tst_forms_listreport"));
        conn_ = fixture::connect(p_);
        fixture::createCatalog(p_);
    }

    void init()
    {
        ds_ = std::make_unique<db::Dataset>(conn_.get(), QStringLiteral("select * from catalogo order by id"));
        ds_->open();
        // Width 20 gives nombre a 160-wide column; its tag adds no total because the field is
        // text, unlike importe and cantidad.
        ds_->fieldByName("nombre").setDisplayWidth(20).setTag(1);   // a tag on text adds no total
        ds_->fieldByName("importe").setTag(1);
        ds_->fieldByName("cantidad").setTag(1);
        // Hiding activo leaves five printed columns.
        ds_->fieldByName("activo").setVisible(false);
    }

    void datasetColumnsAndTotals()
    {
        PreviewCapture cap;
        TfrmReporteDinamico rep;
        // 8 is the gap between columns, as the expected positions show: 0 + 80 + 8 = 88, 88 + 160
        // + 8 = 256, 256 + 117 + 8 = 381, 381 + 96 + 8 = 485.
        rep.MuestraDataSet(ds_.get(), QStringLiteral("Catálogo de prueba"), 8, false);
        QCOMPARE(cap.shown, 1);
        // The report renames the dataset to DSName, the name its total expressions refer to.
        QCOMPARE(ds_->objectName(), QStringLiteral("DSName"));

        struct Want {
            const char *campo;
            double x, ancho;
            bool total;
        };
        // id: 2-char name, width 10 -> 80; nombre 20 -> 160; fecha_emision: 13-char name beats 10 -> 117;
        // importe 12 -> 96; cantidad 10 -> 80 (8-char name). Gap 8.
        const Want want[] = {{"id", 0, 80, false},          {"nombre", 88, 160, false},
                             {"fecha_emision", 256, 117, false}, {"importe", 381, 96, true},
                             {"cantidad", 485, 80, true}};
        const auto &cols = rep.columnas();
        QCOMPARE(int(cols.size()), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(cols[size_t(i)].campo, QString::fromLatin1(want[i].campo));
            QCOMPARE(cols[size_t(i)].x, want[i].x);
            QCOMPARE(cols[size_t(i)].ancho, want[i].ancho);
            QCOMPARE(cols[size_t(i)].total, want[i].total);
        }
        const rpt::TextItem *total = rep.report().textItem(QStringLiteral("Total_importe"));
        QVERIFY(total);
        QCOMPARE(total->text(), QStringLiteral("sum(DSName.importe)"));
        // Two decimals for the floating importe, none for the integer cantidad.
        QCOMPARE(total->mask(), QStringLiteral("0.00"));
        QCOMPARE(rep.report().textItem(QStringLiteral("Total_cantidad"))->mask(), QStringLiteral("0"));
        // The totals band has a line above it.
        QVERIFY(rep.report().band(rpt::BandType::Summary).frameTop());

        QCOMPARE(cap.pages.orientation, QPageLayout::Portrait);
        QCOMPARE(cap.pages.title, QStringLiteral("Catálogo de prueba"));
        const QStringList lines = cap.text();
        // Date and page number stand on one line, date first.
        QVERIFY2(hasLine(lines, {QDate::currentDate().toString("dd/MM/yyyy"), "Página # 1"}), qPrintable(lines.join('\n')));
        QVERIFY(hasLine(lines, {"Catálogo de prueba"}));
        QVERIFY(hasLine(lines, {"id", "nombre", "fecha_emision", "importe", "cantidad"}));
        QVERIFY(hasLine(lines, {"3", "O'Neil", "01/03/2024", "5.75", "5"}));
        QVERIFY(hasLine(lines, {"4", "Omega", "100.00", "6"}));
        // 117.10 is the sum of importe and 25 that of cantidad.
        QVERIFY2(hasLine(lines, {"117.10", "25"}), qPrintable(lines.join('\n')));   // exact to the cent
    }

    // Columns wider together than the paper are narrowed in proportion with their texts: nothing past
    // the right margin, the last column still printed, totals kept.
    void wideColumnsFitThePage()
    {
        ds_->fieldByName("nombre").setDisplayWidth(60);
        ds_->fieldByName("importe").setDisplayWidth(40);
        PreviewCapture cap;
        TfrmReporteDinamico rep;
        rep.MuestraDataSet(ds_.get(), QStringLiteral("Ancho"), 20, false);
        // Letter paper 215.9 mm wide less two 12.7 mm margins leaves 190.5 mm, converted to report
        // units.
        const double printable = rpt::mm(215.9 - 2 * 12.7);
        const auto &cols = rep.columnas();
        QCOMPARE(int(cols.size()), 5);
        QVERIFY(cols.back().x + cols.back().ancho <= printable + 1e-6);
        // Ending within one unit of the margin shows the columns were scaled to fill the width,
        // not cut at it.
        QVERIFY(cols.back().x + cols.back().ancho > printable - 1);   // scaled, not just cut
        for (size_t i = 1; i < cols.size(); ++i)
            QVERIFY(cols[i].x >= cols[i - 1].x + cols[i - 1].ancho);
        const rpt::TextItem *v = rep.report().textItem(QStringLiteral("Dat_cantidad"));
        // Each value's right edge lies on its column's right edge.
        QCOMPARE(v->geometry().right(), cols.back().x + cols.back().ancho);
        QVERIFY(rep.report().textItem(QStringLiteral("Total_importe")));
        // Texts shrink with their columns instead of breaking: a date stays on its line.
        QVERIFY(hasLine(cap.text(), {QStringLiteral("Alfa"), QStringLiteral("05/01/2024"), QStringLiteral("10.10"),
                                     QStringLiteral("3")}));
        QVERIFY(hasLine(cap.text(), {QStringLiteral("117.10"), QStringLiteral("25")}));
        // The text shrinks below 10 points to fit the narrower columns.
        QVERIFY(v->font()->pointSizeF() < 10);
    }

    void emptyDatasetPrintsTitleOnly()
    {
        PreviewCapture cap;
        // With every field hidden there are no columns, yet the report still prints one page with
        // title and page number.
        for (db::Field *f : ds_->fields())
            f->setVisible(false);
        TfrmReporteDinamico rep;
        rep.MuestraDataSet(ds_.get(), QStringLiteral("Sin columnas"), 5, true);
        QVERIFY(rep.columnas().empty());
        QCOMPARE(cap.pages.pageCount(), 1);
        QVERIFY(hasLine(cap.text(), {"Sin columnas"}));
        QVERIFY(hasLine(cap.text(), {"Página # 1"}));
    }

    void printingFromBrowseKeepsCurrentRow()
    {
        fixture::Recorder rec;
        PreviewCapture cap;
        forms::TfrmBaseMostrar w;
        w.LlenarGrid(ds_.get());
        w.show();
        // Moves nombre to visual position 3, so the grid shows id, fecha_emision, importe, nombre,
        // cantidad, the order the printed titles are checked in.
        w.DBGrid1->horizontalHeader()->moveSection(1, 3);   // nombre printed after importe
        w.DBGrid1->setColumnWidth(0, 50);
        // The current row before printing, checked again after it.
        QVERIFY(ds_->locate(QStringLiteral("id"), 3));
        // Checked orientation makes the report landscape.
        w.CheckOrientacion->setChecked(true);
        w.CheckJust->setChecked(true);
        w.edTitulo->setText(QStringLiteral("Listado"));
        w.SpinEspacio->setValue(4);
        w.DBGrid1->setFocus();
        // Ctrl+P on the grid starts the printing.
        QTest::keyClick(w.DBGrid1, Qt::Key_P, Qt::ControlModifier);
        QVERIFY2(rec.errors.isEmpty(), qPrintable(rec.errors.join('\n')));
        QCOMPARE(cap.shown, 1);
        QCOMPARE(ds_->value("id").toInt(), 3);
        QCOMPARE(cap.pages.orientation, QPageLayout::Landscape);
        const QStringList lines = cap.text();
        QVERIFY(hasLine(lines, {"Listado"}));
        QVERIFY2(hasLine(lines, {"id", "fecha_emision", "importe", "nombre", "cantidad"}), qPrintable(lines.join('\n')));
        QVERIFY(hasLine(lines, {"117.10", "25"}));
        // Closes the browse window.
        w.reject();
    }
};

QTEST_MAIN(TstListReport)
#include "tst_listreport.moc"
