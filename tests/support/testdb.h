#pragma once
// Access to the throwaway PostgreSQL cluster that ./test starts. Nothing here starts a server:
// the address comes from TORNAK_TEST_HOST / TORNAK_TEST_PORT.

#include <QString>
#include <QStringList>

namespace testdb {

struct Params {
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;
};

// The role and password every connection of the program uses.
inline const char *kRole = "Vestu";
inline const char *kPassword = "tq618#+=";

// The test server as the program's role, database "postgres".
Params server();

// Databases copied from the templates that ./test loads:
//   tornak_tpl   - empty schema of Tornak
//   tornak_demo  - schema plus the demo office
//   exportar_tpl - empty schema of Exportar
// Drops `name` if it exists and creates it again from the template.
Params fresh(const QString &name, const QString &templ = QStringLiteral("tornak_tpl"));
Params freshDemo(const QString &name);
Params freshExportar(const QString &name);

// The program's working folder for a test (with QStandardPaths in test mode): `dir` made current,
// with a Server.txt naming the test server, whose port the program takes from PGPORT. False when
// the file cannot be written.
bool programFolder(const QString &dir);
// Drops `name` if it exists, ending the sessions on it.
void drop(const QString &name);

// Runs SQL text through libpq; throws std::runtime_error with the server's message on failure.
void exec(const Params &p, const QString &sql);
// Returns the first column of every row of a query as text (NULL as a null QString).
QStringList column(const Params &p, const QString &sql);
// First column of the first row, or a null QString when there is no row.
QString value(const Params &p, const QString &sql);

// Adds a QSqlDatabase connection (QPSQL) named `connectionName` and opens it; fails the test on error.
void addQtConnection(const Params &p, const QString &connectionName);

// Absolute path of a file in the source tree (db/tornak.sql, ...).
QString sourcePath(const QString &relative);

} // namespace testdb
