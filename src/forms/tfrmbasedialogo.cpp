#include "forms/tfrmbasedialogo.h"

#include "forms/formkeys.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace forms {

TfrmBaseDialogo::TfrmBaseDialogo(QWidget *parent) : QDialog(parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setSizeConstraint(QLayout::SetFixedSize);
    cuerpo = new QWidget(this);
    lay->addWidget(cuerpo, 1);
    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *bar = new QHBoxLayout(Panel1);
    bar->addStretch();
    Panel4 = new QWidget(Panel1);
    auto *p4 = new QHBoxLayout(Panel4);
    p4->setContentsMargins(0, 0, 0, 0);
    BitBtn1 = new QPushButton(QStringLiteral("&Aceptar"), Panel4);
    BitBtn2 = new QPushButton(QStringLiteral("&Cerrar"), Panel4);
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        p4->addWidget(b);
    }
    bar->addWidget(Panel4);
    lay->addWidget(Panel1);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmBaseDialogo::BitBtn2Click);
    preview_ = forms::previewKeyPresses(this, [this](QKeyEvent *e, QWidget *focus) { FormKeyDown(e, focus); });
}

TfrmBaseDialogo::~TfrmBaseDialogo() = default;

void TfrmBaseDialogo::BitBtn2Click()
{
    reject();
}

void TfrmBaseDialogo::FormKeyDown(QKeyEvent *e, QWidget *focus)
{
    if (e->key() == Qt::Key_Escape && !forms::isListOpen(focus, true))
        BitBtn2->click();
}

void TfrmBaseDialogo::keyPressEvent(QKeyEvent *e)
{
    // Esc is the key preview's.
    if (!forms::takePreviewKeys(e, false))
        QDialog::keyPressEvent(e);
}

} // namespace forms
