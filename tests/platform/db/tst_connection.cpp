// What the user reads when the server refuses a statement or goes away, and how the connection
// comes back after the server ended its session (as a restart does).

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "platform/sys/spanish.h"
#include "testconn.h"
#include "testdb.h"

#include <QtTest>

#include <optional>
#include <thread>

// Tests db::Connection against a fresh database with a parent table, a child table holding one
// kept row, and a sequence. One group checks that server refusals and client library failures
// reach the user as a Spanish sentence followed by the server's Spanish text, with no English. The
// other group ends the connection's server session from a second connection, as a restart does,
// and checks that a read outside a transaction runs again, while a write, a COPY or a transaction
// is reported once as not done and leaves nothing behind. The helpers read state through
// testdb::value, never through the connection under test, and init puts the child table back to
// its one row so count() starts at "1".
class TstConnection : public QObject
{
    Q_OBJECT

private:
    // Filled by testdb::fresh in initTestCase; used for every direct query.
    testdb::Params p_;

    std::unique_ptr<db::Connection> connect()
    {
        // Each test gets its own opened connection, owned by the returned pointer.
        auto c = testdb::connection(p_);
        c->open();
        return c;
    }

    // Ends the connection's server session from another one, as a server restart does.
    bool endSession(db::Connection &c) { return endSession(c.value(QStringLiteral("SELECT pg_backend_pid()"))); }

    // The same for the session `pid`, and waits until it is gone; false when the server did not
    // end it. Callable from another thread.
    bool endSession(const QString &pid)
    {
        // Runs over a separate connection, not the one being ended, so it can be called while that
        // one is busy in another thread; the server answers "t" when it signalled the session.
        if (testdb::value(p_, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)) != QLatin1String("t"))
            return false;
        // Polls at most 200 times with 10 ms pauses, about two seconds, until the session no
        // longer appears in pg_stat_activity.
        for (int i = 0; i < 200 && testdb::value(p_, QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                                                     "WHERE pid = %1").arg(pid)) != "0"; ++i)
            QThread::msleep(10);
        return true;
    }

    // Returns the error the statement throws; when nothing is thrown, the "(aceptada)" error makes
    // the test's comparisons fail and show that text.
    static db::Error failure(db::Connection &c, const QString &sql)
    {
        try {
            c.exec(sql);
        } catch (const db::Error &e) {
            return e;
        }
        return db::Error(QStringLiteral("(aceptada)"));
    }

    // Counts over the separate connection, so only committed rows are seen.
    QString count() { return testdb::value(p_, QStringLiteral("SELECT count(*) FROM hijo")); }

