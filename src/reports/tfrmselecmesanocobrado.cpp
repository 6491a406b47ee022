#include "reports/tfrmselecmesanocobrado.h"

namespace reports {

TfrmSelecMesAnoCobrado::TfrmSelecMesAnoCobrado(TfrmDatos *datos, ReportWindow *reporte, QWidget *parent)
    : TfrmSelecLista(datos, reporte, Lista::Meses, QStringLiteral("Seleccione la &Fecha"), QStringLiteral("CBFecha"),
                     QStringLiteral("idmesano"), QStringLiteral("Debe seleccionar correctamente la Fecha"), parent)
{
    setObjectName(QStringLiteral("frmSelecMesAnoCobrado"));
    setWindowTitle(QStringLiteral("Selección de Datos"));
}

} // namespace reports
