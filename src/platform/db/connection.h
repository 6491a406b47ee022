#pragma once
// A connection to a PostgreSQL database (Qt's QPSQL driver; raw statements through its libpq handle).

#include "platform/db/sqltext.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace db {

class Dataset;
class Error;

// The rows of a query, read by row and column (0-based). Null values read as empty text and 0.
class Result
{
public:
    Result() = default;
    explicit Result(PGresult *r);

    int rows() const;
    int columns() const;
    int column(const QString &name) const;  // -1 when the result has no such column
    bool isNull(int row, int col) const;
    QString text(int row, int col) const;
    QByteArray bytes(int row, int col) const;
    QByteArrayView view(int row, int col) const;   // bytes(), valid while the result lives
    double number(int row, int col) const;
    long long integer(int row, int col) const;
    bool flag(int row, int col) const;      // a boolean column: true for 't'
    int rowsAffected() const;               // of an INSERT, UPDATE or DELETE

    // The libpq result, for the data layer only.
    PGresult *get() const { return r_.get(); }
    explicit operator bool() const { return r_ != nullptr; }
    void reset() { r_.reset(); }

private:
    std::shared_ptr<PGresult> r_;
};

class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    // Settings take effect at the next opening. Port 0 means PGPORT from the environment, else 5432.
    void setHost(const QString &host) { host_ = host; }
    void setPort(int port) { port_ = port; }
    void setDatabaseName(const QString &name) { dbName_ = name; }
    void setUser(const QString &user) { user_ = user; }
    void setPassword(const QString &password) { password_ = password; }
    QString host() const { return host_; }
    int port() const;
    QString databaseName() const { return dbName_; }
    QString user() const { return user_; }
    QString password() const { return password_; }

    void open();             // opens now (also done by any statement on a closed connection)
    void close();            // closes every dataset on it, then the connection
    bool isOpen() const;

    QSqlDatabase database();  // the Qt connection, opened if needed (for QSqlQuery users)
    PGconn *handle();         // its libpq connection, opened if needed

    // Runs a text of one or more statements with ":name" parameters; a failure in any of them raises
    // db::Error with the server's message. Returns the rows affected by the last statement.
    int exec(const QString &text, const Params &params = {});
    // First column of the first row of a query (null QVariant when no row), as text.
    QString value(const QString &text, const Params &params = {});
    // Runs a query and returns its result (raises on failure).
    Result query(const QString &text, const Params &params = {});

    // Transactions: a second beginTrans while one is open raises; commit/rollback without one raise.
    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction();

    // COPY ... FROM STDIN fed from a file or bytes; COPY ... TO STDOUT into a file or bytes.
    void copyIn(const QString &statement, const QString &fileName);
    void copyInData(const QString &statement, const QByteArray &data);
    // Fed by `next`, called until it returns false: each chunk it leaves is sent before the next
    // call, so the server loads while the caller makes the rest. A db::Error it throws ends the
    // COPY undone and is thrown on.
    void copyInChunks(const QString &statement, const std::function<bool(QByteArray &chunk)> &next);
    void copyOut(const QString &statement, const QString &fileName);
    QByteArray copyOutData(const QString &statement);

    // Table metadata (cached): key column names and the name of a table by its oid.
    QStringList primaryKey(unsigned tableOid);
    QString tableName(unsigned tableOid);           // quoted, schema-qualified when not in the search path
    QString columnName(unsigned tableOid, int attnum);
    unsigned tableOid(const QString &table);

signals:
    void closed();

private:
    friend class Dataset;
    friend class DatasetWriter;
    friend class Transaction;
    void attach(Dataset *ds);
    // Called once with true at the next commit, false at the next rollback or close (the later
    // registered first then, so that undoing steps goes back in order); what it raises is logged.
    void onTransactionEnd(QObject *owner, std::function<void(bool)> fn);
    void endTransaction(bool committed);
    std::vector<std::pair<QPointer<QObject>, std::function<void(bool)>>> txHooks_;
    void detach(Dataset *ds);
    Result run(const QString &sql, bool allowCopy = false);
    Result readAgain(PGconn *c, const QByteArray &sql);
    void setUpSession(PGconn *c);
    // Connects again after the server went away; a transaction in progress is lost with it.
    void reconnect(PGconn *c);
    // The statement under way went with the connection (`lost` says how): connects again and
    // raises that it was not done.
    [[noreturn]] void lostNotDone(PGconn *c, const Error &lost);
    // Reads what is left of a COPY's results, then raises: a lost connection as not done, our own
    // failure (a source or sink that failed), then the server's first error.
    void finishCopy(PGconn *c, const QString &failure, bool sendFailed = false);
    // A part that joined the open transaction failed: the transaction can only be rolled back, its
    // statements are refused and its commit rolls it back.
    void failTransaction();
    // Raises when the open transaction went with a lost connection or failed.
    void checkTransaction() const;
    bool txOpen_ = false;            // a transaction was open after the last statement
    bool lostTransaction_ = false;   // it went with a lost connection: its owner must still end it
    bool failedTransaction_ = false; // a part of it failed (failTransaction)
    template <typename Sink>
    void copyOutTo(const QString &statement, Sink sink);
    template <typename Source>
    void copyInFrom(const QString &statement, Source source);

    QString host_ = QStringLiteral("localhost");
    int port_ = 0;
    QString dbName_, user_, password_;
    QString connName_;
    QList<QPointer<Dataset>> datasets_;
    struct TableInfo {
        QString name;
        QStringList key;
        QHash<int, QString> columns;
        bool loaded = false;
    };
    QHash<unsigned, TableInfo> tables_;
    TableInfo &table(unsigned oid);
};

} // namespace db