private slots:
    void initTestCase()
    {
        // Without the es_ES.UTF-8 locale the Spanish texts cannot appear, so the run stops here.
        QVERIFY2(sys::useSpanishMessages(), "falta la configuración regional es_ES.UTF-8");
        p_ = testdb::fresh(QStringLiteral("tst_platform_db_connection"), QStringLiteral("template1"));
        // hijo refers to padre and keeps importe non-negative at numeric(19,2); folio is used by a
        // select that writes; row (1, 1, 5) is the one every test starts from.
        testdb::exec(p_, QStringLiteral(
                             "CREATE TABLE padre (id int PRIMARY KEY);"
                             "CREATE TABLE hijo (id int PRIMARY KEY, padre int NOT NULL REFERENCES padre, "
                             "importe numeric(19,2) CHECK (importe >= 0));"
                             "CREATE SEQUENCE folio;"
                             "INSERT INTO padre VALUES (1); INSERT INTO hijo VALUES (1, 1, 5)"));
    }

    // Leaves only row 1 in hijo, whatever the previous test added.
    void init() { testdb::exec(p_, QStringLiteral("DELETE FROM hijo WHERE id <> 1")); }

    // The program's sentence first, then the server's own text in Spanish and its detail.
    void serverRefusalsReadSpanish_data()
    {
        // Expected SQLSTATE, the program's first line, a piece of the server's detail, and an
        // English phrase that must not appear.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("detail");   // a piece of the server's detail or message
        QTest::addColumn<QString>("english");  // what the server says in English
        // id 1 exists already, so the detail names (id)=(1).
        QTest::newRow("duplicate key") << "INSERT INTO hijo VALUES (1, 1, 1)" << "23505"
                                       << "Ya existe un registro con esos mismos datos; no se guardó."
                                       << "(id)=(1)" << "duplicate key";
        QTest::newRow("foreign key") << "INSERT INTO hijo VALUES (2, 9, 1)" << "23503"
                                     << "El registro está relacionado con otros datos: falta aquel al que se "
                                        "refiere, o hay otros que dependen de él."
                                     << "(padre)=(9)" << "violates foreign key";
        // Deleting the parent while hijo row 1 refers to it gives the same state and sentence as a
        // missing parent.
        QTest::newRow("still referred") << "DELETE FROM padre" << "23503"
                                        << "El registro está relacionado con otros datos: falta aquel al que se "
                                           "refiere, o hay otros que dependen de él."
                                        << "(id)=(1)" << "is still referenced";
        QTest::newRow("check") << "INSERT INTO hijo VALUES (2, 1, -1)" << "23514"
                               << "Un dato no cumple las reglas de la base de datos; no se guardó."
                               << "hijo_importe_check" << "violates check constraint";
        QTest::newRow("not null") << "INSERT INTO hijo (id, importe) VALUES (2, 1)" << "23502"
                                  << "Falta un dato obligatorio; no se guardó."
                                  << "padre" << "violates not-null";
        QTest::newRow("invalid input") << "INSERT INTO hijo VALUES ('dos', 1, 1)" << "22P02"
                                       << "Un dato no tiene la forma o el valor que se esperaba."
                                       << "«dos»" << "invalid input syntax";
        QTest::newRow("invalid byte sequence") << "SELECT convert_from('\\xff41'::bytea, 'UTF8')" << "22021"
                                               << "El texto tiene caracteres que no son válidos (la codificación "
                                                  "no es la correcta)."
                                               << "0xff" << "invalid byte sequence";
        // numeric(19,2) leaves 17 digits before the point, and 1e20 needs 21, so the value
        // overflows; the detail mentions the precision 19.
        QTest::newRow("numeric overflow") << "INSERT INTO hijo VALUES (2, 1, 1e20)" << "22003"
                                          << "Un dato no tiene la forma o el valor que se esperaba."
                                          << "19" << "numeric field overflow";
    }

    void serverRefusalsReadSpanish()
    {
        QFETCH(QString, sql);
        QFETCH(QString, state);
        QFETCH(QString, sentence);
        QFETCH(QString, detail);
        QFETCH(QString, english);
        auto c = connect();
        const db::Error e = failure(*c, sql);
        QCOMPARE(e.sqlState(), state);
        // First line: the program's sentence; the following lines: the server's text.
        const QStringList lines = e.message().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), sentence);
        QVERIFY2(lines.size() > 1 && e.message().contains(detail), qPrintable(e.message()));
        // Checked without case, so the server's English text appears in no form.
        QVERIFY2(!e.message().contains(english, Qt::CaseInsensitive), qPrintable(e.message()));
    }

    // A COPY says on which line it stopped.
    void copyRefusalSaysTheLine()
    {
        auto c = connect();
        try {
            // The second row ends in a byte the server refuses as text, with state 22021.
            c->copyInData(QStringLiteral("COPY hijo FROM STDIN"), QByteArray("2\t1\t1\n3\t1\t\xf1\n"));
            QFAIL("bad bytes accepted");
        } catch (const db::Error &e) {
            QCOMPARE(e.sqlState(), QStringLiteral("22021"));
            // Some line of the message starts with "COPY hijo, " and ends in " 2", the line that
            // stopped the COPY; MultilineOption lets ^ match at every line.
            QVERIFY2(e.message().contains(QRegularExpression(QStringLiteral("^COPY hijo, .* 2"),
                                                             QRegularExpression::MultilineOption)),
                     qPrintable(e.message()));
        }
        // The good first row is not kept either.
        QCOMPARE(count(), QStringLiteral("1"));
    }

    // libpq's own texts follow the program's locale.
    void clientLibraryReadsSpanish()
    {
        db::Connection c;
        // Configured from p_ but not opened, so the host can be changed first; a .invalid name
        // never resolves.
        testdb::configure(c, p_);
        c.setHost(QStringLiteral("servidor-inexistente.invalid"));
        try {
            c.open();
            QFAIL("connected to a host that does not exist");
        } catch (const db::Error &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("No se pudo conectar con la base de datos")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("servidor-inexistente.invalid")), qPrintable(e.message()));
            // Neither the library's English wording nor an untranslated fragment may appear.
            QVERIFY2(!e.message().contains(QStringLiteral("could not"), Qt::CaseInsensitive)
                         && !e.message().contains(QStringLiteral("Unable"), Qt::CaseInsensitive),
                     qPrintable(e.message()));
        }
    }

    // A read outside any transaction is simply run again on the new connection.
    void readRunsAgainAfterTheSessionEnds()
    {
        auto c = connect();
        const QString before = c->value(QStringLiteral("SELECT pg_backend_pid()"));
        QVERIFY(endSession(*c));
        // The read succeeds although the session was ended, on a new server session.
        QCOMPARE(c->value(QStringLiteral("SELECT count(*) FROM hijo")), QStringLiteral("1"));
        QVERIFY(c->value(QStringLiteral("SELECT pg_backend_pid()")) != before);
        // The session is set up again: dates read day first.
        QCOMPARE(c->value(QStringLiteral("SELECT '05/03/2024'::date::text")), QStringLiteral("2024-03-05"));
    }

    // Anything else is reported as not done, once; the connection is back for the next statement.
    // A COPY that ended before does not make the session look as if a transaction were open.
    void writeIsReportedNotDone_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("copyBefore");
        QTest::newRow("insert") << "INSERT INTO hijo VALUES (2, 1, 1)" << false;
        // nextval changes the sequence, so this select may not be run again as a read would be.
        QTest::newRow("select that writes") << "SELECT nextval('folio')" << false;
        QTest::newRow("insert after a copy") << "INSERT INTO hijo VALUES (2, 1, 1)" << true;
    }

    void writeIsReportedNotDone()
    {
        QFETCH(QString, sql);
        QFETCH(bool, copyBefore);
        auto c = connect();
        // Read now, while the session still exists.
        const QString pid = c->value(QStringLiteral("SELECT pg_backend_pid()"));
        if (copyBefore)
            QCOMPARE(c->copyOutData(QStringLiteral("COPY hijo TO STDOUT")), QByteArray("1\t1\t5.00\n"));
        // Read over the other connection, to show later that nextval did not run.
        const QString seq = testdb::value(p_, QStringLiteral("SELECT last_value FROM folio"));
        QVERIFY(endSession(pid));
        const db::Error e = failure(*c, sql);
        QCOMPARE(e.sqlState(), QString::fromLatin1(db::errors::kConnectionLost));
        QVERIFY2(e.message().startsWith(QStringLiteral("Se perdió la conexión con el servidor de la base de datos. "
                                                       "La operación no se hizo. La conexión")),
                 qPrintable(e.message()));
        QVERIFY2(!e.message().contains(QStringLiteral("terminating"), Qt::CaseInsensitive)
                     && !e.message().contains(QStringLiteral("server closed"), Qt::CaseInsensitive),
                 qPrintable(e.message()));
        // Neither the insert nor nextval happened: one row, same sequence value.
        QCOMPARE(count(), QStringLiteral("1"));
        QCOMPARE(testdb::value(p_, QStringLiteral("SELECT last_value FROM folio")), seq);
        // The connection is back: the same statement runs now.
        c->exec(sql);   // connected again: done now
        QVERIFY(c->value(QStringLiteral("SELECT 1")) == QStringLiteral("1"));
    }

    // A COPY cut off with its session, whether it sends rows or reads them, is reported as not
    // done, as any statement is: nothing of it (or of its transaction) stays, and the connection
    // is back for the next statement.
    void copyLostIsReportedNotDone_data()
    {
        // Direction of the copy, whether a transaction holds an earlier insert, and the text
        // expected after the common first sentence.
        QTest::addColumn<bool>("copyIn");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<QString>("notDone");
        const QString alone = QStringLiteral("La operación no se hizo. La conexión");
        const QString withTx = QStringLiteral("La operación no se hizo: nada de lo que hacía la transacción quedó "
                                              "guardado. La conexión");
        QTest::newRow("from the client") << true << false << alone;
        QTest::newRow("from the client, in a transaction") << true << true << withTx;
        QTest::newRow("to the client") << false << false << alone;
        QTest::newRow("to the client, in a transaction") << false << true << withTx;
    }

    void copyLostIsReportedNotDone()
    {
        QFETCH(bool, copyIn);
        QFETCH(bool, inTransaction);
        QFETCH(QString, notDone);
        
        auto c = connect();
        const QString pid = c->value(QStringLiteral("SELECT pg_backend_pid()"));
        // Optional so the same code runs with and without a transaction; reset below ends it.
        std::optional<db::Transaction> tx;
        if (inTransaction) {
            tx.emplace(*c);
            // This insert must be gone too once the session is lost.
            c->exec(QStringLiteral("INSERT INTO hijo VALUES (2, 1, 1)"));
        }
        QString message, state;
        // Written by the chunk callback or by the cutting thread; checked after the copy fails.
        bool ended = false;   // set where the session is cut, checked here
        try {
            if (copyIn) {
                // The session ends after the first rows went, before the rest.
                int calls = 0;
                // Each call fills the chunk with 1000 rows whose ids start at calls × 1000, e.g.
                // ids 2000–2999 on the second call, so none clashes with id 1; the session is
                // ended on the second call.
                c->copyInChunks(QStringLiteral("COPY hijo FROM STDIN"), [&](QByteArray &chunk) {
                    if (++calls == 2)
                        ended = endSession(pid);
                    chunk.clear();
                    for (int i = 0; i < 1000; ++i)
                        chunk += QByteArray::number(calls * 1000 + i) + "\t1\t1\n";
                    return calls <= 3;
                });
            } else {
                // The session ends while the server waits after the first rows were read.
                std::thread cut([&] {
                    // Polls up to 500 times, 10 ms apart, until the session waits in pg_sleep,
                    // that is, after the 1000 rows of x were sent, and only then ends it.
                    for (int i = 0; i < 500 && testdb::value(p_, QStringLiteral("SELECT wait_event FROM pg_stat_activity "
                                                                                 "WHERE pid = %1").arg(pid))
                                                   != QLatin1String("PgSleep");
                         ++i)
                        QThread::msleep(10);
                    ended = endSession(pid);
                });
                // Joins the thread on every way out, the throw included; destroying a joinable
                // std::thread calls std::terminate.
                const auto join = qScopeGuard([&cut] { cut.join(); });
                c->copyOutData(QStringLiteral("COPY (SELECT repeat('x', 100) FROM generate_series(1, 1000) "
                                              "UNION ALL SELECT 'y' FROM pg_sleep(60)) TO STDOUT"));
            }
            QFAIL("the copy went through");
        } catch (const db::Error &e) {
            message = e.message();
            state = e.sqlState();
        }
        // Shows the failure came from the ended session and not from elsewhere.
        QVERIFY(ended);
        QCOMPARE(state, QString::fromLatin1(db::errors::kConnectionLost));
        QVERIFY2(message.startsWith(QStringLiteral("Se perdió la conexión con el servidor de la base de datos. ") + notDone),
                 qPrintable(message));
        // None of the server's or library's own words, and not the word COPY, which a plain
        // refusal does include.
        for (const char *raw : {"terminating", "server closed", "no aceptó", "COPY"})
            QVERIFY2(!message.contains(QLatin1String(raw), Qt::CaseInsensitive), qPrintable(message));
        // Ending the lost transaction here must leave the connection out of any transaction.
        tx.reset();
        QVERIFY(!c->inTransaction());
        QCOMPARE(count(), QStringLiteral("1"));
        // A new server session answers, and the next insert is kept.
        QVERIFY(c->value(QStringLiteral("SELECT pg_backend_pid()")) != pid);
        c->exec(QStringLiteral("INSERT INTO hijo VALUES (2, 1, 1)"));
        QCOMPARE(count(), QStringLiteral("2"));
    }

    // A transaction that lost its session is gone: nothing it did stays, and nothing after it runs
    // outside it until its owner ends it.
    void transactionLostWithItsSession()
    {
        auto c = connect();
        {
            db::Transaction tx(*c);
            c->exec(QStringLiteral("INSERT INTO hijo VALUES (2, 1, 1)"));
            QVERIFY(endSession(*c));
            // The statement inside the lost transaction is reported as not done.
            const db::Error lost = failure(*c, QStringLiteral("INSERT INTO hijo VALUES (3, 1, 1)"));
            QCOMPARE(lost.sqlState(), QString::fromLatin1(db::errors::kConnectionLost));
            QVERIFY2(lost.message().contains(QStringLiteral("no se hizo")), qPrintable(lost.message()));
            // The connection still counts the transaction as open, so later statements cannot run
            // outside it.
            QVERIFY(c->inTransaction());
            // Still inside the lost transaction, the next statement fails the same way instead of
            // running on its own.
            const db::Error after = failure(*c, QStringLiteral("INSERT INTO hijo VALUES (4, 1, 1)"));
            QCOMPARE(after.sqlState(), QString::fromLatin1(db::errors::kConnectionLost));
            try {
                // Committing a lost transaction throws the connection-lost message.
                tx.commit();
                QFAIL("a lost transaction was committed");
            } catch (const db::Error &e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("Se perdió la conexión")), qPrintable(e.message()));
            }
        }
        // The scope's end closed the transaction; none of its rows stayed.
        QCOMPARE(count(), QStringLiteral("1"));
        QVERIFY(!c->inTransaction());
        {
            // A new transaction on the same connection commits normally.
            db::Transaction tx(*c);
            c->exec(QStringLiteral("INSERT INTO hijo VALUES (5, 1, 1)"));
            tx.commit();
        }
        QCOMPARE(count(), QStringLiteral("2"));
    }

    // The scoped transaction's rollback after the loss ends it quietly.
    void lostTransactionRolledBackByItsScope()
    {
        auto c = connect();
        try {
            db::Transaction tx(*c);
            c->exec(QStringLiteral("INSERT INTO hijo VALUES (2, 1, 1)"));
            QVERIFY(endSession(*c));
            // Fails because the session was ended; commit is never reached.
            c->exec(QStringLiteral("INSERT INTO hijo VALUES (3, 1, 1)"));
            tx.commit();
            QFAIL("no failure");
        } catch (const db::Error &) {
        }
        // The catch is reached only if the transaction's destructor, run during unwinding, did not
        // throw: a throw there would end the program.
        QVERIFY(!c->inTransaction());
        QCOMPARE(c->value(QStringLiteral("SELECT count(*) FROM hijo")), QStringLiteral("1"));
    }
};

QTEST_MAIN(TstConnection)
#include "tst_connection.moc"
