#include "reports/tfrmselecrutamesano1.h"

namespace reports {

TfrmSelecRutaMesAno1::TfrmSelecRutaMesAno1(TfrmDatos *datos, ReportWindow *reporte, QWidget *parent)
    : TfrmSelecRutaMesAno(datos, reporte, parent)
{
    setObjectName(QStringLiteral("frmSelecRutaMesAno1"));
}

} // namespace reports
