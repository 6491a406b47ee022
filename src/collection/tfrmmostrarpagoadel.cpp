/*
 * Builds the list of advance-payment vouchers on the base browse window, with a footer showing the
 * current voucher's contract count and amount, and a closing button. The footer is read again from
 * the database when the current row moves, when rows change and when the window is activated.
 * Closing asks first, calls culminaPagoAdel and reports its outcome; only a successful close
 * reopens the list.
 */
#include "collection/tfrmmostrarpagoadel.h"

#include "billing/rules/money.h"
#include "collection/listas.h"
#include "collection/pagoadel.h"
#include "collection/tfrmbasemostrar1.h"
#include "data/datos.h"
#include "forms/messages.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"
#include "platform/sys/help.h"
#include "platform/sys/helpcontexts.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

namespace collection {

TfrmMostrarPagoAdel::TfrmMostrarPagoAdel(TfrmDatos &datos, QWidget *parent) : forms::TfrmBaseMostrar(parent), datos_(datos)
{
    setObjectName(QStringLiteral("frmMostrarPagoAdel"));
    setWindowTitle(QStringLiteral("Pagos Adelantados"));
    sys::Help::setContext(this, sys::ayuda::PagosAdelantados);
    for (const char *c : {"Vale", "Lector", "Cantidad", "Importe"})
        DBGrid1->addColumn(QLatin1String(c), QLatin1String(c));

    Culminar = new QPushButton(QStringLiteral("C&ulminar"), this);
    Culminar->setObjectName(QStringLiteral("Culminar"));
    Culminar->setAutoDefault(false);
    LCantidad = new QLabel(QStringLiteral("0"), this);
    LCantidad->setObjectName(QStringLiteral("LCantidad"));
    LImporte = new QLabel(QStringLiteral("0.00"), this);
    LImporte->setObjectName(QStringLiteral("LImporte"));
    // The footer labels go first in the base window's button panel, in this order, and Culminar
    // goes just before BitBtn1; if no panel is found, none of them is placed.
    if (QBoxLayout *b = TfrmBaseMostrar1::panelBotones(this)) {
        int i = 0;
        b->insertWidget(i++, new QLabel(QStringLiteral("Cantidad de Contratos:"), this));
        b->insertWidget(i++, LCantidad);
        b->insertSpacing(i++, 12);
        b->insertWidget(i++, new QLabel(QStringLiteral("Importe:"), this));
        b->insertWidget(i++, LImporte);
        b->insertWidget(b->indexOf(BitBtn1), Culminar);
    }
    db::connectGuarded(Culminar, &QPushButton::clicked, this, [this] { CulminarClick(); });
    // The footer follows the current voucher.
    db::connectGuarded(DataSource, &db::DataSource::currentChanged, this, [this] { TotalDetalle(); });
    db::connectGuarded(DataSource, &db::DataSource::rowsChanged, this, [this] { TotalDetalle(); });
}

void TfrmMostrarPagoAdel::TotalDetalle()
{
    db::Dataset *ds = DataSource->dataset();
    collection::Totales t;
    // Totals are read only for a real current row that is not being edited; otherwise t stays
    // default-constructed.
    if (ds && ds->isOpen() && ds->recNo() > 0 && !ds->isEditing())
        t = collection::totalPagoAdel(*datos_.Conec, ds->value(QStringLiteral("idValePagoAdel")).toInt());
    LCantidad->setText(QString::number(t.cantidad));
    LImporte->setText(billing::formatMoney(t.importe));
}

bool TfrmMostrarPagoAdel::event(QEvent *e)
{
    // The base handling runs first; activation then reads the footer again, so it shows lines
    // written while the window was inactive.
    const bool r = forms::TfrmBaseMostrar::event(e);
    if (e->type() == QEvent::WindowActivate)
        db::guard([this] { TotalDetalle(); });
    return r;
}

void TfrmMostrarPagoAdel::CulminarClick()
{
    db::Dataset *ds = DataSource->dataset();
    if (!forms::ask(QStringLiteral("¿Está seguro de esta operación? "), QString(), this))
        return;
    // The question comes before the row check, so with no current voucher a yes does nothing.
    if (!ds || !ds->isOpen() || ds->recNo() <= 0)
        return;
    collection::Cierre r = collection::Cierre::NoCoincide;
    try {
        r = collection::culminaPagoAdel(*datos_.Conec, ds->value(QStringLiteral("idValePagoAdel")).toInt());
    } catch (const collection::NoEnProceso &e) {
        forms::inform(e.message(), this);
        ds->refresh();
        return;
    } catch (const collection::Rechazo &e) {
        forms::inform(e.message(), this);
        return;
    } catch (...) {
        forms::inform(QStringLiteral("Ocurrió un error al actualizar las tablas."), this);
        return;
    }
    // NoCoincide is also the starting value, but every path that leaves r unassigned has already
    // returned, so here it is the returned outcome: the mismatch message shows and the list is
    // left as it was.
    if (r == collection::Cierre::NoCoincide) {
        forms::inform(collection::valeAdelantado().noCoincide, this);
        return;
    }
    forms::informDone(QStringLiteral("Proceso terminado."), this);
    // Close then open rereads the list after a successful close.
    ds->close();
    ds->open();
    TotalDetalle();
}

bool TfrmMostrarPagoAdel::ConfirmaEliminar()
{
    // The selected vouchers are deleted here through eliminaSeleccion; returning false every time
    // keeps the base window from deleting as well.
    if (forms::TfrmBaseMostrar::ConfirmaEliminar())
        collection::eliminaSeleccion(this, collection::valeAdelantado());
    return false;
}

} // namespace collection
