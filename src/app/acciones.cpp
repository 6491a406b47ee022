#include "app/acciones.h"

#include "app/tfrmbarraprogreso.h"
#include "app/tfrmmain.h"
#include "billing/contracts/readinghistory.h"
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
#include "forms/catalogs/tcausas.h"
#include "forms/catalogs/tfrmeddirectivo.h"
#include "forms/catalogs/tfrmedlector.h"
#include "forms/catalogs/tfrmedmetro_tarifas.h"
#include "forms/catalogs/tfrmedruta.h"
#include "forms/catalogs/tfrmedtipometro.h"
#include "forms/catalogs/tfrmlogo.h"
#include "forms/catalogs/tfrmrutacont.h"
#include "forms/catalogs/tfrmtarifas.h"
#include "forms/messages.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "reports/dispatch.h"
#include "reports/reportbase.h"
#include "reports/tfrmbit.h"
#include "reports/tfrmprevrpt.h"
#include "reports/tfrmseleclector.h"
#include "reports/tfrmselecmesanodoc.h"
#include "reports/tfrmselecmesesanoscont.h"
#include "reports/tfrmselecruta.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace app {

namespace {

// Shows a window made for the occasion modally and frees it.
template <typename Window, typename... Args>
void muestraModal(Args &&...args)
{
    Window w(std::forward<Args>(args)...);
    w.exec();
}

// The long processes talk to the user through the main window: questions and messages, the audit row
// of the data module, the refresh of the shared datasets and the progress window.
class UiPrincipal : public billing::MessageUi
{
public:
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
        barra_ = std::make_unique<TfrmBarraProgreso>(&principal_);
        barra_->setWindowTitle(caption);
        barra_->PB->setRange(0, maximum);
        barra_->show();
        QCoreApplication::processEvents();
    }
    void progressSet(int position) override
    {
        if (!barra_)
            return;
        barra_->PB->setValue(position);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void progressEnd() override { barra_.reset(); }

private:
    TfrmMain &principal_;
    TfrmDatos &datos_;
    std::unique_ptr<TfrmBarraProgreso> barra_;
};

} // namespace

