/*
 * Wraps a Qt QPSQL connection and sends raw statements through its libpq handle. Each statement
 * goes through run(), which takes the handle (opening it, and reconnecting when the server went
 * away), refuses work in a lost or failed transaction and turns failures into db::Error with a
 * message for the user. Transaction state lives in txOpen_, lostTransaction_ and
 * failedTransaction_, updated after each statement and cleared on open and close; hooks from
 * onTransactionEnd run once when a commit, rollback, close or reconnect ends the transaction. COPY
 * in and out are templates over a source or sink that both end in finishCopy, and table metadata
 * is cached per oid.
 */
#include "platform/db/connection.h"

#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/sys/spanish.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace db {

// Copies of a Result share one PGresult; PQclear runs when the last copy goes.
Result::Result(PGresult *r) : r_(r, PQclear) {}

// A default Result reads as 0 rows and columns; the cell readers below take a non-empty result and
// indices within rows() and columns().
int Result::rows() const { return r_ ? PQntuples(r_.get()) : 0; }
int Result::columns() const { return r_ ? PQnfields(r_.get()) : 0; }
int Result::column(const QString &name) const { return r_ ? PQfnumber(r_.get(), name.toUtf8().constData()) : -1; }
bool Result::isNull(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
QString Result::text(int row, int col) const { return QString::fromUtf8(PQgetvalue(r_.get(), row, col)); }
QByteArray Result::bytes(int row, int col) const
{
    return QByteArray(PQgetvalue(r_.get(), row, col), PQgetlength(r_.get(), row, col));
}
QByteArrayView Result::view(int row, int col) const
{
    return QByteArrayView(PQgetvalue(r_.get(), row, col), PQgetlength(r_.get(), row, col));
}
double Result::number(int row, int col) const
{
    // Not strtod: it follows the C locale that the program sets from the user's.
    return isNull(row, col) ? 0.0 : QByteArray::fromRawData(PQgetvalue(r_.get(), row, col), PQgetlength(r_.get(), row, col)).toDouble();
}
long long Result::integer(int row, int col) const
{
    return isNull(row, col) ? 0 : std::strtoll(PQgetvalue(r_.get(), row, col), nullptr, 10);
}
bool Result::flag(int row, int col) const { return !isNull(row, col) && *PQgetvalue(r_.get(), row, col) == 't'; }
// PQcmdTuples gives empty text for commands that report no count, which toInt reads as 0.
int Result::rowsAffected() const { return r_ ? QByteArray(PQcmdTuples(r_.get())).toInt() : 0; }

namespace {
// The failure of the last statement (r) or of the connection (no r), for the user.
Error serverError(PGconn *c, PGresult *r)
{
    // Failures of the connection itself carry no result and so no SQLSTATE.
    const char *field = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    QString state = QString::fromLatin1(field ? field : "");
    QString message, detail;
    if (const char *m = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr) {
        message = QString::fromUtf8(m);
        detail = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL));
        // Where a COPY stopped ("COPY lecturas, línea 3"); other contexts are the server's internals.
        const QString context = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_CONTEXT)).section(QLatin1Char('\n'), 0, 0);
        // Only the first line of the context is looked at, and it is added to the detail only for
        // a COPY.
        if (context.startsWith(QLatin1String("COPY ")))
            detail = detail.isEmpty() ? context : detail + QLatin1Char('\n') + context;
    } else {
        // libpq's own text (in the program's language where it has a catalogue).
        const char *own = r ? PQresultErrorMessage(r) : nullptr;
        // The result's own text is preferred; when it is empty the connection's last message is
        // used.
        message = QString::fromUtf8(own && *own ? own : PQerrorMessage(c)).trimmed();
    }
    // A failure with no SQLSTATE on a dropped connection is tagged kConnectionLost so callers can
    // tell a lost connection from a server error.
    if (state.isEmpty() && PQstatus(c) != CONNECTION_OK)
        state = QString::fromLatin1(errors::kConnectionLost);
    return Error(errors::databaseMessage(state, message, detail), state);
}

bool succeeded(const Result &r, bool allowCopy)
{
    const ExecStatusType st = PQresultStatus(r.get());
    // COPY states count as success only for the copy callers; EMPTY_QUERY covers blank text.
    return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY
           || (allowCopy && (st == PGRES_COPY_IN || st == PGRES_COPY_OUT));
}

