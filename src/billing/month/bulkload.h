#pragma once
// Bulk loads of the month's processes, inside the process's own transaction (which holds the office
// lock): memory for the sorts and hashes of that transaction, and foreign keys checked once per
// load instead of once per row.

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace billing {

// Sort and hash memory of the current transaction only (SET LOCAL), enough for the month of an
// office of 300000 contracts without spilling to disk.
void setBulkMemory(db::Connection &conn);

// The foreign keys of `table` (those it holds, not those pointing at it), dropped on construction
// and re-created by restore(), which validates every row in one pass and throws on a row that
// breaks one. Must run inside a transaction: a rollback brings the keys back as they were. Until
// the transaction ends the table and the tables it references are locked ACCESS EXCLUSIVE.
class KeysCheckedOnce
{
public:
    KeysCheckedOnce(db::Connection &conn, const QString &table);
    KeysCheckedOnce(const KeysCheckedOnce &) = delete;
    KeysCheckedOnce &operator=(const KeysCheckedOnce &) = delete;
    void restore();

private:
    db::Connection &conn_;
    QString restore_;
};

} // namespace billing
