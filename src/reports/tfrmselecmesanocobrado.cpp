/*
 * Month dialog built on TfrmSelecLista with its list named CBFecha: the chosen month's id becomes
 * the report window's idmesano parameter before that window runs.
 */
#include "reports/tfrmselecmesanocobrado.h"

namespace reports {

TfrmSelecMesAnoCobrado::TfrmSelecMesAnoCobrado(const ReportContext &contexto, ReportBase *reporte, QWidget *parent)
    : TfrmSelecLista(contexto, reporte, Lista::Meses, QStringLiteral("Seleccione la &Fecha"), QStringLiteral("CBFecha"),
                     QStringLiteral("idmesano"), QStringLiteral("Debe seleccionar correctamente la Fecha"), parent)
{
    setObjectName(QStringLiteral("frmSelecMesAnoCobrado"));
    setWindowTitle(QStringLiteral("Selección de Datos"));
}

} // namespace reports
