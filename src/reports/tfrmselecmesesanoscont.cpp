/*
 * History dialog with a from month, a to month and a typed contract number. Both month lists are
 * filled once, at creation; each edit of the contract box looks up the holder's name through
 * nombreContrato. Accept checks both months and then the number before calling the launcher it was
 * given with the contract and the two month ids; with no launcher it does nothing more.
 */
#include "reports/tfrmselecmesesanoscont.h"

#include "data/datos.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "reports/selecciones.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace reports {

namespace {

// Leading and trailing blanks are ignored; false for empty or non-integer text. For example " 12 "
// gives 12 and true, while "12a" gives false.
bool numero(const QString &texto, int *valor)
{
    bool ok = false;
    *valor = texto.trimmed().toInt(&ok);
    return ok;
}

} // namespace

TfrmSelecMesesAnosCont::TfrmSelecMesesAnosCont(const ReportContext &contexto, Lanzador lanzador, QWidget *parent)
    : TfrmSelecDialogo(contexto, parent), lanzador_(std::move(lanzador))
{
    setObjectName(QStringLiteral("frmSelecMesesAnosCont"));
    setWindowTitle(QStringLiteral("Selección de datos"));
    CB1 = lista(QStringLiteral("&Desde"), QStringLiteral("CB1"));
    CB2 = lista(QStringLiteral("&Hasta"), QStringLiteral("CB2"));
    auto *l = new QLabel(QStringLiteral("C&ontrato"), cuerpo);
    edCont = new QLineEdit(cuerpo);
    edCont->setObjectName(QStringLiteral("edCont"));
    edCont->setMaximumWidth(110);
    l->setBuddy(edCont);
    lbNombre = new QLabel(cuerpo);
    lbNombre->setObjectName(QStringLiteral("lbNombre"));
    // Wide enough for about 36 average characters of the holder's name, so the row does not jump
    // as names change.
    lbNombre->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
    auto *fila = new QHBoxLayout;
    fila->addWidget(edCont);
    fila->addWidget(lbNombre, 1);
    grid_->addWidget(l, 2, 0);
    grid_->addLayout(fila, 2, 1);
    setTabOrder(CB1, CB2);
    setTabOrder(CB2, edCont);
    setTabOrder(edCont, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    db::guard([this] {
        llenaMeses(CB1);
        llenaMeses(CB2);
    });
    db::connectGuarded(edCont, &QLineEdit::textEdited, this, [this] { edContChange(); });
}

void TfrmSelecMesesAnosCont::contratoNoNumerico()
{
    mensaje(QStringLiteral("El campo Contrato debe ser un valor numérico."));
    edCont->selectAll();
    edCont->setFocus();
}

void TfrmSelecMesesAnosCont::edContChange()
{
    lbNombre->clear();
    // An empty box only clears the name, without the not-numeric message, so deleting the number
    // is quiet.
    if (edCont->text().isEmpty())
        return;
    int contrato = 0;
    if (!numero(edCont->text(), &contrato)) {
        contratoNoNumerico();
        return;
    }
    // Without a connection the name just stays blank.
    if (conexion())
        lbNombre->setText(nombreContrato(*conexion(), contrato));
}

void TfrmSelecMesesAnosCont::BitBtn1Click()
{
    // The lists are checked from first to second; the first one without a choice gets the focus.
    for (QComboBox *cb : {CB1, CB2})
        if (cb->currentIndex() < 0) {
            mensaje(QStringLiteral("Debe seleccionar correctamente la Fecha"));
            cb->setFocus();
            return;
        }
    // Unlike while typing, an empty box fails numero here, so a contract number is required to
    // run.
    int contrato = 0;
    if (!numero(edCont->text(), &contrato)) {
        contratoNoNumerico();
        return;
    }
    // The two month ids are the entries' ids, passed in from, to order as the launcher expects.
    if (lanzador_)
        lanzador_(contrato, IdDeCombo(CB1, CB1->currentIndex()), IdDeCombo(CB2, CB2->currentIndex()), this);
}

} // namespace reports
