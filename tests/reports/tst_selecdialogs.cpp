// Report selection dialogs created for one use and the dispatch by report code, on the demo office.

#include "data/datos.h"
#include "fakeprompts.h"
#include "platform/db/errors.h"
#include "platform/report/printer.h"
#include "platform/report/source.h"
#include "platform/report/textexport.h"
#include "reports/catalog.h"
#include "reports/dispatch.h"
#include "reports/reportbase.h"
#include "reports/tfrmprevrpt.h"
#include "reports/tfrmseleclector.h"
#include "reports/tfrmselecmesano.h"
#include "reports/tfrmselecmesanodoc.h"
#include "reports/tfrmselecmesesanoscont.h"
#include "reports/tfrmselecruta.h"
#include "testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace reports;

namespace {

// A report with the queries and parameters the dispatch may fill, to see what each code sets.
struct Sonda : TfrmQR {
    // Extra datasets, each declaring one parameter, so a dispatch that fills K, C or the two
    // period queries leaves a trace. The test only reads their parameters after llena and never
    // runs their SQL.
    db::Dataset K, C, QPeriodo1, QPeriodo2;
    // Built without a connection: dispatch() passes the Sonda to llena and parametros only, and
    // neither call needs a database here.
    Sonda()
        : TfrmQR(nullptr),
          K(nullptr, QStringLiteral("select :idRuta")),
          C(nullptr, QStringLiteral("select :idRuta")),
          QPeriodo1(nullptr, QStringLiteral("select :IdMesAno")),
          QPeriodo2(nullptr, QStringLiteral("select :IdMesAno"))
    {
        // Q names all six parameters any code may set, so whatever llena writes to Q shows up in
        // parametros; an unset one stays null and is left out.
        Q.setSql(QStringLiteral("select :idRuta, :idMesAno, :idLector, :idMesAno1, :idMesAno2, :Docum"));
        // The names given to addQuery are the ones ReportBase::query looks up, which is how
        // parametros and cumple reach these datasets.
        addQuery(QStringLiteral("K"), &K);
        addQuery(QStringLiteral("C"), &C);
        addQuery(QStringLiteral("QPeriodo1"), &QPeriodo1);
        addQuery(QStringLiteral("QPeriodo2"), &QPeriodo2);
    }
};

// "Query.param=value" for every parameter set, in a fixed order.
QString parametros(ReportBase &r)
{
    // The fixed order keeps the text readable. dispatch() sorts both lists before comparing, so
    // the order never decides a result.
    QStringList out;
    // A query the report lacks comes back null and is skipped; only non-null parameters are
    // printed. For Rpt9 the result is "Q.idRuta=7 Q.idMesAno=9".
    for (const char *nombre : {"Q", "K", "C", "QPeriodo1", "QPeriodo2"})
        if (db::Dataset *q = r.query(QLatin1String(nombre)))
            for (const QString &p : q->paramNames())
                if (!q->param(p).isNull())
                    out << QStringLiteral("%1.%2=%3").arg(QLatin1String(nombre), p, q->param(p).toString());
    // An empty string when nothing was set, which splits into an empty list.
    return out.join(QLatin1Char(' '));
}

// Does every expected "Query.param=value" (case-insensitive names; "Q.*" for all of Q) hold on a report?
// Parameters the report does not have are not asked for.
bool cumple(ReportBase &r, const QString &esperado, QString *fallo)
{
    // Each item is split at its first '.' and '='. "Q.Docum=A-12" gives query "Q", parameter
    // "Docum" and value "A-12". "Q.*=7" gives parameter "*", which checks every parameter of Q.
    for (const QString &item : esperado.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString consulta = item.section(QLatin1Char('.'), 0, 0);
        const QString param = item.section(QLatin1Char('.'), 1).section(QLatin1Char('='), 0, 0);
        const QString valor = item.section(QLatin1Char('='), 1);
        db::Dataset *q = r.query(consulta);
        // A missing query is not a failure: the real report may lack K, C or the period queries
        // that Sonda has.
        if (!q)
            continue;
        // Values are compared as text. A named parameter the query does not declare matches
        // nothing, so it passes.
        for (const QString &p : q->paramNames())
            if ((param == QLatin1String("*") || p.compare(param, Qt::CaseInsensitive) == 0)
                && q->param(p).toString() != valor) {
                *fallo = QStringLiteral("%1.%2 = %3").arg(consulta, p, q->param(p).toString());
                return false;
            }
    }
    // Also reached for an empty expectation.
    return true;
}

// A report whose detail names a field its query does not have: it cannot be laid out.
struct Roto : TfrmQR {
    // Takes the real connection so the query itself runs and only the layout fails.
    // reportThatCannotBeLaidOut expects the engine's message naming both the expression and the
    // element "mal".
    explicit Roto(db::Connection *c) : TfrmQR(c)
    {
        Q.setSql(QStringLiteral("select 1 as uno"));
        DetailBand1.addField(QStringLiteral("mal"), QStringLiteral("Q.no_existe"), QRectF(0, 0, 100, 17));
    }
};

// Returns the first visible top-level TfrmPrevRpt; hidden ones do not count. A null result is how
// the tests assert that no preview was opened.
QWidget *vistaPrevia()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmPrevRpt *>(w) && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

// Qt runs the private slots in their declaration order, so emptyLists, which swaps the data module
// for one on an empty database, runs after every test that needs the demo data.
class TstSelecDialogs : public QObject
{
    Q_OBJECT

