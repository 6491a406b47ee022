/*
 * Adds a "Mostrar Detalles" button to the base browse window, placed just before BitBtn1 in the
 * layout that holds it. The line dialog is made on demand by a stored factory. ConfirmaEliminar
 * hands the delete to eliminaSeleccion when the edit form is a TfrmEdDocumento.
 */
#include "collection/tfrmbasemostrar1.h"

#include "collection/documentos.h"
#include "collection/listas.h"
#include "collection/tfrmeddocumento.h"

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/errors.h"

#include <QBoxLayout>
#include <QPushButton>

namespace collection {

TfrmBaseMostrar1::TfrmBaseMostrar1(QWidget *parent) : forms::TfrmBaseMostrar(parent)
{
    BitBtn2 = new QPushButton(QStringLiteral("Mostrar Detalles"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    // When no layout holds BitBtn1, the button is created but never placed.
    if (QBoxLayout *b = panelBotones(this))
        b->insertWidget(b->indexOf(BitBtn1), BitBtn2);
    db::connectGuarded(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

TfrmBaseMostrar1::~TfrmBaseMostrar1() = default;

QBoxLayout *TfrmBaseMostrar1::panelBotones(forms::TfrmBaseMostrar *w)
{
    const QList<QBoxLayout *> capas = w->findChildren<QBoxLayout *>();
    for (QBoxLayout *b : capas)
        if (b->indexOf(w->BitBtn1) >= 0)
            return b;
    return nullptr;
}

void TfrmBaseMostrar1::setDetalles(std::function<QDialog *()> fabrica)
{
    fabrica_ = std::move(fabrica);
    // A new factory replaces the dialog at once; an empty factory leaves none.
    detalles_.reset(fabrica_ ? fabrica_() : nullptr);
}

void TfrmBaseMostrar1::liberaDetalles()
{
    detalles_.reset();
}

void TfrmBaseMostrar1::BitBtn2Click()
{
    db::Dataset *ds = DataSource->dataset();
    // Nothing is shown without an open list positioned on a row.
    if (!ds || !ds->isOpen() || ds->recNo() <= 0)
        return;
    if (!detalles_ && fabrica_)
        detalles_.reset(fabrica_());
    if (detalles_) {
        try {
            detalles_->exec();
        } catch (...) {
            detalles_.reset();
        }
    }
    // The list is closed and opened again after the dialog, whatever the dialog's outcome.
    ds->close();
    ds->open();
}

bool TfrmBaseMostrar1::ConfirmaEliminar()
{
    if (!forms::TfrmBaseMostrar::ConfirmaEliminar())
        return false;
    auto *editor = qobject_cast<TfrmEdDocumento *>(FormaEdicion.data());
    if (!editor)
        return true;
    eliminaSeleccion(this, documento(editor->clase()));
    // Returns false after eliminaSeleccion so the base window deletes nothing more; an editor that
    // is not a TfrmEdDocumento returns true and leaves the delete to the base window.
    return false;
}

} // namespace collection
