/*
 * Month dialog whose list of months is filled once, at creation. Accept turns the chosen entry
 * into an Eleccion and passes it, with the dialog's report code, to ejecutaReporte; subclasses
 * reuse mesElegido for the same check.
 */
#include "reports/tfrmselecmesano.h"

#include "data/datos.h"
#include "platform/db/errors.h"
#include "reports/dispatch.h"

#include <QComboBox>

namespace reports {

TfrmSelecMesAno::TfrmSelecMesAno(const ReportContext &contexto, QWidget *parent) : TfrmSelecDialogo(contexto, parent)
{
    setObjectName(QStringLiteral("frmSelecMesAno"));
    setWindowTitle(QStringLiteral("Selección de Datos"));
    CB1 = lista(QStringLiteral("Seleccione la &Fecha"), QStringLiteral("CB1"));
    db::guard([this] { llenaMeses(CB1); });
}

bool TfrmSelecMesAno::mesElegido(Eleccion &e, const QString &mensajeFalta)
{
    // A negative index means nothing is chosen, which is always the case when the list came back
    // empty; the caller's message is shown and false returned, so no report runs.
    if (CB1->currentIndex() < 0) {
        mensaje(mensajeFalta);
        return false;
    }
    // The month is identified by the entry's id, not its position in the list, and its text goes
    // along with it in the Eleccion.
    e.mes = IdDeCombo(CB1, CB1->currentIndex());
    e.textoMes = CB1->currentText();
    return true;
}

void TfrmSelecMesAno::BitBtn1Click()
{
    Eleccion e;
    if (mesElegido(e, QStringLiteral("Debe seleccionar correctamente la Fecha")))
        ejecutaReporte(CodigoReporte, e, contexto_, this);
}

} // namespace reports
