/*
 * Builds the program's action set. A report context is assembled first from the data module and
 * the main window. Then each room's action object is made with the main window and the data
 * module, and the save actions are connected last. The insert hook, the report context and the
 * preview scope are plain members, while the rooms are owned through unique pointers.
 */
#include "app/acciones.h"

#include "app/accionescatalogos.h"
#include "app/accionescobro.h"
#include "app/accionesfacturacion.h"
#include "app/accionesreportes.h"
#include "app/accionessalvas.h"
#include "app/tfrmmain.h"
#include "data/datos.h"
#include "reports/tfrmprevrpt.h"

namespace app {

namespace {

// The header is read only when a report asks for it. The lambda opens Ofic and MaxIdMesAno first
// if they are closed, and it holds the data module by reference, so the module must outlive the
// context.
reports::ReportContext contextoInformes(TfrmMain &principal, TfrmDatos &datos)
{
    reports::ReportContext c;
    c.header = [&datos] {
        if (!datos.Ofic->isOpen())
            datos.Ofic->open();
        if (!datos.MaxIdMesAno->isOpen())
            datos.MaxIdMesAno->open();
        return reports::readReportHeader(*datos.Ofic, *datos.MaxIdMesAno);
    };
    // The logo is converted to an image once, here, so later changes to the main window's logo do
    // not reach the reports.
    c.logo = principal.Logo().toImage();
    c.preview = reports::previewWindow;
    c.datos = &datos;
    return c;
}

} // namespace

Acciones::Acciones(TfrmMain &principal, TfrmDatos &datos)
    : QObject(&principal),
      insercion_([&principal] { principal.Insertando = true; }),
      informes_(contextoInformes(principal, datos)),
      vistaPrevia_(informes_.preview)
{
    // The data module is handed to the main window before any room registers its handlers.
    principal.setDatos(datos);
    catalogos_ = std::make_unique<AccionesCatalogos>(principal, datos);
    facturacion_ = std::make_unique<AccionesFacturacion>(principal, datos, informes_);
    cobro_ = std::make_unique<AccionesCobro>(principal, datos);
    reportes_ = std::make_unique<AccionesReportes>(principal, datos, informes_);
    conectaSalvas(principal, datos);
}

Acciones::~Acciones() = default;

} // namespace app
