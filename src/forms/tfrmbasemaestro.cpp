/*
 * Builds a master-detail editor with three parts: the master's controls on top, a detail grid with
 * add, edit and delete buttons beside it, and an accept and cancel bar below. Every close goes
 * through done. It gathers the datasets of both sources and lets CierraMaestro decide. On accept
 * it saves their batches in one step with the three virtual hooks around the save. On any other
 * result it asks before dropping the changes. FormShow records whether the master was already in
 * Edit state, which decides whether accepting closes the window or starts another master record.
 * Keys reach FormKeyDown and the grid's Insert and Delete handling through a KeyPreview.
 */
#include "forms/tfrmbasemaestro.h"

#include "forms/formkeys.h"
#include "forms/formparts.h"
#include "forms/lotes.h"
#include "forms/messages.h"
#include "platform/db/errors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace forms {

TfrmBaseMaestro::TfrmBaseMaestro(QWidget *parent) : QDialog(parent)
{
    resize(620, 420);
    // Both sources start without a dataset, which a descendant assigns. done, FormShow and the
    // detail actions skip a source whose dataset is still null.
    DSMaestro = new db::DataSource(nullptr, this);
    DSDetalle = new db::DataSource(nullptr, this);

    auto *lay = new QVBoxLayout(this);
    pn1 = new QFrame(this);
    pn1->setObjectName(QStringLiteral("pn1"));
    lay->addWidget(pn1);

    auto *centro = new QHBoxLayout;
    pn2 = new QFrame(this);
    auto *l2 = new QVBoxLayout(pn2);
    l2->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new db::DBGrid(pn2);
    {
        QPalette p = DBGrid1->palette();
        p.setColor(QPalette::Base, QColor(0x78, 0xBC, 0xBC));
        DBGrid1->setPalette(p);
    }
    DBGrid1->setDataSource(DSDetalle);
    DBGrid1->setRowSelect(true);
    l2->addWidget(DBGrid1);
    centro->addWidget(pn2, 1);

    pn3 = new QFrame(this);
    auto *l3 = new QVBoxLayout(pn3);
    btAgregar = new QPushButton(QStringLiteral("Ag&regar"), pn3);
    btAgregar->setObjectName(QStringLiteral("btAgregar"));
    btEditar = new QPushButton(QStringLiteral("&Editar"), pn3);
    btEditar->setObjectName(QStringLiteral("btEditar"));
    btEliminar = new QPushButton(QStringLiteral("E&liminar"), pn3);
    addButtons(l3, {btAgregar, btEditar, btEliminar});
    l3->addStretch();
    centro->addWidget(pn3);
    lay->addLayout(centro, 1);

    pn4 = new QFrame(this);
    auto *l4 = new QHBoxLayout(pn4);
    l4->addStretch();
    btAceptar = new QPushButton(QStringLiteral("&Aceptar"), pn4);
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), pn4);
    addButtons(l4, {btAceptar, btCancelar});
    lay->addWidget(pn4);

    using db::connectGuarded;
    // Both buttons run btAgregarClick. Only the object name "btAgregar" makes it insert; any other
    // sender, including the grid's double-click below, edits the current detail row.
    connectGuarded(btAgregar, &QPushButton::clicked, this, [this] { btAgregarClick(btAgregar); });
    connectGuarded(btEditar, &QPushButton::clicked, this, [this] { btAgregarClick(btEditar); });
    connectGuarded(btEliminar, &QPushButton::clicked, this, [this] { btEliminarClick(); });
    connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { btAgregarClick(btEditar); });
    // accept and reject both end in the done override below, so the save or abandon logic runs for
    // these buttons too.
    connect(btAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Key presses go to FormKeyDown. For any other key event, the detail grid handles plain,
    // non-repeated Insert and Delete: Insert adds a row, Delete clicks the button so its guarded
    // slot and confirmation run.
    preview_ = new forms::KeyPreview(this, [this](QKeyEvent *e, QWidget *focus) {
        db::guard([&] {
            if (e->type() == QEvent::KeyPress)
                FormKeyDown(e, focus);
            else if (focus == DBGrid1 && !e->isAutoRepeat() && e->modifiers() == Qt::NoModifier) {
                if (e->key() == Qt::Key_Insert)
                    btAgregarClick(btAgregar);
                else if (e->key() == Qt::Key_Delete)
                    btEliminar->click();
            }
        });
    });
}

TfrmBaseMaestro::~TfrmBaseMaestro() = default;

// These hooks do nothing here. A descendant overrides them to act on the connection during the
// save.
void TfrmBaseMaestro::AntesDeGuardar(db::Connection *) {}
void TfrmBaseMaestro::AntesDeConfirmar(db::Connection *) {}
void TfrmBaseMaestro::DespuesDeGuardar(db::Connection *) {}

void TfrmBaseMaestro::GuardaLotes(const QList<db::Dataset *> &Datasets)
{
    // Lambdas are passed rather than the methods themselves, so the calls dispatch virtually and
    // reach a descendant's overrides.
    guardaLotes(Datasets, {[this](db::Connection *c) { AntesDeGuardar(c); },
                           [this](db::Connection *c) { AntesDeConfirmar(c); },
                           [this](db::Connection *c) { DespuesDeGuardar(c); }});
}

