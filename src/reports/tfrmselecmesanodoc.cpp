#include "reports/tfrmselecmesanodoc.h"

#include "data/datos.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "reports/dispatch.h"

#include <QComboBox>
#include <QShowEvent>

namespace reports {

namespace {

// The statement of the document list of a code.
QString documentos(const QString &codigo)
{
    if (codigo == QLatin1String("Rpt18"))
        return QStringLiteral("SELECT Vale FROM Recibo_Pago WHERE ((idMesAno=:idMesAno) AND (EnProceso=False));");
    if (codigo == QLatin1String("Rpt19"))
        return QStringLiteral("SELECT Vale FROM PagoAdel WHERE ((idMesAno=:idMesAno) AND (EnProceso=False));");
    if (codigo == QLatin1String("Rpt20"))
        return QStringLiteral(
            "SELECT Acta FROM Recibo_Cancelacion WHERE ((idMesAno=:idMesAno) AND (EnProceso=False));");
    return QString();
}

} // namespace

TfrmSelecMesAnoDoc::TfrmSelecMesAnoDoc(const ReportContext &contexto, QWidget *parent)
    : TfrmSelecMesAno(contexto, parent)
{
    setObjectName(QStringLiteral("frmSelecMesAnoDoc"));
    CB2 = lista(QStringLiteral("Seleccione el &Documento"), QStringLiteral("CB2"));
    db::connectGuarded(CB1, &QComboBox::currentIndexChanged, this, [this] { LlenaDocumentos(); });
}

void TfrmSelecMesAnoDoc::LlenaDocumentos()
{
    CB2->clear();
    const QString sql = documentos(CodigoReporte);
    if (sql.isEmpty() || CB1->currentIndex() < 0 || !conexion())
        return;
    const db::Result r =
        conexion()->query(sql, {{QStringLiteral("idMesAno"), IdDeCombo(CB1, CB1->currentIndex())}});
    for (int i = 0; i < r.rows(); ++i)
        CB2->addItem(r.text(i, 0), r.text(i, 0));
    CB2->setCurrentIndex(-1);
}

void TfrmSelecMesAnoDoc::showEvent(QShowEvent *e)
{
    if (!e->spontaneous())
        db::guard([this] { LlenaDocumentos(); });
    TfrmSelecMesAno::showEvent(e);
}

void TfrmSelecMesAnoDoc::BitBtn1Click()
{
    if (CB1->currentIndex() < 0 || CB2->currentIndex() < 0) {
        mensaje(QStringLiteral("Seleccione correctamente la Fecha o el documento"));
        return;
    }
    Eleccion e;
    e.mes = IdDeCombo(CB1, CB1->currentIndex());
    e.textoMes = CB1->currentText();
    e.documento = CB2->currentText();
    ejecutaReporte(CodigoReporte, e, contexto_, this);
}

} // namespace reports
