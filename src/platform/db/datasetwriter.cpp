/*
 * Turns a dataset's posted inserts, edits and deletes into SQL against one target table, either at
 * once or queued for a later send. The target table is set by name or found from the table behind
 * the data fields. Rows are matched by explicit key names or by the table's primary key. Immediate
 * writes use RETURNING and copy the server's values back into the row. Batch writes are queued in
 * pending_ with a sequence number. send replays them in that order in a transaction, and restore
 * undoes them locally.
 */
#include "platform/db/datasetwriter.h"

#include "platform/db/cellvalue.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"

#include <libpq-fe.h>

#include <algorithm>

namespace db {

using namespace cell;

namespace {

// Column of the target table behind a field, or an empty text when it is not one of its columns.
QString columnOf(Connection *c, unsigned oid, unsigned fieldOid, int tableCol)
{
    // A field maps to a column only when it comes from the target table itself and has a positive
    // table column number. Otherwise the result is empty.
    if (fieldOid != oid || tableCol <= 0)
        return QString();
    return c->columnName(oid, tableCol);
}

QVariant writable(const Field &f, const QVariant &v)
{
    // Booleans held as text are sent as a real boolean. Only "1" is true, so any other non-null
    // text becomes false.
    if (f.type() == FieldType::Boolean && !v.isNull())
        return v.toString() == QLatin1String("1");
    return v;
}

} // namespace

DatasetWriter::DatasetWriter(Dataset &ds) : ds_(ds) {}

void DatasetWriter::setUpdateTable(const QString &table)
{
    updateTable_ = table;
    // Changing the table drops the cached oid, so targetTable looks it up again.
    oid_ = 0;
}

unsigned DatasetWriter::targetTable()
{
    // 0 means both "not known yet" and "no single table", so a failed detection is repeated on
    // each call.
    if (oid_)
        return oid_;
    if (!updateTable_.isEmpty()) {
        oid_ = ds_.conn_->tableOid(updateTable_);
        return oid_;
    }
    unsigned oid = 0;
    // Without a named table, every data field must come from one and the same table. A field with
    // no table, or from a second table, makes the result 0.
    for (Field *f : ds_.fields_) {
        if (f->kind_ != FieldKind::Data)
            continue;
        if (f->tableOid_ == 0 || (oid && f->tableOid_ != oid))
            return 0;
        oid = f->tableOid_;
    }
    oid_ = oid;
    return oid;
}

QList<Field *> DatasetWriter::keyFields()
{
    QList<Field *> keys;
    // Explicit key names win and are resolved by field name. fieldByName throws for an unknown
    // name.
    if (!keyNames_.isEmpty()) {
        for (const QString &n : splitNames(keyNames_))
            keys << &ds_.fieldByName(n);
        return keys;
    }
    Connection *conn = ds_.conn_;
    const unsigned oid = targetTable();
    if (!oid)
        throw Error(QStringLiteral("No se pueden modificar estos datos."));
    const QStringList pk = conn->primaryKey(oid);
    // Each primary key column must be one of the query's data fields from that table. If several
    // fields match, the last one is used.
    for (const QString &k : pk) {
        Field *match = nullptr;
        for (Field *f : ds_.fields_)
            if (f->kind_ == FieldKind::Data && f->tableOid_ == oid && conn->columnName(oid, f->tableCol_) == k)
                match = f;
        if (!match)
            throw Error(QStringLiteral("La consulta no incluye la columna clave %1 de %2.")
                            .arg(k, conn->tableName(oid)));
        keys << match;
    }
    // A table with no primary key fails here. insert never asks for keys, so it is not affected.
    if (keys.isEmpty())
        throw Error(QStringLiteral("La tabla %1 no tiene clave primaria: no se puede actualizar ni eliminar.")
                        .arg(conn->tableName(oid)));
    return keys;
}

// ---- posting --------------------------------------------------------------------------------

int DatasetWriter::postInserted(const QVector<QVariant> &vals, const QVector<bool> &assigned, bool batch)
{
    // An immediate insert reaches the server before the row is added locally, so a failing insert
    // throws with rows_ unchanged. In batch mode the row is appended and queued. The new row index
    // is returned either way.
    Result ret;
    if (!batch)
        ret = insert(vals, assigned);
    Dataset::Row r;
    r.vals = vals;
    ds_.rows_.push_back(std::move(r));
    const int row = int(ds_.rows_.size()) - 1;
    if (ret)
        takeReturned(row, ret);
    if (batch)
        pendInsert(row, assigned);
    return row;
}

void DatasetWriter::postEdited(int row, const QVector<QVariant> &vals, const QVector<bool> &assigned, bool batch)
{
    // orig is read before vals replace the row, because it holds the key the WHERE clause needs.
    // An immediate edit with nothing assigned sends nothing and leaves the row unchanged.
    const QVector<QVariant> orig = ds_.rowValues(row);
    if (batch) {
        pendUpdate(row, orig, assigned);
        ds_.rows_[size_t(row)].vals = vals;
    } else if (std::find(assigned.begin(), assigned.end(), true) != assigned.end()) {
        Result ret = update(orig, vals, assigned);
        ds_.rows_[size_t(row)].vals = vals;
        takeReturned(row, ret);
    }
}

void DatasetWriter::postDeleted(int row, bool batch)
{
    // An immediate delete finds the row on the server by its current stored key values.
    if (batch)
        pendDelete(row);
    else
        remove(ds_.rowValues(row));
}

// ---- statements -----------------------------------------------------------------------------

QString DatasetWriter::whereKey(const QVector<QVariant> &orig)
{
    // Each key becomes an equality with its literal, or IS NULL for a null value, since "= NULL"
    // never matches. A key outside the target table uses the field's name. The conditions are
    // joined with AND.
    const unsigned oid = targetTable();
    QStringList parts;
    for (Field *k : keyFields()) {
        QString col = columnOf(ds_.conn_, oid, k->tableOid_, k->tableCol_);
        if (col.isEmpty())
            col = k->name();
        const QVariant v = orig.value(k->col_);
        QVariant lit = v;
        if (k->type_ == FieldType::Boolean && !v.isNull())
            lit = v.toString() == QLatin1String("1");
        parts << (v.isNull() ? sql::ident(col) + QStringLiteral(" IS NULL")
                             : sql::ident(col) + QStringLiteral(" = ") + sql::literal(lit));
    }
    return parts.join(QStringLiteral(" AND "));
}

QString DatasetWriter::returningList()
{
    const unsigned oid = targetTable();
    QStringList cols;
    // There is one entry per data field, in field order, with NULL where a field is not a target
    // column. takeReturned reads the returned row by each field's col_.
    for (Field *f : ds_.fields_) {
        if (f->kind_ != FieldKind::Data)
            continue;
        const QString col = columnOf(ds_.conn_, oid, f->tableOid_, f->tableCol_);
        cols << (col.isEmpty() ? QStringLiteral("NULL") : sql::ident(col));
    }
    return cols.join(QStringLiteral(", "));
}

void DatasetWriter::forEachWritten(unsigned oid, const QVector<QVariant> &vals, const QVector<bool> &assigned,
                                   const std::function<void(const QString &, const QString &)> &fn)
{
    // Only assigned data fields that are columns of the target table are written. assigned and
    // vals are indexed by result column.
    for (Field *f : ds_.fields_) {
        if (f->kind_ != FieldKind::Data || !assigned[f->col_])
            continue;
        const QString col = columnOf(ds_.conn_, oid, f->tableOid_, f->tableCol_);
        if (col.isEmpty())
            continue;
        fn(sql::ident(col), sql::literal(writable(*f, vals[f->col_])));
    }
}

Result DatasetWriter::insert(const QVector<QVariant> &vals, const QVector<bool> &assigned)
{
    Connection *conn = ds_.conn_;
    const unsigned oid = targetTable();
    if (!oid)
        throw Error(QStringLiteral("No se pueden modificar estos datos."));
    QStringList cols, lits;
    forEachWritten(oid, vals, assigned, [&](const QString &col, const QString &lit) {
        cols << col;
        lits << lit;
    });
    // With nothing assigned, the row is inserted with the table's defaults.
    const QString text = cols.isEmpty()
                             ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2")
                                   .arg(conn->tableName(oid), returningList())
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                   .arg(conn->tableName(oid), cols.join(QStringLiteral(", ")),
                                        lits.join(QStringLiteral(", ")), returningList());
    return conn->run(text);
}

Result DatasetWriter::update(const QVector<QVariant> &orig, const QVector<QVariant> &vals,
                             const QVector<bool> &assigned)
{
    Connection *conn = ds_.conn_;
    const unsigned oid = targetTable();
    QStringList sets;
    forEachWritten(oid, vals, assigned, [&](const QString &col, const QString &lit) {
        sets << col + QStringLiteral(" = ") + lit;
    });
    // With nothing to set, no statement is run and an empty Result is returned, which takeReturned
    // ignores.
    if (sets.isEmpty())
        return Result();
    const QString text = QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING %4")
                             .arg(conn->tableName(oid), sets.join(QStringLiteral(", ")), whereKey(orig),
                                  returningList());
    Result r = conn->run(text);
    // No returned row means the key no longer matched, for example because another session changed
    // or deleted the record.
    if (PQntuples(r.get()) == 0)
        throw Error(QStringLiteral("No se encontró el registro para actualizarlo: otro usuario lo cambió o lo "
                                   "eliminó."));
    return r;
}

void DatasetWriter::remove(const QVector<QVariant> &orig)
{
    Connection *conn = ds_.conn_;
    const unsigned oid = targetTable();
    Result r = conn->run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(conn->tableName(oid), whereKey(orig)));
    // PQcmdTuples gives the affected row count as text, so "0" means nothing was deleted.
    if (QByteArray(PQcmdTuples(r.get())).toInt() == 0)
        throw Error(QStringLiteral("No se encontró el registro para eliminarlo: otro usuario lo cambió o lo "
                                   "eliminó."));
}

