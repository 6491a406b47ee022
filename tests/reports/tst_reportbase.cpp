// The base report: header texts from the office and the work month, an empty period still printing
// its header, title, column headers and zero totals, the invisible end mark "qrlcp" on a text line
// of its own, and the launch sequence (logo, period label, parameters, queries, preview).

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/report/textexport.h"
#include "reports/reportbase.h"

#include "closingpreview.h"
#include "testconn.h"
#include "testdb.h"

#include <QPainter>
#include <QPointer>
#include <QtTest>

using namespace reports;

namespace {

// Picks the period with the highest IdMesAno and labels it as month/year. With the test data that
// is row 11, "Marzo/2024".
const char *kMaxIdMesAno =
    "SELECT MesAno.IdMesAno AS IdMesAno, MesAno.IdMes AS IdMes, MesAno.Ano AS Ano, Meses.Mes || '/' || MesAno.Ano AS MesAno "
    "FROM Meses INNER JOIN MesAno ON Meses.IdMes = MesAno.IdMes "
    "WHERE (((MesAno.IdMesAno)=(SELECT Max(MesAno.IdMesAno) AS MaxDeIdMesAno FROM MesAno)));";

// A small report over the payments of one month: amounts per row and their total.
struct PaymentReport : TfrmQR {
    // Lists the payments of the period given as :IdMesAno, one row per voucher. The summary sums
    // the amounts and counts the rows.
    explicit PaymentReport(db::Connection *c) : TfrmQR(c)
    {
        Q.setSql(QStringLiteral("select vale, importe from pago where idmesano = :IdMesAno order by vale"));
        Titulo->setText(QStringLiteral("R-9.9 PAGOS DEL MES"));
        // Holds the period label. Its text stays "MesAno" unless setMesAno replaces it, which only
        // launchSequence does.
        TitleBand1.addLabel(QStringLiteral("MesAno"), QStringLiteral("MesAno"), QRectF(600, 6, 140, 20));
        ColumnHeaderBand1.addLabel(QStringLiteral("lVale"), QStringLiteral("Vale"), QRectF(0, 2, 60, 17));
        ColumnHeaderBand1.addLabel(QStringLiteral("lImporte"), QStringLiteral("Importe"), QRectF(200, 2, 100, 17))
            ->setAlignment(Qt::AlignRight);
        DetailBand1.addField(QStringLiteral("vale"), QStringLiteral("Q.vale"), QRectF(0, 0, 60, 17));
        // The amount is shown with two decimals, like the total.
        DetailBand1.addField(QStringLiteral("importe"), QStringLiteral("importe"), QRectF(200, 0, 100, 17),
                             QStringLiteral("0.00"))
            ->setAlignment(Qt::AlignRight);
        SummaryBand1.addLabel(QStringLiteral("lTotal"), QStringLiteral("Total"), QRectF(0, 2, 60, 17));
        SummaryBand1.addExpression(QStringLiteral("total"), QStringLiteral("SUM(Q.importe)"), QRectF(200, 2, 100, 17),
                                   QStringLiteral("0.00"))
            ->setAlignment(Qt::AlignRight);
        // COUNT counts the detail rows, so an empty period prints 0.
        SummaryBand1.addExpression(QStringLiteral("cuenta"), QStringLiteral("COUNT"), QRectF(320, 2, 60, 17));
    }
};

// Trims and collapses inner spaces so that column gaps of any width compare as a single space, as
// in "Vale Importe".
QStringList lines(const rpt::PreparedReport &r)
{
    QStringList out;
    for (const QString &l : rpt::exportLines(r))
        out << l.trimmed().simplified();
    return out;
}

} // namespace

class TstReportBase : public QObject {
    Q_OBJECT

