#include "app/acciones.h"

#include "app/tfrmbarraprogreso.h"
#include "app/tfrmmain.h"
#include "backup/exportar.h"
#include "backup/salvar.h"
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
#include "collection/tfrmbasemostrar1.h"
#include "collection/tfrmdocumentodet.h"
#include "collection/tfrmedcancel.h"
#include "collection/tfrmedentrega.h"
#include "collection/tfrmedpago.h"
#include "collection/tfrmedpagoadelcont.h"
#include "collection/tfrmedpagoadelm.h"
#include "collection/tfrmmostrarpagoadel.h"
#include "collection/tfrmpagocaja.h"
#include "collection/tfrmpagocajero.h"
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
#include "forms/formparts.h"
#include "forms/messages.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "reports/catalog/cobros.h"
#include "reports/catalog/metros.h"
#include "reports/catalog/recibos.h"
#include "reports/dispatch.h"
#include "reports/reportbase.h"
#include "reports/tfrmbit.h"
#include "reports/tfrmprevrpt.h"
#include "reports/tfrmselecmesanocobrado.h"
#include "reports/tfrmselecmesanodepos.h"
#include "reports/tfrmselecmesanodeposito.h"
#include "reports/tfrmselecmesanoentrega.h"
#include "reports/tfrmselecmesesanoscont.h"
#include "reports/tfrmselecrutamesano1.h"
#include "reports/tfrmselruta.h"
#include "platform/sys/helpcontexts.h"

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
    // What every report runs with: the office header, the logo of the main window and the
    // program's preview window, which also shows the other previews of the program.
    informes_.header = [this] {
        if (!datos_.Ofic->isOpen())
            datos_.Ofic->open();
        if (!datos_.MaxIdMesAno->isOpen())
            datos_.MaxIdMesAno->open();
        return reports::readReportHeader(*datos_.Ofic, *datos_.MaxIdMesAno);
    };
    informes_.logo = principal.Logo().toImage();
    informes_.preview = reports::previewWindow;
    informes_.datos = &datos_;
    vistaPrevia_ = std::make_unique<rpt::ScopedPreview>(informes_.preview);
    forms::TfrmBaseMostrar::onInsertStarted = [this] { principal_.Insertando = true; };

    auto browse = [this](Catalogo &c, auto makeEditor, db::Dataset *ds, const QString &caption, int help) {
        return [this, &c, makeEditor, ds, caption, help] {
            if (!c.browse) {
                c.browse = std::make_unique<forms::TfrmBaseMostrar>();
                c.editor.reset(makeEditor());
            }
            forms::TfrmBaseMostrar::Mostrar(c.browse.get(), c.editor.get(), ds, caption, nullptr, help);
        };
    };
    auto rutas = browse(rutas_, [] { return new forms::TfrmEdRuta; }, datos.Ruta,
                        QStringLiteral("Rutas de la Oficina"), sys::ayuda::Rutas);
    principal.setManejador(principal.AccRuta, [this, rutas] {
        rutas();
        datos_.Ruta->close();
    });
    principal.setManejador(principal.AccLector,
                           browse(lectores_, [] { return new forms::TfrmEdLector; }, datos.Lector,
                                  QStringLiteral("Lectores Cobradores de la Oficina"), sys::ayuda::Lectores));
    principal.setManejador(principal.AccTipoMetro,
                           browse(tiposMetro_, [] { return new forms::TfrmEdTipoMetro; }, datos.TipoMetro,
                                  QStringLiteral("Tipos de Metro Contadores."), sys::ayuda::TiposMetro));
    principal.setManejador(principal.AccDirectivo,
                           browse(directivos_, [] { return new forms::TfrmEdDirectivo; }, datos.Directivo,
                                  QStringLiteral("Directivos de la Oficina"), sys::ayuda::Directivos));
    principal.setManejador(principal.AccMetro_Tarifas,
                           browse(tarifas_, [] { return new forms::TfrmEdMetro_Tarifas; }, datos.Metro_Tarifas,
                                  QStringLiteral("Tarifas Sistema Metrado"), sys::ayuda::Tarifas));
    principal.setManejador(principal.AccMetroRotura, [this] { muestraModal<forms::TCausas>(&principal_, datos_.Conec); });
    principal.setManejador(principal.AccLogo, [this] { muestraModal<forms::TfrmLogo>(&principal_); });
    principal.setManejador(principal.AccContrato, [this] {
        datos_.Ruta->open();
        {
            forms::TfrmRutaCont ventana(&principal_, &datos_);
            ventana.setEditorContratos([this](QWidget *parent) {
                auto *editor = new billing::TfrmEdContratos(parent);
                editor->EdTipoMetro = new forms::TfrmEdTipoMetro(editor);
                editor->informes = informes_;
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
        forms::showKeptModal(*importa_);
    });
    principal.setManejador(principal.AccCambiaRuta, [this] { muestraModal<billing::TCRuta>(*datos_.Conec, &principal_); });
    principal.setManejador(principal.AccFoliar, [this] {
        billing::TfrmPrevFoliar::execAction(*datos_.Conec, *ui_, &principal_);
        principal_.ActualizaBarraEstado();
    });

    // Collection documents: the lists and their editors stay for the run, each line window lives
    // while its list shows.
    auto documentos = [this](Documentos &d, collection::Clase clase, auto makeEditor, db::Dataset *ds,
                             const QString &caption, int help) {
        return [this, &d, clase, makeEditor, ds, caption, help] {
            if (!d.lista) {
                d.lista = std::make_unique<collection::TfrmBaseMostrar1>();
                d.editor.reset(makeEditor());
            }
            d.lista->setDetalles([this, clase] { return new collection::TfrmDocumentoDet(clase, datos_); });
            forms::TfrmBaseMostrar::Mostrar(d.lista.get(), d.editor.get(), ds, caption, nullptr, help);
            d.lista->liberaDetalles();
        };
    };
    principal.setManejador(principal.AccEntrega,
                           documentos(entregas_, collection::Clase::Entrega, [this] { return new collection::TfrmEdEntrega(datos_); },
                                      datos.Entrega, QStringLiteral("Entrega de Recibos"), sys::ayuda::Entrega));
    principal.setManejador(principal.AccPago,
                           documentos(pagos_, collection::Clase::Pago, [this] { return new collection::TfrmEdPago(datos_); },
                                      datos.Pago, QStringLiteral("Pago de Recibos de Cobro"), sys::ayuda::Pago));
    principal.setManejador(principal.AccCancelacion,
                           documentos(cancelaciones_, collection::Clase::Cancelacion,
                                      [this] { return new collection::TfrmEdCancel(datos_); }, datos.Cancel,
                                      QStringLiteral("Cancelación de Recibos de Cobro"), sys::ayuda::Cancelacion));

    // Advance payments: the list is made for the action, the voucher and line editors stay.
    principal.setManejador(principal.AccPagoAdel, [this] {
        if (!edPagoAdel_) {
            edPagoAdel_ = std::make_unique<collection::TfrmEdPagoAdelM>(datos_);
            edPagoAdelCont_ = std::make_unique<collection::TfrmEdPagoAdelCont>(datos_);
            edPagoAdel_->FormaDetalle = edPagoAdelCont_.get();
        }
        collection::TfrmMostrarPagoAdel lista(datos_, &principal_);
        lista.FormaEdicion = edPagoAdel_.get();
        lista.MostrarModal(datos_.PagoAdel, QStringLiteral("Pagos Adelantados"));
    });
    // The two cash-desk windows live for the run; their entries stay hidden.
    principal.setManejador(principal.AccPagoCajero, [this] {
        if (!cajero_)
            cajero_ = std::make_unique<collection::TfrmPagoCajero>(datos_, &principal_);
        forms::showKeptModal(*cajero_);
    });
    principal.setManejador(principal.AccPagoCaja, [this] {
        if (!caja_)
            caja_ = std::make_unique<collection::TfrmPagoCaja>(datos_, &principal_);
        forms::showKeptModal(*caja_);
    });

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
    reportes();
    // The audit-log viewer lives for the run. The windows kept for the run come back through their
    // entries even while a preview they opened waits.
    bitacora_ = std::make_unique<reports::TfrmBit>(datos.Conec, informes_, &principal);
    principal.setManejador(principal.AccBitacora, [this] { forms::showKeptModal(*bitacora_); });

    // Backup, restore and the monthly export.
    auto entorno = [this] {
        backup::Entorno e;
        e.conec = datos_.Conec;
        e.conecIO = datos_.ConecIO;
        if (!datos_.Ofic->isOpen())
            datos_.Ofic->open();
        if (db::Field *f = datos_.Ofic->findField(QStringLiteral("IdOficina")))
            e.idOficina = f->asString().trimmed();
        e.idMesAno = IdMesAnoActual;
        e.parent = &principal_;
        return e;
    };
    principal.setManejador(principal.AccSalvar, [entorno] { backup::AccSalvar(entorno()); });
    principal.setManejador(principal.AccRestaurar, [this, entorno] {
        backup::AccRestaurar(entorno(), [this] {
            principal_.RefrescaDatos();
            principal_.ActualizaBarraEstado();
            principal_.repaint();
        });
    });
    const auto exporta = [entorno](const QString &modo) { return [entorno, modo] { backup::AccExportar(entorno(), modo); }; };
    principal.setManejador(principal.AccExportarFoliar, exporta(QStringLiteral("Foliar")));
    principal.setManejador(principal.AccExportarConsolidado, exporta(QStringLiteral("Consolidado")));
    principal.setManejador(principal.AccExportarTodo, exporta(QStringLiteral("Todo")));

    // The tariff blocks are reached through their access gate, a double click on the picture.
    connect(principal.Image2, &Imagen::dobleClic, this,
            [this] { db::guard([this] { muestraModal<forms::TfrmTarifas>(&principal_); }); });
}

// The reports of the catalogue by code (their selection dialog) or class (run at once), and the
// report windows kept for the run with the dialogs kept with them.
void Acciones::reportes()
{
    db::Connection *conec = datos_.Conec;
    const std::pair<QAction *, const char *> catalogo[] = {
        {principal_.AccRpt2T, "Rpt2T"},
        {principal_.AccRpt2Mm, "Rpt2M"},
        {principal_.AccRpt3, "Rpt3"},
        {principal_.AccRpt3T, "Rpt3T"},
        {principal_.AccRpt3M, "Rpt3M"},
        {principal_.AccRecibosMet, "TfrmRptRecibosMet"},
        {principal_.AccRptVentas, "RptVentas"},
        {principal_.AccRptVentasT, "RptVentasT"},
        {principal_.AccRptVentasM, "RptVentasM"},
        {principal_.AccRptVentasAl, "RptVentasAl"},
        {principal_.AccRpt7, "Rpt7"},
        {principal_.AccRptResVentas, "RptResVentas"},
        {principal_.AccRpt8, "Rpt8"},
        {principal_.AccRpt9, "Rpt9"},
        {principal_.AccRpt9R, "TfrmRPT9R"},
        {principal_.AccRpt112, "Rpt112"},
        {principal_.AccRpt12, "TfrmRpt12"},
        {principal_.AccRpt16, "Rpt16"},
        {principal_.AccRpt16X, "Rpt16X"},
        {principal_.AccRpt172, "Rpt172"},
        {principal_.AccRpt20, "Rpt20"},
        {principal_.AccRpt18, "Rpt18"},
        {principal_.AccRpt19, "Rpt19"},
        {principal_.AccRpt21, "TfrmRpt21"},
        {principal_.AccRptConsRuta, "RptConsRuta"},
        {principal_.AccRptConsOfic, "TfrmRptConsOfic"},
    };
    for (const auto &[accion, clave] : catalogo)
        principal_.setManejador(accion, [this, clave = QString::fromLatin1(clave)] {
            reports::launch(clave, informes_, &principal_);
        });

    // A report window kept for the run, previewed directly or through its dialog. Both are made at
    // start, so the lists a dialog fills at creation are the start's; one that cannot be made then
    // (no database yet) is made at its first use.
    auto ventana = [this](QAction *accion, auto hazReporte, auto hazDialogo) {
        auto *v = ventanasReporte_.emplace_back(std::make_unique<VentanaReporte>()).get();
        try {
            v->reporte.reset(hazReporte());
            v->dialogo.reset(hazDialogo(v->reporte.get()));
        } catch (const std::exception &) {
            v->dialogo.reset();
        }
        principal_.setManejador(accion, [this, v, hazReporte, hazDialogo] {
            if (!v->reporte)
                v->reporte.reset(hazReporte());
            if (!v->dialogo)
                v->dialogo.reset(hazDialogo(v->reporte.get()));
            if (v->dialogo)
                forms::showKeptModal(*v->dialogo);
            else
                v->reporte->run(informes_, &principal_);
        });
    };
    auto sinDialogo = [](reports::ReportBase *) -> QDialog * { return nullptr; };
    auto con = [this](auto *tipo) {
        using Dialogo = std::remove_pointer_t<decltype(tipo)>;
        return [this](reports::ReportBase *r) -> QDialog * { return new Dialogo(informes_, r, &principal_); };
    };
    ventana(principal_.AccRpt15, [conec] { return new reports::TfrmRptCobrado(conec); },
            con(static_cast<reports::TfrmSelecMesAnoCobrado *>(nullptr)));
    ventana(principal_.AccRpt16R, [conec] { return new reports::TfrmRpt2Tmd(conec); },
            con(static_cast<reports::TfrmSelecRutaMesAno *>(nullptr)));
    ventana(principal_.AccRpt17R, [conec] { return new reports::TfrmRpt2Mmd(conec); },
            con(static_cast<reports::TfrmSelecRutaMesAno1 *>(nullptr)));
    ventana(principal_.AccRelPago, [conec] { return new reports::TfrmRptDeposito(conec); },
            con(static_cast<reports::TfrmSelecMesAnoDeposito *>(nullptr)));
    ventana(principal_.AccRelEntrega, [conec] { return new reports::TfrmRptEntrega(conec); },
            con(static_cast<reports::TfrmSelecMesAnoEntrega *>(nullptr)));
    ventana(principal_.AccDeposito, [conec] { return new reports::TfrmDeposito(conec); },
            con(static_cast<reports::TfrmSelecMesAnoDepos *>(nullptr)));
    ventana(principal_.AccLectConsumo, [conec] { return new reports::TfrmLectConsumo(conec); },
            con(static_cast<reports::TfrmSelRuta *>(nullptr)));
    ventana(principal_.AccRpt22, [conec] { return new reports::TVencidos(conec); }, sinDialogo);
    ventana(principal_.AccMetroRoto, [conec] { return new reports::TfrmMetroRoto(conec); }, sinDialogo);
    ventana(principal_.AccConsumoEstado, [conec] { return new reports::TfrmConsumoEstado(conec); }, sinDialogo);
    ventana(principal_.AccPrimeraLectura, [conec] { return new reports::TfrmPrimeraLectura(conec); }, sinDialogo);
    ventana(principal_.AccActaChequeras, [conec] { return new reports::TfrmChequeras(conec); }, sinDialogo);
}

Acciones::~Acciones() = default;

} // namespace app
