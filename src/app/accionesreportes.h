#pragma once
// The reports' actions: each report entry (through its selection dialog, or straight to its preview),
// the reading history and the audit-log viewer. While they live, reports take the office header and
// the logo of the main window.

#include <QDialog>

#include <memory>
#include <vector>

class TfrmDatos;
namespace reports {
class ReportWindow;
class TfrmBit;
}

namespace app {

class TfrmMain;

class AccionesReportes
{
public:
    AccionesReportes(TfrmMain &principal, TfrmDatos &datos);
    ~AccionesReportes();

private:
    void porCodigo();
    void deUnaVez();
    void ventanas();

    // A report window and its dialog, kept for the run.
    struct VentanaReporte {
        std::unique_ptr<reports::ReportWindow> reporte;
        std::unique_ptr<QDialog> dialogo;
    };

    TfrmMain &principal_;
    TfrmDatos &datos_;
    std::vector<std::unique_ptr<VentanaReporte>> ventanas_;
    std::unique_ptr<reports::TfrmBit> bitacora_;
};

} // namespace app
