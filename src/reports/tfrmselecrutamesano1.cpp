/*
 * The route and month dialog unchanged except for its object name, used for a second report.
 */
#include "reports/tfrmselecrutamesano1.h"

namespace reports {

TfrmSelecRutaMesAno1::TfrmSelecRutaMesAno1(const ReportContext &contexto, ReportBase *reporte, QWidget *parent)
    : TfrmSelecRutaMesAno(contexto, reporte, parent)
{
    setObjectName(QStringLiteral("frmSelecRutaMesAno1"));
}

} // namespace reports
