/*
 * Month dialog built on TfrmSelecLista with its list named CB1: the chosen month's id becomes the
 * report window's idmesano parameter before that window runs.
 */
#include "reports/tfrmselecmesanodepos.h"

namespace reports {

TfrmSelecMesAnoDepos::TfrmSelecMesAnoDepos(const ReportContext &contexto, ReportBase *reporte, QWidget *parent)
    : TfrmSelecLista(contexto, reporte, Lista::Meses, QStringLiteral("Seleccione la &Fecha"), QStringLiteral("CB1"),
                     QStringLiteral("idmesano"), QStringLiteral("Debe seleccionar correctamente la Fecha"), parent)
{
    setObjectName(QStringLiteral("frmSelecMesAnoDepos"));
    setWindowTitle(QStringLiteral("Selección de Datos"));
}

} // namespace reports
