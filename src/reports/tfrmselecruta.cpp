/*
 * Route dialog whose list is refilled by llenaRutas each time the program shows it. Accept
 * requires a chosen route and passes its id in an Eleccion, with the dialog's report code, to
 * ejecutaReporte.
 */
#include "reports/tfrmselecruta.h"

#include "data/datos.h"
#include "platform/db/errors.h"
#include "reports/dispatch.h"

#include <QComboBox>
#include <QShowEvent>

namespace reports {

TfrmSelecRuta::TfrmSelecRuta(const ReportContext &contexto, QWidget *parent) : TfrmSelecDialogo(contexto, parent)
{
    setObjectName(QStringLiteral("frmSelecRuta"));
    setWindowTitle(QStringLiteral("Selección de Datos"));
    CB1 = lista(QStringLiteral("Seleccione la &Ruta"), QStringLiteral("CB1"));
}

void TfrmSelecRuta::showEvent(QShowEvent *e)
{
    // Only a show by the program refills; a spontaneous re-show from the window system keeps the
    // current choice.
    if (!e->spontaneous())
        db::guard([this] { llenaRutas(CB1); });
    TfrmSelecDialogo::showEvent(e);
}

void TfrmSelecRuta::BitBtn1Click()
{
    if (CB1->currentIndex() < 0) {
        mensaje(QStringLiteral("Debe seleccionar correctamente la Ruta"));
        return;
    }
    Eleccion e;
    e.ruta = IdDeCombo(CB1, CB1->currentIndex());
    ejecutaReporte(CodigoReporte, e, contexto_, this);
}

} // namespace reports