// A statement that only reads, run again by itself after the connection was re-established.
bool isRead(const QString &sql)
{
    // Anchored at the start and bounded by \b, so "  with x as (...) select" matches while "INSERT
    // ... RETURNING" does not.
    static const QRegularExpression re(QStringLiteral("^\\s*(SELECT|WITH|SHOW|VALUES|TABLE)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// How "la operación …" ends when the session was lost: a transaction in progress went with it.
QString notDone(bool inTransaction)
{
    return inTransaction ? QStringLiteral("no se hizo: nada de lo que hacía la transacción quedó guardado.")
                         : QStringLiteral("no se hizo.");
}

QString lostAndNotDone(const QString &what)
{
    // The message is the lost-connection sentence, then `what`, then the note that the connection
    // is back.
    return errors::sentenceFor(QString::fromLatin1(errors::kConnectionLost)) + QLatin1Char(' ') + what
           + QStringLiteral(" La conexión ya se restableció: puede intentarlo de nuevo.");
}

} // namespace

// The name is unique per instance, so several Connections can sit side by side in Qt's registry of
// named connections.
Connection::Connection(QObject *parent)
    : QObject(parent), connName_(QStringLiteral("tornak-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Connection::~Connection()
{
    // Datasets still alive lose their pointer to this connection; QPointer entries of destroyed
    // datasets read as null and are skipped.
    for (const auto &ds : std::as_const(datasets_))
        if (ds)
            ds->conn_ = nullptr;
    if (QSqlDatabase::contains(connName_)) {
        { QSqlDatabase::database(connName_, false).close(); }
        QSqlDatabase::removeDatabase(connName_);
    }
}

int Connection::port() const
{
    // Example: port_ 0 and PGPORT unset or "abc" gives 5432; PGPORT "5433" gives 5433.
    if (port_ > 0)
        return port_;
    bool ok = false;
    const int p = qEnvironmentVariable("PGPORT").toInt(&ok);
    return ok && p > 0 ? p : 5432;
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(connName_) && QSqlDatabase::database(connName_, false).isOpen();
}

void Connection::open()
{
    if (isOpen())
        return;
    // An already registered connection is reused, so settings changed since the last opening are
    // applied to it.
    QSqlDatabase db = QSqlDatabase::contains(connName_) ? QSqlDatabase::database(connName_, false)
                                                        : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connName_);
    // Invalid when the QPSQL driver plugin could not be loaded.
    if (!db.isValid())
        throw Error(QStringLiteral("No está disponible el controlador de PostgreSQL (QPSQL)."));
    db.setHostName(host_.trimmed());
    db.setPort(port());
    db.setDatabaseName(dbName_);
    db.setUserName(user_);
    db.setPassword(password_);
    if (!db.open()) {
        // libpq's text; Qt's own ("Unable to connect") is left out.
        throw Error(QStringLiteral("No se pudo conectar con la base de datos «%1» del servidor «%2».\n%3")
                        .arg(dbName_, host_.trimmed(), db.lastError().databaseText().trimmed()),
                    QString::fromLatin1(errors::kConnectionLost));
    }
    // A new session has no transaction, so flags left from an earlier session are dropped.
    lostTransaction_ = failedTransaction_ = txOpen_ = false;
    // handle() calls open() again, which returns at once now that the connection is open.
    setUpSession(handle());
}

void Connection::setUpSession(PGconn *c)
{
    // ISO dates are what fromText parses, UTF8 is what the readers decode, and standard strings
    // keep backslashes in quoted literals as written.
    Result r(PQexec(c, "SET DateStyle TO ISO, DMY; SET client_encoding TO 'UTF8'; "
                       "SET standard_conforming_strings TO on"));
    if (!succeeded(r, false))
        throw serverError(c, r.get());
}

void Connection::reconnect(PGconn *c)
{
    // A transaction in progress went with the old connection: what it did is undone.
    const bool hadTransaction = txOpen_;
    if (txOpen_) {
        txOpen_ = false;
        // Marked lost so that later statements and the commit report it until the owner ends the
        // transaction; the hooks are told false now.
        lostTransaction_ = true;
        endTransaction(false);
    }
    // PQreset closes the libpq connection and opens it again with the same parameters.
    PQreset(c);
    if (PQstatus(c) != CONNECTION_OK)
        throw Error(errors::databaseMessage(QString::fromLatin1(errors::kConnectionLost),
                                            QStringLiteral("No se pudo restablecer; la operación ")
                                                + notDone(hadTransaction),
                                            QString::fromUtf8(PQerrorMessage(c))),
                    QString::fromLatin1(errors::kConnectionLost));
    // The new session needs the same settings as the first one.
    setUpSession(c);
}

void Connection::close()
{
    for (const auto &ds : std::as_const(datasets_))
        if (ds)
            ds->close();
    if (QSqlDatabase::contains(connName_))
        QSqlDatabase::database(connName_, false).close();
    // Flags are cleared before the hooks run, so a hook that asks inTransaction() already sees
    // none.
    lostTransaction_ = failedTransaction_ = txOpen_ = false;
    endTransaction(false);
    emit closed();
}

QSqlDatabase Connection::database()
{
    open();
    return QSqlDatabase::database(connName_, false);
}

PGconn *Connection::handle()
{
    open();
    const QVariant h = QSqlDatabase::database(connName_, false).driver()->handle();
    // Accepted only when the driver's QVariant holds the libpq connection pointer under either of
    // its type names.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        throw Error(QStringLiteral("El controlador de la base de datos no da acceso a libpq."));
    PGconn *c = *static_cast<PGconn *const *>(h.constData());
    // The connection dropped since the last statement: it is re-established before use, which may
    // mark a transaction lost or throw.
    if (PQstatus(c) != CONNECTION_OK)
        reconnect(c);
    return c;
}

void Connection::attach(Dataset *ds)
{
    if (!datasets_.contains(ds))
        datasets_ << ds;
}

void Connection::detach(Dataset *ds) { datasets_.removeAll(ds); }

void Connection::onTransactionEnd(QObject *owner, std::function<void(bool)> fn)
{
    // The owner is held by QPointer: a hook whose owner was destroyed is skipped when the
    // transaction ends.
    txHooks_.emplace_back(owner, std::move(fn));
}

void Connection::endTransaction(bool committed)
{
    // Taken out and cleared first, so hooks registered while these run belong to the next
    // transaction. On rollback, hooks registered A, B, C run as C, B, A.
    auto hooks = std::move(txHooks_);
    txHooks_.clear();
    if (!committed)
        std::reverse(hooks.begin(), hooks.end());
    // Each is told, whatever another one raised (a dataset reading its details again, say).
    for (auto &[owner, fn] : hooks) {
        if (!owner)
            continue;
        try {
            fn(committed);
        } catch (const std::exception &e) {
            qWarning("After the end of a transaction: %s", e.what());
        }
    }
}

void Connection::failTransaction()
{
    // Outside a transaction the call is ignored.
    if (inTransaction())
        failedTransaction_ = true;
}

void Connection::checkTransaction() const
{
    // A lost transaction is reported before a failed one; both refuse every statement until the
    // owner commits or rolls back.
    if (lostTransaction_)
        throw Error(lostAndNotDone(QStringLiteral("La transacción en curso se deshizo: nada de lo que hacía quedó "
                                                  "guardado.")),
                    QString::fromLatin1(errors::kConnectionLost));
    if (failedTransaction_)
        throw Error(QStringLiteral("La transacción en curso falló en una de sus partes y sólo puede deshacerse: "
                                   "la operación no se hizo."),
                    QStringLiteral("25P02"));
}

Result Connection::run(const QString &sql, bool allowCopy)
{
    PGconn *c = handle();
    // Checked after handle(), because a reconnect there can mark the open transaction as lost.
    checkTransaction();
    const QByteArray text = sql.toUtf8();
    Result r(PQexec(c, text.constData()));
    // The connection status is checked rather than the result, since a dropped connection may
    // leave no result at all.
    if (PQstatus(c) != CONNECTION_OK) {
        // The server went away (restarted, or this session was ended): connect again at once.
        const Error lost = serverError(c, r.get());
        // Only a read outside a transaction is sent again: a write may have been applied before
        // the loss, and inside a transaction the earlier work is already gone.
        if (!txOpen_ && isRead(sql)) {
            reconnect(c);
            return readAgain(c, text);
        }
        lostNotDone(c, lost);
    }
    // A COPY under way is "active" whether or not a transaction holds it: it keeps what was known.
    const PGTransactionStatusType status = PQtransactionStatus(c);
    if (status != PQTRANS_ACTIVE)
        txOpen_ = status != PQTRANS_IDLE;
    if (succeeded(r, allowCopy))
        return r;
    const ExecStatusType st = PQresultStatus(r.get());
    // A COPY the caller did not ask for is ended with an error so the server keeps none of it, and
    // its results are drained so the connection can take the next statement.
    if (st == PGRES_COPY_IN)
        PQputCopyEnd(c, "no se esperaba COPY");
    if (st == PGRES_COPY_IN || st == PGRES_COPY_OUT) {
        while (PGresult *x = PQgetResult(c))
            PQclear(x);
        throw Error(QStringLiteral("Esta sentencia COPY debe ejecutarse con copyIn o copyOut."));
    }
    throw serverError(c, r.get());
}

void Connection::lostNotDone(PGconn *c, const Error &lost)
{
    // Read before reconnect() clears txOpen_.
    const bool inTransaction = txOpen_;
    reconnect(c);
    QString message = lostAndNotDone(QStringLiteral("La operación ") + notDone(inTransaction));
    // The server's own words on why, when it gave them.
    const QString why = lost.message().section(QLatin1Char('\n'), 1, 1);
    if (!why.isEmpty())
        message += QLatin1Char('\n') + why;
    throw Error(message, QString::fromLatin1(errors::kConnectionLost));
}

void Connection::finishCopy(PGconn *c, const QString &failure, bool sendFailed)
{
    std::optional<Error> error;
    // Every result is freed, but only the first failure is kept.
    while (PGresult *x = PQgetResult(c)) {
        if (PQresultStatus(x) != PGRES_COMMAND_OK && !error)
            error = serverError(c, x);
        PQclear(x);
    }
    // The connection went in the middle: what the COPY sent or read is not kept, as for any statement.
    if (sendFailed || PQstatus(c) != CONNECTION_OK || (error && errors::isConnectionLost(error->sqlState())))
        lostNotDone(c, error ? *error : serverError(c, nullptr));
    // The COPY is over, so the transaction state is read again from libpq.
    txOpen_ = PQtransactionStatus(c) != PQTRANS_IDLE;
    if (!failure.isEmpty())
        throw Error(failure);
    if (error)
        throw *error;
}

Result Connection::readAgain(PGconn *c, const QByteArray &sql)
{
    // Read-only, so that a statement that writes after all (nextval, a function) is refused, not repeated.
    Result begin(PQexec(c, "BEGIN READ ONLY"));
    if (!succeeded(begin, false))
        throw serverError(c, begin.get());
    Result r(PQexec(c, sql.constData()));
    const bool ok = succeeded(r, false);
    // The SQLSTATE is taken before the transaction is ended, while it still belongs to the
    // statement.
    const char *state = ok ? nullptr : PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
    Result end(PQexec(c, ok ? "COMMIT" : "ROLLBACK"));
    if (ok && succeeded(end, false))
        return r;
    // 25006 is the server's code for a write in a read-only transaction: the statement wrote after
    // all, so it is reported as not done instead of being repeated.
    if (state && qstrcmp(state, "25006") == 0)
        throw Error(lostAndNotDone(QStringLiteral("La operación no se hizo.")),
                    QString::fromLatin1(errors::kConnectionLost));
    // When the statement succeeded but COMMIT failed, the commit's error is the one reported.
    throw serverError(c, (ok ? end : r).get());
}

Result Connection::query(const QString &text, const Params &params)
{
    return run(sql::bind(text, params));
}

int Connection::exec(const QString &text, const Params &params)
{
    Result r = run(sql::bind(text, params));
    // PQcmdTuples is the count of the last statement in the text.
    return QByteArray(PQcmdTuples(r.get())).toInt();
}

QString Connection::value(const QString &text, const Params &params)
{
    Result r = query(text, params);
    // No row, no column or a null first cell all give a null QString.
    if (PQntuples(r.get()) < 1 || PQnfields(r.get()) < 1 || PQgetisnull(r.get(), 0, 0))
        return QString();
    return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
}

bool Connection::inTransaction()
{
    // Checked first so that asking about a closed connection does not open it through handle().
    if (!isOpen())
        return false;
    PGconn *c = handle();
    // A lost or failed transaction still counts as open, so commitTrans and rollbackTrans accept
    // it and can clear it.
    return lostTransaction_ || failedTransaction_ || PQtransactionStatus(c) != PQTRANS_IDLE;
}

void Connection::beginTrans()
{
    if (inTransaction())
        throw Error(QStringLiteral("Ya hay una transacción en curso en esta conexión."));
    run(QStringLiteral("BEGIN"));
}

void Connection::commitTrans()
{
    if (!inTransaction())
        throw Error(QStringLiteral("No hay ninguna transacción en curso."));
    // The hooks were already told false when the connection was re-established; here only the
    // flags are cleared.
    if (lostTransaction_) {
        lostTransaction_ = failedTransaction_ = false;
        throw Error(lostAndNotDone(QStringLiteral("La transacción se deshizo: nada de lo que hacía quedó guardado.")),
                    QString::fromLatin1(errors::kConnectionLost));
    }
    if (failedTransaction_) {
        // rollbackTrans clears the failed flag and tells the hooks false before this raises.
        rollbackTrans();
        throw Error(QStringLiteral("La transacción se deshizo porque falló una de sus partes: nada de lo que hacía "
                                   "quedó guardado."));
    }
    Result r;
    try {
        r = run(QStringLiteral("COMMIT"));
    } catch (...) {
        endTransaction(false);
        throw;
    }
    // The server answers COMMIT with the ROLLBACK tag when the transaction had already failed on
    // its side.
    const bool rolledBack = qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0;
    endTransaction(!rolledBack);
    if (rolledBack)
        throw Error(QStringLiteral("La transacción se deshizo por un error anterior."));
}

void Connection::rollbackTrans()
{
    if (!inTransaction())
        throw Error(QStringLiteral("No hay ninguna transacción en curso."));
    failedTransaction_ = false;
    if (lostTransaction_) {   // already undone with the connection it was on
        lostTransaction_ = false;
        return;
    }
    try {
        run(QStringLiteral("ROLLBACK"));
    } catch (...) {
        endTransaction(false);
        throw;
    }
    endTransaction(false);
}

template <typename Source>
void Connection::copyInFrom(const QString &statement, Source source)
{
    PGconn *c = handle();
    // allowCopy lets run() hand back the COPY_IN state instead of raising.
    Result r = run(statement, true);
    if (PQresultStatus(r.get()) != PGRES_COPY_IN)
        throw Error(QStringLiteral("La sentencia no es un COPY ... FROM STDIN."));
    QString failure;
    bool sendFailed = false;
    QByteArray chunk;
    try {
        while (source(chunk)) {
            // PQputCopyData returns 1 when the data was queued; anything else stops sending and
            // the COPY is ended as interrupted.
            if (PQputCopyData(c, chunk.constData(), int(chunk.size())) != 1) {
                sendFailed = true;
                break;
            }
        }
    } catch (const Error &e) {
        failure = e.message();
    }
    // Without the end of the data the server keeps nothing of it.
    const QByteArray abandoned = sendFailed ? QByteArrayLiteral("envío interrumpido") : failure.toUtf8();
    // A null message ends the data normally; a non-null one makes the server abort the COPY with
    // that text.
    PQputCopyEnd(c, abandoned.isEmpty() ? nullptr : abandoned.constData());
    finishCopy(c, failure, sendFailed);
}

void Connection::copyIn(const QString &statement, const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("No se puede abrir el fichero %1: %2").arg(fileName, sys::fileErrorText(f)));
    copyInFrom(statement, [&f](QByteArray &chunk) {
        // Reads of 256 KiB; an empty read without a file error is the end of the file and stops
        // the loop.
        chunk = f.read(256 * 1024);
        if (chunk.isEmpty() && f.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("No se puede leer el fichero %1: %2").arg(f.fileName(), sys::fileErrorText(f)));
        return !chunk.isEmpty();
    });
}

void Connection::copyInChunks(const QString &statement, const std::function<bool(QByteArray &chunk)> &next)
{
    copyInFrom(statement, next);
}

void Connection::copyInData(const QString &statement, const QByteArray &data)
{
    bool sent = false;
    copyInFrom(statement, [&](QByteArray &chunk) {
        // Empty data sends nothing and just ends the COPY; otherwise all of it goes as one chunk.
        if (sent || data.isEmpty())
            return false;
        chunk = data;
        sent = true;
        return true;
    });
}

template <typename Sink>
void Connection::copyOutTo(const QString &statement, Sink sink)
{
    PGconn *c = handle();
    Result r = run(statement, true);
    if (PQresultStatus(r.get()) != PGRES_COPY_OUT)
        throw Error(QStringLiteral("La sentencia no es un COPY ... TO STDOUT."));
    QString failure;
    for (;;) {
        char *buf = nullptr;
        // With async 0 the call blocks until a row arrives and returns its length, -1 at the end
        // or -2 on error.
        const int n = PQgetCopyData(c, &buf, 0);
        if (n > 0) {
            // After the sink failed, the remaining rows are still read and freed, so the COPY ends
            // with the connection usable.
            if (failure.isEmpty()) {
                try {
                    sink(buf, n);
                } catch (const Error &e) {
                    failure = e.message();
                }
            }
            PQfreemem(buf);
        } else {
            break; // -1 done, -2 error: the result below tells
        }
    }
    finishCopy(c, failure);
}

void Connection::copyOut(const QString &statement, const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("No se puede crear el fichero %1: %2").arg(fileName, sys::fileErrorText(f)));
    copyOutTo(statement, [&f](const char *data, int n) {
        if (f.write(data, n) != n)
            throw Error(QStringLiteral("No se puede escribir el fichero %1: %2").arg(f.fileName(), sys::fileErrorText(f)));
    });
    // The flush catches a write failure the sink's checks did not see; QFile closes the file on
    // destruction.
    if (!f.flush())
        throw Error(QStringLiteral("No se puede escribir el fichero %1: %2").arg(fileName, sys::fileErrorText(f)));
}

QByteArray Connection::copyOutData(const QString &statement)
{
    QByteArray out;
    copyOutTo(statement, [&out](const char *data, int n) { out.append(data, n); });
    return out;
}

Connection::TableInfo &Connection::table(unsigned oid)
{
    // operator[] inserts an empty entry on a first lookup; `loaded` tells a cached entry from a
    // new one.
    TableInfo &t = tables_[oid];
    if (t.loaded)
        return t;
    const Params p{{QStringLiteral("oid"), qlonglong(oid)}};
    // A table visible in the search path gets its quoted bare name, any other one its quoted
    // schema-qualified name.
    Result r = query(QStringLiteral("SELECT CASE WHEN pg_table_is_visible(c.oid) THEN quote_ident(c.relname) "
                                    "ELSE quote_ident(n.nspname) || '.' || quote_ident(c.relname) END "
                                    "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                    "WHERE c.oid = :oid"),
                     p);
    if (PQntuples(r.get()) != 1)
        throw Error(QStringLiteral("No se encuentra la tabla %1.").arg(oid));
    t.name = QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    // attnum > 0 leaves out system columns, and dropped columns are skipped.
    r = query(QStringLiteral("SELECT attnum, attname FROM pg_attribute WHERE attrelid = :oid AND attnum > 0 "
                             "AND NOT attisdropped"),
              p);
    for (int i = 0; i < PQntuples(r.get()); ++i)
        t.columns.insert(QByteArray(PQgetvalue(r.get(), i, 0)).toInt(), QString::fromUtf8(PQgetvalue(r.get(), i, 1)));
    // Rows are ordered by each column's position in the key, so a composite key keeps its declared
    // order.
    r = query(QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                             "AND a.attnum = ANY(i.indkey) WHERE i.indrelid = :oid AND i.indisprimary "
                             "ORDER BY array_position(i.indkey::int2[], a.attnum)"),
              p);
    for (int i = 0; i < PQntuples(r.get()); ++i)
        t.key << QString::fromUtf8(PQgetvalue(r.get(), i, 0));
    t.loaded = true;
    return t;
}

QStringList Connection::primaryKey(unsigned tableOid) { return table(tableOid).key; }
QString Connection::tableName(unsigned tableOid) { return table(tableOid).name; }
QString Connection::columnName(unsigned tableOid, int attnum) { return table(tableOid).columns.value(attnum); }

unsigned Connection::tableOid(const QString &tableName)
{
    // The cast resolves the name through the search path; an unknown name makes the server raise,
    // which run() turns into db::Error.
    const QString v = value(QStringLiteral("SELECT CAST(:t AS regclass)::oid"), {{QStringLiteral("t"), tableName}});
    return v.toUInt();
}

} // namespace db
