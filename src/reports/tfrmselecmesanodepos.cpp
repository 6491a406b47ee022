#include "reports/tfrmselecmesanodepos.h"

namespace reports {

TfrmSelecMesAnoDepos::TfrmSelecMesAnoDepos(TfrmDatos *datos, ReportWindow *reporte, QWidget *parent)
    : TfrmSelecLista(datos, reporte, Lista::Meses, QStringLiteral("Seleccione la &Fecha"), QStringLiteral("CB1"),
                     QStringLiteral("idmesano"), QStringLiteral("Debe seleccionar correctamente la Fecha"), parent)
{
    setObjectName(QStringLiteral("frmSelecMesAnoDepos"));
    setWindowTitle(QStringLiteral("Selección de Datos"));
}

} // namespace reports
