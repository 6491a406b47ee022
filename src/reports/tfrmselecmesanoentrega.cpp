/*
 * Document dialog built on TfrmSelecLectorDoc for delivery documents, passing true for its flag:
 * the choice goes to the report's idactaentrega parameter, with its own message when nothing is
 * chosen.
 */
#include "reports/tfrmselecmesanoentrega.h"

namespace reports {

TfrmSelecMesAnoEntrega::TfrmSelecMesAnoEntrega(const ReportContext &contexto, ReportBase *reporte, QWidget *parent)
    : TfrmSelecLectorDoc(
          contexto, reporte, true,
          {DocumentoDeLector::Entrega, QStringLiteral("idactaentrega"),
           QStringLiteral("Debe seleccionar correctamente el Dcomento")},
          parent)
{
    setObjectName(QStringLiteral("frmSelecMesAnoEntrega"));
    setWindowTitle(QStringLiteral("Selección de Datos"));
}

} // namespace reports
