#include "platform/db/transaction.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <QDebug>

namespace db {

Transaction::Transaction(Connection &conn, std::optional<qint64> lockKey) : conn_(conn)
{
    conn_.beginTrans();
    active_ = true;
    if (lockKey) {
        try {
            conn_.exec(QStringLiteral("SELECT pg_advisory_xact_lock(:k)"), {{QStringLiteral("k"), *lockKey}});
        } catch (...) {
            active_ = false;
            try {
                conn_.rollbackTrans();
            } catch (...) {
            }
            throw;
        }
    }
}

Transaction::~Transaction()
{
    if (!active_)
        return;
    active_ = false;
    try {
        if (conn_.inTransaction())
            conn_.rollbackTrans();
    } catch (const std::exception &e) {
        qWarning("Rollback failed: %s", e.what());
    } catch (...) {
        qWarning("Rollback failed");
    }
}

void Transaction::commit()
{
    if (!active_)
        throw Error(QStringLiteral("No hay ninguna transacción en curso."));
    active_ = false;
    conn_.commitTrans();
}

void Transaction::rollback()
{
    if (!active_)
        return;
    active_ = false;
    conn_.rollbackTrans();
}

} // namespace db
