// Scoped transactions, the advisory lock they may take, and typed reading of results.

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "testconn.h"
#include "testdb.h"

#include <QtTest>

#include <optional>
#include <stdexcept>
#include <thread>

using Isolation = db::Transaction::Isolation;
using Access = db::Transaction::Access;
using Join = db::Transaction::Join;

class TstTransaction : public QObject
{
    Q_OBJECT

private:
    // Connection parameters set once in initTestCase; every connection and every testdb helper
    // call below uses them, so nothing may run before initTestCase fills them.
    testdb::Params p_;

    // Each call returns a new, separately owned session, so tests that need a second session
    // (killer, other, b) simply call it again.
    std::unique_ptr<db::Connection> connect() { return testdb::connection(p_); }

private slots:
    void initTestCase()
    {
        p_ = testdb::fresh(QStringLiteral("tst_platform_db_transaction"), QStringLiteral("template1"));
        // Table t and sequence s are made once for all tests; s serves failedPartFailsItsOwner as
        // a marker, since nextval moves it even when the transaction around it rolls back.
        testdb::exec(p_, QStringLiteral("CREATE TABLE t (id int PRIMARY KEY, nombre text, importe numeric(19,2), "
                                        "activo boolean); CREATE SEQUENCE s"));
    }

    // Runs before every test function and every data row, so each starts with an empty t.
    void init() { testdb::exec(p_, QStringLiteral("DELETE FROM t")); }

    void endsAsTold()
    {
        auto c = connect();
        {
            // Commit ends the transaction at once, before the scope closes, as the next check
            // requires.
            db::Transaction tx(*c);
            c->exec(QStringLiteral("INSERT INTO t VALUES (1, 'a', 1, true)"));
            tx.commit();
            QVERIFY(!c->inTransaction());
        }
        {
            // Left without commit, leaving the scope must roll back: row 2 must be absent from the
            // final check.
            db::Transaction tx(*c);
            c->exec(QStringLiteral("INSERT INTO t VALUES (2, 'b', 2, false)"));
        } // not committed: rolled back
        QVERIFY(!c->inTransaction());
        // The second insert of id 3 breaks the primary key, so the exception leaves the scope
        // before commit and row 3 is rolled back as well.
        try {
            db::Transaction tx(*c);
            c->exec(QStringLiteral("INSERT INTO t VALUES (3, 'c', 3, false)"));
            c->exec(QStringLiteral("INSERT INTO t VALUES (3, 'c', 3, false)"));
            tx.commit();
            QFAIL("duplicate key accepted");
        } catch (const db::Error &) {
        }
        QVERIFY(!c->inTransaction());
        // testdb::column reads through its own session, so it sees only committed rows: 1 was
        // committed, 2 dropped by scope exit, 3 by the failed statement.
        QCOMPARE(testdb::column(p_, QStringLiteral("SELECT id FROM t ORDER BY id")), QStringList{"1"});
        // A transaction inside another is refused and leaves the outer one alone.
        db::Transaction outer(*c);
        // The braces make a temporary, so the exception comes from its constructor.
        QVERIFY_THROWS_EXCEPTION(db::Error, db::Transaction{*c});
        QVERIFY(c->inTransaction());
    }

    void destructorSurvivesLostConnection()
    {
        auto c = connect();
        // A second session whose only job is to end c's server process while tx is still open.
        auto killer = connect();
        {
            db::Transaction tx(*c);
            const QString pid = c->value(QStringLiteral("SELECT pg_backend_pid()"));
            killer->exec(QStringLiteral("SELECT pg_terminate_backend(:p)"), {{QStringLiteral("p"), pid.toInt()}});
        } // the rollback fails: logged, never thrown
        QVERIFY(true);
    }

    void lockMakesSecondWait()
    {
        auto a = connect();
        auto b = connect();
        constexpr qint64 key = 4242;
        // Passing a key takes the advisory lock; both transactions use the same key 4242, so the
        // second must wait.
        db::Transaction first(*a, key);
        std::atomic<bool> gotLock{false};
        // The second transaction is opened on its own thread because its constructor is expected
        // to block until the lock is free; opened on the main thread it would never return.
        std::thread other([&] {
            db::Transaction second(*b, key);
            gotLock = true;
            second.commit();
        });
        // 300 ms of grace: had the lock not blocked, the thread would have set gotLock by now.
        QTest::qWait(300);
        QVERIFY(!gotLock);
        // Committing first releases the lock, letting the thread's constructor return; join then
        // waits for its commit.
        first.commit();
        other.join();
        QVERIFY(gotLock);
    }

