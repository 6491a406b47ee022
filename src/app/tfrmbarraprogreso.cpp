/*
 * Builds a dialog holding one progress bar from 0 to 100, which callers advance with StepIt.
 */
#include "app/tfrmbarraprogreso.h"

#include "app/windowplacement.h"

#include <QProgressBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace app {

TfrmBarraProgreso::TfrmBarraProgreso(QWidget *parent)
    : QDialog(parent, kNoBorderIcons)
{
    setObjectName(QStringLiteral("frmBarraProgreso"));
    setWindowTitle(QStringLiteral("Ejecutando operaciones en la Base de Datos"));
    auto *layout = new QVBoxLayout(this);
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setRange(0, 100);
    PB->setValue(0);
    PB->setMinimumWidth(360);
    layout->addWidget(PB);
}

void TfrmBarraProgreso::StepIt()
{
    // At 100 further calls change nothing, so more than 100 steps just leave the bar full.
    if (PB->value() < PB->maximum())
        PB->setValue(PB->value() + 1);
}

void TfrmBarraProgreso::showEvent(QShowEvent *event)
{
    // Centred before the base handling, on the owner or, without one, on the screen.
    centreWindow(this, parentWidget());
    QDialog::showEvent(event);
}

} // namespace app
