// The dialogs kept with the report windows: their lists, the documents following the reader and the
// month, their messages, and the report each runs with the choices (its printed text).

#include "data/datos.h"
#include "fakeprompts.h"
#include "reports/catalog/cobros.h"
#include "reports/catalog/metros.h"
#include "reports/catalog/recibos.h"
#include "reports/tfrmselecmesanocobrado.h"
#include "reports/tfrmselecmesanodeposito.h"
#include "reports/tfrmselecmesanoentrega.h"
#include "reports/tfrmselecrutamesano1.h"
#include "reports/tfrmselruta.h"

#include "catalogfixture.h"
#include "closingpreview.h"

#include <QComboBox>
#include <QPushButton>

using namespace reports;
using namespace catalogtest;

class TstStartDialogs : public QObject {
    Q_OBJECT

    testdb::Params p_;
    TfrmDatos *d_ = nullptr;
    testdb::FakePrompts fake_;
    std::unique_ptr<sys::ScopedPrompts> guard_;
    QStringList shown_;   // printed text of each preview
    ReportContext ctx_;   // the test office's header, the previews' text into shown_

    static void choose(QComboBox *cb, const QString &text)
    {
        cb->setCurrentIndex(cb->findText(text));
        emit cb->activated(cb->currentIndex());
    }

private slots:
    void initTestCase()
    {
        guard_ = std::make_unique<sys::ScopedPrompts>(fake_);
        qputenv("PGPORT", QByteArray::number(testdb::server().port));
        p_ = testdb::fresh(QStringLiteral("tst_reports_startdialogs"));
        testdb::exec(p_, QString::fromUtf8(kOffice));
        d_ = new TfrmDatos(p_.host, nullptr, p_.database);
        d_->RefrescaDatos();
        ctx_ = officeContext(*d_->Conec);
        ctx_.datos = d_;
        ctx_.preview = testdb::closingPreview([this](const rpt::PreparedReport &pages) {
            shown_ << printed(pages).join('\n');
        });
    }
    void cleanupTestCase()
    {
        delete d_;
        guard_.reset();
    }
    void init()
    {
        fake_.messages.clear();
        shown_.clear();
    }

    // The vouchers follow the reader and the month; a reader without vouchers in the month is told.
    void depositedReceipts()
    {
        TfrmRptDeposito report(d_->Conec);
        TfrmSelecMesAnoDeposito dlg(ctx_, &report);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Seleccion de  Datos"));
        choose(dlg.CBFecha, "Noviembre/2024");
        choose(dlg.CBLector, "Pedro Lector");
        QCOMPARE(dlg.CBDocumento->count(), 1);
        QCOMPARE(dlg.CBDocumento->currentText(), QStringLiteral("8"));
        dlg.BitBtn1->click();
        QCOMPARE(shown_.size(), 1);
        QVERIFY2(shown_[0].contains("BA000006 6.00 BA000007 7.00\nTotal Folios Importe\n7 28.00"), qPrintable(shown_[0]));
        QVERIFY(shown_[0].contains("Período: Noviembre/2024"));

        choose(dlg.CBLector, "Rosa Cobradora");
        QCOMPARE(dlg.CBDocumento->count(), 0);
        dlg.BitBtn1->click();
        QCOMPARE(fake_.messages, QStringList{"Debe seleccionar correctamente el Documento"});
        QCOMPARE(shown_.size(), 1);
    }

    void deliveredReceipts()
    {
        TfrmRptEntrega report(d_->Conec);
        TfrmSelecMesAnoEntrega dlg(ctx_, &report);
        choose(dlg.CBLector, "Pedro Lector");
        choose(dlg.CBFecha, "Enero/2025");
        QCOMPARE(dlg.CBDocumento->currentText(), QStringLiteral("1"));
        dlg.BitBtn1->click();
        QCOMPARE(shown_.size(), 1);
        QVERIFY2(shown_[0].contains("AA000001 11.25 AA000003 14.90 AA000004 15.00 AA000005 6.50\n"), qPrintable(shown_[0]));
        // The window is kept and re-run: another month, another act list.
        choose(dlg.CBFecha, "Agosto/2024");
        QCOMPARE(dlg.CBDocumento->count(), 0);
        dlg.BitBtn1->click();
        QCOMPARE(fake_.messages, QStringList{"Debe seleccionar correctamente el Dcomento"});
    }

    // Lists filled when shown list each entry once, however often the dialog shows.
    void listsFilledWhenShown()
    {
        TfrmLectConsumo report(d_->Conec);
        TfrmSelRuta dlg(ctx_, &report);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Lecturas y Consumo por Ruta y Contrato"));
        dlg.show();
        dlg.hide();
        dlg.show();
        QCOMPARE(dlg.CB1()->count(), 3);
        choose(dlg.CB1(), "2");
        dlg.BitBtn1->click();
        dlg.hide();
        QCOMPARE(shown_.size(), 1);
        QVERIFY(shown_[0].contains("1008 Hugo Metro Calle 8 10 235 225\nTotal 2 225"));

        TfrmRptCobrado cobrado(d_->Conec);
        TfrmSelecMesAnoCobrado dlgCobrado(ctx_, &cobrado);
        dlgCobrado.show();
        dlgCobrado.hide();
        dlgCobrado.show();
        QCOMPARE(dlgCobrado.CBFecha()->count(), 6);
        choose(dlgCobrado.CBFecha(), "Enero/2025");
        dlgCobrado.BitBtn1->click();
        dlgCobrado.hide();
        QVERIFY2(shown_.value(1).contains("Total 4 47.65 1 14.90 31.27 3 32.75"), qPrintable(shown_.value(1)));
    }

    // The route-and-month dialog sets the month on every query of its window.
    void routeAndMonth()
    {
        TfrmRpt2Mmd report(d_->Conec);
        TfrmSelecRutaMesAno1 dlg(ctx_, &report);
        choose(dlg.CB1, "2");
        choose(dlg.CB2, "Diciembre/2024");
        dlg.BitBtn1->click();
        QCOMPARE(shown_.size(), 1);
        QVERIFY(shown_[0].contains("CENTRO Diciembre/2024"));
        QVERIFY(shown_[0].contains("PA000001 1005 Eva Cerrada Calle 5 1 0 0.00 1.25 1.25 ____"));
    }
};

QTEST_MAIN(TstStartDialogs)
#include "tst_startdialogs.moc"
