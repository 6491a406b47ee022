/*
 * Data-aware controls that show one field of a DataSource's current record and write the user's
 * changes back to it. Each control owns a FieldLink that reloads it on the source's signals and,
 * for controls with a commit step, registers that step with the dataset as a record updater. The
 * text controls keep a dirty_ flag so reloads during editing do not overwrite typed text, and they
 * commit on focus loss. The combo boxes and the check box write on the user's action and then
 * reload. ReadOnlyGate keeps a widget disabled while its field is read-only without losing the
 * enabled state its owner asked for.
 */
#include "platform/db/dbwidgets.h"

#include "platform/db/editmask.h"
#include "platform/db/errors.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace db {

// ---- FieldLink ------------------------------------------------------------------------------

FieldLink::FieldLink(QObject *control, std::function<void()> load, std::function<void()> commit, bool ownFieldOnly)
    : control_(control), load_(std::move(load)), commit_(std::move(commit)), ownFieldOnly_(ownFieldOnly)
{
}

void FieldLink::bind(DataSource *src, const QString &fieldName)
{
    // All connections from the old source to the control are dropped before the new ones are made.
    if (src_)
        QObject::disconnect(src_, nullptr, control_, nullptr);
    src_ = src;
    fieldName_ = fieldName;
    if (src) {
        QObject::connect(src, &DataSource::currentChanged, control_, [this] { load_(); });
        QObject::connect(src, &DataSource::rowsChanged, control_, [this] { load_(); });
        QObject::connect(src, &DataSource::stateChanged, control_, [this] { load_(); });
        QObject::connect(src, &DataSource::fieldChanged, control_, [this](Field *f) {
            // Controls built with ownFieldOnly reload only when their own field changes; the
            // others reload on any field change.
            if (!ownFieldOnly_ || f == field())
                load_();
        });
        QObject::connect(src, &DataSource::datasetChanged, control_, [this] {
            // A new dataset gets the commit step registered too, keyed by the control.
            if (commit_ && dataset())
                dataset()->addRecordUpdater(control_, commit_);
            load_();
        });
        if (commit_ && src->dataset())
            src->dataset()->addRecordUpdater(control_, commit_);
    }
    load_();
}

bool FieldLink::editGuarded() const
{
    // A false result from edit becomes Abort, so guard's result covers both an edit that was
    // refused and one that raised.
    return guard([this] {
        if (!edit())
            throw Abort();
    });
}

Field *FieldLink::field() const
{
    Dataset *ds = dataset();
    return ds && !fieldName_.isEmpty() ? ds->findField(fieldName_) : nullptr;
}

// ---- DBEdit ---------------------------------------------------------------------------------

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent), link_(this, [this] { load(); }, [this] { commit(); }, true)
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (loading_)
            return;
        // Upper-casing replaces the text, so the cursor is put back where it was.
        if (upper_ && t != t.toUpper()) {
            const int pos = cursorPosition();
            setText(t.toUpper());
            setCursorPosition(pos);
        }
        dirty_ = true;   // before edit(): its notifications must not reload the text being typed
        // When editing cannot start, the typed text is dropped and the field's value is shown
        // again.
        if (!link_.editGuarded()) {
            dirty_ = false;
            load();
        }
    });
}

DBEdit::DBEdit(DataSource *src, const QString &fieldName, QWidget *parent) : DBEdit(parent) { bind(src, fieldName); }

void DBEdit::load()
{
    // Typed text not yet written survives every reload while the dataset is editing.
    if (dirty_ && link_.isEditing())
        return;
    dirty_ = false;
    loading_ = true;
    Field *f = field();
    const QString m = f ? f->editMask() : QString();
    const QString qm = m.isEmpty() ? QString() : mask::toQtInputMask(m);
    if (inputMask() != qm)
        setInputMask(qm);
    // A mask fixes the length itself, so the field size limits the text only when there is no
    // mask.
    if (f && f->size() > 0 && m.isEmpty())
        setMaxLength(f->size());
    setReadOnly(!f || f->isReadOnly() || f->kind() == FieldKind::Calculated);
    QString t;
    try {
        if (f && link_.isOpen())
            t = hasFocus() || link_.isEditing() ? f->editText() : f->displayText();
    } catch (...) {
        t.clear();
    }
    setText(t);
    setModified(false);
    loading_ = false;
}

