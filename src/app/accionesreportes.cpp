#include "app/accionesreportes.h"

#include "app/tfrmmain.h"
#include "billing/contracts/readinghistory.h"
#include "data/datos.h"
#include "forms/formparts.h"
#include "reports/catalog.h"
#include "reports/catalog/cobros.h"
#include "reports/catalog/metros.h"
#include "reports/catalog/recibos.h"
#include "reports/dispatch.h"
#include "reports/reportbase.h"
#include "reports/tfrmbit.h"
#include "reports/tfrmprevrpt.h"
#include "reports/tfrmseleclector.h"
#include "reports/tfrmselecmesanocobrado.h"
#include "reports/tfrmselecmesanodepos.h"
#include "reports/tfrmselecmesanodeposito.h"
#include "reports/tfrmselecmesanodoc.h"
#include "reports/tfrmselecmesanoentrega.h"
#include "reports/tfrmselecmesesanoscont.h"
#include "reports/tfrmselecruta.h"
#include "reports/tfrmselecrutamesano1.h"
#include "reports/tfrmselruta.h"

namespace app {

namespace {

using Accion = QAction *TfrmMain::*;

// A selection dialog made for one choice of the report named by its code.
template <class Dialogo>
void abreDialogo(TfrmDatos &datos, TfrmMain &principal, const QString &codigo)
{
    Dialogo dialogo(&datos, &principal);
    dialogo.CodigoReporte = codigo;
    dialogo.exec();
}

// Reports chosen through a selection dialog, by their code; an entry works once its report exists.
struct PorCodigo {
    Accion accion;
    const char *codigo;
    void (*dialogo)(TfrmDatos &, TfrmMain &, const QString &);
};

const PorCodigo kPorCodigo[] = {
    {&TfrmMain::AccRpt2T, "Rpt2T", abreDialogo<reports::TfrmSelecRuta>},
    {&TfrmMain::AccRpt2Mm, "Rpt2M", abreDialogo<reports::TfrmSelecRuta>},
    {&TfrmMain::AccRpt3, "Rpt3", abreDialogo<reports::TfrmSelecMesAno>},
    {&TfrmMain::AccRpt3T, "Rpt3T", abreDialogo<reports::TfrmSelecMesAno>},
    {&TfrmMain::AccRpt3M, "Rpt3M", abreDialogo<reports::TfrmSelecMesAno>},
    {&TfrmMain::AccRptVentas, "RptVentas", abreDialogo<reports::TfrmSelecMesAno>},
    {&TfrmMain::AccRptVentasT, "RptVentasT", abreDialogo<reports::TfrmSelecMesAno>},
    {&TfrmMain::AccRptVentasM, "RptVentasM", abreDialogo<reports::TfrmSelecMesAno>},
    {&TfrmMain::AccRptVentasAl, "RptVentasAl", abreDialogo<reports::TfrmSelecMesAno>},
    {&TfrmMain::AccRpt7, "Rpt7", abreDialogo<reports::TfrmSelecRuta>},
    {&TfrmMain::AccRptResVentas, "RptResVentas", abreDialogo<reports::TfrmSelecMesAno>},
    {&TfrmMain::AccRpt8, "Rpt8", abreDialogo<reports::TfrmSelecRuta>},
    {&TfrmMain::AccRpt9, "Rpt9", abreDialogo<reports::TfrmSelecRuta>},
    {&TfrmMain::AccRpt112, "Rpt112", abreDialogo<reports::TfrmSelecMesAno>},
    {&TfrmMain::AccRpt16, "Rpt16", abreDialogo<reports::TfrmSelecRuta>},
    {&TfrmMain::AccRpt16X, "Rpt16X", abreDialogo<reports::TfrmSelecLector>},
    {&TfrmMain::AccRpt172, "Rpt172", abreDialogo<reports::TfrmSelecMesAno>},
    {&TfrmMain::AccRpt20, "Rpt20", abreDialogo<reports::TfrmSelecMesAnoDoc>},
    {&TfrmMain::AccRpt18, "Rpt18", abreDialogo<reports::TfrmSelecMesAnoDoc>},
    {&TfrmMain::AccRpt19, "Rpt19", abreDialogo<reports::TfrmSelecMesAnoDoc>},
    {&TfrmMain::AccRptConsRuta, "RptConsRuta", abreDialogo<reports::TfrmSelecRuta>},
};

// Reports made for one run by their class name: parameters, then logo, queries, preview; freed afterwards.
struct DeUnaVez {
    Accion accion;
    const char *clase;
    bool mesDeTrabajo;   // its IdMesAno is the work month
};

const DeUnaVez kDeUnaVez[] = {
    {&TfrmMain::AccRpt9R, "TfrmRPT9R", true},
    {&TfrmMain::AccRpt12, "TfrmRpt12", true},
    {&TfrmMain::AccRpt21, "TfrmRpt21", false},
    {&TfrmMain::AccRptConsOfic, "TfrmRptConsOfic", false},
};

template <class Reporte>
reports::ReportWindow *ventana(db::Connection *conec)
{
    return new Reporte(conec);
}

template <class Dialogo>
QDialog *dialogo(TfrmDatos &datos, reports::ReportWindow *reporte, QWidget *parent)
{
    return new Dialogo(&datos, reporte, parent);
}

// Report windows kept for the run by their class, each shown through the dialog kept beside it, or
// previewed at once when it has none. Both are made at start, in this order, so the lists a dialog
// fills at creation are the start's; one that cannot be made then (no database yet) is made at its
// first use.
struct Ventana {
    Accion accion;
    reports::ReportWindow *(*reporte)(db::Connection *);
    QDialog *(*dialogo)(TfrmDatos &, reports::ReportWindow *, QWidget *);
};

const Ventana kVentanas[] = {
    {&TfrmMain::AccRpt15, ventana<reports::TfrmRptCobrado>, dialogo<reports::TfrmSelecMesAnoCobrado>},
    {&TfrmMain::AccRpt16R, ventana<reports::TfrmRpt2Tmd>, dialogo<reports::TfrmSelecRutaMesAno>},
    {&TfrmMain::AccRpt17R, ventana<reports::TfrmRpt2Mmd>, dialogo<reports::TfrmSelecRutaMesAno1>},
    {&TfrmMain::AccRelPago, ventana<reports::TfrmRptDeposito>, dialogo<reports::TfrmSelecMesAnoDeposito>},
    {&TfrmMain::AccRelEntrega, ventana<reports::TfrmRptEntrega>, dialogo<reports::TfrmSelecMesAnoEntrega>},
    {&TfrmMain::AccDeposito, ventana<reports::TfrmDeposito>, dialogo<reports::TfrmSelecMesAnoDepos>},
    {&TfrmMain::AccLectConsumo, ventana<reports::TfrmLectConsumo>, dialogo<reports::TfrmSelRuta>},
    {&TfrmMain::AccRpt22, ventana<reports::TVencidos>, nullptr},
    {&TfrmMain::AccMetroRoto, ventana<reports::TfrmMetroRoto>, nullptr},
    {&TfrmMain::AccConsumoEstado, ventana<reports::TfrmConsumoEstado>, nullptr},
    {&TfrmMain::AccPrimeraLectura, ventana<reports::TfrmPrimeraLectura>, nullptr},
    {&TfrmMain::AccActaChequeras, ventana<reports::TfrmChequeras>, nullptr},
};

} // namespace

AccionesReportes::AccionesReportes(TfrmMain &principal, TfrmDatos &datos) : principal_(principal), datos_(datos)
{
    // Every preview of the program goes through its own window; reports take the office header and
    // the logo of the main window.
    reports::registerPreview();
    reports::TfrmQR::setCurrentLogo(principal.Logo().toImage());
    reports::TfrmQR::setHeaderProvider([this] {
        if (!datos_.Ofic->isOpen())
            datos_.Ofic->open();
        if (!datos_.MaxIdMesAno->isOpen())
            datos_.MaxIdMesAno->open();
        return reports::readReportHeader(*datos_.Ofic, *datos_.MaxIdMesAno);
    });

    porCodigo();
    principal.setManejador(principal.AccRptHistoMet, [this] {
        reports::TfrmSelecMesesAnosCont dialogo(
            &datos_,
            [this](int contrato, int desde, int hasta, QWidget *parent) {
                billing::TfrmRptHistoMetrado rpt(datos_.Conec);
                rpt.QRImage1->setImage(reports::TfrmQR::currentLogo());
                rpt.preview(contrato, desde, hasta, parent);
            },
            &principal_);
        dialogo.exec();
    });
    deUnaVez();
    principal.setManejador(principal.AccRecibosMet, [this] { reports::TfrmRptRecibosMet(datos_.Conec).run(&principal_); });
    ventanas();

    // The reading history of one contract, from the reports' own dialog, shows the logo.
    reports::registerReport("TfrmRptHistoMetrado",
                            [](db::Connection *c) { return std::make_unique<billing::TfrmRptHistoMetrado>(c); });

    // The audit-log viewer lives for the run. The windows kept for the run come back through their
    // entries even while a preview they opened waits.
    bitacora_ = std::make_unique<reports::TfrmBit>(datos.Conec, &principal);
    principal.setManejador(principal.AccBitacora, [this] { forms::showKeptModal(*bitacora_); });
}

AccionesReportes::~AccionesReportes()
{
    reports::TfrmQR::setHeaderProvider(nullptr);
}

void AccionesReportes::porCodigo()
{
    for (const PorCodigo &r : kPorCodigo) {
        const QString codigo = QLatin1String(r.codigo);
        if (!reports::reporteDisponible(codigo))
            continue;
        principal_.setManejador(principal_.*r.accion, [this, &r, codigo] { r.dialogo(datos_, principal_, codigo); });
    }
}

void AccionesReportes::deUnaVez()
{
    for (const DeUnaVez &r : kDeUnaVez)
        principal_.setManejador(principal_.*r.accion, [this, &r] {
            std::unique_ptr<reports::TfrmQR> reporte = reports::createReport(QLatin1String(r.clase), datos_.Conec);
            if (r.mesDeTrabajo)
                reporte->setParam("IdMesAno", IdMesAnoActual);
            reporte->launch(QString(), &principal_);
        });
}

void AccionesReportes::ventanas()
{
    for (const Ventana &r : kVentanas) {
        auto *v = ventanas_.emplace_back(std::make_unique<VentanaReporte>()).get();
        auto hazDialogo = [this, &r, v] {
            if (r.dialogo && !v->dialogo)
                v->dialogo.reset(r.dialogo(datos_, v->reporte.get(), &principal_));
        };
        try {
            v->reporte.reset(r.reporte(datos_.Conec));
            hazDialogo();
        } catch (const std::exception &) {
            v->dialogo.reset();
        }
        principal_.setManejador(principal_.*r.accion, [this, &r, v, hazDialogo] {
            if (!v->reporte)
                v->reporte.reset(r.reporte(datos_.Conec));
            hazDialogo();
            if (v->dialogo)
                forms::showKeptModal(*v->dialogo);
            else
                v->reporte->run(&principal_);
        });
    }
}

} // namespace app