    testdb::Params p_;
    // Owned by the test. It is deleted in cleanupTestCase and replaced in emptyLists; contexto()
    // reads it on every call, so dialogs built afterwards use the new one.
    TfrmDatos *d_ = nullptr;
    testdb::FakePrompts fake_;
    // Keeps fake_ installed as the prompt handler from initTestCase until cleanupTestCase.
    // Messages land in fake_.messages instead of opening boxes.
    std::unique_ptr<sys::ScopedPrompts> guard_;

    // The single value of an SQL query on the demo database, as text. The checks derive their
    // expected values from it rather than fixing them.
    QString uno(const QString &sql) { return testdb::value(p_, sql); }

    // The dialogs' lists from the data module; the reports with the program's preview window.
    ReportContext contexto() const
    {
        // Built fresh on each call, so it carries the current d_ and the current previewWindow.
        ReportContext ctx;
        ctx.datos = d_;
        ctx.preview = previewWindow;
        return ctx;
    }

private slots:
    void initTestCase()
    {
        // Installed first, so prompts raised while the database and data module are set up are
        // also captured.
        guard_ = std::make_unique<sys::ScopedPrompts>(fake_);
        // Set before the database and connection are made, so both reach the test server's port.
        qputenv("PGPORT", QByteArray::number(testdb::server().port));
        p_ = testdb::freshDemo(QStringLiteral("tst_reports_selec"));
        d_ = new TfrmDatos(p_.host, nullptr, p_.database);
        // Loads the data module's lists that the dialogs fill from.
        d_->RefrescaDatos();
    }
    void cleanupTestCase()
    {
        // The data module goes before the prompt guard, so anything it reports while closing is
        // still captured.
        delete d_;
        guard_.reset();
    }
    // Each test compares only the messages it raised itself.
    void init() { fake_.messages.clear(); }

