// The reading history R-8.3: which rows, in which order, the exact totals, and the month lists of
// its dialog.
#include "billing/contracts/readinghistory.h"
#include "billing/contracts/tfrmselecmesesanoscont1.h"
#include "closingpreview.h"
#include "contractfixture.h"
#include "data/datos.h"
#include "platform/report/printer.h"
#include "platform/report/textexport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace billing;

class TstHistory : public QObject {
    Q_OBJECT
    testdb::Params p;

    // Contract 100 had meter 9 (uninstalled in month 12) and has meter 10 since; contract 200 has
    // history of its own that must not show.
    void history()
    {
        testdb::exec(p, QStringLiteral(R"(
insert into metro (idmetro, idmesanoini, contrato, idtipometro, numeroserie, idmesanofin)
values (9, 5, 100, 1, 'VIEJO-9', 12), (20, 5, 200, 1, 'OTRO-20', 0);
insert into mesano values (10, 10, '2024');
insert into metro_consumo values
  (9, 10, 4, 500, 10.10, 2.53),
  (9, 11, 4, 512, 12.20, 3.05),
  (10, 12, 4, 100, 0.30, 0.08),
  (20, 11, 2, 40, 99, 99);
)"));
    }

private slots:
    void init()
    {
        p = testdb::fresh(QStringLiteral("tst_history"));
        fixture::load(p);
        history();
    }

    void rowsAndTotals_data()
    {
        QTest::addColumn<int>("ini");
        QTest::addColumn<int>("fin");
        QTest::addColumn<QStringList>("lines"); // serial/month
        QTest::addColumn<QString>("consumo");
        QTest::addColumn<QString>("importe");
        QTest::newRow("both meters in month order") << 10 << 13
            << QStringList{"VIEJO-9/Octubre", "VIEJO-9/Noviembre", "A-10/Diciembre"} << "22.6" << "5.66";
        QTest::newRow("one month") << 11 << 11 << QStringList{"VIEJO-9/Noviembre"} << "12.2" << "3.05";
        QTest::newRow("work month has no history") << 13 << 13 << QStringList() << "0" << "0.00";
        QTest::newRow("from after to") << 12 << 10 << QStringList() << "0" << "0.00";
    }

    void rowsAndTotals()
    {
        QFETCH(int, ini);
        QFETCH(int, fin);
        QFETCH(QStringList, lines);
        QFETCH(QString, consumo);
        QFETCH(QString, importe);
        fixture::Editor e(p);
        TfrmRptHistoMetrado rpt(&e.conn);
        rpt.setRange(100, ini, fin);
        QVERIFY_THROWS_NO_EXCEPTION(rpt.prepare(reports::ReportContext()));
        QStringList got;
        for (rpt.Q.first(); !rpt.Q.eof(); rpt.Q.next())
            got << rpt.Q.value(QStringLiteral("numeroserie")).toString() + '/'
                    + rpt.Q.value(QStringLiteral("mes")).toString();
        QCOMPARE(got, lines);
        QCOMPARE(rpt.totals().consumo, consumo);
        QCOMPARE(rpt.totals().importe, importe);
        // Prepared again (as printing from the preview does), the totals do not grow.
        QVERIFY_THROWS_NO_EXCEPTION(rpt.prepare(reports::ReportContext()));
        QCOMPARE(rpt.totals().importe, importe);
        QCOMPARE(rpt.QRep.textItem(QStringLiteral("TotalImporte"))->text(), importe);
        QVERIFY(rpt.QRep.prepared().pageCount() >= 1);
    }

    // On the report base: the office header and end mark, no report title; from the contract editor
    // the logo stays empty, launched as the reports launch it the logo shows.
    void onTheReportBase()
    {
        fixture::Editor e(p);
        QImage logo(10, 10, QImage::Format_RGB32);
        logo.fill(Qt::red);
        rpt::PreparedReport shown;
        reports::ReportContext ctx;
        ctx.logo = logo;
        ctx.header = [] {
            reports::ReportHeader h;
            h.empresa = QStringLiteral("EMPRESA DE ACUEDUCTO Y ALCANTARILLADO DEL CENTRO");
            h.mesAno = QStringLiteral("Diciembre/2024");
            return h;
        };
        ctx.preview = testdb::closingPreview([&shown](const rpt::PreparedReport &pages) { shown = pages; });
        auto images = [&shown] {
            QList<QImage> out;
            for (const rpt::Page &page : shown.pages)
                for (const rpt::Element &el : page.elements)
                    if (el.kind == rpt::Element::Image)
                        out << el.image;
            return out;
        };
        {
            TfrmSelecMesesAnosCont1 editorDialog(&e.conn, ctx);
            editorDialog.launch(100, 10, 13);
            QCOMPARE(shown.pageCount(), 1);
            QVERIFY(images().isEmpty());
            QVERIFY(shown.title.isEmpty());
            QStringList text;
            for (const QString &l : rpt::exportLines(shown))
                text << l.simplified();
            QVERIFY2(text.contains(QStringLiteral("Empresa de Acueductos y Alcantarillado: EMPRESA DE ACUEDUCTO Y "
                                                  "ALCANTARILLADO DEL CENTRO Diciembre/2024")),
                     qPrintable(text.join('\n')));
            QVERIFY(text.contains(QStringLiteral("R-8.3 Histórico del Sistema Metrado")));
            QVERIFY(text.contains(QStringLiteral("Totales 22.6 5.66")));
            QCOMPARE(text.last(), QStringLiteral("qrlcp"));
        }
        {
            // Its parameters set by name and run as any report of the base: the totals after the
            // queries open, the logo of the context.
            TfrmRptHistoMetrado rpt(&e.conn);
            rpt.setParam(QStringLiteral("contrato"), 100);
            rpt.setParam(QStringLiteral("idMesAnoIni"), 10);
            rpt.setParam(QStringLiteral("idMesAnoFin"), 13);
            rpt.run(ctx);
            QCOMPARE(rpt.QRImage1->image(), logo);
            QCOMPARE(images(), QList<QImage>{logo});
            QCOMPARE(rpt.totals().importe, QStringLiteral("5.66"));
        }
    }

    // The dialog's month lists follow the months of the database at each showing, and a bad
    // contract number or missing month is refused before any report.
    void dialog()
    {
        fixture::Editor e(p);
        TfrmSelecMesesAnosCont1 dlg(&e.conn, reports::ReportContext());
        QList<QList<int>> launched;
        dlg.launch = [&](int c, int a, int b) { launched << QList<int>{c, a, b}; };
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        const QStringList &messages = fake.messages;

        dlg.show();
        QCOMPARE(dlg.CB1->count(), 4);
        QCOMPARE(dlg.CB1->itemText(0), QStringLiteral("Octubre/2024"));
        dlg.hide();
        testdb::exec(p, QStringLiteral("insert into mesano values (14, 2, '2025')"));
        dlg.show();
        QCOMPARE(dlg.CB2->count(), 5);

        dlg.edCont->setText(QStringLiteral("100"));
        dlg.CB1->setCurrentIndex(1);
        dlg.CB2->setCurrentIndex(3);
        dlg.BitBtn1->click();
        QCOMPARE(launched, (QList<QList<int>>{{100, 11, 13}}));
        QVERIFY(dlg.isVisible()); // stays open after the report

        dlg.CB1->setCurrentIndex(-1);
        dlg.BitBtn1->click();
        dlg.CB1->setCurrentIndex(0);
        dlg.edCont->setText(QStringLiteral("1x"));
        dlg.BitBtn1->click();
        QCOMPARE(launched.size(), 1);
        QCOMPARE(messages, (QStringList{QStringLiteral("Debe seleccionar correctamente la Fecha"),
                                        QStringLiteral("Debe escribir un número de Contrato válido.")}));
    }
};

QTEST_MAIN(TstHistory)
#include "tst_history.moc"