void DatasetWriter::takeReturned(int row, const Result &r)
{
    // Only the first returned row is used. Target table columns are overwritten from it, other
    // data fields keep their values, and the row's calculated values are recomputed on the next
    // read.
    if (!r || PQntuples(r.get()) < 1)
        return;
    Dataset::Row &target = ds_.rows_[size_t(row)];
    // A row still reading from the query result is first copied into vals so it can hold the new
    // values.
    if (target.vals.isEmpty())
        target.vals = ds_.rowValues(row);
    const unsigned oid = targetTable();
    for (Field *f : ds_.fields_) {
        if (f->kind_ != FieldKind::Data || f->tableOid_ != oid || f->tableCol_ <= 0)
            continue;
        const int c = f->col_;
        target.vals[c] = PQgetisnull(r.get(), 0, c)
                             ? QVariant()
                             : fromText(PQgetvalue(r.get(), 0, c), PQgetlength(r.get(), 0, c), f->type_);
    }
    ds_.forgetCalculated(row);
}

// ---- batch ----------------------------------------------------------------------------------

void DatasetWriter::pendInsert(int row, const QVector<bool> &assigned)
{
    // An insert always starts a fresh entry with the next seq. Its values are read from the row at
    // send time.
    pending_[row] = Pending{Change::Inserted, {}, assigned, ++seq_};
}