    // Every code of the four dialogs: its dialog, report class, picture, period label and the
    // parameters it sets (route 7, chosen month 5, work month 9, reader-collector 3, from 2, to 4,
    // document "A-12").
    void dispatch_data()
    {
        // Dialogo and Logo are stored as int. Etiqueta says whether the report's MesAno label gets
        // the month text, and params is the expected parameter set for the sample choices.
        QTest::addColumn<int>("dialogo");
        QTest::addColumn<QString>("clase");
        QTest::addColumn<int>("logo");
        QTest::addColumn<bool>("etiqueta");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("titulo");   // what the report prints as its title
        const int ruta = int(Dialogo::Ruta), mes = int(Dialogo::MesAno), doc = int(Dialogo::MesAnoDoc),
                  lector = int(Dialogo::Lector);
        const int no = int(Logo::Ninguno), si = int(Logo::Principal), archivo = int(Logo::Archivo);
        // Route codes take the route plus the work month (9, IdMesAnoActual), not the chosen month
        // 5.
        const QString rutaTrabajo = "Q.idRuta=7 Q.idMesAno=9 K.idRuta=7";
        const QString elMes = "Q.idMesAno=5";
        const QString elDoc = "Q.idMesAno=5 Q.Docum=A-12";
        // The data tag is the report code itself; dispatch() reads it back with currentDataTag.
        QTest::newRow("Rpt2T") << ruta << "TfrmRpt2Tm" << no << false << rutaTrabajo
            << "R-1.1 RELACION DE RECIBOS DE COBRO EMITIDOS EN EL SECTOR RESIDENCIAL TARIFADO";
        QTest::newRow("Rpt2M") << ruta << "TfrmRpt2Mm" << no << false << rutaTrabajo
            << "R-1.2 RELACION DE RECIBOS DE COBRO EMITIDOS EN EL SECTOR RESIDENCIAL METRADO";
        QTest::newRow("Rpt9") << ruta << "TfrmRPT9" << no << false << "Q.idRuta=7 Q.idMesAno=9"
            << "R-4.1 SALDO POR CLIENTES EN LA CUENTA DE COBROS ANTICIPADOS AL CIERRE DEL MES";
        QTest::newRow("RptConsRuta") << ruta << "TfrmRptConsRuta" << si << false << "Q.idRuta=7 C.idRuta=7"
            << "R-9.1 INFORME DE CONSUMOS CLIENTES METRADOS POR RUTA";
        // Rpt8 writes the route into every parameter of Q, so all six read 7. On the real report
        // this becomes "Q.*=" plus the route.
        QTest::newRow("Rpt8") << ruta << "TfrmRpt8" << no << false
                              << "Q.idRuta=7 Q.idMesAno=7 Q.idLector=7 Q.idMesAno1=7 Q.idMesAno2=7 Q.Docum=7"
            << "R-3.1 RELACION DE CLIENTES PARALIZADOS";
        QTest::newRow("Rpt16") << ruta << "TfrmRpt16" << si << false << "Q.idRuta=7 Q.idMesAno=9"
            << "R-5.2 RELACIÓN DE CLIENTES CON CUENTAS POR COBRAR";
        QTest::newRow("Rpt7") << ruta << "TfrmRpt7" << no << false << "Q.idRuta=7"
            << "R-2.2 RELACIÓN DE CLIENTES METRADOS FACTURADOS POR CONSUMO PROMEDIO";
        QTest::newRow("Rpt3") << mes << "TfrmRpt3" << no << true << elMes
            << "R-1.3 RESUMEN OFICINA COMERCIAL DE RECIBOS EMITIDOS EN EL SECTOR RESIDENCIAL";
        QTest::newRow("Rpt3T") << mes << "TfrmRpt3T" << no << true << elMes
            << "R-1.3 RESUMEN OFICINA COMERCIAL DE RECIBOS EMITIDOS EN EL SECTOR RESIDENCIAL - TARIFADO";
        QTest::newRow("Rpt3M") << mes << "TfrmRpt3M" << no << true << elMes
            << "R-1.3 RESUMEN OFICINA COMERCIAL DE RECIBOS EMITIDOS EN EL SECTOR RESIDENCIAL - METRADO";
        QTest::newRow("RptVentas") << mes << "TfrmRptVentas1" << no << true << elMes
            << "R-2.1 RESUMEN OFICINA COMERCIAL DEL IMPORTE FACTURADO SECTOR RESIDENCIAL";
        QTest::newRow("RptVentasT") << mes << "TfrmRptVentas1T" << no << true << elMes
            << "R-2.1 RESUMEN OFICINA COMERCIAL FACTURADO SECTOR RESIDENCIAL - ACUEDUCTO TARIFADO";
        QTest::newRow("RptVentasM") << mes << "TfrmRptVentas1M" << no << true << elMes
            << "R-2.1 RESUMEN OFICINA COMERCIAL FACTURADO SECTOR RESIDENCIAL - ACUEDUCTO METRADO";
        QTest::newRow("RptVentasAl") << mes << "TfrmRptVentas1Al" << no << true << elMes
            << "R-2.1 RESUMEN OFICINA COMERCIAL FACTURADO SECTOR RESIDENCIAL - ALCANTARILLADO";
        QTest::newRow("RptResVentas") << mes << "TfrmRptVentas2" << no << false << elMes
            << "R-2.3 RESUMEN DE FACTURACIÓN";
        QTest::newRow("Rpt112") << mes << "TfrmRpt112" << archivo << true << elMes
            << "R-4.3 REPORTE DE INGRESOS A LA CUENTA DE COBROS ANTICIPADOS POR RUTAS";
        QTest::newRow("Rpt172") << mes << "TfrmRpt172" << si << true << elMes
            << "R-6.1 CANCELACIONES POR RUTAS";
        QTest::newRow("Rpt18") << doc << "TfrmRpt18" << si << false << elDoc
            << "R-7.1 DEPÓSITOS POR RECIBOS DE COBRO";
        QTest::newRow("Rpt19") << doc << "TfrmRpt19" << si << false << elDoc
            << "R-7.2 DEPÓSITOS POR COBRO ANTICIPADO";
        QTest::newRow("Rpt20") << doc << "TfrmRpt20" << si << false << elDoc
            << "R-6.2 CANCELACIONES";
        // The reader and both ends of the period; the two period queries name their parameter
        // IdMesAno.
        QTest::newRow("Rpt16X") << lector << "TfrmRpt16X" << si << false
                                << "Q.idLector=3 Q.idMesAno1=2 Q.idMesAno2=4 QPeriodo1.IdMesAno=2 QPeriodo2.IdMesAno=4"
            << "R-5.3 RELACIÓN DE RECIBOS PENDIENTES DE COBRO DEL LECTOR-COBRADOR:";
    }
    void dispatch()
    {
        QFETCH(int, dialogo);
        QFETCH(QString, clase);
        QFETCH(int, logo);
        QFETCH(bool, etiqueta);
        QFETCH(QString, params);
        QFETCH(QString, titulo);
        // The code under test is the row's tag.
        const QString codigo = QString::fromLatin1(QTest::currentDataTag());
        const Despacho *d = despacho(codigo);
        QVERIFY(d);
        QCOMPARE(d->codigo, codigo);
        QCOMPARE(int(d->dialogo), dialogo);
        QCOMPARE(d->clase, clase);
        QCOMPARE(int(d->logo), logo);
        QCOMPARE(d->etiquetaMes, etiqueta);
        // Looking up by class name must return the very same row as looking up by code.
        QCOMPARE(despacho(clase), d);

        // What the code fills, on a report that has every parameter a code may set.
        const int trabajo = IdMesAnoActual;
        // IdMesAnoActual is the work month. It is set to 9 so it cannot be confused with the
        // chosen month 5. No check sits before its restore, so a failing check cannot leave it
        // changed.
        IdMesAnoActual = 9;
        Eleccion e;
        // Distinct values (route 7, month 5, reader 3, from 2, to 4) show which choice fed each
        // parameter.
        e.ruta = 7, e.mes = 5, e.lector = 3, e.desde = 2, e.hasta = 4, e.documento = "A-12";
        Sonda sonda;
        d->llena(sonda, e);
        IdMesAnoActual = trabajo;
        QStringList got = parametros(sonda).split(' ', Qt::SkipEmptyParts),
                    want = params.split(' ', Qt::SkipEmptyParts);
        // Sorting both lists case-insensitively makes the comparison ignore the order parametros
        // uses.
        got.sort(Qt::CaseInsensitive);
        want.sort(Qt::CaseInsensitive);
        QCOMPARE(got, want);

        // The report itself.
        QVERIFY(despacho(clase) && despacho(clase)->clase == clase);
        Eleccion real;
        // Real choices from the demo data: the first route, the oldest month as both month and
        // start, the newest as end, the first reader, and document "1".
        real.ruta = uno("select min(idruta) from ruta").toInt();
        real.mes = real.desde = uno("select min(idmesano) from mesano").toInt();
        real.hasta = uno("select max(idmesano) from mesano").toInt();
        real.textoMes = uno("select mesano from qmesano order by idmesano limit 1");
        real.lector = uno("select min(idlector) from lectorcobrador").toInt();
        real.documento = "1";
        std::unique_ptr<ReportBase> r = preparaReporte(*d, real, d_->Conec);
        QVERIFY(r);
        QString fallo;
        QString realEsperado = params;
        // Turns the sample expectation into real values. With route 1 and work month 12,
        // "Q.idRuta=7 Q.idMesAno=9" becomes "Q.idRuta=1 Q.idMesAno=12".
        realEsperado.replace("=7", "=" + QString::number(real.ruta))
            .replace("=9", "=" + QString::number(IdMesAnoActual))
            .replace("=5", "=" + QString::number(real.mes))
            .replace("=3", "=" + QString::number(real.lector))
            .replace("=2", "=" + QString::number(real.desde))
            .replace("=4", "=" + QString::number(real.hasta))
            .replace("=A-12", "=1");
        // Rpt8 fills all of Q with the route whatever Q's parameters are called, so the check
        // covers every one.
        if (codigo == QLatin1String("Rpt8"))
            realEsperado = "Q.*=" + QString::number(real.ruta);
        // cumple skips queries the real report does not have, so only the ones it has are held to
        // the expectation.
        QVERIFY2(cumple(*r, realEsperado, &fallo), qPrintable(fallo));
        if (etiqueta) {
            // A row that fills the label must show the text of the chosen month.
            rpt::TextItem *l = r->QRep.textItem(QStringLiteral("MesAno"));
            QVERIFY(l);
            QCOMPARE(l->text(), real.textoMes);
        }
        // The launch puts the logo its row says: the main window's, none, or Logo.bmp (none here).
        ReportContext ctx = contexto();
        // A distinct 4x4 red picture as the main window's logo. The comparison can then tell
        // Logo::Principal rows, which must carry it, from the rest, which must hold an empty
        // image.
        ctx.logo = QImage(4, 4, QImage::Format_RGB32);
        ctx.logo.fill(Qt::red);
        r->prepare(ctx);
        QVERIFY(r->QRImage1);
        QCOMPARE(r->QRImage1->image(), logo == int(Logo::Principal) ? ctx.logo : QImage());
        // The prepared pages' exported lines are joined and whitespace is collapsed, so a title
        // broken across lines still matches. On failure the first 400 characters are shown.
        const QString texto = rpt::exportLines(r->QRep.prepared()).join(' ').simplified();
        QVERIFY2(texto.contains(titulo), qPrintable(texto.left(400)));
    }

