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
    db::Dataset K, C, QPeriodo1, QPeriodo2;
    Sonda()
        : TfrmQR(nullptr),
          K(nullptr, QStringLiteral("select :idRuta")),
          C(nullptr, QStringLiteral("select :idRuta")),
          QPeriodo1(nullptr, QStringLiteral("select :IdMesAno")),
          QPeriodo2(nullptr, QStringLiteral("select :IdMesAno"))
    {
        Q.setSql(QStringLiteral("select :idRuta, :idMesAno, :idLector, :idMesAno1, :idMesAno2, :Docum"));
        addQuery(QStringLiteral("K"), &K);
        addQuery(QStringLiteral("C"), &C);
        addQuery(QStringLiteral("QPeriodo1"), &QPeriodo1);
        addQuery(QStringLiteral("QPeriodo2"), &QPeriodo2);
    }
};

// "Query.param=value" for every parameter set, in a fixed order.
QString parametros(TfrmQR &r)
{
    QStringList out;
    for (const char *nombre : {"Q", "K", "C", "QPeriodo1", "QPeriodo2"})
        if (db::Dataset *q = r.query(QLatin1String(nombre)))
            for (const QString &p : q->paramNames())
                if (!q->param(p).isNull())
                    out << QStringLiteral("%1.%2=%3").arg(QLatin1String(nombre), p, q->param(p).toString());
    return out.join(QLatin1Char(' '));
}

// Does every expected "Query.param=value" (case-insensitive names; "Q.*" for all of Q) hold on a report?
// Parameters the report does not have are not asked for.
bool cumple(TfrmQR &r, const QString &esperado, QString *fallo)
{
    for (const QString &item : esperado.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString consulta = item.section(QLatin1Char('.'), 0, 0);
        const QString param = item.section(QLatin1Char('.'), 1).section(QLatin1Char('='), 0, 0);
        const QString valor = item.section(QLatin1Char('='), 1);
        db::Dataset *q = r.query(consulta);
        if (!q)
            continue;
        for (const QString &p : q->paramNames())
            if ((param == QLatin1String("*") || p.compare(param, Qt::CaseInsensitive) == 0)
                && q->param(p).toString() != valor) {
                *fallo = QStringLiteral("%1.%2 = %3").arg(consulta, p, q->param(p).toString());
                return false;
            }
    }
    return true;
}

QWidget *vistaPrevia()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmPrevRpt *>(w) && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

class TstSelecDialogs : public QObject
{
    Q_OBJECT

    testdb::Params p_;
    TfrmDatos *d_ = nullptr;
    testdb::FakePrompts fake_;
    std::unique_ptr<sys::ScopedPrompts> guard_;

    QString uno(const QString &sql) { return testdb::value(p_, sql); }

private slots:
    void initTestCase()
    {
        guard_ = std::make_unique<sys::ScopedPrompts>(fake_);
        qputenv("PGPORT", QByteArray::number(testdb::server().port));
        p_ = testdb::freshDemo(QStringLiteral("tst_reports_selec"));
        d_ = new TfrmDatos(p_.host, nullptr, p_.database);
        d_->RefrescaDatos();
    }
    void cleanupTestCase()
    {
        delete d_;
        guard_.reset();
    }
    void init() { fake_.messages.clear(); }

