#include "app/acciones.h"

#include "app/accionescatalogos.h"
#include "app/accionescobro.h"
#include "app/accionesfacturacion.h"
#include "app/accionesreportes.h"
#include "app/accionessalvas.h"
#include "app/tfrmmain.h"

namespace app {

Acciones::Acciones(TfrmMain &principal, TfrmDatos &datos)
    : QObject(&principal), insercion_([&principal] { principal.Insertando = true; })
{
    principal.setDatos(datos);
    catalogos_ = std::make_unique<AccionesCatalogos>(principal, datos);
    facturacion_ = std::make_unique<AccionesFacturacion>(principal, datos);
    cobro_ = std::make_unique<AccionesCobro>(principal, datos);
    reportes_ = std::make_unique<AccionesReportes>(principal, datos);
    conectaSalvas(principal, datos);
}

Acciones::~Acciones() = default;

} // namespace app