    // Each class once; the 21 codes of the dialogs once each, every report without a code run
    // straight from its entry; an unknown key is refused with a message.
    void tableHasEveryCodeOnce()
    {
        QStringList codigos, clases;
        // Checks every row of the real table.
        for (const Despacho &d : tablaDespacho()) {
            if (!d.codigo.isEmpty())
                codigos << d.codigo;
            // A row has a code exactly when it has a dialog. Rows without a dialog are keyed by
            // class name only.
            QCOMPARE(d.codigo.isEmpty(), d.dialogo == Dialogo::Ninguno);
            QVERIFY(d.crea);
            QCOMPARE(despacho(d.clase), &d);   // the class name is the row's key too
            clases << d.clase;
        }
        // removeDuplicates returns how many it dropped, so 0 below means every code and every
        // class is unique.
        QCOMPARE(codigos.size(), 21);
        QCOMPARE(codigos.removeDuplicates(), 0);
        QCOMPARE(clases.removeDuplicates(), 0);
        QVERIFY(!despacho(QStringLiteral("RptNoExiste")));
        // Running an unknown key throws db::Error instead of doing nothing.
        QVERIFY_THROWS_EXCEPTION(db::Error, ejecutaReporte(QStringLiteral("RptNoExiste"), Eleccion(), contexto()));
    }

