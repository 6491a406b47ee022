/*
 * Master-detail editor of an advance-payment voucher: header fields over PagoAdel above a grid of
 * its contract lines from PagoAdelCont. guardaCabecera writes an edited header only through
 * guardaEnProceso, and it runs before a line is added and before accepting. Whenever the voucher
 * turns out to be no longer in process, cierraCerrado cancels pending edits, rereads the vouchers
 * and closes. A beforePost hook on PagoAdel applies Revisa while the window shows, and the
 * destructor removes it.
 */
#include "collection/tfrmedpagoadelm.h"

#include "collection/documentos.h"
#include "collection/listas.h"
#include "collection/tfrmedpagoadelcont.h"
#include "data/datos.h"
#include "forms/catalogs/tfrmedlector.h"
#include "forms/messages.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/dataset.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"
#include "platform/sys/help.h"
#include "platform/sys/helpcontexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace collection {

TfrmEdPagoAdelM::TfrmEdPagoAdelM(TfrmDatos &datos, QWidget *parent) : forms::TfrmBaseMaestro(parent), datos_(datos)
{
    setObjectName(QStringLiteral("frmEdPagoAdelM"));
    setWindowTitle(QStringLiteral("Pagos Adelantados"));
    sys::Help::setContext(this, sys::ayuda::PagosAdelantados);
    DSMaestro->setDataset(datos.PagoAdel);
    DSDetalle->setDataset(datos.PagoAdelCont);
    // The date mask is set on the dataset field itself, so every edit bound to Fecha uses it.
    datos.PagoAdel->define(QStringLiteral("Fecha"))
        .setEditMask(MascaraFecha)
        .setDisplayFormat(QStringLiteral("dd/mm/yyyy"));

    auto *g = new QGridLayout(pn1);
    // Each call adds a label and an edit on the next free row; the picker and reader name then use
    // rowCount() - 1 to sit on the idLector row.
    auto fila = [&](const QString &etiqueta, const QString &campo) {
        auto *e = new db::DBEdit(DSMaestro, campo, pn1);
        e->setObjectName(campo);
        auto *l = new QLabel(etiqueta, pn1);
        l->setBuddy(e);
        const int r = g->rowCount();
        g->addWidget(l, r, 0, Qt::AlignRight);
        g->addWidget(e, r, 1);
        return e;
    };
    Vale = fila(QStringLiteral("&Vale"), QStringLiteral("Vale"));
    idLector = fila(QStringLiteral("Id Lec&tor"), QStringLiteral("idLector"));
    SpeedButton1 = new QToolButton(pn1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Seleccionar Lector Cobrador"));
    Lector = new db::DBLabel(DSMaestro, QStringLiteral("Lector"), pn1);
    Lector->setMinimumWidth(200);
    g->addWidget(SpeedButton1, g->rowCount() - 1, 2);
    g->addWidget(Lector, g->rowCount() - 1, 3);
    Fecha = fila(QStringLiteral("&Fecha"), QStringLiteral("Fecha"));
    Cantidad = fila(QStringLiteral("Canti&dad"), QStringLiteral("Cantidad"));
    Importe = fila(QStringLiteral("Im&porte"), QStringLiteral("Importe"));
    g->setColumnStretch(3, 1);
    // Tab runs down the fields, with the picker between the reader id and the date.
    setTabOrder(Vale, idLector);
    setTabOrder(idLector, SpeedButton1);
    setTabOrder(SpeedButton1, Fecha);
    setTabOrder(Fecha, Cantidad);
    setTabOrder(Cantidad, Importe);

    DBGrid1->addColumn(QStringLiteral("Contrato"), QStringLiteral("Contrato"), 90);
    DBGrid1->addColumn(QStringLiteral("Pagado"), QStringLiteral("Pagado"), 90);

    // The picker lists the readers and writes the chosen id into idLector.
    db::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] {
        forms::TfrmBaseMostrar browse;
        forms::TfrmEdLector editor;
        forms::TfrmBaseMostrar::Mostrar(&browse, &editor, datos_.Lector, QStringLiteral("Lectores Cobradores"), idLector,
                                        sys::ayuda::Ninguno);
    });
    // The checks come before every post of the voucher while this editor shows: "Ag&regar" posts it
    // before its first line, "&Aceptar" when it saves.
    datos.PagoAdel->beforePost = [this](db::Dataset &) {
        // The check applies only while this window is visible; when it fails, db::Abort is raised
        // from the hook, so the post does not go on.
        if (isVisible() && !Revisa())
            throw db::Abort();
    };
}