void DBEdit::commit()
{
    if (!dirty_)
        return;
    Field *f = field();
    if (!f)
        return;
    // With a mask, text() drops the blank positions; displayText keeps every position, and the
    // mask's blank character becomes a space, so the field gets the text at full width.
    QString t = inputMask().isEmpty() ? text() : displayText();
    if (!inputMask().isEmpty()) {
        const QChar blank = mask::blank(f->editMask());
        t.replace(blank, QLatin1Char(' '));
    }
    f->setEditText(t);   // raises MaskError on a text that does not fit
    dirty_ = false;
}

void DBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Another window taking the focus (a message, a list dropped down) leaves the clerk in the edit:
    // the typed text waits, and is written when the edit is left or its record posted.
    if (dirty_ && (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason))
        return;
    // A commit that fails returns before load, so the typed text stays for correction.
    if (dirty_ && !guard([this] { commit(); }))
        return;
    load();
}

void DBEdit::keyPressEvent(QKeyEvent *e)
{
    // Escape with unwritten text brings back the field's value before the line edit handles the
    // key.
    if (e->key() == Qt::Key_Escape && dirty_) {
        dirty_ = false;
        load();
    }
    QLineEdit::keyPressEvent(e);
}

// ---- DBMemo ---------------------------------------------------------------------------------

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent), link_(this, [this] { load(); }, [this] { commit(); }, true)
{
    setTabChangesFocus(true);
    // textChanged also fires on setPlainText, hence the loading_ check.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_)
            return;
        dirty_ = true;
        if (!link_.editGuarded()) {
            dirty_ = false;
            load();
        }
    });
}

void DBMemo::load()
{
    if (dirty_ && link_.isEditing())
        return;
    dirty_ = false;
    loading_ = true;
    Field *f = link_.isOpen() ? field() : nullptr;
    setReadOnly(!f || f->isReadOnly());
    QString t;
    try {
        if (f)
            t = f->asString();
    } catch (...) {
        t.clear();
    }
    // Equal text is not set again, so the cursor and the undo history stay.
    if (toPlainText() != t)
        setPlainText(t);
    loading_ = false;
}

void DBMemo::commit()
{
    if (!dirty_)
        return;
    if (Field *f = link_.isOpen() ? field() : nullptr) {
        const QString t = toPlainText();
        // An empty memo writes a null value, not an empty string.
        f->setValue(t.isEmpty() ? QVariant() : QVariant(t));
    }
    dirty_ = false;
}

void DBMemo::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (dirty_ && !guard([this] { commit(); }))
        return;
    load();
}

// ---- DBLabel --------------------------------------------------------------------------------

DBLabel::DBLabel(QWidget *parent) : QLabel(parent), link_(this, [this] { load(); }) {}
DBLabel::DBLabel(DataSource *src, const QString &fieldName, QWidget *parent) : DBLabel(parent)
{
    bind(src, fieldName);
}

void DBLabel::load()
{
    Field *f = link_.field();
    QString t;
    try {
        if (f && link_.isOpen())
            t = f->displayText();
    } catch (...) {
    }
    setText(t);
}

// ---- ReadOnlyGate ---------------------------------------------------------------------------

void ReadOnlyGate::setReadOnly(QWidget *w, bool ro)
{
    // Repeated calls with the same state change nothing, so wanted_ is read only on entering
    // read-only.
    if (ro == ro_)
        return;
    ro_ = ro;
    if (ro) {
        // WA_ForceDisabled is set only by an explicit setEnabled(false), which tells the owner's
        // own choice apart from a disabled parent.
        wanted_ = !w->testAttribute(Qt::WA_ForceDisabled);
        force(w, false);
    } else {
        force(w, wanted_);
    }
}

void ReadOnlyGate::enabledChanged(QWidget *w)
{
    // Changes made by force are the gate's own and are not taken as the owner's wish.
    if (own_)
        return;
    wanted_ = !w->testAttribute(Qt::WA_ForceDisabled);
    // e.g. the owner enables the widget while its field is read-only: wanted_ becomes true and the
    // gate disables the widget again, then enables it when read-only ends.
    if (ro_ && wanted_)
        force(w, false);
}

void ReadOnlyGate::force(QWidget *w, bool on)
{
    own_ = true;
    w->setEnabled(on);
    own_ = false;
}

// ---- DBComboBox -----------------------------------------------------------------------------

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent), link_(this, [this] { load(); })
{
    connect(this, &QComboBox::activated, this, [this](int i) {
        guard([this, i] {
            Field *f = link_.field();
            // Nothing is written when there is no field or editing cannot start.
            if (!f || !link_.edit())
                return;
            f->setValue(itemText(i));
        });
        // Reloads after every activation, so the box shows the field's value even when the write
        // was refused or raised.
        load();
    });
}

