/*
 * Registers the billing handlers. UiPrincipal adapts billing::MessageUi to the main window: audit
 * rows go to the data module's Bitacora, refreshes reload the main window's data and status bar,
 * and progress drives a progress window. The office, month, pre-folio and folio steps share this
 * one UI object and update the status bar once they return. The contracts handler opens the routes
 * dataset around a modal route-contracts window. The reading-import window and its error window
 * are made once and kept.
 */
#include "app/accionesfacturacion.h"

#include "app/tfrmbarraprogreso.h"
#include "app/tfrmmain.h"
#include "billing/contracts/tfrmedcontratos.h"
#include "billing/contracts/tfrmedofic.h"
#include "billing/month/prefolio.h"
#include "billing/month/processui.h"
#include "billing/month/tfrmmesano.h"
#include "billing/month/tfrmprevfoliar.h"
#include "billing/readings/tfrmerrorimporta.h"
#include "billing/readings/tfrmexportalectura.h"
#include "billing/readings/tfrmimportalectura.h"
#include "billing/routechange/tcruta.h"
#include "data/datos.h"
#include "forms/catalogs/tfrmedtipometro.h"
#include "forms/catalogs/tfrmrutacont.h"
#include "forms/formparts.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace app {

namespace {

// Questions and messages, the audit row of the data module, the refresh of the shared datasets and
// the progress window, all through the main window.
class UiPrincipal : public billing::MessageUi
{
public:
    // The base is built on the data module's connection.
    UiPrincipal(TfrmMain &principal, TfrmDatos &datos)
        : billing::MessageUi(*datos.Conec), principal_(principal), datos_(datos)
    {
    }
    void audit(const QString &action, const QString &details) override { datos_.Bitacora(action, details); }
    void refreshData() override
    {
        principal_.RefrescaDatos();
        principal_.ActualizaBarraEstado();
    }
    void progressStart(const QString &caption, int maximum) override
    {
        // Each start replaces any earlier progress window. Processing events right away lets the
        // window paint before the long work begins.
        barra_ = std::make_unique<TfrmBarraProgreso>(&principal_);
        barra_->setWindowTitle(caption);
        barra_->PB->setRange(0, maximum);
        barra_->show();
        QCoreApplication::processEvents();
    }
    void progressSet(int position) override
    {
        // Positions reported before any start, or after an end, are ignored.
        if (!barra_)
            return;
        barra_->PB->setValue(position);
        // User input is left out, so the bar repaints but clicks and keys are not handled in the
        // middle of the work.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Ending destroys the window, so later positions are ignored until the next start.
    void progressEnd() override { barra_.reset(); }

private:
    TfrmMain &principal_;
    TfrmDatos &datos_;
    std::unique_ptr<TfrmBarraProgreso> barra_;
};

} // namespace

AccionesFacturacion::AccionesFacturacion(TfrmMain &principal, TfrmDatos &datos,
                                         const reports::ReportContext &informes)
    : principal_(principal), datos_(datos), informes_(informes), ui_(std::make_unique<UiPrincipal>(principal, datos))
{
    principal.setManejador(principal.AccOfic, [this] {
        billing::TfrmEdOfic::Abrir(datos_, *ui_, &principal_);
        // The status bar is updated after the dialog returns, so it shows whatever the step
        // changed.
        principal_.ActualizaBarraEstado();
    });
    principal.setManejador(principal.AccMesAno, [this] {
        billing::TfrmMesAno(*datos_.Conec, *ui_, &principal_).exec();
        principal_.ActualizaBarraEstado();
    });
    principal.setManejador(principal.AccPreFoliar, [this] {
        billing::PreFolio::execute(*datos_.Conec, *ui_);
        principal_.ActualizaBarraEstado();
    });
    principal.setManejador(principal.AccFoliar, [this] {
        billing::TfrmPrevFoliar::execAction(*datos_.Conec, *ui_, &principal_);
        principal_.ActualizaBarraEstado();
    });

    // The contracts of a route, with the contract editor; a new contract marks the main window.
    principal.setManejador(principal.AccContrato, [this] {
        // Routes are opened before the window and closed after it. The inner scope destroys the
        // window first, so it is gone before its dataset closes.
        datos_.Ruta->open();
        {
            forms::TfrmRutaCont ventana(&principal_, &datos_);
            ventana.setEditorContratos([this](QWidget *parent) {
                // The window calls this factory with a parent. Each editor gets a meter-type
                // editor parented to it, a hook that copies its insert state into the main window,
                // and the report context.
                auto *editor = new billing::TfrmEdContratos(datos_, parent);
                editor->EdTipoMetro = new forms::TfrmEdTipoMetro(editor, datos_.TipoMetro);
                editor->onInsertando = [this](bool insertando) { principal_.Insertando = insertando; };
                editor->informes = informes_;
                return editor;
            });
            ventana.exec();
        }
        datos_.Ruta->close();
    });

    // Readings out and in, route change.
    principal.setManejador(principal.AccExportarLeer,
                           [this] { billing::TfrmExportaLectura(*datos_.Conec, &principal_).exec(); });
    principal.setManejador(principal.AccImportarLecturas, [this] {
        if (!importa_) {
            // The error window is made first because the import window receives a pointer to it.
            // Both are kept in members, so that pointer stays valid.
            errores_ = std::make_unique<billing::TfrmErrorImporta>(*datos_.Conec, &principal_);
            importa_ = std::make_unique<billing::TfrmImportaLectura>(*datos_.Conec, &principal_, errores_.get());
        }
        forms::showKeptModal(*importa_);
    });
    principal.setManejador(principal.AccCambiaRuta, [this] { billing::TCRuta(*datos_.Conec, &principal_).exec(); });
}

AccionesFacturacion::~AccionesFacturacion() = default;

} // namespace app
