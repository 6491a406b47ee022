/*
 * Document dialog built on TfrmSelecLectorDoc for deposit documents, passing false for its flag:
 * the choice goes to the report's idvalepagorec parameter, with its own message when nothing is
 * chosen.
 */
#include "reports/tfrmselecmesanodeposito.h"

namespace reports {

TfrmSelecMesAnoDeposito::TfrmSelecMesAnoDeposito(const ReportContext &contexto, ReportBase *reporte, QWidget *parent)
    : TfrmSelecLectorDoc(
          contexto, reporte, false,
          {DocumentoDeLector::Deposito, QStringLiteral("idvalepagorec"),
           QStringLiteral("Debe seleccionar correctamente el Documento")},
          parent)
{
    setObjectName(QStringLiteral("frmSelecMesAnoDeposito"));
    setWindowTitle(QStringLiteral("Seleccion de  Datos"));
}

} // namespace reports
