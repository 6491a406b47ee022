#pragma once
// The reports' actions: each report entry (through its selection dialog, or straight to its preview),
// the reading history and the audit-log viewer, all run with the actions' report context.

#include <QDialog>

#include <memory>
#include <vector>

class TfrmDatos;
namespace reports {
class ReportBase;
class TfrmBit;
struct ReportContext;
}

namespace app {

class TfrmMain;

class AccionesReportes
{
public:
    // `informes` is the actions' own and outlives this part.
    AccionesReportes(TfrmMain &principal, TfrmDatos &datos, const reports::ReportContext &informes);
    ~AccionesReportes();

private:
    void catalogo();
    void ventanas();

    // A report window and its dialog, kept for the run.
    struct VentanaReporte {
        std::unique_ptr<reports::ReportBase> reporte;
        std::unique_ptr<QDialog> dialogo;
    };

    TfrmMain &principal_;
    TfrmDatos &datos_;
    const reports::ReportContext &informes_;
    std::vector<std::unique_ptr<VentanaReporte>> ventanas_;
    std::unique_ptr<reports::TfrmBit> bitacora_;
};

} // namespace app
