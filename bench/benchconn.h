#pragma once
// The database a benchmark runs on: TORNAK_BENCH_HOST / TORNAK_BENCH_PORT / TORNAK_BENCH_DB, with the
// program's role.

#include "platform/db/connection.h"

inline void configureBench(db::Connection &conn)
{
    conn.setHost(qEnvironmentVariable("TORNAK_BENCH_HOST", QStringLiteral("localhost")));
    conn.setPort(qEnvironmentVariableIntValue("TORNAK_BENCH_PORT"));
    conn.setDatabaseName(qEnvironmentVariable("TORNAK_BENCH_DB", QStringLiteral("Tornak")));
    conn.setUser(QStringLiteral("Vestu"));
    conn.setPassword(QStringLiteral("tq618#+="));
}