    void isolation_data()
    {
        QTest::addColumn<int>("isolation");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("seesLaterCommit");
        // Isolation is stored as int and cast back in isolation(); read committed sees a row
        // another session commits later, while the two snapshot levels keep what their first read
        // of t saw.
        QTest::newRow("read committed") << int(Isolation::ReadCommitted) << false << "read committed" << true;
        QTest::newRow("repeatable read, read only") << int(Isolation::RepeatableRead) << true << "repeatable read" << false;
        QTest::newRow("serializable") << int(Isolation::Serializable) << false << "serializable" << false;
    }

    // The level and access asked for hold for the whole transaction and for it only: a snapshot
    // level does not see what another connection commits after its first read; a read-only one
    // refuses writes.
    void isolation()
    {
        QFETCH(int, isolation);
        QFETCH(bool, readOnly);
        QFETCH(QString, level);
        QFETCH(bool, seesLaterCommit);
        auto c = connect();
        auto other = connect();
        {
            db::Transaction tx(*c, Isolation(isolation), readOnly ? Access::ReadOnly : Access::ReadWrite);
            QCOMPARE(c->value(QStringLiteral("SHOW transaction_isolation")), level);
            QCOMPARE(c->value(QStringLiteral("SHOW transaction_read_only")), readOnly ? "on" : "off");
            // This first read of t, with count 0, is what the snapshot levels keep for the rest of
            // the transaction.
            QCOMPARE(c->value(QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("0"));
            // other has no transaction open, so this row is committed at once and visible to later
            // read committed statements.
            other->exec(QStringLiteral("INSERT INTO t VALUES (1, 'a', 1, true)"));
            QCOMPARE(c->value(QStringLiteral("SELECT count(*) FROM t")), seesLaterCommit ? "1" : "0");
            if (readOnly) {
                // In the read-only row tx is never committed, so its destructor rolls back; row 1
                // stays because other committed it.
                QVERIFY_THROWS_EXCEPTION(db::Error, c->exec(QStringLiteral("INSERT INTO t VALUES (2, 'b', 2, true)")));
            } else {
                c->exec(QStringLiteral("INSERT INTO t VALUES (2, 'b', 2, true)"));
                tx.commit();
            }
        }
        QVERIFY(!c->inTransaction());
        QCOMPARE(testdb::column(p_, QStringLiteral("SELECT id FROM t ORDER BY id")),
                 readOnly ? QStringList{"1"} : (QStringList{"1", "2"}));
        // A default transaction must be back to read committed and read-write, proving the earlier
        // settings applied to that one transaction only.
        db::Transaction next(*c);
        QCOMPARE(c->value(QStringLiteral("SHOW transaction_isolation")), QStringLiteral("read committed"));
        QCOMPARE(c->value(QStringLiteral("SHOW transaction_read_only")), QStringLiteral("off"));
    }

    // A part that joins the caller's transaction commits with it and only with it; left without
    // commit it fails the whole, so the owner cannot commit half of it.
    void joinsOpenTransaction()
    {
        auto c = connect();
        const auto ids = [&] { return testdb::column(p_, QStringLiteral("SELECT id FROM t ORDER BY id")); };
        const auto insert = [&](int id) {
            c->exec(QStringLiteral("INSERT INTO t VALUES (:id, 'x', 1, true)"), {{QStringLiteral("id"), id}});
        };
        {
            // With nothing open, JoinOpen starts its own transaction, so joined() is false and
            // this commit really stores row 1.
            db::Transaction part(*c, Join::JoinOpen);   // none open: its own
            QVERIFY(!part.joined());
            insert(1);
            part.commit();
        }
        QCOMPARE(ids(), QStringList{"1"});
        {
            db::Transaction owner(*c);
            insert(2);
            {
                // Now the owner is open, so the part joins; its commit stores nothing, as the
                // check through the other session at 170 shows.
                db::Transaction part(*c, Join::JoinOpen);
                QVERIFY(part.joined());
                insert(3);
                part.commit();
            }
            QVERIFY(c->inTransaction());
            QCOMPARE(ids(), QStringList{"1"});
            owner.commit();
        }
        QCOMPARE(ids(), (QStringList{"1", "2", "3"}));
        {
            db::Transaction owner(*c);
            insert(4);
            try {
                // The part leaves by exception without commit, so its owner is expected to be
                // failed: the owner's commit throws and ends the transaction, discarding rows 4
                // and 5.
                db::Transaction part(*c, Join::JoinOpen);
                insert(5);
                throw std::runtime_error("a check of the part failed");
            } catch (const std::runtime_error &) {
            }
            QVERIFY(c->inTransaction());   // failed, not gone: its owner ends it
            QVERIFY_THROWS_EXCEPTION(db::Error, owner.commit());
            QVERIFY(!c->inTransaction());
        }
        QCOMPARE(ids(), (QStringList{"1", "2", "3"}));

        // A part that needs a snapshot joins only an owner that has one.
        {
            db::Transaction owner(*c);
            // The owner is read committed, so a part asking for repeatable read cannot join it;
            // the constructor throws and the owner stays open.
            QVERIFY_THROWS_EXCEPTION(db::Error, db::Transaction(*c, Isolation::RepeatableRead, Access::ReadOnly, Join::JoinOpen));
            QVERIFY(c->inTransaction());
        }
        QVERIFY(!c->inTransaction());
        {
            // A serializable owner already holds a snapshot, so a repeatable-read part joins it;
            // neither commits, and scope exit ends both, part first.
            db::Transaction owner(*c, Isolation::Serializable);
            db::Transaction part(*c, Isolation::RepeatableRead, Access::ReadOnly, Join::JoinOpen);
            QVERIFY(part.joined());
        }
    }

    void failedPartFailsItsOwner_data()
    {
        QTest::addColumn<QString>("fallo");    // how the innermost part fails
        QTest::addColumn<int>("partes");       // parts joined one inside the other
        QTest::addColumn<QString>("fin");      // how the owner ends
        QTest::addColumn<QString>("aviso");    // what its commit says
        const QString parte = QStringLiteral("falló una de sus partes");
        const QString perdida = QStringLiteral("Se perdió la conexión");
        // Every kind of failure is tried with the failing part directly under the owner (1) and
        // inside an outer joined part (2); only a lost connection yields a different commit
        // message.
        for (int partes : {1, 2}) {
            QTest::addRow("excepción, %d", partes) << "excepción" << partes << "commit" << parte;
            QTest::addRow("sentencia, %d", partes) << "sentencia" << partes << "commit" << parte;
            QTest::addRow("rollback, %d", partes) << "rollback" << partes << "commit" << parte;
            QTest::addRow("aislamiento, %d", partes) << "aislamiento" << partes << "commit" << parte;
            QTest::addRow("conexión perdida, %d", partes) << "conexión" << partes << "commit" << perdida;
        }
        // These rows end the owner by explicit rollback or by its destructor alone, so no commit
        // message is checked and aviso stays empty.
        QTest::newRow("excepción, rollback del dueño") << "excepción" << 1 << "rollback" << QString();
        QTest::newRow("sentencia, destructor del dueño") << "sentencia" << 2 << "destructor" << QString();
    }

    // A part that fails leaves its owner failed, not gone: the owner's statements (and an outer
    // part's) are refused without reaching the server, its commit says so and rolls back, and
    // nothing of it is stored; the connection then works as before.
    void failedPartFailsItsOwner()
    {
        QFETCH(QString, fallo);
        QFETCH(int, partes);
        QFETCH(QString, fin);
        QFETCH(QString, aviso);
        // After the restart, is_called is false; it must still be false at the end, proving that
        // no refused nextval reached the server.
        testdb::exec(p_, QStringLiteral("ALTER SEQUENCE s RESTART"));
        auto c = connect();
        // The backend pid of c, so the conexión case can end it from the p_ session.
        const QString pid = c->value(QStringLiteral("SELECT pg_backend_pid()"));
        const auto ids = [&] { return testdb::column(p_, QStringLiteral("SELECT id FROM t ORDER BY id")); };
        const auto insert = [&](int id) {
            c->exec(QStringLiteral("INSERT INTO t VALUES (:id, 'x', 1, true)"), {{QStringLiteral("id"), id}});
        };
        // A sequence is outside transactions: a statement that reached the server leaves it moved.
        const auto refused = [&] {
            try {
                c->value(QStringLiteral("SELECT nextval('s')"));
                return QStringLiteral("(aceptada)");
            } catch (const db::Error &e) {
                return e.message();
            }
        };
        const auto partFails = [&] {
            // The owner is read committed, so asking for serializable makes the constructor throw:
            // no part exists and no row is inserted.
            if (fallo == QLatin1String("aislamiento")) {
                QVERIFY_THROWS_EXCEPTION(db::Error, db::Transaction(*c, Isolation::Serializable, Access::ReadWrite,
                                                                    Join::JoinOpen));
                return;
            }
            try {
                db::Transaction part(*c, Join::JoinOpen);
                QVERIFY(part.joined());
                // Row 2 is inserted before every failure, so its absence at the end shows the
                // part's work was discarded.
                insert(2);
                if (fallo == QStringLiteral("excepción"))
                    throw std::runtime_error("a check of the part failed");
                if (fallo == QLatin1String("sentencia"))
                    insert(2);
                if (fallo == QStringLiteral("conexión")) {
                    testdb::value(p_, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
                    // Polls at most 500 times, 10 ms apart (about 5 s), until the backend is gone
                    // from pg_stat_activity, so insert(3) meets a dead connection.
                    for (int i = 0; i < 500 && testdb::value(p_, QStringLiteral("SELECT count(*) FROM "
                                                                             "pg_stat_activity WHERE pid = %1")
                                                                  .arg(pid)) != QLatin1String("0");
                         ++i)
                        QThread::msleep(10);
                    insert(3);
                }
                // An explicit rollback of a joined part also counts as a failure; the return skips
                // QFAIL.
                if (fallo == QLatin1String("rollback")) {
                    part.rollback();
                    return;
                }
                // Reached only if none of the cases above threw or returned.
                QFAIL("the part did not fail");
            } catch (const std::exception &) {
            }
        };

        // Held in an optional so reset() ends it at a chosen point in every row, including
        // "destructor", where neither commit nor rollback is called.
        std::optional<db::Transaction> owner(std::in_place, *c);
        insert(1);
        if (partes == 2) {
            // With two parts, the failing part joins outer; outer's statements and commit are
            // refused too, and its destructor runs before the owner's checks.
            db::Transaction outer(*c, Join::JoinOpen);
            insert(4);
            partFails();
            QVERIFY(c->inTransaction());
            const QString why = refused();
            QVERIFY2(why.contains(QStringLiteral("transacción")), qPrintable(why));
            QVERIFY_THROWS_EXCEPTION(db::Error, outer.commit());
        } else {
            partFails();
        }
        QVERIFY(c->inTransaction());
        const QString why = refused();
        QVERIFY2(why.contains(QStringLiteral("transacción")), qPrintable(why));
        QVERIFY_THROWS_EXCEPTION(db::Error, insert(5));
        // The owner's statements are refused, and so is a new transaction, because one is still
        // open on c.
        QVERIFY_THROWS_EXCEPTION(db::Error, db::Transaction{*c});
        if (fin == QLatin1String("commit")) {
            try {
                owner->commit();
                QFAIL("a failed transaction was committed");
            } catch (const db::Error &e) {
                // aviso holds the expected wording: parte for ordinary failures, perdida for the
                // lost connection.
                QVERIFY2(e.message().contains(aviso), qPrintable(e.message()));
            }
        } else if (fin == QLatin1String("rollback")) {
            owner->rollback();
        }
        owner.reset();
        QVERIFY(!c->inTransaction());
        // Rows 1, 2 and 4 were all discarded, whichever way the owner ended.
        QCOMPARE(ids(), QStringList());
        QCOMPARE(testdb::value(p_, QStringLiteral("SELECT is_called FROM s")), QStringLiteral("f"));
        {
            // In every row, including a lost connection, the same c must take a new transaction
            // and commit it.
            db::Transaction tx(*c);
            insert(9);
            tx.commit();
        }
        QCOMPARE(ids(), QStringList{"9"});
    }

    void typedValues()
    {
        auto c = connect();
        // The second row is all NULL, to check how each typed getter reads a null.
        c->exec(QStringLiteral("INSERT INTO t VALUES (1, 'Ñandú', 12.50, true), (2, NULL, NULL, NULL)"));
        const db::Result r = c->query(QStringLiteral("SELECT id, nombre, importe, activo FROM t ORDER BY id"));
        QCOMPARE(r.rows(), 2);
        QCOMPARE(r.columns(), 4);
        // Columns are numbered from zero in select order; an unknown name gives -1.
        QCOMPARE(r.column(QStringLiteral("importe")), 2);
        QCOMPARE(r.column(QStringLiteral("nada")), -1);
        QCOMPARE(r.integer(0, 0), 1LL);
        QCOMPARE(r.text(0, 1), QString::fromUtf8("Ñandú"));
        // numeric(19,2) 12.50 is read as the double 12.5.
        QCOMPARE(r.number(0, 2), 12.5);
        QVERIFY(r.flag(0, 3));
        QVERIFY(r.isNull(1, 1));
        // A null reads as an empty QString, 0.0 or false; only isNull tells it from a real value.
        QCOMPARE(r.text(1, 1), QString());
        QCOMPARE(r.number(1, 2), 0.0);
        QVERIFY(!r.flag(1, 3));
        // The UPDATE has no WHERE, so both rows change; rowsAffected counts changed rows, not
        // returned ones.
        QCOMPARE(c->query(QStringLiteral("UPDATE t SET nombre = 'x'")).rowsAffected(), 2);
    }
};

// Builds main without a GUI application; the moc include is needed because a Q_OBJECT class is
// defined in this .cpp.
QTEST_GUILESS_MAIN(TstTransaction)
#include "tst_transaction.moc"