    // Every code of the four dialogs: its dialog, report class, picture, period label and the
    // parameters it sets (route 7, chosen month 5, work month 9, reader-collector 3, from 2, to 4,
    // document "A-12").
    void dispatch_data()
    {
        QTest::addColumn<int>("dialogo");
        QTest::addColumn<QString>("clase");
        QTest::addColumn<int>("logo");
        QTest::addColumn<bool>("etiqueta");
        QTest::addColumn<QString>("params");
        const int ruta = int(Dialogo::Ruta), mes = int(Dialogo::MesAno), doc = int(Dialogo::MesAnoDoc),
                  lector = int(Dialogo::Lector);
        const int no = int(Logo::Ninguno), si = int(Logo::Principal), archivo = int(Logo::Archivo);
        const QString rutaTrabajo = "Q.idRuta=7 Q.idMesAno=9 K.idRuta=7";
        const QString elMes = "Q.idMesAno=5";
        const QString elDoc = "Q.idMesAno=5 Q.Docum=A-12";
        QTest::newRow("Rpt2T") << ruta << "TfrmRpt2Tm" << no << false << rutaTrabajo;
        QTest::newRow("Rpt2M") << ruta << "TfrmRpt2Mm" << no << false << rutaTrabajo;
        QTest::newRow("Rpt9") << ruta << "TfrmRPT9" << no << false << "Q.idRuta=7 Q.idMesAno=9";
        QTest::newRow("RptConsRuta") << ruta << "TfrmRptConsRuta" << si << false << "Q.idRuta=7 C.idRuta=7";
        QTest::newRow("Rpt8") << ruta << "TfrmRpt8" << no << false
                              << "Q.idRuta=7 Q.idMesAno=7 Q.idLector=7 Q.idMesAno1=7 Q.idMesAno2=7 Q.Docum=7";
        QTest::newRow("Rpt16") << ruta << "TfrmRpt16" << si << false << "Q.idRuta=7 Q.idMesAno=9";
        QTest::newRow("Rpt7") << ruta << "TfrmRpt7" << no << false << "Q.idRuta=7";
        QTest::newRow("Rpt3") << mes << "TfrmRpt3" << no << true << elMes;
        QTest::newRow("Rpt3T") << mes << "TfrmRpt3T" << no << true << elMes;
        QTest::newRow("Rpt3M") << mes << "TfrmRpt3M" << no << true << elMes;
        QTest::newRow("RptVentas") << mes << "TfrmRptVentas1" << no << true << elMes;
        QTest::newRow("RptVentasT") << mes << "TfrmRptVentas1T" << no << true << elMes;
        QTest::newRow("RptVentasM") << mes << "TfrmRptVentas1M" << no << true << elMes;
        QTest::newRow("RptVentasAl") << mes << "TfrmRptVentas1Al" << no << true << elMes;
        QTest::newRow("RptResVentas") << mes << "TfrmRptVentas2" << no << false << elMes;
        QTest::newRow("Rpt112") << mes << "TfrmRpt112" << archivo << true << elMes;
        QTest::newRow("Rpt172") << mes << "TfrmRpt172" << si << true << elMes;
        QTest::newRow("Rpt18") << doc << "TfrmRpt18" << si << false << elDoc;
        QTest::newRow("Rpt19") << doc << "TfrmRpt19" << si << false << elDoc;
        QTest::newRow("Rpt20") << doc << "TfrmRpt20" << si << false << elDoc;
        QTest::newRow("Rpt16X") << lector << "TfrmRpt16X" << si << false
                                << "Q.idLector=3 Q.idMesAno1=2 Q.idMesAno2=4 QPeriodo1.IdMesAno=2 QPeriodo2.IdMesAno=4";
    }
    void dispatch()
    {
        QFETCH(int, dialogo);
        QFETCH(QString, clase);
        QFETCH(int, logo);
        QFETCH(bool, etiqueta);
        QFETCH(QString, params);
        const QString codigo = QString::fromLatin1(QTest::currentDataTag());
        const Despacho *d = despacho(codigo);
        QVERIFY(d);
        QCOMPARE(int(d->dialogo), dialogo);
        QCOMPARE(d->clase, clase);
        QCOMPARE(int(d->logo), logo);
        QCOMPARE(d->etiquetaMes, etiqueta);
        QVERIFY(d->titulo.startsWith(QStringLiteral("R-")));

        // What the code fills, on a report that has every parameter a code may set.
        const int trabajo = IdMesAnoActual;
        IdMesAnoActual = 9;
        Eleccion e;
        e.ruta = 7, e.mes = 5, e.lector = 3, e.desde = 2, e.hasta = 4, e.documento = "A-12";
        Sonda sonda;
        d->llena(sonda, e);
        IdMesAnoActual = trabajo;
        QStringList got = parametros(sonda).split(' ', Qt::SkipEmptyParts),
                    want = params.split(' ', Qt::SkipEmptyParts);
        got.sort(Qt::CaseInsensitive);
        want.sort(Qt::CaseInsensitive);
        QCOMPARE(got, want);

        // The report itself, once the program has it.
        QCOMPARE(reporteDisponible(codigo), reportClasses().contains(clase));
        if (!reporteDisponible(codigo)) {
            QVERIFY(!preparaReporte(codigo, e, d_->Conec));
            return;
        }
        Eleccion real;
        real.ruta = uno("select min(idruta) from ruta").toInt();
        real.mes = real.desde = uno("select min(idmesano) from mesano").toInt();
        real.hasta = uno("select max(idmesano) from mesano").toInt();
        real.textoMes = uno("select mesano from qmesano order by idmesano limit 1");
        real.lector = uno("select min(idlector) from lectorcobrador").toInt();
        real.documento = "1";
        std::unique_ptr<TfrmQR> r = preparaReporte(codigo, real, d_->Conec);
        QVERIFY(r);
        QString fallo;
        QString realEsperado = params;
        realEsperado.replace("=7", "=" + QString::number(real.ruta))
            .replace("=9", "=" + QString::number(IdMesAnoActual))
            .replace("=5", "=" + QString::number(real.mes))
            .replace("=3", "=" + QString::number(real.lector))
            .replace("=2", "=" + QString::number(real.desde))
            .replace("=4", "=" + QString::number(real.hasta))
            .replace("=A-12", "=1");
        if (codigo == QLatin1String("Rpt8"))
            realEsperado = "Q.*=" + QString::number(real.ruta);
        QVERIFY2(cumple(*r, realEsperado, &fallo), qPrintable(fallo));
        if (etiqueta) {
            rpt::TextItem *l = r->QRep.textItem(QStringLiteral("MesAno"));
            QVERIFY(l);
            QCOMPARE(l->text(), real.textoMes);
        }
        QVERIFY(r->prepare());
        const QString texto = rpt::exportLines(r->QRep.prepared()).join(' ').simplified();
        QVERIFY2(texto.contains(d->titulo.simplified()), qPrintable(texto.left(400)));
    }

