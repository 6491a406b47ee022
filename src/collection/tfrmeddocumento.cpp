/*
 * Supplies what the collection header editors share: the constructor binds the dataset and builds
 * a grid, and the campo helpers add one labelled row to it per call. Subclasses register their
 * number and date edits through numero and fecha. Aceptar runs those checks, passes a record that
 * is not being edited to the base save, and writes an edited header only through guardaEnProceso.
 */
#include "collection/tfrmeddocumento.h"

#include "collection/listas.h"

#include "data/datos.h"
#include "forms/messages.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/dataset.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"
#include "platform/sys/helpcontexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace collection {

TfrmEdDocumento::TfrmEdDocumento(Clase clase, db::Dataset *ds, const QString &caption, QWidget *parent)
    : forms::TfrmBaseEdita(parent), clase_(clase)
{
    setWindowTitle(caption);
    DataSource1->setDataset(ds);
    grid_ = new QGridLayout(FirstControl);
    // Column 3 holds the picked name beside the picker, so it takes the spare width.
    grid_->setColumnStretch(3, 1);
    // The base editor's own click handler is removed, so the button runs only Aceptar and the
    // checks always come before any save.
    disconnect(BitBtn1, &QPushButton::clicked, this, nullptr);
    db::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { Aceptar(); });
}

db::DBEdit *TfrmEdDocumento::campo(const QString &etiqueta, const QString &nombre)
{
    auto *e = new db::DBEdit(FirstControl);
    e->setObjectName(nombre);
    e->bind(DataSource1, nombre);
    e->setMinimumWidth(100);
    // rowCount places the new label and edit below every row used so far, so fields stack in call
    // order.
    const int fila = grid_->rowCount();
    auto *l = new QLabel(etiqueta, FirstControl);
    l->setBuddy(e);
    grid_->addWidget(l, fila, 0, Qt::AlignRight);
    grid_->addWidget(e, fila, 1);
    return e;
}

db::DBEdit *TfrmEdDocumento::campoFecha(const QString &etiqueta, const QString &nombre)
{
    // The field's mask and display format are defined before the edit is created and bound; with
    // no dataset attached, the edit is made without them.
    if (db::Dataset *ds = DataSource1->dataset())
        ds->define(nombre).setEditMask(MascaraFecha).setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    db::DBEdit *e = campo(etiqueta, nombre);
    bindDateEdit(e);
    fecha(e);
    return e;
}

db::DBEdit *TfrmEdDocumento::campoSelector(const QString &etiqueta, const QString &nombre, const QString &pista,
                                           const QString &campoNombre, db::Dataset *lista,
                                           std::function<QDialog *()> editor, const QString &titulo)
{
    db::DBEdit *e = campo(etiqueta, nombre);
    // The picker row is the row campo has just filled, so the button and the name sit beside the
    // id edit.
    const int fila = grid_->rowCount() - 1;
    SpeedButton1 = new QToolButton(FirstControl);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(pista);
    NombreSeleccionado = new db::DBLabel(DataSource1, campoNombre, FirstControl);
    NombreSeleccionado->setMinimumWidth(220);
    grid_->addWidget(SpeedButton1, fila, 2);
    grid_->addWidget(NombreSeleccionado, fila, 3);
    // Each click builds a new browser and editor; the unique_ptr deletes the editor when the
    // lambda returns, and the picked id goes into edit e.
    db::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this, e, lista, editor, titulo] {
        forms::TfrmBaseMostrar browse;
        std::unique_ptr<QDialog> ed(editor());
        forms::TfrmBaseMostrar::Mostrar(&browse, ed.get(), lista, titulo, e, sys::ayuda::Ninguno);
    });
    return e;
}

void TfrmEdDocumento::numero(db::DBEdit *edit, const QString &nombreCampo)
{
    numero_ = edit;
    nombreNumero_ = nombreCampo;
}

bool TfrmEdDocumento::rechaza(const QString &campo, db::DBEdit *edit)
{
    forms::inform(QStringLiteral("Debe escribir un valor correcto en el campo ") + campo, this);
    edit->setFocus();
    return false;
}

void TfrmEdDocumento::Aceptar()
{
    // Number first, then date: only the first failing check shows its message, and nothing is
    // saved.
    if (numero_ && !collection::numeroValido(numero_->text())) {
        rechaza(nombreNumero_, numero_);
        return;
    }
    if (fecha_ && collection::fechaVacia(fecha_->text())) {
        rechaza(QStringLiteral("Fecha"), fecha_);
        return;
    }
    db::Dataset *ds = DataSource1->dataset();
    // With no dataset, or a record not in Edit (a new insert, for example), the base editor's save
    // handles it unchanged.
    if (!ds || ds->state() != db::Dataset::Edit) {
        BitBtn1Click();
        return;
    }
    if (!guardaEnProceso(ds, this))
        ds->refresh();   // the closed header leaves the list
    // The editor closes with reject whether the locked write succeeded or was refused.
    reject();
}

} // namespace collection
