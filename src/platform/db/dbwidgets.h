#pragma once
// Data-aware controls bound to a field of a DataSource: edit, memo, label, combo boxes and check
// box. The grid and the navigator over a DataSource have their own files, included here too.

#include "platform/db/datasource.h"
#include "platform/db/dbgrid.h"
#include "platform/db/dbnavigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace db {

// The link of a data-aware control to one field of a DataSource: the control's `load` runs whenever
// what it shows may have changed (the row, the rows, the state, the dataset, a field's value; with
// `ownFieldOnly`, only its own field's). With a `commit`, the control's pending text is written into
// the field before its record is posted.
class FieldLink
{
public:
    FieldLink(QObject *control, std::function<void()> load, std::function<void()> commit = {},
              bool ownFieldOnly = false);
    FieldLink(const FieldLink &) = delete;
    FieldLink &operator=(const FieldLink &) = delete;
    void bind(DataSource *src, const QString &fieldName);
    Dataset *dataset() const { return src_ ? src_->dataset() : nullptr; }
    bool isOpen() const { return dataset() && dataset()->isOpen(); }
    bool isEditing() const { return dataset() && dataset()->isEditing(); }
    Field *field() const;   // nullptr while unbound or the dataset has no such field
    // Puts the dataset into edit state (true when editing); a control calls it before it writes.
    bool edit() const { return src_ && src_->edit(); }
    // edit() for typed text: a failure is shown (general error handler) and gives false.
    bool editGuarded() const;

private:
    QObject *control_;
    std::function<void()> load_, commit_;
    bool ownFieldOnly_;
    QPointer<DataSource> src_;
    QString fieldName_;
};

// Line edit bound to a field: follows the current row, honours the field's edit mask and read-only
// flag, and writes the typed text when it loses the focus or the record is posted.
class DBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    DBEdit(DataSource *src, const QString &fieldName, QWidget *parent = nullptr);
    void bind(DataSource *src, const QString &fieldName) { link_.bind(src, fieldName); }
    Field *field() const { return link_.field(); }
    void setUpperCase(bool on) { upper_ = on; }
    void commit();          // writes pending typed text into the field (raises on a bad text)

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void load();
    FieldLink link_;
    bool upper_ = false, dirty_ = false, loading_ = false;
};

// A multi-line text control bound to a field: follows the current row and writes the typed text
// (none: null) when it loses the focus or the record is posted. Read-only while the dataset is closed.
class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    void bind(DataSource *src, const QString &fieldName) { link_.bind(src, fieldName); }
    Field *field() const { return link_.field(); }
    void commit();   // writes pending typed text into the field

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void load();
    FieldLink link_;
    bool dirty_ = false, loading_ = false;
};

// Label showing a field's display text at the current row.
class DBLabel : public QLabel
{
    Q_OBJECT
public:
    explicit DBLabel(QWidget *parent = nullptr);
    DBLabel(DataSource *src, const QString &fieldName, QWidget *parent = nullptr);
    // An empty name shows nothing.
    void bind(DataSource *src, const QString &fieldName) { link_.bind(src, fieldName); }

private:
    void load();
    FieldLink link_;
};

// Keeps a control disabled while its field is read-only, whatever its window asks meanwhile, and
// gives back the state the window asked for once the field is writable again (a window that only
// disables it while it is already disabled is not noticed: Qt reports no change then).
class ReadOnlyGate
{
public:
    void setReadOnly(QWidget *w, bool ro);
    void enabledChanged(QWidget *w);   // from the control's changeEvent
    bool isReadOnly() const { return ro_; }

private:
    void force(QWidget *w, bool on);
    bool ro_ = false, wanted_ = true, own_ = false;
};

// Combo box whose fixed items are the field's possible texts; choosing one writes it. Disabled
// while the field is read-only.
class DBComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);
    void bind(DataSource *src, const QString &fieldName) { link_.bind(src, fieldName); }
    bool isDroppedDown() const { return dropped_; }
    void showPopup() override;
    void hidePopup() override;

protected:
    void changeEvent(QEvent *e) override;

private:
    void load();
    FieldLink link_;
    bool loading_ = false, dropped_ = false;
    ReadOnlyGate gate_;
};

// Combo box listing `listField` of the rows of a list dataset; choosing one writes its `keyField`
// into the bound field. Disabled while the field is read-only.
class DBLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);
    void bind(DataSource *src, const QString &fieldName, Dataset *list, const QString &keyField,
              const QString &listField);
    bool isListOpen() const { return dropped_; }
    void showPopup() override;
    void hidePopup() override;
    void reloadList();

protected:
    void changeEvent(QEvent *e) override;

private:
    void load();
    FieldLink link_;
    QPointer<Dataset> list_;
    QString keyField_, listField_;
    bool loading_ = false, dropped_ = false;
    ReadOnlyGate gate_;
};

// Check box bound to a flag field (the texts "1" and "0"): checked when the row's text is "1"; the
// user's click puts the record into edit and writes "1" or "0"; following the data writes nothing.
// Disabled while the field is read-only.
class DBCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DBCheckBox(const QString &text, QWidget *parent = nullptr);
    void bind(DataSource *src, const QString &fieldName) { link_.bind(src, fieldName); }

protected:
    void changeEvent(QEvent *e) override;

private:
    void load();
    FieldLink link_;
    ReadOnlyGate gate_;
};

} // namespace db
