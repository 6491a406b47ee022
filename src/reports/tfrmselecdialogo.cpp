/*
 * Shared base of the report selection dialogs. It lays out label-and-list rows in a grid and fills
 * month, route and reader lists from the data module. When the dialog finishes, it moves the
 * previews and text viewers opened from it to the window below, so they outlive it. Subclasses add
 * their rows through lista and implement BitBtn1Click, which the constructor connects to the
 * accept button.
 */
#include "reports/tfrmselecdialogo.h"

#include "data/datos.h"
#include "forms/messages.h"
#include "platform/db/errors.h"
#include "reports/tfrmprevrpt.h"
#include "reports/tfrmvisortxt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace reports {

void entregaVistasPrevias(QWidget *dialogo)
{
    // The new parent is the top-level window of the dialog's parent; with no parent, the moved
    // windows become parentless top-level windows.
    QWidget *abajo = dialogo->parentWidget() ? dialogo->parentWidget()->window() : nullptr;
    for (QWidget *w : dialogo->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Previews and the text viewer of their text prints.
        if (!w->isWindow() || !(qobject_cast<TfrmPrevRpt *>(w) || qobject_cast<TfrmVisorTxt *>(w)))
            continue;
        // State and visibility are read before setParent because reparenting hides a widget.
        // Restoring them afterwards keeps a maximised preview maximised and shows again only the
        // windows that were showing.
        const Qt::WindowStates estado = w->windowState();
        const bool visible = w->isVisible();
        // Passing the widget's own flags keeps each one a separate window instead of embedding it
        // in the new parent.
        w->setParent(abajo, w->windowFlags());
        w->setWindowState(estado);
        if (visible) {
            w->show();
            w->activateWindow();
        }
    }
}

TfrmSelecDialogo::TfrmSelecDialogo(const ReportContext &contexto, QWidget *parent)
    : forms::TfrmBaseDialogo(parent), contexto_(contexto), datos_(contexto.datos)
{
    grid_ = new QGridLayout(cuerpo);
    db::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void TfrmSelecDialogo::done(int r)
{
    // The windows are handed over before the base class closes the dialog, so closing or freeing
    // the dialog leaves them open.
    entregaVistasPrevias(this);
    forms::TfrmBaseDialogo::done(r);
}

void TfrmSelecDialogo::llenaMeses(QComboBox *cb)
{
    cb->clear();
    // Without a data module the list is left empty, and the subclasses then show their "select
    // correctly" message instead of running.
    if (datos_)
        datos_->LlenaCombo(cb, datos_->MesAno, QStringLiteral("IdMesAno"), QStringLiteral("MesAno"), true);
}

void TfrmSelecDialogo::llenaRutas(QComboBox *cb)
{
    cb->clear();
    if (datos_)
        datos_->LlenaCombo(cb, datos_->Ruta, QStringLiteral("IdRuta"), QStringLiteral("IdRuta"), true);
}

void TfrmSelecDialogo::llenaLectores(QComboBox *cb)
{
    cb->clear();
    if (datos_)
        datos_->LlenaCombo(cb, datos_->Lector, QStringLiteral("IdLector"), QStringLiteral("Nombre"), true);
}

QComboBox *TfrmSelecDialogo::lista(const QString &etiqueta, const QString &nombre)
{
    // Rows are numbered in call order, so the order of the lista calls sets the top-to-bottom
    // layout.
    const int fila = filas_++;
    auto *l = new QLabel(etiqueta, cuerpo);
    auto *cb = new QComboBox(cuerpo);
    cb->setObjectName(nombre);
    cb->setMinimumWidth(220);
    l->setBuddy(cb);
    grid_->addWidget(l, fila, 0);
    grid_->addWidget(cb, fila, 1);
    return cb;
}

db::Connection *TfrmSelecDialogo::conexion() const
{
    return datos_ ? datos_->Conec : nullptr;
}

void TfrmSelecDialogo::mensaje(const QString &texto)
{
    forms::inform(texto, this);
}

} // namespace reports
