/*
 * Adds a document list under the month list of TfrmSelecMesAno. documentosDelMes fills it for the
 * report code and the chosen month, both at every month change and each time the program shows the
 * dialog. Accept needs both a month and a document before handing the Eleccion to ejecutaReporte.
 */
#include "reports/tfrmselecmesanodoc.h"

#include "data/datos.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "reports/dispatch.h"
#include "reports/selecciones.h"

#include <QComboBox>
#include <QShowEvent>

namespace reports {

TfrmSelecMesAnoDoc::TfrmSelecMesAnoDoc(const ReportContext &contexto, QWidget *parent)
    : TfrmSelecMesAno(contexto, parent)
{
    setObjectName(QStringLiteral("frmSelecMesAnoDoc"));
    CB2 = lista(QStringLiteral("Seleccione el &Documento"), QStringLiteral("CB2"));
    db::connectGuarded(CB1, &QComboBox::currentIndexChanged, this, [this] { LlenaDocumentos(); });
}

void TfrmSelecMesAnoDoc::LlenaDocumentos()
{
    CB2->clear();
    // With no month chosen or no connection the list stays empty, so Accept keeps refusing until
    // both exist.
    if (CB1->currentIndex() < 0 || !conexion())
        return;
    for (const QString &documento : documentosDelMes(*conexion(), CodigoReporte, IdDeCombo(CB1, CB1->currentIndex())))
        CB2->addItem(documento, documento);
    // Left with nothing selected so the document has to be picked; Accept refuses index -1.
    CB2->setCurrentIndex(-1);
}

void TfrmSelecMesAnoDoc::showEvent(QShowEvent *e)
{
    // Spontaneous show events come from the window system, such as restoring a minimized window,
    // and keep the current lists; only a show by the program refills them.
    if (!e->spontaneous())
        db::guard([this] { LlenaDocumentos(); });
    TfrmSelecMesAno::showEvent(e);
}

void TfrmSelecMesAnoDoc::BitBtn1Click()
{
    if (CB1->currentIndex() < 0 || CB2->currentIndex() < 0) {
        mensaje(QStringLiteral("Seleccione correctamente la Fecha o el documento"));
        return;
    }
    Eleccion e;
    e.mes = IdDeCombo(CB1, CB1->currentIndex());
    e.textoMes = CB1->currentText();
    e.documento = CB2->currentText();
    ejecutaReporte(CodigoReporte, e, contexto_, this);
}

} // namespace reports
