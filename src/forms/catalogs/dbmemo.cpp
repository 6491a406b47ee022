/*
 * DBMemo is a plain-text editor kept in step with one field of a data source. load copies the
 * field into the editor and sets read-only from it. Typing marks the text dirty and puts the
 * dataset into edit. commit writes the text back, either when focus leaves or when the dataset
 * runs its record updaters. loading_ keeps load's own setPlainText from counting as typing.
 */
#include "forms/catalogs/dbmemo.h"

#include "platform/db/errors.h"

namespace catalogos {

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    // Tab moves the focus instead of inserting a tab, so leaving the control by keyboard reaches
    // focusOutEvent and its commit.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_)
            return;
        dirty_ = true;
        const bool ok = db::guard([this] {
            if (!src_ || !src_->edit())
                throw db::Abort();
        });
        // When edit cannot start (no source, edit refused or raised), the typing is dropped and
        // the field's stored text is shown again.
        if (!ok) {
            dirty_ = false;
            load();
        }
    });
}

void DBMemo::bind(db::DataSource *src, const QString &fieldName)
{
    if (src_)
        disconnect(src_, nullptr, this, nullptr);
    src_ = src;
    fieldName_ = fieldName;
    if (src) {
        connect(src, &db::DataSource::currentChanged, this, &DBMemo::load);
        connect(src, &db::DataSource::rowsChanged, this, &DBMemo::load);
        connect(src, &db::DataSource::stateChanged, this, &DBMemo::load);
        connect(src, &db::DataSource::fieldChanged, this, [this](db::Field *f) {
            if (f == field())
                load();
        });
        connect(src, &db::DataSource::datasetChanged, this, [this] {
            if (src_ && src_->dataset())
                src_->dataset()->addRecordUpdater(this, [this] { commit(); });
            load();
        });
        if (src->dataset())
            src->dataset()->addRecordUpdater(this, [this] { commit(); });
    }
    load();
}

db::Field *DBMemo::field() const
{
    db::Dataset *ds = src_ ? src_->dataset() : nullptr;
    return ds && ds->isOpen() ? ds->findField(fieldName_) : nullptr;
}

void DBMemo::load()
{
    // Reloading while the dataset is editing with unsaved typing would overwrite that typing, so
    // it is skipped.
    if (dirty_ && src_ && src_->dataset() && src_->dataset()->isEditing())
        return;
    dirty_ = false;
    loading_ = true;
    db::Field *f = field();
    setReadOnly(!f || f->isReadOnly());
    QString t;
    try {
        if (f)
            t = f->asString();
    } catch (...) {
        t.clear();
    }
    if (toPlainText() != t)
        setPlainText(t);
    loading_ = false;
}

void DBMemo::commit()
{
    if (!dirty_)
        return;
    if (db::Field *f = field()) {
        const QString t = toPlainText();
        // Empty text is stored as null rather than as an empty string.
        f->setValue(t.isEmpty() ? QVariant() : QVariant(t));
    }
    dirty_ = false;
}

void DBMemo::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    // If commit raised, load is skipped so the typed text stays in place for correction.
    if (dirty_ && !db::guard([this] { commit(); }))
        return;
    load();
}

} // namespace catalogos
