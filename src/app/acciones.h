#pragma once
// Gives the main window its data module and its actions the windows of the other rooms.

#include "forms/tfrmbasemostrar.h"
#include "platform/report/printer.h"
#include "reports/reportbase.h"

#include <QObject>

#include <memory>

class TfrmDatos;

namespace app {

class AccionesCatalogos;
class AccionesCobro;
class AccionesFacturacion;
class AccionesReportes;
class TfrmMain;

// Owned by the main window. Each room's actions live in their own part, with the windows they keep.
class Acciones : public QObject
{
    Q_OBJECT
public:
    Acciones(TfrmMain &principal, TfrmDatos &datos);
    ~Acciones() override;

private:
    // A browse window starting a new record marks the main window while the actions live.
    forms::TfrmBaseMostrar::ScopedInsertHook insercion_;
    // What the reports run with: the office header, the main window's logo and the program's preview
    // window, which also shows the other previews (list printouts, import errors) while the actions live.
    reports::ReportContext informes_;
    rpt::ScopedPreview vistaPrevia_;
    std::unique_ptr<AccionesCatalogos> catalogos_;
    std::unique_ptr<AccionesFacturacion> facturacion_;
    std::unique_ptr<AccionesCobro> cobro_;
    std::unique_ptr<AccionesReportes> reportes_;
};

} // namespace app