void DBComboBox::load()
{
    if (loading_)
        return;
    loading_ = true;
    Field *f = link_.field();
    gate_.setReadOnly(this, f && f->isReadOnly());
    const QString t = f && link_.isOpen() ? f->asString() : QString();
    // A value not in the list finds -1 and leaves no item selected.
    setCurrentIndex(findText(t));
    if (isEditable())
        setEditText(t);
    loading_ = false;
}

void DBComboBox::changeEvent(QEvent *e)
{
    QComboBox::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        gate_.enabledChanged(this);
}

void DBComboBox::showPopup()
{
    dropped_ = true;
    QComboBox::showPopup();
}

void DBComboBox::hidePopup()
{
    dropped_ = false;
    QComboBox::hidePopup();
}

// ---- DBLookupComboBox -----------------------------------------------------------------------

DBLookupComboBox::DBLookupComboBox(QWidget *parent) : QComboBox(parent), link_(this, [this] { load(); })
{
    connect(this, &QComboBox::activated, this, [this](int i) {
        guard([this, i] {
            Field *f = link_.field();
            if (!f || !link_.edit())
                return;
            // The item's data, the list's key, is written, not its shown text.
            f->setValue(itemData(i));
        });
        load();
    });
}

void DBLookupComboBox::bind(DataSource *src, const QString &fieldName, Dataset *list, const QString &keyField,
                            const QString &listField)
{
    if (list_)
        disconnect(list_, nullptr, this, nullptr);
    list_ = list;
    keyField_ = keyField;
    listField_ = listField;
    if (list)
        connect(list, &Dataset::rowsChanged, this, &DBLookupComboBox::reloadList);
    loading_ = true;   // the list is not there yet: reloadList shows the value
    link_.bind(src, fieldName);
    loading_ = false;
    reloadList();
}

void DBLookupComboBox::reloadList()
{
    loading_ = true;
    // With loading_ set, any load reached during the refill returns at once; the load at the end
    // matches against the full list.
    clear();
    if (list_ && list_->isOpen()) {
        const Field *k = list_->findField(keyField_), *t = list_->findField(listField_);
        if (k && t)
            for (int r = 0; r < list_->recordCount(); ++r)
                addItem(list_->viewText(r, *t), list_->viewValue(r, *k));
    }
    loading_ = false;
    load();
}

void DBLookupComboBox::load()
{
    if (loading_)
        return;
    loading_ = true;
    Field *f = link_.field();
    gate_.setReadOnly(this, f && f->isReadOnly());
    int idx = -1;
    if (f && link_.isOpen()) {
        const QVariant v = f->value();
        // Keys are compared as strings, and a null value selects nothing.
        for (int i = 0; i < count() && idx < 0 && !v.isNull(); ++i)
            if (itemData(i).toString() == v.toString())
                idx = i;
    }
    setCurrentIndex(idx);
    loading_ = false;
}

void DBLookupComboBox::changeEvent(QEvent *e)
{
    QComboBox::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        gate_.enabledChanged(this);
}

void DBLookupComboBox::showPopup()
{
    dropped_ = true;
    QComboBox::showPopup();
}

void DBLookupComboBox::hidePopup()
{
    dropped_ = false;
    QComboBox::hidePopup();
}

// ---- DBCheckBox -----------------------------------------------------------------------------

DBCheckBox::DBCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent), link_(this, [this] { load(); })
{
    // Only the user's clicks write; a box set from the data does not.
    connect(this, &QCheckBox::clicked, this, [this](bool on) {
        guard([this, on] {
            Field *f = link_.field();
            if (!f || !link_.edit())
                return;
            f->setValue(on ? QStringLiteral("1") : QStringLiteral("0"));
        });
        load();
    });
}

void DBCheckBox::load()
{
    Field *f = link_.field();
    gate_.setReadOnly(this, f && f->isReadOnly());
    bool on = false;
    try {
        // Any text but "1", or a read that raises, shows the box unchecked.
        on = f && link_.isOpen() && f->asString() == QLatin1String("1");
    } catch (...) {
    }
    setChecked(on);
}

void DBCheckBox::changeEvent(QEvent *e)
{
    QCheckBox::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        gate_.enabledChanged(this);
}

} // namespace db
