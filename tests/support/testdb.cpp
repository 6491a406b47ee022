/*
 * Provides the database side of the tests: it reads the test server's address from the environment
 * and opens libpq connections as the program's role. Each connection and result sits in a
 * `unique_ptr` with a deleter, so it is freed on return and when an exception unwinds. `run` turns
 * any failed statement into `std::runtime_error`. On top of that sit recreating databases from
 * templates, dropping them, querying text columns, preparing the program's working folder and
 * opening a named QSqlDatabase.
 */
#include "testdb.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>
#include <QThread>

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

namespace testdb {

namespace {

// Deleters that let `Conn` and `Result` call `PQfinish` and `PQclear` on every path out of a
// function, including a throw.
struct ConnCloser {
    void operator()(PGconn *c) const { PQfinish(c); }
};
struct ResultClearer {
    void operator()(PGresult *r) const { PQclear(r); }
};
using Conn = std::unique_ptr<PGconn, ConnCloser>;
using Result = std::unique_ptr<PGresult, ResultClearer>;

Conn connect(const Params &p)
{
    // The byte arrays must outlive `PQconnectdbParams`, since `vals` points into their data; both
    // arrays end with `nullptr`, and the final 0 keeps `dbname` from being read as a connection
    // string.
    const QByteArray host = p.host.toUtf8(), port = QByteArray::number(p.port), user = p.user.toUtf8(),
                     pass = p.password.toUtf8(), db = p.database.toUtf8();
    const char *keys[] = {"host", "port", "user", "password", "dbname", "client_encoding", nullptr};
    const char *vals[] = {host.constData(), port.constData(), user.constData(), pass.constData(), db.constData(),
                          "UTF8", nullptr};
    Conn c(PQconnectdbParams(keys, vals, 0));
    // On failure the throw still leaves `c` to finish the half-made connection.
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("connect: ") + PQerrorMessage(c.get()));
    return c;
}

Result run(PGconn *c, const QString &sql)
{
    Result r(PQexec(c, sql.toUtf8().constData()));
    const auto st = PQresultStatus(r.get());
    // A failed statement yields neither status, so it throws with the server's message while `r`
    // frees the result.
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r.get()));
    return r;
}

QString quoteIdent(const QString &s)
{
    QString q = s;
    // Doubles embedded quotes: `a"b` becomes `"a""b"`.
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

QString quoteLiteral(const QString &s)
{
    QString q = s;
    // Doubles single quotes: `O'Neil` becomes `'O''Neil'`.
    q.replace('\'', "''");
    return '\'' + q + '\'';
}

} // namespace

Params server()
{
    Params p;
    p.host = qEnvironmentVariable("TORNAK_TEST_HOST");
    p.port = qEnvironmentVariableIntValue("TORNAK_TEST_PORT");
    // A port of 0 also counts as unset, since `qEnvironmentVariableIntValue` gives 0 for a missing
    // or non-numeric value; `qFatal` ends the process.
    if (p.host.isEmpty() || p.port == 0)
        qFatal("TORNAK_TEST_HOST / TORNAK_TEST_PORT are not set: run the tests through ./test");
    p.user = QString::fromLatin1(kRole);
    p.password = QString::fromLatin1(kPassword);
    p.database = QStringLiteral("postgres");
    return p;
}

void drop(const QString &name)
{
    Conn c = connect(server());
    // Not WITH (FORCE): it refuses outright when a session the role may not end is connected, such
    // as an autovacuum worker. The role ends its own sessions; a plain DROP stops the autovacuum
    // workers itself and waits for the sessions to go.
    run(c.get(), QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = %1 "
                                "AND usename = current_user AND pid <> pg_backend_pid()")
                     .arg(quoteLiteral(name)));
    run(c.get(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoteIdent(name)));
}

Params fresh(const QString &name, const QString &templ)
{
    // Dropping first lets CREATE succeed when a previous run left the database behind.
    drop(name);
    Params admin = server();
    Conn c = connect(admin);
    // Another test copying the same template at the same moment makes the server refuse; try again.
    for (int attempt = 0;; ++attempt) {
        try {
            run(c.get(), QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(quoteIdent(name), quoteIdent(templ)));
            break;
        } catch (const std::runtime_error &) {
            // Attempts 0 to 50 make 51 tries with 100 ms between them, about 5 s, before the last
            // error goes to the caller.
            if (attempt >= 50)
                throw;
            QThread::msleep(100);
        }
    }
    Params p = admin;
    p.database = name;
    return p;
}

Params freshDemo(const QString &name) { return fresh(name, QStringLiteral("tornak_demo")); }
Params freshExportar(const QString &name) { return fresh(name, QStringLiteral("exportar_tpl")); }

bool programFolder(const QString &dir)
{
    QStandardPaths::setTestModeEnabled(true);
    // Set before the folder change, so PGPORT is in place even when this returns false.
    qputenv("PGPORT", QByteArray::number(server().port));
    if (!QDir::setCurrent(dir))
        return false;
    QFile f(QStringLiteral("Server.txt"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(server().host.toUtf8());
    return true;
}

void exec(const Params &p, const QString &sql)
{
    Conn c = connect(p);
    run(c.get(), sql);
}

QStringList column(const Params &p, const QString &sql)
{
    Conn c = connect(p);
    Result r = run(c.get(), sql);
    QStringList out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out << (PQgetisnull(r.get(), i, 0) ? QString() : QString::fromUtf8(PQgetvalue(r.get(), i, 0)));
    return out;
}

QString value(const Params &p, const QString &sql)
{
    const QStringList c = column(p, sql);
    return c.isEmpty() ? QString() : c.first();
}

void addQtConnection(const Params &p, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(p.host);
    db.setPort(p.port);
    db.setUserName(p.user);
    db.setPassword(p.password);
    db.setDatabaseName(p.database);
    // QFAIL records the failure and returns from this function only; the calling test goes on
    // unless it checks.
    if (!db.open())
        QFAIL(qPrintable(QStringLiteral("open %1: %2").arg(p.database, db.lastError().text())));
}

QString sourcePath(const QString &relative)
{
    return QStringLiteral(TORNAK_SOURCE_DIR "/") + relative;
}

} // namespace testdb