TfrmEdPagoAdelM::~TfrmEdPagoAdelM()
{
    // The hook is cleared so the dataset no longer calls a lambda holding this destroyed window.
    if (datos_.PagoAdel)
        datos_.PagoAdel->beforePost = nullptr;
}

bool TfrmEdPagoAdelM::guardaCabecera()
{
    db::Dataset *m = datos_.PagoAdel;
    // Only an existing voucher in Edit state goes through the locked write; Insert or Browse
    // return true here.
    if (m->state() != db::Dataset::Edit)
        return true;   // a new voucher is posted as the base editor does
    // updateRecord comes before isModified; an edit with no changes is cancelled instead of
    // written, so no lock is taken.
    m->updateRecord();
    if (!m->isModified()) {
        m->cancel();
        return true;
    }
    // The checks before the lock: their messages do not hold it.
    if (!Revisa())
        return false;
    if (collection::guardaEnProceso(m, this))
        return true;
    cierraCerrado();
    return false;
}

void TfrmEdPagoAdelM::cierraCerrado()
{
    // The line is cancelled first, then the voucher, so no pending edit survives the close.
    for (db::Dataset *ds : {datos_.PagoAdelCont, datos_.PagoAdel})
        if (ds->isEditing())
            ds->cancel();
    // The vouchers are reread so the list shows the voucher's current state.
    datos_.PagoAdel->refresh();
    // Calls QDialog::done directly, bypassing this class's done and the base editor's done
    // handling.
    QDialog::done(QDialog::Rejected);
}

void TfrmEdPagoAdelM::btAgregarClick(QPushButton *sender)
{
    // The header is saved first, because a new line takes its voucher id from the current PagoAdel
    // record.
    if (!guardaCabecera())
        return;
    forms::TfrmBaseMaestro::btAgregarClick(sender);
    // qobject_cast yields null when there is no line editor or it is of another type, and then
    // nothing more happens.
    auto *linea = qobject_cast<TfrmEdPagoAdelCont *>(FormaDetalle.data());
    if (linea && linea->valeCerrado())
        cierraCerrado();
}

void TfrmEdPagoAdelM::btEliminarClick()
{
    db::Dataset *d = datos_.PagoAdelCont;
    // A closed or empty line list has nothing to delete.
    if (!d->isOpen() || d->isEmpty())
        return;
    if (!forms::ask(QStringLiteral("¿Desea eliminar este artículo?"), QString(), this))
        return;
    try {
        d->deleteRecord();
    } catch (const collection::NoEnProceso &e) {
        forms::inform(e.message(), this);
        cierraCerrado();
    }
}

void TfrmEdPagoAdelM::done(int r)
{
    // Only accepting saves the header; a failed save keeps the window open, unless cierraCerrado
    // has already closed it.
    if (r == QDialog::Accepted && !guardaCabecera())
        return;
    forms::TfrmBaseMaestro::done(r);
}

bool TfrmEdPagoAdelM::Revisa()
{
    auto rechaza = [this](const QString &campo, db::DBEdit *e) {
        forms::inform(QStringLiteral("Debe escribir un valor correcto en el campo ") + campo, this);
        e->setFocus();
        return false;
    };
    // Same order as the header editors: voucher number first, then date, and the first failure
    // stops the check.
    if (!collection::numeroValido(Vale->text()))
        return rechaza(QStringLiteral("Vale"), Vale);
    if (collection::fechaVacia(Fecha->text()))
        return rechaza(QStringLiteral("Fecha"), Fecha);
    return true;
}

} // namespace collection
