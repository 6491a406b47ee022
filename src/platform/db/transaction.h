#pragma once
// A scoped transaction: begins in its constructor, commits only when told, rolls back otherwise.

#include <QtGlobal>

#include <optional>

namespace db {

class Connection;

class Transaction
{
public:
    // Begins a transaction on `conn`; with `lockKey`, first waits for that transaction-scoped
    // advisory lock, so processes sharing the key run one after another.
    explicit Transaction(Connection &conn, std::optional<qint64> lockKey = std::nullopt);
    // Rolls back unless commit() succeeded; never throws (a failing rollback is logged).
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    // Rolls back now (raises on failure); the destructor then does nothing.
    void rollback();
    bool isActive() const { return active_; }
    Connection &connection() const { return conn_; }

private:
    Connection &conn_;
    bool active_ = false;
};

} // namespace db