bool TfrmBaseMaestro::CierraMaestro(const QList<db::Dataset *> &Datasets, bool AgregarNuevo)
{
    // closing_ holds done's result only while done runs. It is -1 at any other time.
    if (closing_ == QDialog::Accepted) {
        if (!db::guard([&] { GuardaLotes(Datasets); }))
            return false;
        if (AgregarNuevo) {
            // After a successful save with AgregarNuevo set, a new record is appended to the first
            // dataset in the list (the master's, when it has one). The window then stays open for
            // that record.
            db::guard([&] { Datasets.first()->append(); });
            return false;
        }
        return true;
    }
    // Any result other than Accepted, such as Escape or "&Cancelar", asks first. Answering no
    // keeps the window open with its changes.
    if (!forms::ask(QStringLiteral("¿Desea abandonar los cambios?"), QStringLiteral("Atención"), this))
        return false;
    return db::guard([&] { abandonaLotes(Datasets); });
}

void TfrmBaseMaestro::done(int r)
{
    QList<db::Dataset *> lista;
    // The master goes in first. GuardaLotes uses the first dataset's connection, and an append
    // targets the first dataset.
    for (db::DataSource *s : {DSMaestro, DSDetalle})
        if (s->dataset())
            lista << s->dataset();
    closing_ = r;
    // A window shown while the master was not in Edit state (for example on a new record) keeps
    // adding records after each accept. A window opened on an edit closes once the save succeeds.
    const bool puede = CierraMaestro(lista, !EditandoMaestro);
    closing_ = -1;
    if (puede)
        QDialog::done(r);
}

void TfrmBaseMaestro::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring the window, so
    // only an explicit show re-reads the detail.
    if (!e->spontaneous())
        db::guard([this] { FormShow(); });
}

void TfrmBaseMaestro::FormShow()
{
    db::Dataset *m = DSMaestro->dataset();
    // This is fixed at show time and later decides the close behaviour in done.
    EditandoMaestro = m && m->state() == db::Dataset::Edit;
    if (db::Dataset *d = DSDetalle->dataset()) {
        // Closing and reopening makes the detail dataset read its rows again.
        d->close();
        d->open();
    }
}

void TfrmBaseMaestro::btAgregarClick(QPushButton *sender)
{
    db::Dataset *m = DSMaestro->dataset();
    db::Dataset *d = DSDetalle->dataset();
    // Pending master changes are posted before the detail row is inserted or edited.
    if (m && m->isEditing())
        m->post();
    if (!d)
        return;
    if (sender && sender->objectName() == QLatin1String("btAgregar"))
        d->insert();
    else
        d->edit();
    // When FormaDetalle is null, either never set or already destroyed (it is a QPointer), the
    // grid itself becomes editable.
    if (FormaDetalle)
        FormaDetalle->exec();
    else
        editarEnGrid(true);
    DBGrid1->setFocus();
}

void TfrmBaseMaestro::btEliminarClick()
{
    db::Dataset *d = DSDetalle->dataset();
    // A closed or empty detail has nothing to delete, so no question is asked.
    if (!d || !d->isOpen() || d->isEmpty())
        return;
    if (forms::ask(QStringLiteral("¿Desea eliminar este artículo?"), QString(), this))
        d->deleteRecord();
}

void TfrmBaseMaestro::editarEnGrid(bool on)
{
    editInGrid(DBGrid1, on);
}

void TfrmBaseMaestro::FormKeyDown(QKeyEvent *e, QWidget *focus)
{
    const int key = e->key();
    const bool enGrid = forms::isGrid(focus);
    // If a drop-down list of the focused control is open, Escape is left to it. Otherwise it acts
    // as "&Cancelar", which goes through done and its question.
    if (key == Qt::Key_Escape) {
        if (!forms::isListOpen(focus, false))
            btCancelar->click();
        return;
    }
    if (forms::isEnterKey(key)) {
        // Ctrl+Enter in a grid ends in-grid editing.
        if (enGrid && e->modifiers() == Qt::ControlModifier) {
            editarEnGrid(false);
            return;
        }
        if (e->modifiers() != Qt::NoModifier || forms::isMemo(focus))
            return;
        // A plain Enter outside a memo moves focus forward. On the detail grid it also opens the
        // current row for editing.
        forms::postFocusMove(this, true);
        if (focus == DBGrid1)
            btAgregarClick(btEditar);
        return;
    }
    // Up and Down move between controls, except in grids, combos and memos, which use the arrows
    // themselves.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !enGrid && !forms::isLookupCombo(focus) &&
        !forms::isDataCombo(focus) && !forms::isMemo(focus))
        forms::postFocusMove(this, key == Qt::Key_Down);
}

void TfrmBaseMaestro::keyPressEvent(QKeyEvent *e)
{
    // Escape and Enter are swallowed here so QDialog's own handling (reject, default button) never
    // fires. The preview's FormKeyDown handles them instead.
    if (e->key() == Qt::Key_Escape || forms::isEnterKey(e->key())) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace forms
