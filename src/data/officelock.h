#pragma once
// The office lock: every process that changes the month or closes a document runs in a transaction
// holding it, so two clerks on one office database take turns, each checking its preconditions again
// once it holds the lock.

#include "platform/db/transaction.h"

namespace data {

// Key of the transaction-scoped advisory lock on the office.
inline constexpr qint64 kOfficeLockKey = 0x546F726E616BLL;

// A transaction that first waits for the office lock.
class OfficeTransaction : public db::Transaction
{
public:
    explicit OfficeTransaction(db::Connection &conn) : db::Transaction(conn, kOfficeLockKey) {}
};

} // namespace data
