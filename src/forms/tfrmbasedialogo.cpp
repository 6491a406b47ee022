/*
 * Base of the report selection dialogs: a body widget above the shared button bar. "&Cerrar" and
 * Esc both reject the dialog, while "&Aceptar" is left unconnected here for each dialog to bind.
 */
#include "forms/tfrmbasedialogo.h"

#include "forms/formkeys.h"
#include "forms/formparts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace forms {

TfrmBaseDialogo::TfrmBaseDialogo(QWidget *parent) : QDialog(parent)
{
    auto *lay = new QVBoxLayout(this);
    // SetFixedSize makes the dialog take the size its contents need, so it cannot be resized by
    // hand.
    lay->setSizeConstraint(QLayout::SetFixedSize);
    cuerpo = new QWidget(this);
    lay->addWidget(cuerpo, 1);
    std::tie(Panel1, Panel4, BitBtn1, BitBtn2) = makeButtonBar(this, QStringLiteral("&Cerrar"));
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
    // Esc is left alone while a list is open in the focused control.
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
