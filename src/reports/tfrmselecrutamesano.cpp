/*
 * Route and month dialog that sets its report window's parameters itself. Both lists are filled
 * once, at creation; Accept checks the route and then the month, writes the route id and the month
 * id to the report, and runs it.
 */
#include "reports/tfrmselecrutamesano.h"

#include "data/datos.h"
#include "platform/db/errors.h"

#include <QComboBox>

namespace reports {

TfrmSelecRutaMesAno::TfrmSelecRutaMesAno(const ReportContext &contexto, ReportBase *reporte, QWidget *parent)
    : TfrmSelecDialogo(contexto, parent), reporte_(reporte)
{
    setObjectName(QStringLiteral("frmSelecRutaMesAno"));
    setWindowTitle(QStringLiteral("Selección de Datos"));
    CB1 = lista(QStringLiteral("Seleccione la &Ruta"), QStringLiteral("CB1"));
    CB2 = lista(QStringLiteral("Seleccione la &Fecha"), QStringLiteral("CB2"));
    db::guard([this] {
        llenaRutas(CB1);
        llenaMeses(CB2);
    });
}

void TfrmSelecRutaMesAno::BitBtn1Click()
{
    // An empty list is refused with its message instead of failing on the missing entry.
    if (CB1->currentIndex() < 0)
        return mensaje(QStringLiteral("Debe seleccionar correctamente la Ruta"));
    if (CB2->currentIndex() < 0)
        return mensaje(QStringLiteral("Debe seleccionar correctamente la Fecha"));
    // The one chosen month goes to both idMesAno and idMesAno1; a month id of 5 sets both
    // parameters to 5.
    const int mes = IdDeCombo(CB2, CB2->currentIndex());
    reporte_->setParam(QStringLiteral("idRuta"), IdDeCombo(CB1, CB1->currentIndex()));
    reporte_->setParam(QStringLiteral("idMesAno"), mes);
    reporte_->setParam(QStringLiteral("idMesAno1"), mes);
    reporte_->run(contexto_, this);
}

} // namespace reports