    // Months oldest first, the oldest selected (not the work month); routes once per showing.
    void firstEntries()
    {
        TfrmSelecMesAno m(contexto());
        QCOMPARE(m.windowTitle(), QStringLiteral("Selección de Datos"));
        QCOMPARE(m.CB1->count(), uno("select count(*) from mesano").toInt());
        QCOMPARE(m.CB1->currentIndex(), 0);
        QCOMPARE(m.CB1->currentText(), uno("select mesano from qmesano order by idmesano limit 1"));
        QCOMPARE(IdDeCombo(m.CB1, 0), uno("select min(idmesano) from mesano").toInt());
        // In the demo data the oldest month is not the work month, so a default to the work month
        // would fail here.
        QVERIFY(IdDeCombo(m.CB1, 0) != IdMesAnoActual);

        TfrmSelecRuta r(contexto());
        // Shown and hidden twice: a list refilled on each showing must not grow.
        for (int vez = 0; vez < 2; ++vez) {
            r.show();
            r.hide();
        }
        QCOMPARE(r.CB1->count(), uno("select count(*) from ruta").toInt());
        QCOMPARE(r.CB1->currentIndex(), 0);
        QCOMPARE(r.CB1->currentText(), uno("select min(idruta) from ruta"));
        // The data module's Ruta dataset is left closed after the list is filled.
        QVERIFY(!d_->Ruta->isOpen());

        TfrmSelecLector l(contexto());
        QCOMPARE(l.CB1->count(), uno("select count(*) from lectorcobrador").toInt());
        // The reader dialog's period combos both start at the oldest month, the same entry the
        // month dialog selects first.
        QCOMPARE(l.CB2->currentText(), m.CB1->itemText(0));
        QCOMPARE(l.CB3->currentText(), m.CB1->itemText(0));
    }