    testdb::Params p_;
    db::Connection conn_;
    ReportHeader header_;

private slots:
    void initTestCase()
    {
        // Period 10 (February) has three payments and period 11 (March) has none. The amounts sum
        // to 12345678901.53, checked to the cent.
        p_ = testdb::fresh(QStringLiteral("tst_reports_reportbase"), QStringLiteral("template1"));
        testdb::exec(p_, QStringLiteral(
            "create table oficina (idoficina smallint, idprovincia smallint, provincia char(20), idempresa smallint,"
            " empresa varchar(50), idueb smallint, ueb varchar(50), idmunicipio smallint, municipio varchar(20),"
            " prefoliada boolean not null default false, foliada boolean not null default false);"
            "insert into oficina values (27, 1, 'Pinar', 3, 'Acueducto Provincial Pinar', 4, 'UEB Consolación',"
            " 8, 'Consolación', false, false);"
            "create table meses (idmes smallint primary key, mes varchar(12));"
            "insert into meses values (1, 'Enero'), (2, 'Febrero'), (3, 'Marzo');"
            "create table mesano (idmesano integer primary key, idmes smallint, ano varchar(4));"
            "insert into mesano values (10, 2, '2024'), (11, 3, '2024');"
            "create table pago (vale integer primary key, idmesano integer, importe numeric(14,2));"
            "insert into pago values (1, 10, 0.10), (2, 10, 0.20), (3, 10, 12345678901.23);"));
        testdb::configure(conn_, p_);

        db::Dataset ofic(&conn_, QStringLiteral("Select * from Oficina"));
        db::Dataset maxIdMesAno(&conn_, QString::fromLatin1(kMaxIdMesAno));
        ofic.open();
        maxIdMesAno.open();
        // The header is read once and shared by every test.
        header_ = readReportHeader(ofic, maxIdMesAno);
    }

    void headerFromTheOffice()
    {
        QCOMPARE(header_.empresa, QStringLiteral("Acueducto Provincial Pinar"));
        QCOMPARE(header_.ueb, QStringLiteral("UEB Consolación"));
        QCOMPARE(header_.municipio, QStringLiteral("Consolación"));
        QCOMPARE(header_.idOficina, QStringLiteral("27"));
        QCOMPARE(header_.mesAno, QStringLiteral("Marzo/2024"));

        // Both the unopened dataset and the empty one give blank fields instead of failing.
        db::Dataset closed(&conn_, QStringLiteral("Select * from Oficina"));
        db::Dataset empty(&conn_, QStringLiteral("Select * from Oficina where false"));
        empty.open();
        const ReportHeader blank = readReportHeader(closed, empty);
        QVERIFY(blank.empresa.isEmpty() && blank.mesAno.isEmpty() && blank.idOficina.isEmpty());
    }

    // The base layout alone, and a period with no rows: header, title, column headers, zero totals.
    void emptyPeriodPrintsEverything()
    {
        PaymentReport r(&conn_);
        QCOMPARE(r.QRep.page().marginsMm, QMarginsF(10, 10, 10, 10));
        QCOMPARE(r.QRep.font().family(), QStringLiteral("Arial"));
        QVERIFY(r.QRep.printIfEmpty());
        r.setHeader(header_);
        // Parameter names match regardless of case: "idmesano" fills :IdMesAno. Period 11 has no
        // payments.
        r.setParam(QStringLiteral("idmesano"), 11);
        r.openQueries();
        QVERIFY(r.Q.isEmpty());
        QVERIFY_THROWS_NO_EXCEPTION(r.prepare(ReportContext()));
        const rpt::PreparedReport &pages = r.QRep.prepared();
        QCOMPARE(pages.pageCount(), 1);
        const QStringList text = lines(pages);
        QVERIFY2(text.value(0).startsWith(QLatin1String(
                     "Empresa de Acueductos y Alcantarillado: Acueducto Provincial Pinar")),
                 qPrintable(text.join('\n')));
        QVERIFY(text.value(0).endsWith(QLatin1String("Marzo/2024")));
        QCOMPARE(text.value(1), QStringLiteral("UEB: UEB Consolación Municipio: Consolación Oficina: 27"));
        // The period label keeps its default text here because setMesAno is never called.
        QVERIFY(text.contains(QStringLiteral("R-9.9 PAGOS DEL MES MesAno")));
        QVERIFY(text.contains(QStringLiteral("Vale Importe")));
        QVERIFY2(text.contains(QStringLiteral("Total 0.00 0")), qPrintable(text.join('\n')));
        // The end mark "qrlcp" is the last exported line even when there are no rows.
        QCOMPARE(text.last(), QStringLiteral("qrlcp"));
    }

