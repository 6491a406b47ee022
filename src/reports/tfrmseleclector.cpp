/*
 * Dialog for choosing a reader-collector and a from/to pair of months. It passes the three ids,
 * with the report code, to ejecutaReporte. Rows are created in the order reader, from, to, and
 * then filled.
 */
#include "reports/tfrmseleclector.h"

#include "data/datos.h"
#include "platform/db/errors.h"
#include "reports/dispatch.h"

#include <QComboBox>

namespace reports {

TfrmSelecLector::TfrmSelecLector(const ReportContext &contexto, QWidget *parent) : TfrmSelecDialogo(contexto, parent)
{
    setObjectName(QStringLiteral("frmSelecLector"));
    setWindowTitle(QStringLiteral("Selección de Datos"));
    CB1 = lista(QStringLiteral("&Lector Cobrador"), QStringLiteral("CB1"));
    CB2 = lista(QStringLiteral("Desde:"), QStringLiteral("CB2"));
    CB3 = lista(QStringLiteral("Hasta:"), QStringLiteral("CB3"));
    db::guard([this] {
        llenaLectores(CB1);
        llenaMeses(CB2);
        llenaMeses(CB3);
    });
}

void TfrmSelecLector::BitBtn1Click()
{
    // An empty list gets its message rather than an error.
    if (CB1->currentIndex() < 0) {
        mensaje(QStringLiteral("Debe seleccionar correctamente el Lector"));
        return;
    }
    if (CB2->currentIndex() < 0 || CB3->currentIndex() < 0) {
        mensaje(QStringLiteral("Debe seleccionar correctamente la Fecha"));
        return;
    }
    // The ids are read at click time, so each press runs the report with whatever is selected at
    // that moment.
    Eleccion e;
    e.lector = IdDeCombo(CB1, CB1->currentIndex());
    e.desde = IdDeCombo(CB2, CB2->currentIndex());
    e.hasta = IdDeCombo(CB3, CB3->currentIndex());
    ejecutaReporte(CodigoReporte, e, contexto_, this);
}

} // namespace reports