    // Closed documents of the chosen month, nothing selected; a month change empties the list.
    void documentList()
    {
        const QString mes1 = uno("select min(idmesano) from mesano");
        // Three vouchers for the oldest month. Two are closed (' 5' and '07'); one is still in
        // process ('99') and must be left out of the list.
        testdb::exec(p_, QStringLiteral("insert into pagoadel (idvalepagoadel, idmesano, vale, enproceso) values "
                                        "(9001, %1, ' 5', false), (9002, %1, '07', false), (9003, %1, '99', true)")
                             .arg(mes1));
        TfrmSelecMesAnoDoc dlg(contexto());
        // Set before show, which is when the list is filled.
        dlg.CodigoReporte = "Rpt19";
        dlg.show();
        QCOMPARE(dlg.CB2->count(), 2);
        QCOMPARE(dlg.CB2->currentIndex(), -1);
        QStringList textos{dlg.CB2->itemText(0), dlg.CB2->itemText(1)};
        // Sorted because the list order is not what is checked.
        textos.sort();
        QCOMPARE(textos, (QStringList{" 5", "07"}));
        // Each entry's data is the voucher text itself, leading space included.
        QCOMPARE(dlg.CB2->itemData(0).toString(), dlg.CB2->itemText(0));
        dlg.show();   // shown again: each document once
        QCOMPARE(dlg.CB2->count(), 2);

        // With no document selected the click only shows the message.
        dlg.BitBtn1->click();
        QCOMPARE(fake_.messages, QStringList{"Seleccione correctamente la Fecha o el documento"});

        // Choosing another month refills the list from that month, where there are no vouchers.
        dlg.CB1->setCurrentIndex(1);
        QCOMPARE(dlg.CB2->count(), 0);
        QCOMPARE(dlg.CB2->currentIndex(), -1);
        testdb::exec(p_, "delete from pagoadel where idvalepagoadel between 9001 and 9003");
    }

