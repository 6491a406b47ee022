#pragma once
// A dataset: the rows of a query held in memory (static cursor) with a current row, edit states,
// client-side sort, filter and bookmarks, and write-back to its table (immediate or batch).

#include "platform/db/calcmemo.h"
#include "platform/db/connection.h"
#include "platform/db/field.h"
#include "platform/db/filterexpr.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {

class DatasetWriter;
class RowView;
class Transaction;

class Dataset : public QObject
{
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert, SetKey, CalcFields };
    enum LockType { Optimistic, BatchOptimistic };
    enum LocateOption { NoLocateOptions = 0, PartialKey = 1, CaseInsensitive = 2 };
    using LocateOptions = int;
    using Bookmark = int;   // -1: none
    using Event = std::function<void(Dataset &)>;

    explicit Dataset(Connection *conn = nullptr, const QString &sql = QString(), QObject *parent = nullptr);
    ~Dataset() override;

    Connection *connection() const { return conn_; }
    void setConnection(Connection *conn);
    QString sql() const { return sql_; }
    void setSql(const QString &sql);                   // closes the dataset

    // ":name" parameters (case-insensitive). With a master, a parameter named like one of the master's
    // fields takes that field's value at the master's current row; the detail reopens when it moves.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    QStringList paramNames() const;
    void setMaster(Dataset *master);
    Dataset *master() const { return master_; }

    void open();
    void close();
    bool isOpen() const { return state_ != Inactive; }
    void refresh();                                     // reads the rows again, keeping the current row
    State state() const { return state_; }
    bool isEditing() const { return state_ == Edit || state_ == Insert || state_ == SetKey; }
    bool isModified() const;                            // the edit buffer holds assigned values

    // Fields. define() declares (or returns) a field before or after opening, so its display settings
    // survive reopening; a declared field missing from the query is left out.
    int fieldCount() const { return int(fields_.size()); }
    Field &field(int i) const { return *fields_[size_t(i)]; }
    const std::vector<Field *> &fields() const { return fields_; }
    Field *findField(const QString &name) const;
    Field &fieldByName(const QString &name) const;      // raises when there is none
    Field &define(const QString &name);
    Field &addCalculated(const QString &name, FieldType type = FieldType::String, int size = 0);
    Field &addLookup(const QString &name, Dataset *lookupDataset, const QString &keyFields,
                     const QString &lookupKeyFields, const QString &resultField);
    QVariant value(const QString &fieldName) const { return fieldByName(fieldName).value(); }
    // The current row's value as last read or written, whatever the edit buffer holds (null while
    // inserting or without a current row).
    QVariant oldValue(const QString &fieldName) const;
    void setValue(const QString &fieldName, const QVariant &v) { fieldByName(fieldName).setValue(v); }

    // Navigation over the visible (filtered, sorted) rows. Moving off a modified record posts it, and
    // a master posts its details' changes first (post and delete too); a failed post moves nothing.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    int recNo() const;                                   // 1-based; 0 without a current row
    void setRecNo(int n);
    int recordCount() const;
    bool isEmpty() const;

    // Editing.
    void edit();                                         // on an empty dataset: insert
    void insert();                                       // new record at the current row
    void append();                                       // new record at the end
    void post();
    void cancel();
    void deleteRecord();                                 // on a record being inserted: cancel

    // Events; any of them may throw (db::Abort stops the operation silently).
    Event afterOpen, beforeInsert, onNewRecord, beforeEdit, beforePost, afterPost, beforeDelete, afterDelete,
        afterScroll, onCalcFields;
    // Set: each record posted or deleted at once (not batch) is written in a transaction (the caller's
    // when one is open) that runs this first, right before the statement; it may lock and check rows
    // and raise to refuse the write (failing the caller's transaction), or set values of the record
    // being inserted. Rows written in the caller's transaction get their old values back when it
    // is rolled back.
    Event beforeWrite;

    // Finds the first visible row whose fields (";"-separated) match the values; moves there when found.
    bool locate(const QString &fieldNames, const QVariantList &values, LocateOptions options = NoLocateOptions);
    bool locate(const QString &fieldName, const QVariant &value, LocateOptions options = NoLocateOptions)
    {
        return locate(fieldName, QVariantList{value}, options);
    }
    // The result field of the first row matching, without moving (null when none).
    QVariant lookup(const QString &keyFields, const QVariantList &values, const QString &resultField);

    // Client-side order: "f1;f2" ascending, or sort text "f1 DESC, f2 ASC". sort() gives back the text set.
    void setIndexFieldNames(const QString &names);
    QString indexFieldNames() const;
    void setSort(const QString &sortText);
    QString sort() const;

    // Client-side filter (see FilterExpr). An invalid text raises db::Error and changes nothing.
    void setFilter(const QString &text);
    QString filter() const;
    void setFiltered(bool on);
    bool isFiltered() const;

    // Bookmarks stay valid across sort and filter changes until the rows are read again (close, refresh).
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b);                        // raises when the row is gone or hidden

    // While disabled (nesting), views and detail datasets are not told about changes.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

    // Writing. Single-table queries write to their table; name it for joins. Keys default to the
    // table's primary key.
    void setUpdateTable(const QString &table);
    void setKeyFields(const QString &fieldNames);
    void setReadOnly(bool r) { readOnly_ = r; }
    bool isReadOnly() const { return readOnly_; }
    bool canModify();
    void setLockType(LockType t) { lockType_ = t; }
    LockType lockType() const { return lockType_; }
    // Batch mode: posted changes wait here. updateBatch sends them in one transaction (or in the
    // caller's, where they stay pending until it commits); cancelBatch drops them.
    void updateBatch();
    void cancelBatch();
    bool hasPendingChanges() const;

    // Row access for views, without moving the cursor. View rows include a record being inserted.
    int viewCount() const;
    int currentViewRow() const;
    QVariant viewValue(int viewRow, const Field &f) const;
    void moveToViewRow(int viewRow);
    Bookmark viewBookmark(int viewRow) const;           // -1 for the record being inserted
    QString viewText(int viewRow, const Field &f) const; // display text (get-text hooks see that row)
    QString viewEditText(int viewRow, const Field &f) const; // text proposed for editing that row
    // The text the server sent for a data field on a visible row (UTF-8, empty for null), while the
    // row is as it was read and the dataset browses: false otherwise. It is the row's display text
    // when the field shows its stored text (Field::showsStoredText).
    bool viewStoredText(int viewRow, const Field &f, QByteArrayView &text) const;
    // The visible rows in the order the dataset holds them (a view reading every row reads them
    // faster so than in a sorted order); empty unless the dataset browses.
    std::vector<int> viewRowsAsHeld() const;

    // What the last rowsChanged() was: one visible row added, taken away or written (-1: every row's
    // values), the same rows in another order, or anything else (read again, filtered, several changes
    // while controls were disabled). seq counts the signals, so a view that missed one knows it.
    struct RowsChange {
        enum Kind { Any, Inserted, Removed, Written, Reordered } kind = Any;
        int viewRow = -1;
        int seq = 0;
    };
    RowsChange lastRowsChange() const { return lastRows_; }
    // Changes whenever the rows are read (open, close, refresh) or a filter picks others; not on
    // edits, posts, deletes or a new order.
    int rowSetVersion() const { return rowSet_; }

    // Controls holding typed text register here; post() asks them to write it into the fields first.
    void addRecordUpdater(QObject *owner, std::function<void()> fn);
    void updateRecord();

