#pragma once
// Points a data-layer connection at a test database.

#include "platform/db/connection.h"
#include "testdb.h"

namespace testdb {

inline void configure(db::Connection &c, const Params &p)
{
    c.setHost(p.host);
    c.setPort(p.port);
    c.setDatabaseName(p.database);
    c.setUser(p.user);
    c.setPassword(p.password);
}

} // namespace testdb
