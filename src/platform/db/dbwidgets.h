#pragma once
// Data-aware controls: edit, memo, label, combo boxes, check box, grid and navigator bound to a
// DataSource field.

#include "platform/db/datasource.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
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

// Table model over a dataset's visible rows; columns are fields. It follows the dataset row by row
// (a row added, taken away or written; a state change redraws the current row) and is reset only
// when the rows are read again, filtered or put in another order. Rows come and go between the
// dataset's rowsAboutToChange and its rowsChanged, inside the model's begin/end calls.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(DataSource *src, QObject *parent = nullptr);
    struct Column {
        QString field;
        QString title;     // empty: the field's display label
        int width = 0;     // pixels; 0: from the field's display width
        bool visible = true;
    };
    void setColumns(const QList<Column> &cols);
    const QList<Column> &columns() const { return cols_; }
    Field *fieldAt(int column) const;
    void setEditable(bool e) { editable_ = e; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    void reset();
    // A column title drawn in its own font; the view's header font otherwise.
    void setTitleFont(int column, const QFont &font);
    // Between the dataset's announcing a change of its rows and its telling it is done: the views
    // are told of it and the rows may be either.
    bool isChanging() const { return changing_ != Change::None; }

signals:
    // After a reset that shows rows read anew (opened, re-queried, filtered), another dataset or other
    // columns, or after rows written together: what fits the columns is to be measured again.
    void rowsRead();
    // A row was added or written: its values may want wider columns.
    void rowWritten(int row);

private:
    void endReset();
    void aboutToChange(const Dataset::RowsChange &c);
    void followRows();
    void followState();
    int liveCount() const;
    // What the rows shown come from: the dataset, its rows as read and the columns.
    struct Source {
        const Dataset *ds = nullptr;
        int rowSet = -1;
        QStringList fields;
        bool operator==(const Source &o) const { return ds == o.ds && rowSet == o.rowSet && fields == o.fields; }
    };
    Source source() const;
    QHash<int, QFont> titleFonts_;
    QList<Column> effective() const;
    QPointer<DataSource> src_;
    QList<Column> cols_;
    mutable QList<Column> eff_;
    bool editable_ = false;
    int count_ = 0;       // rows the views were told of
    int seenSeq_ = -1;    // the dataset's last rows change followed
    enum class Change { None, Insert, Remove, Reset };
    Change changing_ = Change::None;   // the change begun and not ended yet
    int changeRow_ = -1;
    Source shown_;
};

// Grid over a DataSource: columns with titles and widths (each wide enough for its title and its
// widest value unless given one), title clicks, multi-row selection as bookmarks in selection
// order, in-grid editing on or off.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    void setDataSource(DataSource *src);
    DataSource *dataSource() const { return src_; }
    DatasetModel *datasetModel() const { return model_; }
    void addColumn(const QString &field, const QString &title = QString(), int width = 0);
    void clearColumns();
    Field *columnField(int column) const { return model_ ? model_->fieldAt(column) : nullptr; }
    void setEditing(bool on);
    bool isEditing() const { return editing_; }
    void setRowSelect(bool on);
    void setMultiSelect(bool on);
    QList<Dataset::Bookmark> selectedRows() const;   // in the order they were selected
    // One column's title in bold or not, in the header's font otherwise.
    void setTitleBold(int column, bool bold);
    bool isTitleBold(int column) const;
    // How many times the columns were fitted by reading every row: when the dataset is opened,
    // re-queried or filtered, or the columns change; never on an edit, a post, a scroll or a sort.
    int fullMeasures() const { return fullMeasures_; }

signals:
    void titleClicked(int column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    // Wide enough for the column's title and its widest value (up to kMaxColumnChars average
    // characters); a column given a width keeps it. The values' part is what measureColumns and
    // widenFor found.
    int fittedWidth(int column) const;
    static constexpr int kMaxColumnChars = 80;
    // Every row of the auto-width columns, in one pass; a column stops once a value reaches the cap.
    void measureColumns();
    // A row written: a column it needs wider grows.
    void widenFor(int row);
    // The room row `row` of `column` needs, `advances` being its text's sum of advances.
    int rowWidth(int column, int row, qreal advances) const;
    struct Fit {
        qreal widest = -1;   // the widest value's sum of advances
        int width = 0;       // the room that value needs (0: no rows)
    };
    QVector<Fit> fits_;
    int fullMeasures_ = 0;
    void syncCurrent();
    // After the rows were listed again: the rows still selected are shown so, the others forgotten.
    void restoreSelection();
    QPointer<DataSource> src_;
    DatasetModel *model_ = nullptr;
    bool editing_ = false, syncing_ = false;
    QList<Dataset::Bookmark> order_;
};

// Navigator buttons over a DataSource.
class DBNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    explicit DBNavigator(QWidget *parent = nullptr);
    void setDataSource(DataSource *src);
    void setVisibleButtons(const QList<Button> &buttons);
    QToolButton *button(Button b) const { return buttons_[b]; }
    // Runs before a button acts; setting abort skips the button's own action.
    std::function<void(Button, bool &abort)> beforeAction;
    void click(Button b);

signals:
    void clicked(db::DBNavigator::Button button);

private:
    void updateButtons();
    QPointer<DataSource> src_;
    QToolButton *buttons_[10] = {};
};

} // namespace db