    void tableHasEveryCodeOnce()
    {
        QStringList codigos;
        for (const Despacho &d : tablaDespacho())
            codigos << d.codigo;
        QCOMPARE(codigos.size(), 21);
        QCOMPARE(codigos.removeDuplicates(), 0);
        QVERIFY(!despacho(QStringLiteral("RptNoExiste")));
        QVERIFY(!preparaReporte(QStringLiteral("RptNoExiste"), Eleccion(), d_->Conec));
    }

    // Months oldest first, the oldest selected (not the work month); routes once per showing.
    void firstEntries()
    {
        TfrmSelecMesAno m(d_);
        QCOMPARE(m.windowTitle(), QStringLiteral("Selección de Datos"));
        QCOMPARE(m.CB1->count(), uno("select count(*) from mesano").toInt());
        QCOMPARE(m.CB1->currentIndex(), 0);
        QCOMPARE(m.CB1->currentText(), uno("select mesano from qmesano order by idmesano limit 1"));
        QCOMPARE(IdDeCombo(m.CB1, 0), uno("select min(idmesano) from mesano").toInt());
        QVERIFY(IdDeCombo(m.CB1, 0) != IdMesAnoActual);

        TfrmSelecRuta r(d_);
        for (int vez = 0; vez < 2; ++vez) {
            r.show();
            r.hide();
        }
        QCOMPARE(r.CB1->count(), uno("select count(*) from ruta").toInt());
        QCOMPARE(r.CB1->currentIndex(), 0);
        QCOMPARE(r.CB1->currentText(), uno("select min(idruta) from ruta"));
        QVERIFY(!d_->Ruta->isOpen());

        TfrmSelecLector l(d_);
        QCOMPARE(l.CB1->count(), uno("select count(*) from lectorcobrador").toInt());
        QCOMPARE(l.CB2->currentText(), m.CB1->itemText(0));
        QCOMPARE(l.CB3->currentText(), m.CB1->itemText(0));
    }

