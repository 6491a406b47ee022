/*
 * Builds a small non-modal notice window, tooltip-coloured and boxed, that shows a bold wait
 * message and centres itself on its owner each time it is shown.
 */
#include "app/tfrmespera.h"

#include "app/windowplacement.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QShowEvent>
#include <QVBoxLayout>

namespace app {

TfrmEspera::TfrmEspera(QWidget *parent)
    : QDialog(parent, kNoBorderIcons | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmEspera"));
    setWindowTitle(QStringLiteral("Procesando información"));
    // Non-modal, so it blocks input to no other window.
    setModal(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);
    // The tooltip colours show only because the background is filled.
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *shape = new QFrame(this);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setFrameShape(QFrame::Box);
    layout->addWidget(shape);
    auto *shapeLayout = new QVBoxLayout(shape);
    shapeLayout->setContentsMargins(24, 20, 24, 20);
    Label1 = new QLabel(QStringLiteral("Espere un momento por favor..."), shape);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont font = Label1->font();
    font.setBold(true);
    // 1.2 times the default point size.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    Label1->setFont(font);
    shapeLayout->addWidget(Label1);
    // Fixed at the finished layout's size hint, so it cannot be resized.
    setFixedSize(sizeHint());
}

void TfrmEspera::showEvent(QShowEvent *event)
{
    // Centring happens on every show, not just the first.
    centreWindow(this, parentWidget());
    QDialog::showEvent(event);
}

} // namespace app
