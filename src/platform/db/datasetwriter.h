#pragma once
// Write-back of a dataset to its table: the target table and key fields, the INSERT, UPDATE and
// DELETE statements, the values the server gives back, and in batch mode the changes waiting to be
// sent.

#include "platform/db/connection.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <map>

namespace db {

class Dataset;
class Field;

class DatasetWriter
{
public:
    explicit DatasetWriter(Dataset &ds);

    void setUpdateTable(const QString &table);
    void setKeyFields(const QString &fieldNames) { keyNames_ = fieldNames; }
    bool hasKeyFields() const { return !keyNames_.isEmpty(); }
    unsigned targetTable();            // 0 when the rows do not come from one table
    QList<Field *> keyFields();        // raises when the rows cannot be told apart

    // A posted or deleted record: written now and its row given the values the server returns
    // (defaults, triggers), or in batch mode kept pending. Values and assigned columns in the order
    // of the fetched columns. postInserted adds the row and returns it.
    int postInserted(const QVector<QVariant> &vals, const QVector<bool> &assigned, bool batch);
    void postEdited(int row, const QVector<QVariant> &vals, const QVector<bool> &assigned, bool batch);
    void postDeleted(int row, bool batch);

    // Batch mode: posted changes of rows wait until send() or restore().
    bool hasPending() const { return !pending_.empty(); }
    void clearPending() { pending_.clear(); }
    // Sends the changes in one transaction, or in the caller's, where they stay pending until it
    // commits.
    void send();
    // The rows as they were read; the changes dropped.
    void restore();

private:
    enum class Change { None, Modified, Inserted, Deleted };
    struct Pending {
        Change change = Change::None;
        QVector<QVariant> original;   // values as last read from the database
        QVector<bool> assigned;       // columns to write
        long seq = 0;
    };

    Result insert(const QVector<QVariant> &vals, const QVector<bool> &assigned);
    Result update(const QVector<QVariant> &orig, const QVector<QVariant> &vals, const QVector<bool> &assigned);
    void remove(const QVector<QVariant> &orig);
    void takeReturned(int row, const Result &r);
    void pendInsert(int row, const QVector<bool> &assigned);
    void pendUpdate(int row, const QVector<QVariant> &orig, const QVector<bool> &assigned);
    void pendDelete(int row);
    // Each assigned data field that has a column of table `oid`: its quoted column and value.
    void forEachWritten(unsigned oid, const QVector<QVariant> &vals, const QVector<bool> &assigned,
                        const std::function<void(const QString &, const QString &)> &fn);
    QString whereKey(const QVector<QVariant> &orig);
    QString returningList();

    Dataset &ds_;
    QString updateTable_, keyNames_;
    unsigned oid_ = 0;
    std::map<int, Pending> pending_;
    long seq_ = 0;
};

} // namespace db
