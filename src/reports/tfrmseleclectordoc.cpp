/*
 * Chooses a reader-collector, a month and one document of that reader for the month, then sets
 * three parameters on the given report and runs it. The lectorPrimero flag only swaps which of the
 * first two rows comes first; the document row is always last. The document list is rebuilt
 * whenever the user activates a reader or month entry, and once at construction when a reader is
 * selected.
 */
#include "reports/tfrmseleclectordoc.h"

#include "data/datos.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <QComboBox>

namespace reports {

TfrmSelecLectorDoc::TfrmSelecLectorDoc(const ReportContext &contexto, ReportBase *reporte, bool lectorPrimero,
                                       const Documentos &docs, QWidget *parent)
    : TfrmSelecDialogo(contexto, parent), reporte_(reporte), docs_(docs)
{
    // Swapping the lista calls swaps the rows, because lista numbers rows as it is called.
    if (lectorPrimero) {
        CBLector = lista(QStringLiteral("Seleccione &Lector/Cobrador"), QStringLiteral("CBLector"));
        CBFecha = lista(QStringLiteral("Seleccione la &Fecha"), QStringLiteral("CBFecha"));
    } else {
        CBFecha = lista(QStringLiteral("Seleccione la &Fecha"), QStringLiteral("CBFecha"));
        CBLector = lista(QStringLiteral("Seleccione &Lector/Cobrador"), QStringLiteral("CBLector"));
    }
    CBDocumento = lista(QStringLiteral("Seleccione &Documento"), QStringLiteral("CBDocumento"));
    db::guard([this] {
        llenaLectores(CBLector);
        llenaMeses(CBFecha);
        // With no reader selected, the query is skipped and the document list stays empty.
        if (CBLector->currentIndex() >= 0)
            llenaDocumentos();
    });
    // activated fires only on the user's choice, not on programmatic changes, so the fills in the
    // constructor do not trigger extra reloads.
    for (QComboBox *cb : {CBLector, CBFecha})
        db::connectGuarded(cb, &QComboBox::activated, this, [this] { llenaDocumentos(); });
}

void TfrmSelecLectorDoc::llenaDocumentos()
{
    CBDocumento->clear();
    // The list is cleared first, so a missing connection, reader or month leaves no document, and
    // BitBtn1Click then shows docs_.mensaje.
    if (!conexion() || CBLector->currentIndex() < 0 || CBFecha->currentIndex() < 0)
        return;
    // The query is keyed by the document kind and the ids of the chosen reader and month. Each
    // entry keeps its id as item data.
    for (const DocumentoElegible &d : documentosDelLector(*conexion(), docs_.tipo,
                                                          IdDeCombo(CBLector, CBLector->currentIndex()),
                                                          IdDeCombo(CBFecha, CBFecha->currentIndex())))
        CBDocumento->addItem(d.texto, QVariant::fromValue(TInteger(d.id)));
    // The first document is selected; none is selected when the query returned nothing.
    CBDocumento->setCurrentIndex(CBDocumento->count() ? 0 : -1);
}

void TfrmSelecLectorDoc::BitBtn1Click()
{
    // The checks follow the order reader, month, document, so only the first missing choice is
    // reported.
    if (CBLector->currentIndex() < 0)
        return mensaje(QStringLiteral("Debe seleccionar correctamente el Lector"));
    if (CBFecha->currentIndex() < 0)
        return mensaje(QStringLiteral("Debe seleccionar correctamente la Fecha"));
    if (CBDocumento->currentIndex() < 0)
        return mensaje(docs_.mensaje);
    // All three parameters are set before run. The document parameter's name comes from docs_, so
    // one dialog class serves different document kinds.
    reporte_->setParam(QStringLiteral("idlector"), IdDeCombo(CBLector, CBLector->currentIndex()));
    reporte_->setParam(QStringLiteral("idmesano"), IdDeCombo(CBFecha, CBFecha->currentIndex()));
    reporte_->setParam(docs_.parametro, IdDeCombo(CBDocumento, CBDocumento->currentIndex()));
    reporte_->run(contexto_, this);
}

} // namespace reports
