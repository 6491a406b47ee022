#pragma once
// The billing cycle's actions: the office record and the work month, the pre-folio and the folio,
// the contracts by route, readings out and in, and the route change.

#include <memory>

class TfrmDatos;
namespace reports {
struct ReportContext;
}
namespace billing {
class ProcessUi;
class TfrmErrorImporta;
class TfrmImportaLectura;
}

namespace app {

class TfrmMain;

class AccionesFacturacion
{
public:
    // The contract editor runs its reading history with `informes` (the actions' own, outliving this part).
    AccionesFacturacion(TfrmMain &principal, TfrmDatos &datos, const reports::ReportContext &informes);
    ~AccionesFacturacion();

private:
    TfrmMain &principal_;
    TfrmDatos &datos_;
    const reports::ReportContext &informes_;
    // The long processes talk to the clerk through the main window.
    std::unique_ptr<billing::ProcessUi> ui_;
    // The readings import and its error report, made at first use and kept for the run.
    std::unique_ptr<billing::TfrmErrorImporta> errores_;
    std::unique_ptr<billing::TfrmImportaLectura> importa_;
};

} // namespace app
