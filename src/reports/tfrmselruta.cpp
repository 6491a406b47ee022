/*
 * List dialog on TfrmSelecLista over routes with its own title: the chosen route's id becomes the
 * report window's idruta parameter before the report runs.
 */
#include "reports/tfrmselruta.h"

namespace reports {

TfrmSelRuta::TfrmSelRuta(const ReportContext &contexto, ReportBase *reporte, QWidget *parent)
    : TfrmSelecLista(contexto, reporte, Lista::Rutas, QStringLiteral("Seleccione la &Ruta"), QStringLiteral("CB1"),
                     QStringLiteral("idruta"), QStringLiteral("Debe seleccionar correctamente la Ruta"), parent)
{
    setObjectName(QStringLiteral("frmSelRuta"));
    setWindowTitle(QStringLiteral("Lecturas y Consumo por Ruta y Contrato"));
}

} // namespace reports
