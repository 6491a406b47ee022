#pragma once
// Bulk loads of the month's processes, inside the process's own transaction (which holds the office
// lock): memory for the sorts and hashes of that transaction, and foreign keys checked once per
// load instead of once per row.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace db {
class Connection;
}

namespace billing {

// One line of COPY text: the fields separated by tabs, as given (no escaping).
void appendCopyRow(QByteArray &out, std::initializer_list<QByteArrayView> fields);

// An amount in cents as numeric text for COPY ("11.00", "-0.50").
QByteArray centsText(qint64 cents);

// Rows of a table as of its last analysis (0 when never analysed).
double estimatedRows(db::Connection &conn, const QString &table);

// Sort and hash memory of the current transaction only (SET LOCAL), enough for the month of an
// office of 300000 contracts without spilling to disk.
void setBulkMemory(db::Connection &conn);

// The foreign keys of `table` (those it holds, not those pointing at it), with Keys::All also its
// primary and unique keys (a work table no other table points at), dropped on construction and
// re-created by restore(), which validates every row in one pass (building the keys' indexes
// anew; with Keys::Foreign by a merge along the index that leads with the key) and throws on a
// row that breaks one. Must run inside a transaction: a rollback brings
// the keys back as they were. Until the transaction ends the table and the tables it references
// are locked ACCESS EXCLUSIVE: the process holds the office lock and is short, but every other
// reader of those tables waits for it.
//
// A pass over the whole table costs per row about a thirtieth of a check per loaded row: when the
// table already holds more than kMaxRowsPerLoaded rows per row about to be loaded (`loading`, an
// estimate), the keys stay and are checked row by row.
class KeysCheckedOnce
{
public:
    static constexpr double kMaxRowsPerLoaded = 24;
    enum class Keys { Foreign, All };
    KeysCheckedOnce(db::Connection &conn, const QString &table, double loading, Keys keys = Keys::Foreign);
    bool dropped() const { return !restore_.isEmpty(); }
    KeysCheckedOnce(const KeysCheckedOnce &) = delete;
    KeysCheckedOnce &operator=(const KeysCheckedOnce &) = delete;
    void restore();

private:
    db::Connection &conn_;
    QString restore_;
    bool mergeWalk_ = false;
};

} // namespace billing