    // The contract: a text that is not a number is refused; a number shows its holder; the history
    // runs for the contract and the two months.
    void contractAndHistory()
    {
        int llamadas = 0, contrato = 0, desde = 0, hasta = 0;
        // Each run of the callback is counted, and the arguments it got are kept.
        TfrmSelecMesesAnosCont dlg(contexto(), [&](int c, int a, int b, QWidget *) {
            ++llamadas;
            contrato = c, desde = a, hasta = b;
        });
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Selección de datos"));
        dlg.show();
        // Typing "12a" raises the message and leaves the text selected, so the next keys replace
        // it.
        QTest::keyClicks(dlg.edCont, "12a");
        QCOMPARE(fake_.messages, QStringList{"El campo Contrato debe ser un valor numérico."});
        QCOMPARE(dlg.edCont->selectedText(), QStringLiteral("12a"));

        fake_.messages.clear();
        dlg.BitBtn1->click();
        QCOMPARE(fake_.messages, QStringList{"El campo Contrato debe ser un valor numérico."});
        dlg.edCont->clear();
        // An empty contract runs nothing either; only the call count is checked.
        dlg.BitBtn1->click();
        QCOMPARE(llamadas, 0);

        const QString numero = uno("select min(contrato) from contrato");
        // Typing a valid contract looks up its holder and shows the trimmed name.
        QTest::keyClicks(dlg.edCont, numero);
        QCOMPARE(dlg.lbNombre->text(), uno("select trim(nombre) from contrato where contrato = " + numero));
        // The last entry of CB2 is the newest month; CB1 keeps the oldest, giving a range from the
        // first month to the last.
        dlg.CB2->setCurrentIndex(dlg.CB2->count() - 1);
        fake_.messages.clear();
        dlg.BitBtn1->click();
        QVERIFY(fake_.messages.isEmpty());
        QCOMPARE(llamadas, 1);
        QCOMPARE(contrato, numero.toInt());
        QCOMPARE(desde, uno("select min(idmesano) from mesano").toInt());
        QCOMPARE(hasta, uno("select max(idmesano) from mesano").toInt());
    }

    // A preview opened from a dialog stays open, usable and keyed when the dialog is closed.
    void previewOutlivesTheDialog()
    {
        rpt::ScopedPreview ventana(previewWindow);
        QWidget principal;
        principal.show();
        // A two-row source in memory gives the report something to lay out without the database.
        rpt::TableSource src{{"n"}, {{1}, {2}}};
        rpt::Report report;
        report.setMainSource("Q", &src);
        report.band(rpt::BandType::Detail).addField("n", "Q.n", QRectF(0, 0, 100, 16));
        auto *dlg = new TfrmSelecMesesAnosCont(
            contexto(), [&](int, int, int, QWidget *parent) { report.preview(parent); }, &principal);
        // A QPointer turns null when the preview is deleted, which the last check relies on.
        QPointer<QWidget> prev;
        QWidget *padreAntes = nullptr, *padreDespues = nullptr;
        bool visible = false;
        // exec blocks, so each step runs from a zero timer on the next pass of whichever event
        // loop is spinning.
        QTimer::singleShot(0, [&] {
            dlg->edCont->setText(uno("select min(contrato) from contrato"));
            QTimer::singleShot(0, [&] {
                prev = vistaPrevia();
                if (!prev)
                    return;
                padreAntes = prev->parentWidget();
                dlg->BitBtn2->click();
                QTimer::singleShot(0, [&] {
                    // After BitBtn2 the preview must belong to principal, stay visible and outlive
                    // the hidden dialog.
                    padreDespues = prev->parentWidget();
                    visible = prev->isVisible() && !dlg->isVisible();
                    QTest::keyClick(prev, Qt::Key_Escape);
                });
            });
            // Clicked after queuing the inner step, so that step finds the preview the callback
            // opened with the dialog as its parent.
            dlg->BitBtn1->click();
        });
        // Returns once the dialog closes. The dialog was made with new, so it is freed here.
        dlg->exec();
        delete dlg;
        QVERIFY(padreAntes);
        QCOMPARE(padreDespues, &principal);
        QVERIFY(visible);
        QVERIFY(!prev);   // Esc reached it and it freed itself
    }

    // A report whose query fails: the error handler's message, no preview, the dialog stays.
    void failingQuery()
    {
        TfrmSelecMesAno dlg(contexto());
        dlg.CodigoReporte = "Rpt3";
        dlg.show();
        // With the table renamed, the report's query fails on the click. It is renamed back before
        // any check, so later tests still find it.
        testdb::exec(p_, "alter table recibo rename to recibo_fuera");
        dlg.BitBtn1->click();
        testdb::exec(p_, "alter table recibo_fuera rename to recibo");
        // Exactly one message, from the error handler.
        QCOMPARE(fake_.messages.size(), 1);
        QVERIFY(!vistaPrevia());
        QVERIFY(dlg.isVisible());
    }

