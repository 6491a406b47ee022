#include "reports/tfrmselecmesanoentrega.h"

namespace reports {

TfrmSelecMesAnoEntrega::TfrmSelecMesAnoEntrega(const ReportContext &contexto, ReportBase *reporte, QWidget *parent)
    : TfrmSelecLectorDoc(
          contexto, reporte, true,
          {QStringLiteral("select distinct lectorcobrador.idlector,nombre,recibo_entrega.idactaentrega,recibo.idmesano "
                          "from lectorcobrador inner join (recibo_entrega inner join recibo on "
                          "recibo_entrega.idactaentrega=recibo.idactaentrega) on "
                          "(recibo_entrega.idlector=lectorcobrador.idlector) where ((recibo_entrega.idLector=:idLector) "
                          "AND (idMesAno=:idMesAno) AND (EnProceso=false)) order by recibo_entrega.idactaentrega;"),
           QStringLiteral("IdActaEntrega"), QStringLiteral("IdActaEntrega"), QStringLiteral("idactaentrega"),
           QStringLiteral("Debe seleccionar correctamente el Dcomento")},
          parent)
{
    setObjectName(QStringLiteral("frmSelecMesAnoEntrega"));
    setWindowTitle(QStringLiteral("Selección de Datos"));
}

} // namespace reports
