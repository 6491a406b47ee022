/*
 * Registers the collection handlers. Deliveries, payments and cancellations come from a table:
 * each gets a list window and header editor, made on the first trigger and reused afterwards. Each
 * showing also installs a factory for that kind's line window and frees the lines when the list
 * closes. The advance-payment editors are kept for the run, while their list is a stack object
 * built for each showing. The two cash-desk windows are made once and reshown. The handlers
 * capture this and elements of documentos_, which is sized once and never resized.
 */
#include "app/accionescobro.h"

#include "app/tfrmmain.h"
#include "collection/documentos.h"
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
#include "forms/formparts.h"
#include "platform/sys/helpcontexts.h"

namespace app {

namespace {

// Header editors are built from the whole data module, with no dataset of their own.
template <class Editor>
QDialog *editor(TfrmDatos &datos)
{
    return new Editor(datos);
}

// The document kinds: entry, kind, header editor, dataset of the headers in process, caption, help.
struct DefDocumentos {
    QAction *TfrmMain::*accion;
    // The kind is handed to each line window, so a list's lines match its documents.
    collection::Clase clase;
    QDialog *(*editor)(TfrmDatos &);
    db::Dataset *TfrmDatos::*datos;
    const char *titulo;
    int ayuda;
};

const DefDocumentos kDocumentos[] = {
    {&TfrmMain::AccEntrega, collection::Clase::Entrega, editor<collection::TfrmEdEntrega>, &TfrmDatos::Entrega,
     "Entrega de Recibos", sys::ayuda::Entrega},
    {&TfrmMain::AccPago, collection::Clase::Pago, editor<collection::TfrmEdPago>, &TfrmDatos::Pago,
     "Pago de Recibos de Cobro", sys::ayuda::Pago},
    {&TfrmMain::AccCancelacion, collection::Clase::Cancelacion, editor<collection::TfrmEdCancel>, &TfrmDatos::Cancel,
     "Cancelación de Recibos de Cobro", sys::ayuda::Cancelacion},
};

} // namespace

AccionesCobro::AccionesCobro(TfrmMain &principal, TfrmDatos &datos)
    : principal_(principal), datos_(datos), documentos_(std::size(kDocumentos))
{
    // Each showing of a list makes its line window, freed once the list closes for good.
    for (size_t i = 0; i < std::size(kDocumentos); ++i) {
        const DefDocumentos &d = kDocumentos[i];
        Documentos &l = documentos_[i];
        // References to d and l stay valid: d lives in the static table, and l lives in a vector
        // that is never resized.
        principal.setManejador(principal.*d.accion, [this, &d, &l] {
            // The list and its header editor are made together, on the first trigger only.
            if (!l.lista) {
                l.lista = std::make_unique<collection::TfrmBaseMostrar1>();
                l.editor.reset(d.editor(datos_));
            }
            l.lista->MostrarGuardada(
                l.editor.get(), datos_.*d.datos, QString::fromUtf8(d.titulo), d.ayuda,
                [this, &d, &l] {
                    // Each call of the factory builds a new line window of this list's kind.
                    l.lista->setDetalles([this, &d] { return new collection::TfrmDocumentoDet(d.clase, datos_); });
                },
                [&l] { l.lista->liberaDetalles(); });
        });
    }

    principal.setManejador(principal.AccPagoAdel, [this] {
        if (!edPagoAdel_) {
            // Both editors are made together, and the line editor is linked as the voucher
            // editor's detail. The raw pointer stays valid because both live in members for as
            // long as this object does.
            edPagoAdel_ = std::make_unique<collection::TfrmEdPagoAdelM>(datos_);
            edPagoAdelCont_ = std::make_unique<collection::TfrmEdPagoAdelCont>(datos_);
            edPagoAdel_->FormaDetalle = edPagoAdelCont_.get();
        }
        // The list is a stack object, destroyed once MostrarModal returns, while the editors it
        // uses survive across showings.
        collection::TfrmMostrarPagoAdel lista(datos_, &principal_);
        lista.FormaEdicion = edPagoAdel_.get();
        lista.MostrarModal(datos_.PagoAdel, QStringLiteral("Pagos Adelantados"));
    });

    // The two cash-desk windows, made at first use and kept for the run; their entries stay hidden.
    principal.setManejador(principal.AccPagoCajero, [this] {
        // The cashier window is made on the first trigger and kept, so its state carries over
        // between showings.
        if (!cajero_)
            cajero_ = std::make_unique<collection::TfrmPagoCajero>(datos_, &principal_);
        forms::showKeptModal(*cajero_);
    });
    principal.setManejador(principal.AccPagoCaja, [this] {
        if (!caja_)
            caja_ = std::make_unique<collection::TfrmPagoCaja>(datos_, &principal_);
        forms::showKeptModal(*caja_);
    });
}

AccionesCobro::~AccionesCobro() = default;

} // namespace app