Acciones::Acciones(TfrmMain &principal, TfrmDatos &datos) : QObject(&principal), principal_(principal), datos_(datos)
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
    TfrmBaseMostrar::onInsertStarted = [this] { principal_.Insertando = true; };

    auto browse = [this](Catalogo &c, auto makeEditor, db::Dataset *ds, const QString &caption, int help) {
        return [this, &c, makeEditor, ds, caption, help] {
            if (!c.browse) {
                c.browse = std::make_unique<TfrmBaseMostrar>();
                c.editor.reset(makeEditor());
            }
            TfrmBaseMostrar::Mostrar(c.browse.get(), c.editor.get(), ds, caption, nullptr, help);
        };
    };
    auto rutas = browse(rutas_, [] { return new TfrmEdRuta; }, datos.Ruta,
                        QStringLiteral("Rutas de la Oficina"), 13);
    principal.setManejador(principal.AccRuta, [this, rutas] {
        rutas();
        datos_.Ruta->close();
    });
    principal.setManejador(principal.AccLector,
                           browse(lectores_, [] { return new TfrmEdLector; }, datos.Lector,
                                  QStringLiteral("Lectores Cobradores de la Oficina"), 14));
    principal.setManejador(principal.AccTipoMetro,
                           browse(tiposMetro_, [] { return new TfrmEdTipoMetro; }, datos.TipoMetro,
                                  QStringLiteral("Tipos de Metro Contadores."), 15));
    principal.setManejador(principal.AccDirectivo,
                           browse(directivos_, [] { return new TfrmEdDirectivo; }, datos.Directivo,
                                  QStringLiteral("Directivos de la Oficina"), 16));
    principal.setManejador(principal.AccMetro_Tarifas,
                           browse(tarifas_, [] { return new TfrmEdMetro_Tarifas; }, datos.Metro_Tarifas,
                                  QStringLiteral("Tarifas Sistema Metrado"), 17));
    principal.setManejador(principal.AccMetroRotura, [this] { muestraModal<TCausas>(&principal_, datos_.Conec); });
    principal.setManejador(principal.AccLogo, [this] { muestraModal<TfrmLogo>(&principal_); });
    principal.setManejador(principal.AccContrato, [this] {
        datos_.Ruta->open();
        {
            TfrmRutaCont ventana(&principal_, &datos_);
            ventana.setEditorContratos([](QWidget *parent) {
                auto *editor = new billing::TfrmEdContratos(parent);
                editor->EdTipoMetro = new TfrmEdTipoMetro(editor);
                return editor;
            });
            ventana.exec();
        }
        datos_.Ruta->close();
    });
    billing::TfrmEdContratos::onInsertando = [this](bool insertando) { principal_.Insertando = insertando; };

    // The billing month.
    ui_ = std::make_unique<UiPrincipal>(principal, datos);
    principal.setManejador(principal.AccOfic, [this] {
        billing::TfrmEdOfic::Abrir(*ui_, &principal_);
        principal_.ActualizaBarraEstado();
    });
    principal.setManejador(principal.AccMesAno, [this] {
        {
            billing::TfrmMesAno ventana(*datos_.Conec, *ui_, &principal_);
            ventana.exec();
        }
        principal_.ActualizaBarraEstado();
    });
    principal.setManejador(principal.AccPreFoliar, [this] {
        billing::PreFolio::execute(*datos_.Conec, *ui_);
        principal_.ActualizaBarraEstado();
    });
    // Readings in and out, route change. The import window and its error report live for the run.
    principal.setManejador(principal.AccExportarLeer,
                           [this] { muestraModal<billing::TfrmExportaLectura>(*datos_.Conec, &principal_); });
    principal.setManejador(principal.AccImportarLecturas, [this] {
        if (!importa_) {
            errores_ = std::make_unique<billing::TfrmErrorImporta>(*datos_.Conec, &principal_);
            importa_ = std::make_unique<billing::TfrmImportaLectura>(*datos_.Conec, &principal_, errores_.get());
        }
        importa_->exec();
    });
    principal.setManejador(principal.AccCambiaRuta, [this] { muestraModal<billing::TCRuta>(*datos_.Conec, &principal_); });
    principal.setManejador(principal.AccFoliar, [this] {
        billing::TfrmPrevFoliar::execAction(*datos_.Conec, *ui_, &principal_);
        principal_.ActualizaBarraEstado();
    });

    // Reports asked for through a selection dialog: each entry works once its report exists.
    auto conDialogo = [this](QAction *accion, const QString &codigo, auto *tipo) {
        using Dialogo = std::remove_pointer_t<decltype(tipo)>;
        if (!reports::reporteDisponible(codigo))
            return;
        principal_.setManejador(accion, [this, codigo] {
            Dialogo dialogo(&datos_, &principal_);
            dialogo.CodigoReporte = codigo;
            dialogo.exec();
        });
    };
    const std::pair<QAction *, const char *> porRuta[] = {
        {principal.AccRpt2T, "Rpt2T"}, {principal.AccRpt2Mm, "Rpt2M"}, {principal.AccRpt7, "Rpt7"},
        {principal.AccRpt8, "Rpt8"},   {principal.AccRpt9, "Rpt9"},    {principal.AccRpt16, "Rpt16"},
        {principal.AccRptConsRuta, "RptConsRuta"}};
    for (const auto &e : porRuta)
        conDialogo(e.first, QLatin1String(e.second), static_cast<reports::TfrmSelecRuta *>(nullptr));
    const std::pair<QAction *, const char *> porMes[] = {
        {principal.AccRpt3, "Rpt3"},           {principal.AccRpt3T, "Rpt3T"},
        {principal.AccRpt3M, "Rpt3M"},         {principal.AccRptVentas, "RptVentas"},
        {principal.AccRptVentasT, "RptVentasT"}, {principal.AccRptVentasM, "RptVentasM"},
        {principal.AccRptVentasAl, "RptVentasAl"}, {principal.AccRptResVentas, "RptResVentas"},
        {principal.AccRpt112, "Rpt112"},       {principal.AccRpt172, "Rpt172"}};
    for (const auto &e : porMes)
        conDialogo(e.first, QLatin1String(e.second), static_cast<reports::TfrmSelecMesAno *>(nullptr));
    const std::pair<QAction *, const char *> porDocumento[] = {
        {principal.AccRpt20, "Rpt20"}, {principal.AccRpt18, "Rpt18"}, {principal.AccRpt19, "Rpt19"}};
    for (const auto &e : porDocumento)
        conDialogo(e.first, QLatin1String(e.second), static_cast<reports::TfrmSelecMesAnoDoc *>(nullptr));
    conDialogo(principal.AccRpt16X, QStringLiteral("Rpt16X"), static_cast<reports::TfrmSelecLector *>(nullptr));
    principal.setManejador(principal.AccRptHistoMet, [this] {
        reports::TfrmSelecMesesAnosCont dialogo(
            &datos_,
            [this](int contrato, int desde, int hasta, QWidget *parent) {
                billing::TfrmRptHistoMetrado rpt(datos_.Conec);
                rpt.preview(contrato, desde, hasta, parent);
            },
            &principal_);
        dialogo.exec();
    });
    // The audit-log viewer lives for the run.
    bitacora_ = std::make_unique<reports::TfrmBit>(datos.Conec, &principal);
    principal.setManejador(principal.AccBitacora, [this] { bitacora_->exec(); });

    // The tariff blocks are reached through their access gate, a double click on the picture.
    connect(principal.Image2, &Imagen::dobleClic, this,
            [this] { db::guard([this] { muestraModal<TfrmTarifas>(&principal_); }); });
}

Acciones::~Acciones() = default;

} // namespace app