    // The end mark is exported on its own last line, never painted; totals stay exact.
    void endMarkInTextNeverOnPaper()
    {
        PaymentReport r(&conn_);
        r.setHeader(header_);
        r.setParam(QStringLiteral("IdMesAno"), 10);
        QVERIFY_THROWS_NO_EXCEPTION(r.prepare(ReportContext()));
        const rpt::PreparedReport &pages = r.QRep.prepared();
        const QStringList text = lines(pages);
        // 12345678901.23 + 0.10 + 0.20 = 12345678901.53 over 3 rows.
        QVERIFY2(text.contains(QStringLiteral("Total 12345678901.53 3")), qPrintable(text.join('\n')));
        QCOMPARE(text.last(), QStringLiteral("qrlcp"));
        QCOMPARE(text.filter(QStringLiteral("qrlcp")).size(), 1);

        // The page drawn without the mark is the same picture, pixel for pixel.
        rpt::PreparedReport without = pages;
        // Copies the pages and strips the mark from the last page. Exactly one such element must
        // exist, drawn in white.
        rpt::Page &last = without.pages.last();
        int removed = 0;
        for (int i = last.elements.size() - 1; i >= 0; --i)
            if (last.elements[i].kind == rpt::Element::Text && last.elements[i].text == QLatin1String("qrlcp")) {
                QCOMPARE(last.elements[i].color, QColor(Qt::white));
                last.elements.remove(i);
                ++removed;
            }
        QCOMPARE(removed, 1);
        const int n = pages.pageCount() - 1;
        // Both the rendered page image and painting directly at scale 1 must match the copy
        // without the mark.
        QCOMPARE(pages.pageImage(n, 2.0), without.pageImage(n, 2.0));
        QImage onScreen(816, 1056, QImage::Format_ARGB32);
        onScreen.fill(Qt::white);
        QPainter p(&onScreen);
        pages.render(n, &p, 1.0);
        p.end();
        QImage onScreenWithout(816, 1056, QImage::Format_ARGB32);
        onScreenWithout.fill(Qt::white);
        QPainter p2(&onScreenWithout);
        without.render(n, &p2, 1.0);
        p2.end();
        QCOMPARE(onScreen, onScreenWithout);
    }

    // Launch: logo, period label, header, parameters by name, queries reopened, preview until closed.
    void launchSequence()
    {
        QImage logo(20, 20, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        int previews = 0;
        QStringList seen;
        ReportContext ctx;
        ctx.logo = logo;
        // The header comes from the work month, Marzo/2024, while the period label gets
        // Febrero/2024 from setMesAno.
        ctx.header = [this] { return header_; };
        ctx.preview = testdb::closingPreview([&](const rpt::PreparedReport &pages) {
            ++previews;
            seen = rpt::exportLines(pages);
        });

        PaymentReport r(&conn_);
        db::Dataset meses(&conn_, QStringLiteral("select count(*) as n from pago where idmesano = :idMesAno"));
        r.addQuery(QStringLiteral("QMeses"), &meses);
        r.SummaryBand1.addExpression(QStringLiteral("n"), QStringLiteral("QMeses.n"), QRectF(400, 2, 60, 17));
        r.setParam(QStringLiteral("IDMESANO"), 10);
        QCOMPARE(meses.param(QStringLiteral("idMesAno")).toInt(), 10);
        r.setMesAno(QStringLiteral("Febrero/2024"));
        // run opens both queries, lays out the pages and hands them to the preview exactly once.
        r.run(ctx);
        QCOMPARE(previews, 1);
        QCOMPARE(r.QRImage1->image(), logo);
        QCOMPARE(r.QRep.textItem(QStringLiteral("MesAno"))->text(), QStringLiteral("Febrero/2024"));
        QVERIFY(meses.isOpen() && r.Q.isOpen());
        const QString all = seen.join('\n');
        QVERIFY2(all.contains(QLatin1String("Marzo/2024")), qPrintable(all));   // the work month in the header
        QVERIFY(all.contains(QLatin1String("Febrero/2024")));                  // the chosen period in its label
        QVERIFY(all.contains(QLatin1String("12345678901.53")));

        // A query that fails raises the database's error and previews nothing.
        r.Q.setSql(QStringLiteral("select * from no_existe"));
        // A failing query throws db::Error before any preview, so the count stays 1.
        QVERIFY_THROWS_EXCEPTION(db::Error, r.run(ctx));
        QCOMPARE(previews, 1);

        // So do pages that cannot be laid out, with the engine's Spanish message.
        r.Q.setSql(QStringLiteral("select vale, importe from pago where idmesano = :IdMesAno order by vale"));
        // An expression naming a missing field makes layout throw db::Error. Its message names the
        // expression and the element "mal", and no preview happens.
        r.SummaryBand1.addExpression(QStringLiteral("mal"), QStringLiteral("Q.no_existe"), QRectF(480, 2, 60, 17));
        try {
            r.run(ctx);
            QFAIL("laid out");
        } catch (const db::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Error en la expresión «Q.no_existe»: no existe el campo "
                                                 "«Q.no_existe». (elemento «mal»)"));
        }
        QCOMPARE(previews, 1);
    }
};

QTEST_MAIN(TstReportBase)
#include "tst_reportbase.moc"
