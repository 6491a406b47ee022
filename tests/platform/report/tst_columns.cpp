// A detail of several columns: rows across the page with a partial last line, group footers and the
// summary below it, a page break between lines; a text shrunk to fit its item instead of cut.

#include "platform/report/report.h"
#include "platform/report/source.h"
#include "platform/report/textexport.h"

#include <QApplication>
#include <QtTest>

using namespace rpt;

namespace {

QStringList simplified(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : lines)
        if (!l.trimmed().isEmpty())
            out << l.simplified();
    return out;
}

// Five across: folio and amount of each row, a footer per collector with its count and sum.
void fiveAcross(Report &r, TableSource &src)
{
    r.setMainSource("Q", &src);
    Band &d = r.band(BandType::Detail);
    d.setColumns(5);
    d.setHeight(18);
    d.addField("folio", "folio", QRectF(0, 0, 70, 17));
    d.addField("importe", "importe", QRectF(72, 0, 60, 17), "0.00")->setAlignment(Qt::AlignRight);
    Group &g = r.addGroup("Q.lector");
    g.footer().setHeight(20);
    g.footer().addExpression("n", "COUNT", QRectF(0, 0, 60, 17));
    g.footer().addExpression("s", "SUM(importe)", QRectF(72, 0, 60, 17), "0.00");
    r.band(BandType::Summary).addLabel("fin", "Fin", QRectF(0, 0, 60, 17));
}

} // namespace

class TstColumns : public QObject {
    Q_OBJECT

private slots:
    void rowsAcross_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("partial last line") << 7
            << QStringList{"F1 1.00 F2 2.00 F3 3.00 F4 4.00 F5 5.00", "F6 6.00 F7 7.00", "7 28.00", "Fin"};
        QTest::newRow("one full line") << 5 << QStringList{"F1 1.00 F2 2.00 F3 3.00 F4 4.00 F5 5.00", "5 15.00", "Fin"};
        QTest::newRow("none") << 0 << QStringList{"Fin"};
    }

    void rowsAcross()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, expected);
        TableSource src({"lector", "folio", "importe"});
        for (int i = 1; i <= rows; ++i)
            src.addRow({1, QStringLiteral("F%1").arg(i), i});
        Report r;
        fiveAcross(r, src);
        QVERIFY(r.prepare());
        QCOMPARE(simplified(exportLines(r.prepared())), expected);
    }

    // Each group closes its last line; the next group starts at the first column.
    void groupsCloseTheirLine()
    {
        TableSource src({"lector", "folio", "importe"});
        src.addRow({1, "A1", 1});
        src.addRow({1, "A2", 2});
        src.addRow({2, "B1", 3});
        Report r;
        fiveAcross(r, src);
        QVERIFY(r.prepare());
        QCOMPARE(simplified(exportLines(r.prepared())),
                 (QStringList{"A1 1.00 A2 2.00", "2 3.00", "B1 3.00", "1 3.00", "Fin"}));
        const Page &p = r.prepared().pages.first();
        double b1x = -1;
        for (const Element &e : p.elements)
            if (e.text == "B1")
                b1x = e.rect.x();
        QCOMPARE(b1x, p.margins.left());
    }

    // Lines that do not fit go to the next page whole, with all their columns.
    void pageBreakBetweenLines()
    {
        TableSource src({"lector", "folio", "importe"});
        for (int i = 1; i <= 400; ++i)
            src.addRow({1, QStringLiteral("F%1").arg(i), 1});
        Report r;
        fiveAcross(r, src);
        QVERIFY(r.prepare());
        QVERIFY(r.prepared().pageCount() >= 2);
        for (const Page &p : r.prepared().pages) {
            QMap<double, int> perLine;
            for (const Element &e : p.elements)
                if (e.kind == Element::Text && e.text.startsWith('F'))
                    ++perLine[e.baseline];
            for (int n : perLine)
                QVERIFY(n == 5 || &p == &r.prepared().pages.last());
        }
    }

    // A shrinking text prints whole in a smaller size; another is cut at its width.
    void shrinkToFit()
    {
        Report r;
        Band &t = r.band(BandType::Title);
        const QString company = "EMPRESA DE ACUEDUCTO Y ALCANTARILLADO DEL CENTRO";
        t.addLabel("cut", company, QRectF(0, 0, 240, 17));
        t.addLabel("fit", company, QRectF(0, 20, 240, 17))->setShrinkToFit(true);
        QVERIFY(r.prepare());
        QStringList texts;
        for (const Element &e : r.prepared().pages.first().elements)
            if (e.kind == Element::Text) {
                texts << e.text;
                QVERIFY(e.advance <= 240.5);
            }
        QCOMPARE(texts.size(), 2);
        QVERIFY(texts[0].size() < company.size());
        QCOMPARE(texts[1], company);
    }
};

QTEST_MAIN(TstColumns)
#include "tst_columns.moc"
