#include "reports/tfrmselecmesanodeposito.h"

namespace reports {

TfrmSelecMesAnoDeposito::TfrmSelecMesAnoDeposito(const ReportContext &contexto, ReportBase *reporte, QWidget *parent)
    : TfrmSelecLectorDoc(
          contexto, reporte, false,
          {QStringLiteral("select recibo_pago.idlector,nombre,idvalepagorec,vale,idmesano from recibo_pago inner join "
                          "lectorcobrador on (recibo_pago.idlector=lectorcobrador.idlector) where "
                          "((recibo_pago.idLector=:idLector) AND (idMesAno=:idMesAno) AND (EnProceso=false)) order by "
                          "vale;"),
           QStringLiteral("idValePagoRec"), QStringLiteral("Vale"), QStringLiteral("idvalepagorec"),
           QStringLiteral("Debe seleccionar correctamente el Documento")},
          parent)
{
    setObjectName(QStringLiteral("frmSelecMesAnoDeposito"));
    setWindowTitle(QStringLiteral("Seleccion de  Datos"));
}

} // namespace reports
