#pragma once
// A scoped transaction: begins in its constructor, commits only when told, rolls back otherwise.

#include <QtGlobal>

#include <optional>

namespace db {

class Connection;

class Transaction
{
public:
    enum class Isolation { ReadCommitted, RepeatableRead, Serializable };
    enum class Access { ReadWrite, ReadOnly };
    // New: a second transaction on a connection raises. JoinOpen: takes part in the transaction
    // already open on the connection, when there is one, else begins its own.
    enum class Join { New, JoinOpen };

    // Begins a read-committed transaction on `conn`; with `lockKey`, first waits for that
    // transaction-scoped advisory lock, so processes sharing the key run one after another.
    explicit Transaction(Connection &conn, std::optional<qint64> lockKey = std::nullopt, Join join = Join::New);
    Transaction(Connection &conn, Join join) : Transaction(conn, std::nullopt, join) {}
    // A transaction of the given isolation and access. Above read committed the snapshot is taken
    // by the first statement, so no lock is taken here: waiting for one would happen inside it.
    // Joining an open transaction of a weaker isolation raises; a joined one keeps its access.
    Transaction(Connection &conn, Isolation isolation, Access access = Access::ReadWrite, Join join = Join::New);
    // Rolls back unless commit() succeeded; never throws (a failing rollback is logged). A joined
    // transaction left without commit() fails the whole open transaction: from then on its
    // statements are refused and its owner's commit rolls it back, as the owner cannot commit a part.
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Commits; a joined transaction only marks its part done (raises when the open transaction
    // failed), the owner commits.
    void commit();
    // Rolls back now (raises on failure); a joined one fails the owner's transaction instead. The
    // destructor then does nothing.
    void rollback();
    bool isActive() const { return active_; }
    // True when it took part in a transaction opened before it.
    bool joined() const { return joined_; }
    Connection &connection() const { return conn_; }

private:
    void start(Join join, Isolation isolation, Access access, std::optional<qint64> lockKey);
    // Left without commit: rolls back its own transaction, or fails the one it joined.
    void undo();

    Connection &conn_;
    bool active_ = false;
    bool joined_ = false;
};

} // namespace db
