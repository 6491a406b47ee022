/*
 * Wraps a database transaction. start either joins the one already open on the connection or
 * begins its own, then sets isolation and access and may take an advisory lock. commit, rollback
 * and the destructor each end it once, guarded by active_. undo is the one path for abandoning it:
 * it rolls back an owned transaction or marks a joined one failed.
 */
#include "platform/db/transaction.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <QDebug>

namespace db {

namespace {

const char *isolationName(Transaction::Isolation i)
{
    switch (i) {
    case Transaction::Isolation::RepeatableRead:
        return "REPEATABLE READ";
    case Transaction::Isolation::Serializable:
        return "SERIALIZABLE";
    case Transaction::Isolation::ReadCommitted:
        break;
    }
    return "READ COMMITTED";
}

// The server's name of the open transaction's level, in the order of Isolation.
int isolationRank(const QString &serverName)
{
    // Unknown names, such as "read uncommitted", rank as read committed, the lowest level here.
    if (serverName == QLatin1String("serializable"))
        return int(Transaction::Isolation::Serializable);
    if (serverName == QLatin1String("repeatable read"))
        return int(Transaction::Isolation::RepeatableRead);
    return int(Transaction::Isolation::ReadCommitted);
}

} // namespace

Transaction::Transaction(Connection &conn, std::optional<qint64> lockKey, Join join) : conn_(conn)
{
    start(join, Isolation::ReadCommitted, Access::ReadWrite, lockKey);
}

Transaction::Transaction(Connection &conn, Isolation isolation, Access access, Join join) : conn_(conn)
{
    start(join, isolation, access, std::nullopt);
}

void Transaction::start(Join join, Isolation isolation, Access access, std::optional<qint64> lockKey)
{
    joined_ = join == Join::JoinOpen && conn_.inTransaction();
    if (!joined_)
        conn_.beginTrans();
    active_ = true;
    try {
        if (joined_) {
            // A joined transaction cannot change its level, so the server's current level is
            // compared by rank: asking for Serializable inside a repeatable-read transaction
            // raises.
            if (isolationRank(conn_.value(QStringLiteral("SHOW transaction_isolation"))) < int(isolation))
                throw Error(QStringLiteral("La transacción en curso no tiene el aislamiento %1 que se pide.")
                                .arg(QLatin1String(isolationName(isolation))));
        } else if (isolation != Isolation::ReadCommitted || access != Access::ReadWrite) {
            // Only non-default settings issue a statement; read committed with read-write runs
            // nothing here.
            conn_.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL %1%2")
                           .arg(QLatin1String(isolationName(isolation)),
                                access == Access::ReadOnly ? QStringLiteral(" READ ONLY") : QString()));
        }
        if (lockKey)
            conn_.exec(QStringLiteral("SELECT pg_advisory_xact_lock(:k)"), {{QStringLiteral("k"), *lockKey}});
    } catch (...) {
        active_ = false;
        // Errors from undo are swallowed so that the caller sees the original failure.
        try {
            undo();
        } catch (...) {
        }
        throw;
    }
}

void Transaction::undo()
{
    if (joined_)
        conn_.failTransaction();
    else if (conn_.inTransaction())
        conn_.rollbackTrans();
}

Transaction::~Transaction()
{
    if (!active_)
        return;
    active_ = false;
    try {
        undo();
    } catch (const std::exception &e) {
        qWarning("Rollback failed: %s", e.what());
    } catch (...) {
        qWarning("Rollback failed");
    }
}

void Transaction::commit()
{
    if (!active_ || (joined_ && !conn_.inTransaction()))
        throw Error(QStringLiteral("No hay ninguna transacción en curso."));
    // If checkTransaction raises, active_ stays true and the destructor then fails the open
    // transaction.
    if (joined_) {
        conn_.checkTransaction();   // a part of a failed transaction did not do its part
        active_ = false;
        return;
    }
    // It is marked inactive before committing, so if commitTrans raises the destructor does not
    // attempt a rollback.
    active_ = false;
    conn_.commitTrans();
}

void Transaction::rollback()
{
    if (!active_)
        return;
    active_ = false;
    if (joined_ && !conn_.inTransaction())
        return;   // the owner ended it already
    undo();
}

} // namespace db