void DatasetWriter::pendUpdate(int row, const QVector<QVariant> &orig, const QVector<bool> &assigned)
{
    // A second edit of a queued row keeps the first original values and seq and adds the newly
    // assigned columns. One UPDATE then goes from the first original values to the latest ones.
    auto it = pending_.find(row);
    if (it == pending_.end())
        pending_[row] = Pending{Change::Modified, orig, assigned, ++seq_};
    else
        for (int c = 0; c < assigned.size(); ++c)
            it->second.assigned[c] = it->second.assigned[c] || assigned[c];
}

void DatasetWriter::pendDelete(int row)
{
    auto it = pending_.find(row);
    // Deleting a row inserted in this batch just drops its entry. A queued row becomes a delete
    // keyed by its recorded originals. An untouched row is queued with its current values as the
    // key.
    if (it != pending_.end() && it->second.change == Change::Inserted)
        pending_.erase(it);
    else if (it != pending_.end())
        it->second.change = Change::Deleted;
    else
        pending_[row] = Pending{Change::Deleted, ds_.rowValues(row), {}, ++seq_};
}

void DatasetWriter::send()
{
    if (pending_.empty())
        return;
    Connection *conn = ds_.conn_;
    // pending_ is keyed by row, so the entries are sorted by seq to replay them in the order they
    // were first queued.
    std::vector<std::pair<int, Pending>> ops(pending_.begin(), pending_.end());
    std::sort(ops.begin(), ops.end(), [](const auto &a, const auto &b) { return a.second.seq < b.second.seq; });
    // Joins the caller's transaction when there is one.
    Transaction tx(*conn, Transaction::Join::JoinOpen);
    std::vector<std::pair<int, Result>> returned;
    for (const auto &[row, p] : ops) {
        // Values are read from the rows at send time. Deletes use only their recorded originals.
        const QVector<QVariant> vals = ds_.rowValues(row);
        if (p.change == Change::Inserted)
            returned.emplace_back(row, insert(vals, p.assigned));
        else if (p.change == Change::Modified)
            returned.emplace_back(row, update(p.original, vals, p.assigned));
        else if (p.change == Change::Deleted)
            remove(p.original);
    }
    // When this joined an open transaction, finish waits for that transaction to end. If it
    // doesn't commit, pending_ is left as it is.
    tx.commit();
    // finish works on a copy of what was sent and erases only entries whose seq still matches.
    // Returned values are applied only while the dataset is open and the row still exists.
    auto finish = [this, sent = pending_, returned](bool committed) {
        if (!committed)
            return;
        for (const auto &[row, p] : sent) {
            auto it = pending_.find(row);
            if (it != pending_.end() && it->second.seq == p.seq)
                pending_.erase(it);
        }
        if (ds_.isOpen())
            for (const auto &[row, r] : returned)
                if (row < int(ds_.rows_.size()))
                    takeReturned(row, r);
        ds_.notifyRows(Dataset::RowsChange::Written);
    };
    if (!tx.joined())
        finish(true);
    else
        conn->onTransactionEnd(&ds_, finish);
}

void DatasetWriter::restore()
{
    // Undoes the queued changes in memory without sending any SQL. Queued inserts are flagged
    // deleted, edits get their original values back, and deletes are unflagged with their recorded
    // values restored.
    for (auto &[row, p] : pending_) {
        Dataset::Row &r = ds_.rows_[size_t(row)];
        switch (p.change) {
        case Change::Inserted:
            r.deleted = true;
            break;
        case Change::Modified:
            r.vals = p.original;
            break;
        case Change::Deleted:
            r.deleted = false;
            if (!p.original.isEmpty())
                r.vals = p.original;
            break;
        case Change::None:
            break;
        }
    }
    pending_.clear();
}

} // namespace db
