// A detail of several columns: rows across the page with a partial last line, group footers and the
// summary below it, a page break between lines; a text shrunk to fit its item instead of cut; a
// table column that shrinks as a whole; table columns fitted to the line by their texts.

#include "platform/report/report.h"
#include "platform/report/source.h"
#include "platform/report/textexport.h"

#include <QApplication>
#include <QSet>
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

// The text elements printed by the items of a group (or by one item when `group` names none).
QVector<Element> printedBy(const Report &r, const QString &group)
{
    QVector<Element> out;
    for (const Page &p : r.prepared().pages)
        for (const Element &e : p.elements)
            if (e.kind == Element::Text) {
                const QString name = r.prepared().itemName(e);
                const TextItem *t = r.textItem(name);
                if (t && (t->shrinkGroup() == group || name == group))
                    out << e;
            }
    return out;
}

QSet<double> sizesOf(const QVector<Element> &els)
{
    QSet<double> sizes;
    for (const Element &e : els)
        sizes << e.font.pointSizeF();
    return sizes;
}

// A table source that counts the walks over its rows.
class CountingSource : public TableSource {
public:
    using TableSource::TableSource;
    void first() override
    {
        ++walks;
        TableSource::first();
    }
    int walks = 0;
};

// A table of four columns: contract and amount keep their widths, name and address grow; with a
// title over name and address in the title band when `span` is given, word-wrapped.
struct FittedTable {
    CountingSource src{{"contrato", "nombre", "direccion", "importe"}};
    Report r;
    explicit FittedTable(const QString &span = {})
    {
        r.setMainSource("Q", &src);
        Band &h = r.band(BandType::ColumnHeader);
        Band &d = r.band(BandType::Detail);
        const struct { const char *title, *field; double x, w; bool grow; Qt::Alignment align; } cols[] = {
            {"Contrato", "contrato", 0, 60, false, Qt::AlignRight}, {"Nombre", "nombre", 66, 120, true, Qt::AlignLeft},
            {"Dirección", "direccion", 192, 100, true, Qt::AlignLeft}, {"Importe", "importe", 298, 70, false, Qt::AlignRight}};
        ColumnRow row;
        for (const auto &c : cols) {
            const QString group = QString::fromLatin1(c.field);
            TextItem *title = h.addLabel(QStringLiteral("t_") + c.field, QString::fromUtf8(c.title), QRectF(c.x, 0, c.w, 16));
            TextItem *field = d.addField(QStringLiteral("d_") + c.field, c.field, QRectF(c.x, 0, c.w, 16),
                                         group == "importe" ? "0.00" : "");
            for (TextItem *t : {title, field}) {
                t->setAlignment(c.align | Qt::AlignTop);
                t->setShrinkToFit(true);
                t->setShrinkGroup(group);
            }
            row.columns.push_back({group, c.grow});
        }
        if (!span.isEmpty()) {
            TextItem *t = r.band(BandType::Title).addLabel("span", span, QRectF(66, 0, 226, 16));
            t->setWordWrap(true);
            t->setShrinkGroup("span");
            row.spans.push_back({"span", 1, 2});
        }
        r.addColumnRow(row);
    }
    double line() const
    {
        const Page &p = r.prepared().pages.first();
        return p.size.width() - p.margins.left() - p.margins.right();
    }
    QRectF box(const QString &field) const
    {
        const QRectF b = printedBy(r, field).first().rect;
        return b.translated(-r.prepared().pages.first().margins.left(), 0);
    }
};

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

    // A column whose widest name does not fit prints every row and its title in the one smaller
    // size, on the baseline of the other columns; a shrinking item alone keeps one size too.
    void columnShrinksAsAWhole()
    {
        TableSource src({"nombre", "importe", "nota"},
                        {{"Ana", 1.5, "corta"}, {"MARÍA DE LOS ÁNGELES FERNÁNDEZ", 20, "una nota bastante larga"},
                         {"Luis", 3, "otra"}});
        Report r;
        r.setMainSource("Q", &src);
        Band &h = r.band(BandType::ColumnHeader);
        Band &d = r.band(BandType::Detail);
        TextItem *title = h.addLabel("titulo", "Nombre", QRectF(0, 0, 150, 16));
        TextItem *name = d.addField("nombre", "nombre", QRectF(0, 0, 150, 16));
        for (TextItem *t : {title, name}) {
            t->setShrinkToFit(true);
            t->setShrinkGroup("col");
        }
        d.addField("importe", "importe", QRectF(160, 0, 60, 16), "0.00")->setShrinkToFit(true);
        d.addField("nota", "nota", QRectF(230, 0, 80, 16))->setShrinkToFit(true);
        QVERIFY2(r.prepare(), qPrintable(r.errorString()));

        const QVector<Element> column = printedBy(r, "col");
        QCOMPARE(column.size(), 4);
        QCOMPARE(sizesOf(column).size(), 1);
        QVERIFY(column.first().font.pointSizeF() < 10);
        for (const Element &e : column)
            QVERIFY2(!e.text.endsWith(QChar(0x2026)) && e.advance <= 150.5, qPrintable(e.text));
        QCOMPARE(sizesOf(printedBy(r, "importe")), QSet<double>{10});
        const QVector<Element> notes = printedBy(r, "nota");
        QCOMPARE(sizesOf(notes).size(), 1);
        QVERIFY(notes.first().font.pointSizeF() < 10);
        // Row by row the smaller names stand on the amounts' baseline.
        const QVector<Element> amounts = printedBy(r, "importe");
        for (int i = 0; i < 3; ++i)
            QVERIFY(qAbs(column[i + 1].baseline - amounts[i].baseline) < 0.01);
    }

    // The rows are walked once: the sizes and places that depend on the widest texts of the columns
    // are set once the pages are laid out. Only a wrapped text over fitted columns that breaks into
    // another number of lines at their width changes the bands' heights, and has the rows walked
    // again with the columns in place.
    void rowsWalkedOnce_data()
    {
        QTest::addColumn<QString>("span");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<int>("walks");
        QTest::addColumn<int>("spanLines");
        const QString longName = QString("MARÍA DE LOS ÁNGELES FERNÁNDEZ RODRÍGUEZ ").repeated(2);
        QTest::newRow("room to spare") << QString() << "Ana Flat" << 1 << 0;
        QTest::newRow("short of room") << QString() << longName << 1 << 0;
        QTest::newRow("title over the columns") << "Cliente" << "Ana Flat" << 1 << 1;
        QTest::newRow("title on two lines, short of room") << "Nombre y dirección\ndel cliente" << longName << 1 << 2;
        QTest::newRow("title on one line once fitted") << "Nombre y dirección del cliente del servicio de acueducto"
                                                       << "Ana Flat" << 2 << 1;
    }

    void rowsWalkedOnce()
    {
        QFETCH(QString, span);
        QFETCH(QString, nombre);
        QFETCH(int, walks);
        QFETCH(int, spanLines);
        FittedTable t(span);
        for (int i = 0; i < 300; ++i)
            t.src.addRow({1000 + i, i == 150 ? nombre : QString("Eva %1").arg(i), "Calle 5", 3.25});
        QVERIFY2(t.r.prepare(), qPrintable(t.r.errorString()));
        QCOMPARE(t.src.walks, walks);
        QCOMPARE(t.r.layoutPasses(), walks);
        QVERIFY(t.r.prepared().pageCount() > 1);
        // The title's lines span the fitted columns, above their titles.
        const QVector<Element> lines = printedBy(t.r, "span");
        QCOMPARE(lines.size(), spanLines);
        const QRectF n = t.box("nombre"), d = t.box("direccion");
        for (const Element &e : lines) {
            const QRectF b = e.rect.translated(-t.r.prepared().pages.first().margins.left(), 0);
            QVERIFY(qAbs(b.left() - n.left()) < 0.01 && qAbs(b.right() - d.right()) < 0.01);
            QVERIFY(e.advance <= b.width() + 0.5);
            QVERIFY(e.rect.bottom() <= printedBy(t.r, "t_nombre").first().rect.top() + 0.01);
        }
    }

    // The growing columns take what the line leaves them by their texts' widths; the others keep
    // theirs, give up what their texts leave free when the line is short, or take what their texts
    // need when it is not.
    void columnsFitTheLine_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<double>("importe");
        QTest::addColumn<bool>("smaller");   // the growing columns print smaller
        QTest::newRow("room to spare") << "Ana Flat" << "Calle 1" << 12.5 << false;
        QTest::newRow("short of room") << QString("MARÍA DE LOS ÁNGELES FERNÁNDEZ RODRÍGUEZ ").repeated(2)
                                       << "AVENIDA DEL PUERTO NO. 106 ENTRE MARTÍ Y MACEO" << 12.5
                                       << true;
        QTest::newRow("an amount wider than its column") << "Ana Flat" << "Calle 1" << 123456789012.5 << false;
    }

    void columnsFitTheLine()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, direccion);
        QFETCH(double, importe);
        QFETCH(bool, smaller);
        FittedTable t;
        t.src.addRow({1001, nombre, direccion, importe});
        t.src.addRow({7, "Eva", "Calle 5", 3});
        QVERIFY2(t.r.prepare(), qPrintable(t.r.errorString()));

        // Order kept, the gaps as laid out or a character "0" when that is wider; the table reaches
        // the end of the line.
        const QRectF c = t.box("contrato"), n = t.box("nombre"), d = t.box("direccion"), i = t.box("importe");
        QCOMPARE(c.left(), 0.0);
        const double gap = qMax(6.0, textAdvance(t.r.font(), "0"));
        QVERIFY(qAbs(n.left() - c.right() - gap) < 0.01 && qAbs(d.left() - n.right() - gap) < 0.01);
        QVERIFY(qAbs(i.left() - d.right() - gap) < 0.01);
        QVERIFY(qAbs(i.right() - t.line()) < 0.5);
        // Nothing is cut, nothing reaches out of its column; the growing columns share one ratio.
        for (const QString &col : {"contrato", "nombre", "direccion", "importe"})
            for (const Element &e : printedBy(t.r, col)) {
                QVERIFY2(!e.text.endsWith(QChar(0x2026)), qPrintable(e.text));
                QVERIFY2(e.advance <= e.rect.width() + 0.5, qPrintable(col + ": " + e.text));
            }
        const double sizeN = printedBy(t.r, "nombre").first().font.pointSizeF();
        const double sizeD = printedBy(t.r, "direccion").first().font.pointSizeF();
        QCOMPARE(sizeN < 10, smaller);
        QVERIFY(qAbs(sizeN - sizeD) <= 0.5);
        QCOMPARE(sizesOf(printedBy(t.r, "importe")), QSet<double>{10});
        if (!smaller && importe < 1000)
            QCOMPARE(i.width(), 70.0);
        if (smaller)
            QVERIFY(c.width() < 60);   // the contracts leave their spare width to the names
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
