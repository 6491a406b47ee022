#include "app/accionesreportes.h"

#include "app/tfrmmain.h"
#include "billing/contracts/readinghistory.h"
#include "data/datos.h"
#include "forms/formparts.h"
#include "reports/catalog/cobros.h"
#include "reports/catalog/metros.h"
#include "reports/catalog/recibos.h"
#include "reports/dispatch.h"
#include "reports/reportbase.h"
#include "reports/tfrmbit.h"
#include "reports/tfrmselecmesanocobrado.h"
#include "reports/tfrmselecmesanodepos.h"
#include "reports/tfrmselecmesanodeposito.h"
#include "reports/tfrmselecmesanoentrega.h"
#include "reports/tfrmselecmesesanoscont.h"
#include "reports/tfrmselecrutamesano.h"
#include "reports/tfrmselecrutamesano1.h"
#include "reports/tfrmselruta.h"

namespace app {

namespace {

using Accion = QAction *TfrmMain::*;

template <class Reporte>
reports::ReportBase *ventana(db::Connection *conec)
{
    return new Reporte(conec);
}

template <class Dialogo>
QDialog *dialogo(const reports::ReportContext &informes, reports::ReportBase *reporte, QWidget *parent)
{
    return new Dialogo(informes, reporte, parent);
}

// Report windows kept for the run by their class, each shown through the dialog kept beside it, or
// previewed at once when it has none. Both are made at start, in this order, so the lists a dialog
// fills at creation are the start's; one that cannot be made then (no database yet) is made at its
// first use.
struct Ventana {
    Accion accion;
    reports::ReportBase *(*reporte)(db::Connection *);
    QDialog *(*dialogo)(const reports::ReportContext &, reports::ReportBase *, QWidget *);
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

AccionesReportes::AccionesReportes(TfrmMain &principal, TfrmDatos &datos, const reports::ReportContext &informes)
    : principal_(principal), datos_(datos), informes_(informes)
{
    catalogo();
    principal.setManejador(principal.AccRptHistoMet, [this] {
        reports::TfrmSelecMesesAnosCont dialogo(
            informes_,
            [this](int contrato, int desde, int hasta, QWidget *parent) {
                billing::TfrmRptHistoMetrado rpt(datos_.Conec);
                rpt.setRange(contrato, desde, hasta);
                rpt.run(informes_, parent);
            },
            &principal_);
        dialogo.exec();
    });
    ventanas();

    // The audit-log viewer lives for the run. The windows kept for the run come back through their
    // entries even while a preview they opened waits.
    bitacora_ = std::make_unique<reports::TfrmBit>(datos.Conec, informes_, &principal);
    principal.setManejador(principal.AccBitacora, [this] { forms::showKeptModal(*bitacora_); });
}

AccionesReportes::~AccionesReportes() = default;

void AccionesReportes::catalogo()
{
    for (const auto &[accion, clave] : principal_.entradasDeInforme())
        principal_.setManejador(accion, [this, clave = clave] { reports::launch(clave, informes_, &principal_); });
}

void AccionesReportes::ventanas()
{
    for (const Ventana &r : kVentanas) {
        auto *v = ventanas_.emplace_back(std::make_unique<VentanaReporte>()).get();
        auto hazDialogo = [this, &r, v] {
            if (r.dialogo && !v->dialogo)
                v->dialogo.reset(r.dialogo(informes_, v->reporte.get(), &principal_));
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
                v->reporte->run(informes_, &principal_);
        });
    }
}

} // namespace app