    // Closed documents of the chosen month, nothing selected; a month change empties the list.
    void documentList()
    {
        const QString mes1 = uno("select min(idmesano) from mesano");
        testdb::exec(p_, QStringLiteral("insert into pagoadel (idvalepagoadel, idmesano, vale, enproceso) values "
                                        "(9001, %1, ' 5', false), (9002, %1, '07', false), (9003, %1, '99', true)")
                             .arg(mes1));
        TfrmSelecMesAnoDoc dlg(d_);
        dlg.CodigoReporte = "Rpt19";
        dlg.show();
        QCOMPARE(dlg.CB2->count(), 2);
        QCOMPARE(dlg.CB2->currentIndex(), -1);
        QStringList textos{dlg.CB2->itemText(0), dlg.CB2->itemText(1)};
        textos.sort();
        QCOMPARE(textos, (QStringList{" 5", "07"}));
        QCOMPARE(dlg.CB2->itemData(0).toString(), dlg.CB2->itemText(0));
        dlg.show();   // shown again: each document once
        QCOMPARE(dlg.CB2->count(), 2);

        dlg.BitBtn1->click();
        QCOMPARE(fake_.messages, QStringList{"Seleccione correctamente la Fecha o el documento"});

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
        TfrmSelecMesesAnosCont dlg(d_, [&](int c, int a, int b, QWidget *) {
            ++llamadas;
            contrato = c, desde = a, hasta = b;
        });
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Selección de datos"));
        dlg.show();
        QTest::keyClicks(dlg.edCont, "12a");
        QCOMPARE(fake_.messages, QStringList{"El campo Contrato debe ser un valor numérico."});
        QCOMPARE(dlg.edCont->selectedText(), QStringLiteral("12a"));

        fake_.messages.clear();
        dlg.BitBtn1->click();
        QCOMPARE(fake_.messages, QStringList{"El campo Contrato debe ser un valor numérico."});
        dlg.edCont->clear();
        dlg.BitBtn1->click();
        QCOMPARE(llamadas, 0);

        const QString numero = uno("select min(contrato) from contrato");
        QTest::keyClicks(dlg.edCont, numero);
        QCOMPARE(dlg.lbNombre->text(), uno("select trim(nombre) from contrato where contrato = " + numero));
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
        registerPreview();
        QWidget principal;
        principal.show();
        rpt::TableSource src{{"n"}, {{1}, {2}}};
        rpt::Report report;
        report.setMainSource("Q", &src);
        report.band(rpt::BandType::Detail).addField("n", "Q.n", QRectF(0, 0, 100, 16));
        auto *dlg = new TfrmSelecMesesAnosCont(d_, [&](int, int, int, QWidget *parent) { report.preview(parent); },
                                               &principal);
        QPointer<QWidget> prev;
        QWidget *padreAntes = nullptr, *padreDespues = nullptr;
        bool visible = false;
        QTimer::singleShot(0, [&] {
            dlg->edCont->setText(uno("select min(contrato) from contrato"));
            QTimer::singleShot(0, [&] {
                prev = vistaPrevia();
                if (!prev)
                    return;
                padreAntes = prev->parentWidget();
                dlg->BitBtn2->click();
                QTimer::singleShot(0, [&] {
                    padreDespues = prev->parentWidget();
                    visible = prev->isVisible() && !dlg->isVisible();
                    QTest::keyClick(prev, Qt::Key_Escape);
                });
            });
            dlg->BitBtn1->click();
        });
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
        if (!reporteDisponible(QStringLiteral("Rpt3")))
            QSKIP("R-1.3 is not in the catalogue yet");
        registerPreview();
        TfrmSelecMesAno dlg(d_);
        dlg.CodigoReporte = "Rpt3";
        dlg.show();
        testdb::exec(p_, "alter table recibo rename to recibo_fuera");
        dlg.BitBtn1->click();
        testdb::exec(p_, "alter table recibo_fuera rename to recibo");
        QCOMPARE(fake_.messages.size(), 1);
        QVERIFY(!vistaPrevia());
        QVERIFY(dlg.isVisible());
    }

    // Empty lists: each dialog's message, nothing run.
    void emptyLists()
    {
        delete d_;
        const testdb::Params vacia = testdb::fresh(QStringLiteral("tst_reports_selec_vacia"));
        d_ = new TfrmDatos(vacia.host, nullptr, vacia.database);
        TfrmSelecRuta r(d_);
        r.show();
        r.BitBtn1->click();
        TfrmSelecMesAno m(d_);
        m.BitBtn1->click();
        TfrmSelecMesAnoDoc doc(d_);
        doc.CodigoReporte = "Rpt18";
        doc.show();
        doc.BitBtn1->click();
        TfrmSelecLector l(d_);
        l.BitBtn1->click();
        int llamadas = 0;
        TfrmSelecMesesAnosCont h(d_, [&](int, int, int, QWidget *) { ++llamadas; });
        h.edCont->setText("1");
        h.BitBtn1->click();
        QCOMPARE(fake_.messages, (QStringList{"Debe seleccionar correctamente la Ruta",
                                              "Debe seleccionar correctamente la Fecha",
                                              "Seleccione correctamente la Fecha o el documento",
                                              "Debe seleccionar correctamente el Lector",
                                              "Debe seleccionar correctamente la Fecha"}));
        QCOMPARE(llamadas, 0);
    }
};

QTEST_MAIN(TstSelecDialogs)
#include "tst_selecdialogs.moc"
