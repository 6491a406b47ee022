#pragma once
// Points a data-layer connection at a test database.

#include "platform/db/connection.h"
#include "testdb.h"

#include <memory>

namespace testdb {

inline void configure(db::Connection &c, const Params &p)
{
    c.setHost(p.host);
    c.setPort(p.port);
    c.setDatabaseName(p.database);
    c.setUser(p.user);
    c.setPassword(p.password);
}

// A new data-layer connection to a test database (opened at its first statement).
inline std::unique_ptr<db::Connection> connection(const Params &p)
{
    auto c = std::make_unique<db::Connection>();
    configure(*c, p);
    return c;
}

} // namespace testdb