    // A report that cannot be laid out, asked for from each dialog through its menu entry: the
    // engine's Spanish message, no preview, the dialog stays for another choice.
    void reportThatCannotBeLaidOut_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("dialogo");
        // One row per dialog kind, each using a code that opens that dialog.
        QTest::newRow("route") << "Rpt7" << int(Dialogo::Ruta);
        QTest::newRow("month") << "Rpt3" << int(Dialogo::MesAno);
        QTest::newRow("month and document") << "Rpt19" << int(Dialogo::MesAnoDoc);
        QTest::newRow("reader-collector") << "Rpt16X" << int(Dialogo::Lector);
    }
    void reportThatCannotBeLaidOut()
    {
        QFETCH(QString, codigo);
        QFETCH(int, dialogo);
        // ctx.catalogo points launch at this one-row table, so the code still opens its usual
        // dialog but builds Roto.
        const std::vector<Despacho> catalogo = {{QStringLiteral("Roto"),
                                                 [](db::Connection *c) { return std::make_unique<Roto>(c); }, codigo,
                                                 Dialogo(dialogo), Logo::Principal, false, nullptr}};
        ReportContext ctx = contexto();
        ctx.catalogo = &catalogo;
        const QString mes1 = uno("select min(idmesano) from mesano");
        // One voucher for the oldest month gives the document dialog an entry to select.
        testdb::exec(p_, QStringLiteral("insert into pagoadel (idvalepagoadel, idmesano, vale, enproceso) values "
                                        "(9001, %1, '5', false)").arg(mes1));
        QStringList mensajes;
        bool sigueAbierto = false, sinVista = false;
        // launch shows the dialog modally, so the timer finds it as the active modal widget. If
        // there is none, nothing is recorded and the checks fail.
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TfrmSelecDialogo *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            if (auto *doc = qobject_cast<TfrmSelecMesAnoDoc *>(dlg))
                doc->CB2->setCurrentIndex(0);
            dlg->BitBtn1->click();
            mensajes = fake_.messages;
            sigueAbierto = dlg->isVisible();
            sinVista = !vistaPrevia();
            // Closing lets launch return so the checks can run.
            dlg->close();
        });
        launch(codigo, ctx);
        testdb::exec(p_, "delete from pagoadel where idvalepagoadel = 9001");
        QCOMPARE(mensajes, QStringList{"Error en la expresión «Q.no_existe»: no existe el campo «Q.no_existe». "
                                       "(elemento «mal»)"});
        QVERIFY(sigueAbierto);
        QVERIFY(sinVista);
    }

    // Empty lists: each dialog's message, nothing run.
    void emptyLists()
    {
        // From here on the data module reads an empty database. cleanupTestCase deletes this one.
        delete d_;
        const testdb::Params vacia = testdb::fresh(QStringLiteral("tst_reports_selec_vacia"));
        d_ = new TfrmDatos(vacia.host, nullptr, vacia.database);
        TfrmSelecRuta r(contexto());
        // The route and document dialogs are shown before the click, since their lists are filled
        // on showing.
        r.show();
        r.BitBtn1->click();
        TfrmSelecMesAno m(contexto());
        m.BitBtn1->click();
        TfrmSelecMesAnoDoc doc(contexto());
        doc.CodigoReporte = "Rpt18";
        doc.show();
        doc.BitBtn1->click();
        TfrmSelecLector l(contexto());
        l.BitBtn1->click();
        int llamadas = 0;
        TfrmSelecMesesAnosCont h(contexto(), [&](int, int, int, QWidget *) { ++llamadas; });
        // "1" is numeric, so only the empty month list can stop the run.
        h.edCont->setText("1");
        h.BitBtn1->click();
        // One message per click, in click order.
        QCOMPARE(fake_.messages, (QStringList{"Debe seleccionar correctamente la Ruta",
                                              "Debe seleccionar correctamente la Fecha",
                                              "Seleccione correctamente la Fecha o el documento",
                                              "Debe seleccionar correctamente el Lector",
                                              "Debe seleccionar correctamente la Fecha"}));
        QCOMPARE(llamadas, 0);
    }
};

// Creates the application object and runs the slots in order.
QTEST_MAIN(TstSelecDialogs)
#include "tst_selecdialogs.moc"
