/*
 * Helpers shared by the collection list windows: saving a row when its document may have left
 * process, deleting the selected headers, building grid columns and total rows, reopening a list
 * at the same row, and the space key that adds or removes a line. Refusals raised as NoEnProceso
 * are shown to the clerk with forms::inform, and other errors are rethrown.
 */
#include "collection/listas.h"

#include "billing/rules/money.h"
#include "collection/documentos.h"
#include "forms/messages.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/dataset.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace collection {

bool guardaEnProceso(db::Dataset *ds, QWidget *parent)
{
    try {
        ds->post();
    } catch (const NoEnProceso &e) {
        // The document was closed meanwhile: the edit is dropped, and false tells the caller that
        // nothing was saved.
        forms::inform(e.message(), parent);
        ds->cancel();
        return false;
    } catch (...) {
        // On any other failure the list is refreshed only once it has left edit mode, so a pending
        // edit is not lost; the exception is rethrown either way.
        if (!ds->isEditing())
            db::guard([ds] { ds->refresh(); });
        throw;
    }
    return true;
}

void eliminaSeleccion(forms::TfrmBaseMostrar *lista, const Documento &d)
{
    db::Dataset *ds = lista->DataSource->dataset();
    QList<int> ids;
    const QList<db::Dataset::Bookmark> marcas = lista->DBGrid1->selectedRows();
    // With no marked rows, only the current row is deleted.
    if (marcas.isEmpty()) {
        ids << ds->value(d.idCampo).toInt();
    } else {
        const db::Dataset::Bookmark actual = ds->bookmark();
        for (db::Dataset::Bookmark b : marcas) {
            ds->gotoBookmark(b);
            ids << ds->value(d.idCampo).toInt();
        }
        // The walk moves the cursor, so it is put back before the deletion.
        ds->gotoBookmark(actual);
    }
    try {
        eliminaCabeceras(*ds->connection(), d, ids);
    } catch (const NoEnProceso &e) {
        forms::inform(e.message(), lista);
    }
    // The list is refreshed after a refusal too, so it drops headers another clerk closed; other
    // exceptions skip the refresh.
    ds->refresh();
}

QPushButton *boton(const QString &texto, const char *nombre, QWidget *parent)
{
    auto *b = new QPushButton(texto, parent);
    b->setObjectName(QLatin1String(nombre));
    // Not autoDefault, so a focused button does not become the default button that Enter presses.
    b->setAutoDefault(false);
    return b;
}

void reabre(db::Dataset *ds)
{
    ds->disableControls();
    try {
        ds->close();
        ds->open();
    } catch (...) {
        // Controls are enabled again on the failure path too, before rethrowing.
        ds->enableControls();
        throw;
    }
    ds->enableControls();
}

void vuelveA(db::Dataset *ds, int n)
{
    if (ds->isEmpty())
        return;
    // An out-of-range n, such as 12 when the list now holds 10 rows, lands on the last row.
    if (n >= 1 && n <= ds->recordCount())
        ds->setRecNo(n);
    else
        ds->last();
}

void refrescaLista(db::Dataset *ds)
{
    if (!ds->isOpen())
        return;
    // The position is kept, not the record: after reopening, row 3 is row 3 whatever it holds.
    const int n = ds->recNo();
    reabre(ds);
    vuelveA(ds, n);
}

void preparaLista(db::Dataset *ds)
{
    ds->setReadOnly(true);
    ds->define(QStringLiteral("idrecibo")).setVisible(false);
    ds->define(QStringLiteral("nombre")).setSize(35);
    ds->define(QStringLiteral("folio")).setSize(8);
    ds->define(QStringLiteral("importe")).setDisplayFormat(QStringLiteral("0.00"));
}

void columnasCandidatos(db::DBGrid *g)
{
    g->addColumn(QStringLiteral("contrato"), QStringLiteral("Contrato"), 64);
    g->addColumn(QStringLiteral("nombre"), QStringLiteral("Nombre"), 190);
    g->addColumn(QStringLiteral("folio"), QStringLiteral("Folio"), 78);
    g->addColumn(QStringLiteral("importe"), QStringLiteral("Importe"), 66);
}

void columnasLineas(db::DBGrid *g)
{
    g->addColumn(QStringLiteral("idruta"), QStringLiteral("Ruta"), 40);
    g->addColumn(QStringLiteral("contrato"), QStringLiteral("Contrato"), 64);
    g->addColumn(QStringLiteral("nombre"), QStringLiteral("Nombre"), 170);
    g->addColumn(QStringLiteral("folio"), QStringLiteral("Folio"), 78);
    g->addColumn(QStringLiteral("importe"), QStringLiteral("Importe"), 66);
}

QHBoxLayout *filaResumen(QWidget *parent, db::DataSource *src, const QList<QPair<QString, QString>> &campos)
{
    auto *fila = new QHBoxLayout;
    for (const auto &c : campos) {
        auto *valor = new db::DBLabel(src, c.second, parent);
        // Each pair is a caption, then a field; the object name is Resumen plus the caption.
        valor->setObjectName(QStringLiteral("Resumen") + c.first);
        QFont f = valor->font();
        f.setBold(true);
        valor->setFont(f);
        fila->addWidget(new QLabel(c.first + QLatin1Char(':'), parent));
        fila->addWidget(valor);
        fila->addSpacing(8);
    }
    fila->addStretch();
    return fila;
}

// The out-params receive the labels that muestraTotales later fills.
QHBoxLayout *filaTotales(QWidget *parent, QLabel **cantidad, QLabel **importe)
{
    auto *fila = new QHBoxLayout;
    *cantidad = new QLabel(QStringLiteral("0"), parent);
    (*cantidad)->setObjectName(QStringLiteral("LCantidad"));
    *importe = new QLabel(QStringLiteral("0.00"), parent);
    (*importe)->setObjectName(QStringLiteral("LImporte"));
    fila->addWidget(new QLabel(QStringLiteral("Cantidad:"), parent));
    fila->addWidget(*cantidad);
    fila->addSpacing(12);
    fila->addWidget(new QLabel(QStringLiteral("Importe:"), parent));
    fila->addWidget(*importe);
    fila->addStretch();
    return fila;
}

void muestraTotales(QLabel *cantidad, QLabel *importe, int n, double importeTotal)
{
    cantidad->setText(QString::number(n));
    importe->setText(billing::formatMoney(importeTotal));
}

bool espacioEnListas(QObject *obj, QEvent *e, QObject *candidatos, QObject *lineas,
                     const std::function<void()> &agrega, const std::function<void()> &quita)
{
    // Only a Space press on either list is consumed (true); every other event goes on to the
    // widget.
    if ((obj != candidatos && obj != lineas) || e->type() != QEvent::KeyPress
        || static_cast<QKeyEvent *>(e)->key() != Qt::Key_Space)
        return false;
    db::guard([&] {
        if (obj == candidatos)
            agrega();
        else
            quita();
    });
    return true;
}

} // namespace collection