signals:
    void stateChanged();
    // Before the visible rows change in number or order: `change` says how (views that list the
    // rows begin following it here and end at the next rowsChanged). While controls are disabled
    // the first such change is told as Any, and the rows changed once they are enabled again.
    void rowsAboutToChange(db::Dataset::RowsChange change);
    void rowsChanged();                  // rows or their order changed
    void currentChanged();               // the current row moved
    void fieldChanged(db::Field *field); // a value of the current record changed

private:
    friend class Field;
    friend class Connection;
    friend class RowView;
    friend class DatasetWriter;

    struct Row {
        int src = -1;              // row of the fetched result while the values are untouched
        bool deleted = false;
        QVector<QVariant> vals;    // own values (data fields only) once written
    };

    void checkActive() const;
    void checkBrowseMode();
    void readResult(const Result &res);
    QVariant rowValue(int row, int col) const;
    QVariant rowValue(int row, const Field &f) const;
    QVector<QVariant> rowValues(int row) const;
    QVariant currentValue(const Field &f) const;
    void setFieldValue(Field &f, const QVariant &v);
    QVariant calcValue(int row, const Field &f) const;
    QVector<QVariant> calcRow(int row) const;
    void forgetCalculated();
    void forgetCalculated(int row);
    QVariant lookupValue(const Field &f, const std::function<QVariant(const Field &)> &get) const;
    void recalcBuffer();
    void moveTo(int viewIdx, bool bofFlag, bool eofFlag);
    void scrolled();
    // Views are told a change of the visible rows before it (announceRows) and after it (notifyRows);
    // what lies between may not throw.
    void announceRows(RowsChange::Kind kind = RowsChange::Any, int viewRow = -1);
    void notifyRows(RowsChange::Kind kind = RowsChange::Any, int viewRow = -1);
    void emitRows(RowsChange change);
    // The rows were read or filtered anew.
    void rowsRead();
    void notifyCurrent();
    void notifyDetails();
    void masterMoved();
    // Each open detail posts or leaves its pending change (raises when a post fails).
    void checkDetails();
    Params boundParams() const;
    void startInsert(bool append);
    // The transaction of a write that runs beforeWrite (none without it or in batch mode), and its
    // commit; a commit that fails gives row `row` back its values `before`, and so does the rollback
    // of the caller's transaction when the write was part of it.
    std::unique_ptr<Transaction> writeTransaction(bool batch);
    void commitWrite(std::unique_ptr<Transaction> &tx, int row, const Row &before);
    // The caller's transaction was rolled back: the rows written in it (latest last) as they were
    // before; a record being edited is dropped.
    void undoWrites(const std::vector<std::pair<Bookmark, Row>> &written);

    QPointer<Connection> conn_;
    QString sql_;
    Params params_;
    QPointer<Dataset> master_;
    std::vector<QPointer<Dataset>> details_;
    std::optional<Params> lastBound_;

    State state_ = Inactive;
    Result res_;
    int nCols_ = 0;
    std::vector<std::unique_ptr<Field>> all_;
    std::vector<Field *> fields_;
    std::vector<Row> rows_;
    std::unique_ptr<RowView> view_;      // visible rows, order, filter, bookmarks
    int cur_ = -1;               // view index of the current row
    bool eof_ = true, bof_ = true;

    QVector<QVariant> buf_;      // current record while editing (all fields)
    QVector<bool> assigned_;
    int insertAt_ = -1;          // view index of the record being inserted
    mutable int peekRow_ = -1;   // row shown through Field::value while a view asks for text
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> updaters_;
    int calcRow_ = -1;           // row whose calculated fields are being computed
    QVector<QVariant> *calcBuf_ = nullptr;
    mutable std::vector<QVector<QVariant>> calcCache_;   // by row; empty: not calculated yet
    mutable CalcMemo calcMemo_;
    CalcMemo::Reads *calcReads_ = nullptr;   // values a calculation read

    int disabled_ = 0;
    bool rowsDirty_ = false, currentDirty_ = false, detailsDirty_ = false;
    bool rowsAnnounced_ = false;   // a change was announced while controls were disabled
    RowsChange pendingRows_, lastRows_;
    int rowSet_ = 0;

    std::unique_ptr<DatasetWriter> writer_;   // write-back, pending batch changes
    std::vector<std::pair<Bookmark, Row>> writtenInTransaction_;   // rows written in the caller's open transaction
    bool readOnly_ = false;
    LockType lockType_ = Optimistic;
};

} // namespace db
