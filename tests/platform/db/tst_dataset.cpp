// Dataset layer against the test cluster: parameters, states, write-back, batch, sort/filter, COPY.

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "testconn.h"
#include "testdb.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using db::Dataset;

// Test class whose slots each run against the fixture that init() rebuilds. p_ is kept for the
// whole run, while conn_ is replaced before every slot.
class TstDataset : public QObject
{
    Q_OBJECT

private:
    // Parameters of the database created in initTestCase. Both connect() and the testdb helpers
    // use them, so checks that go through testdb::value or testdb::column do not depend on conn_'s
    // own state.
    testdb::Params p_;
    std::unique_ptr<db::Connection> conn_;

    // Returns a new Connection set up by testdb::configure from p_. init() uses it so each test
    // starts from its own connection.
    std::unique_ptr<db::Connection> connect()
    {
        auto c = std::make_unique<db::Connection>();
        testdb::configure(*c, p_);
        return c;
    }

private slots:
    void initTestCase()
    {
        // Taken once for the whole run from template1. The tables inside are dropped and created
        // again by init() before every test.
        p_ = testdb::fresh(QStringLiteral("tst_platform_db_dataset"), QStringLiteral("template1"));
    }

    void init()
    {
        // Reassigning the unique_ptr destroys the previous test's Connection, so a transaction
        // left open or a closed connection does not carry over.
        conn_ = connect();
        // A fresh fixture for every test.
        testdb::exec(p_, QStringLiteral("DROP TABLE IF EXISTS ruta, cliente, ms, tx, cp, sinclave;"));
        // Route 1 holds ids 1, 2 and 5, and route 2 holds ids 3 and 4. Id 3 has a null importe and
        // fecha, and every nota is null. 'O''Neil' exercises quoting and 'Ángel' a non-ASCII name;
        // later tests count on these numbers.
        testdb::exec(p_, QStringLiteral(
            "CREATE TABLE ruta (idruta int PRIMARY KEY, nombre varchar(30));"
            "INSERT INTO ruta VALUES (1, 'Norte'), (2, 'Sur');"
            "CREATE TABLE cliente (id int PRIMARY KEY, idruta int, nombre varchar(35), "
            "  activo boolean NOT NULL DEFAULT true, importe numeric(19,2), fecha date, nota text DEFAULT 'x');"
            "INSERT INTO cliente VALUES (1, 1, 'Ana', true, 10.50, '2024-01-31', null),"
            "  (2, 1, 'beto', false, 2.25, '2023-12-01', null), (3, 2, 'Carla', true, null, null, null),"
            "  (4, 2, 'O''Neil', false, 100, '2024-02-29', null), (5, 1, 'Ángel', true, 0.01, '2022-06-15', null);"));
    }

    // A field defined before open keeps its settings across refresh. The comparison of addresses
    // shows that refresh reuses the same Field object instead of building a new one.
    void declaredFieldsSurviveRefresh()
    {
        Dataset ds(conn_.get(), QStringLiteral("select * from cliente order by id"));
        // The reference is held across open() and refresh(), so it must stay bound to the field
        // the dataset shows.
        db::Field &importe = ds.define(QStringLiteral("importe"));
        importe.setDisplayFormat(QStringLiteral("0.00")).setDisplayLabel(QStringLiteral("Importe"));
        ds.open();
        QCOMPARE(ds.fieldByName("importe").displayText(), QString("10.50"));
        ds.refresh();
        QCOMPARE(&ds.fieldByName("importe"), &importe);
        QCOMPARE(ds.fieldByName("importe").displayText(), QString("10.50"));
        QCOMPARE(ds.fieldByName("importe").displayLabel(), QString("Importe"));
        // Seven is the number of cliente's columns, so define() added no eighth field.
        QCOMPARE(ds.fieldCount(), 7);
    }

    // Parameter names are matched without regard to case: "Min" sets :min, and paramNames keeps
    // the spelling and order of the text. The ':x' inside quotes is not a parameter. :IDRUTA is
    // filled from the master's idruta field.
    void parametersAndMasterDetail()
    {
        Dataset rutas(conn_.get(), QStringLiteral("select * from ruta order by idruta"));
        Dataset cli(conn_.get(), QStringLiteral("select * from cliente where idRuta = :IDRUTA and id > :min "
                                                "and nombre <> ':x' order by id"));
        cli.setParam(QStringLiteral("Min"), 0);
        QCOMPARE(cli.paramNames(), QStringList({"IDRUTA", "min"}));
        cli.setMaster(&rutas);
        rutas.open();
        cli.open();
        // With the master on route 1, the rows are ids 1, 2 and 5, all above 0, so 3.
        QCOMPARE(cli.recordCount(), 3);
        rutas.next();
        // Moving the master to route 2 re-reads the detail: ids 3 and 4, with 3 current.
        QCOMPARE(cli.recordCount(), 2);
        QCOMPARE(cli.value("ID").toInt(), 3);
        cli.setParam(QStringLiteral("MIN"), 3);
        cli.refresh();
        // With min set to 3 only id 4 of route 2 remains. Here the new value is applied through
        // refresh().
        QCOMPARE(cli.recordCount(), 1);

        // No master and no value for :id, so opening must raise an error that names the parameter.
        Dataset noParam(conn_.get(), QStringLiteral("select * from cliente where id = :id"));
        try {
            noParam.open();
            QFAIL("a missing parameter must raise");
        } catch (const db::Error &e) {
            QVERIFY(e.message().contains(QStringLiteral("id")));
        }
    }

    void parametersSkipQuotesAndComments_data()
    {
        // Each row holds a text whose only real parameter is :y. Every :x sits inside quoting or a
        // comment and must stay as written; the server then evaluates the text with y bound to
        // '5'.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");   // with :y = '5'
        QTest::newRow("doubled quote") << "select 'a '' :x' || :y" << "a ' :x5";
        QTest::newRow("escape string") << "select E'it\\'s :x' || :y" << "it's :x5";
        QTest::newRow("nested comment") << "select /* a /* b */ :x */ :y" << "5";
        QTest::newRow("line comment") << "select :y -- :x\n" << "5";
        // A dollar-quoted body is kept verbatim, spaces included, which is why the result starts
        // with a space.
        QTest::newRow("dollar quote") << "select $q$ :x $q$ || :y" << " :x 5";
        // The :: of a cast must not be read as a parameter. (:y)::int with '5' gives 5 + 1 = 6.
        QTest::newRow("cast") << "select (:y)::int + 1" << "6";
    }
    void parametersSkipQuotesAndComments()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        // The parser reports exactly one name. conn_->value then returns the server's text for the
        // first column of the first row.
        QCOMPARE(db::sql::paramNames(text), QStringList({"y"}));
        QCOMPARE(conn_->value(text, {{QStringLiteral("y"), QStringLiteral("5")}}), result);
    }

    // A negative number is one operand wherever its parameter stands: never a comment, a longer
    // operator or a cast of its digits alone.
    void negativeParametersKeepTheirSign_data()
    {
        // Each row pairs a text with a value for :d and the server's text result. With d = -1,
        // pasting the digits into "1-:d" would give "1--1", where -- opens a line comment and
        // leaves "select 1"; the expected 2 needs 1 - (-1).
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("d");
        QTest::addColumn<QString>("result");
        QTest::newRow("after a minus") << "select 1-:d" << QVariant(-1) << "2";
        QTest::newRow("after a spaced minus") << "select 1 - :d" << QVariant(-1) << "2";
        QTest::newRow("after a unary minus") << "select -:d" << QVariant(-1) << "1";
        // -9007199254740993 is 2^53 + 1, which no double holds exactly, so the value has to reach
        // the server as a 64-bit integer for 0 minus it to come back intact.
        QTest::newRow("big after a minus") << "select 0-:d" << QVariant(qlonglong(-9007199254740993)) << "9007199254740993";
        QTest::newRow("double after a minus") << "select 1-:d" << QVariant(-0.5) << "1.5";
        // 1 - (-0.0) is 1.
        QTest::newRow("minus zero after a minus") << "select 1-:d" << QVariant(-0.0) << "1";
        // "!=" followed by the sign could read as a longer operator. 1 != -1 gives true.
        QTest::newRow("after not equal") << "select (1!=:d)::text" << QVariant(-1) << "true";
        // The sign after || must not merge into the operator; concatenating 'a' with -1 gives a-1.
        QTest::newRow("after concatenation") << "select 'a'||:d" << QVariant(-1) << "a-1";
        // The cast applies to -1 as a whole and yields the text -1.
        QTest::newRow("cast") << "select :d::text" << QVariant(-1) << "-1";
        // The expected 4 is (-2)^2, which holds only when -2 stands as a single operand of ^.
        QTest::newRow("power") << "select :d^2" << QVariant(-2) << "4";
        // 2 * (-3) = -6, and 134: 6 / (-3) = -2. In both the sign must not join the operator
        // before it.
        QTest::newRow("times") << "select 2*:d" << QVariant(-3) << "-6";
        QTest::newRow("divided") << "select 6/:d" << QVariant(-3) << "-2";
        QTest::newRow("in a list") << "select (-1 in (:d, 5))::text" << QVariant(-1) << "true";
        // A positive value passes unchanged: 1 - 1 = 0.
        QTest::newRow("positive unchanged") << "select 1-:d" << QVariant(1) << "0";
    }
    void negativeParametersKeepTheirSign()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, d);
        QFETCH(QString, result);
        QString got;
        try {
            // Turning the error into QFAIL reports the failing row with the server's message,
            // instead of an escaping exception.
            got = conn_->value(text, {{QStringLiteral("d"), d}});
        } catch (const db::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(got, result);
    }

    // The fault seen: an update whose key was computed from a negative parameter hit another row.
    void negativeParameterUpdatesTheRightRow()
    {
        // With d = -1 the key is 3 - (-1) = 4, so only row 4 may be renamed. A line comment
        // starting at "--" would leave "where id = 3" and rename row 3 instead.
        conn_->exec(QStringLiteral("update cliente set nombre = 'X' where id = 3-:d"), {{QStringLiteral("d"), -1}});
        QCOMPARE(testdb::column(p_, "select id from cliente where nombre = 'X'"), QStringList({"4"}));
    }

    void bookmarksDoNotOutliveTheirRows()
    {
        Dataset ds(conn_.get(), QStringLiteral("select * from cliente order by id"));
        ds.open();
        QVERIFY(ds.locate("id", 3));
        Dataset::Bookmark bm = ds.bookmark();
        // Rows read again: a bookmark either finds its own row or none.
        testdb::exec(p_, "insert into cliente (id, nombre) values (0, 'Cero')");
        ds.refresh();
        // refresh() keeps the current row on id 3 despite the shift.
        QCOMPARE(ds.value("id").toInt(), 3);
        // A bookmark may be reported invalid after the rows are read again. The test only demands
        // that a valid one leads back to id 3.
        if (ds.bookmarkValid(bm)) {
            ds.gotoBookmark(bm);
            QCOMPARE(ds.value("id").toInt(), 3);
        }
        // close() and open() drop every row read, and the same rule is checked again.
        bm = ds.bookmark();
        ds.close();
        ds.open();
        if (ds.bookmarkValid(bm)) {
            ds.gotoBookmark(bm);
            QCOMPARE(ds.value("id").toInt(), 3);
        }
        // Sort and delete keep the others on their rows.
        QVERIFY(ds.locate("id", 4));
        const Dataset::Bookmark b4 = ds.bookmark();
        // Both the descending sort and the deletion of id 2 must leave the bookmark taken on id 4
        // pointing at id 4.
        ds.setSort("id DESC");
        QVERIFY(ds.locate("id", 2));
        ds.deleteRecord();
        QVERIFY(ds.bookmarkValid(b4));
        ds.gotoBookmark(b4);
        QCOMPARE(ds.value("id").toInt(), 4);
    }

    // Each transition from a fresh table, so one failing does not hide the others.
    void statesAndWriteBack_data()
    {
        // Each name selects one branch of statesAndWriteBack, so init() gives every transition an
        // untouched table.
        QTest::addColumn<QString>("transition");
        for (const char *t : {"cancelled insert", "insert posts assigned columns", "update by key",
                              "delete aborted by its event", "delete", "row deleted by someone else",
                              "delete while inserting"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void statesAndWriteBack()
    {
        QFETCH(QString, transition);
        Dataset ds(conn_.get(), QStringLiteral("select * from cliente order by id"));
        QStringList events;
        // events records which handlers ran and in what order. onNewRecord fills id with max(id) +
        // 1 read through conn_: with ids 1..5 that is 6.
        ds.beforeInsert = [&](Dataset &) { events << "beforeInsert"; };
        ds.onNewRecord = [&](Dataset &d) {
            events << "newRecord";
            d.setValue("id", conn_->value("select max(id) + 1 from cliente").toInt());
        };
        ds.beforeEdit = [&](Dataset &) { events << "beforeEdit"; };
        ds.beforePost = [&](Dataset &) { events << "beforePost"; };
        // The handler vetoes deleting Carla (id 3) by throwing db::Abort. Every other row deletes
        // normally.
        ds.beforeDelete = [&](Dataset &d) {
            events << "beforeDelete";
            if (d.value("nombre").toString() == "Carla")
                throw db::Abort();
        };
        ds.open();
        // A freshly opened dataset is in Browse.
        QCOMPARE(ds.state(), Dataset::Browse);
        const int before = ds.recordCount();
        // Appends a record that gets id 6 from onNewRecord and nombre Diego; no other column is
        // assigned.
        const auto insertDiego = [&] {
            ds.append();
            ds.setValue("nombre", "Diego");
            ds.post();
        };

        if (transition == "cancelled insert") {
            // Leaves nothing.
            ds.append();
            QCOMPARE(ds.state(), Dataset::Insert);
            // The key is already 6 before any post, because onNewRecord ran inside append().
            QCOMPARE(ds.value("id").toInt(), 6);
            ds.cancel();
            QCOMPARE(ds.state(), Dataset::Browse);
            QCOMPARE(ds.recordCount(), before);
            // The database count is unchanged, so the cancelled insert sent nothing.
            QCOMPARE(testdb::value(p_, "select count(*) from cliente"), QString::number(before));
            // Cancelling fires no further handlers, and beforeInsert comes before newRecord.
            QCOMPARE(events, QStringList({"beforeInsert", "newRecord"}));
        } else if (transition == "insert posts assigned columns") {
            // Only assigned columns are written: the flag keeps its default and the text its default.
            insertDiego();
            QCOMPARE(ds.state(), Dataset::Browse);
            QCOMPARE(ds.recordCount(), before + 1);
            // activo and nota were never assigned, so the INSERT has to leave them out: activo
            // takes its default true and nota 'x', giving "truex". A null written for nota would
            // turn the whole concatenation null.
            QCOMPARE(testdb::value(p_, "select activo::text || nota from cliente where id = 6"), QString("truex"));
            // The boolean reads back as "1" and nota as "x". The dataset shows the server's
            // defaults, so the inserted row is read back after posting.
            QCOMPARE(ds.value("activo").toString(), QString("1"));   // default read back
            QCOMPARE(ds.value("nota").toString(), QString("x"));
            QCOMPARE(events.mid(0, 2), QStringList({"beforeInsert", "newRecord"}));
            QVERIFY(events.contains("beforePost"));
        } else if (transition == "update by key") {
            // Id 2 is 'beto'. The update must find its row by the key id = 2.
            QVERIFY(ds.locate("id", 2));
            ds.edit();
            QCOMPARE(ds.state(), Dataset::Edit);
            ds.setValue("nombre", "Beto");
            ds.post();
            QCOMPARE(testdb::value(p_, "select nombre from cliente where id = 2"), QString("Beto"));
            QVERIFY(events.contains("beforeEdit") && events.contains("beforePost"));
        } else if (transition == "delete aborted by its event") {
            // Abort from the event stops it silently.
            QVERIFY(ds.locate("id", 3));
            // The Abort from beforeDelete reaches the caller, and the row stays in the table.
            QVERIFY_THROWS_EXCEPTION(db::Abort, ds.deleteRecord());
            QCOMPARE(testdb::value(p_, "select count(*) from cliente where id = 3"), QString("1"));
            // Only beforeDelete ran; no other handler was reached.
            QCOMPARE(events, QStringList{"beforeDelete"});
        } else if (transition == "delete") {
            insertDiego();
            QVERIFY(ds.locate("id", 6));
            ds.deleteRecord();
            QCOMPARE(testdb::value(p_, "select count(*) from cliente where id = 6"), QString("0"));
            QCOMPARE(ds.recordCount(), before);
        } else if (transition == "row deleted by someone else") {
            // The update and the delete report it.
            QVERIFY(ds.locate("id", 5));
            // Id 7 is added from outside, read in by refresh(), then deleted from outside. The
            // dataset now holds a row that the table lacks.
            testdb::exec(p_, "insert into cliente (id, nombre) values (7, 'Temp')");
            ds.refresh();
            QVERIFY(ds.locate("id", 7));
            testdb::exec(p_, "delete from cliente where id = 7");
            ds.edit();
            ds.setValue("nombre", "Otro");
            // An update that touches no row must raise. The record stays in Edit, so the typed
            // change is not lost.
            QVERIFY_THROWS_EXCEPTION(db::Error, ds.post());
            QCOMPARE(ds.state(), Dataset::Edit);
            ds.cancel();
            // Deleting the vanished row raises as well.
            QVERIFY_THROWS_EXCEPTION(db::Error, ds.deleteRecord());
        } else if (transition == "delete while inserting") {
            // Cancels the insert.
            ds.insert();
            ds.deleteRecord();
            QCOMPARE(ds.state(), Dataset::Browse);
            QCOMPARE(ds.recordCount(), before);
        } else {
            QFAIL("unknown transition");
        }
    }

    // A boolean column is read and written as "1" and "0", and the server stores true and false.
    void flagsAsTexts()
    {
        Dataset ds(conn_.get(), QStringLiteral("select id, activo from cliente where id in (1, 2) order by id"));
        ds.open();
        QCOMPARE(ds.value("activo").toString(), QString("1"));
        ds.next();
        // fieldByName matches names without regard to case: "ACTIVO" finds activo.
        QCOMPARE(ds.fieldByName("ACTIVO").asString(), QString("0"));
        ds.edit();
        ds.setValue("activo", "1");
        ds.post();
        QCOMPARE(testdb::value(p_, "select activo::text from cliente where id = 2"), QString("true"));
        ds.edit();
        ds.setValue("activo", "0");
        ds.post();
        QCOMPARE(testdb::value(p_, "select activo::text from cliente where id = 2"), QString("false"));
        ds.edit();
        // A text other than "1" or "0" is refused as it is assigned, before any post. cancel()
        // then drops the edit.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.setValue("activo", "sí"));
        ds.cancel();
    }

    // 12345678901234567.89 has 19 significant digits, more than a double keeps, so any pass
    // through a double would change its last digits. The checks cover reading it, showing it with
    // thousands, saving another column and writing a new text.
    void numericStaysExact()
    {
        testdb::exec(p_, "update cliente set importe = 12345678901234567.89 where id = 1");
        Dataset ds(conn_.get(), QStringLiteral("select * from cliente where id = 1"));
        ds.open();
        QCOMPARE(ds.fieldByName("importe").asString(), QString("12345678901234567.89"));
        ds.fieldByName("importe").setDisplayFormat("#,##0.00");
        QCOMPARE(ds.fieldByName("importe").displayText(), QString("12,345,678,901,234,567.89"));
        ds.edit();
        // Only nombre changes, and importe must come back from the table exactly as it was.
        ds.setValue("nombre", "Ana María");
        ds.post();
        QCOMPARE(testdb::value(p_, "select importe::text from cliente where id = 1"), QString("12345678901234567.89"));
        ds.edit();
        ds.setValue("importe", "98765432109876543.21");
        ds.post();
        QCOMPARE(testdb::value(p_, "select importe::text from cliente where id = 1"), QString("98765432109876543.21"));
        ds.edit();
        // 0.1 + 0.2 as a double is 0.30000000000000004. Kept to the column's scale of 2, it is
        // stored as 0.30.
        ds.setValue("importe", 0.1 + 0.2);   // a double is kept to the column's scale
        ds.post();
        QCOMPARE(testdb::value(p_, "select importe::text from cliente where id = 1"), QString("0.30"));
        ds.edit();
        // A comma as the decimal mark is refused when assigned.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.setValue("importe", "12,5"));
        ds.cancel();
    }

    void multiStatementFailureIsReported()
    {
        testdb::exec(p_, "create table ms (a int)");
        try {
            // The third statement cannot cast 'x' to integer, and the message names that type.
            conn_->exec("insert into ms values (1); insert into ms values (2); insert into ms values ('x'); "
                        "insert into ms values (4)");
            QFAIL("the failing third statement must be reported");
        } catch (const db::Error &e) {
            QVERIFY2(e.message().contains("integer"), qPrintable(e.message()));
        }
        // Zero rows means the first two inserts did not stay either: the texts fail as one unit.
        QCOMPARE(testdb::value(p_, "select count(*) from ms"), QString("0"));
        // Named parameters in such texts are literals, never glued text.
        conn_->exec("insert into ms values (:v); insert into ms select :v + 1 where :t = 'O''x'",
                    {{"V", 5}, {"t", "O'x"}});
        // The first statement writes 5 and the second writes 5 + 1. The second one's where clause
        // holds because :t is bound to O'x, which equals the literal 'O''x'. "V" fills :v, since
        // names are matched without regard to case.
        QCOMPARE(testdb::column(p_, "select a from ms order by a"), QStringList({"5", "6"}));
    }

    void transactions()
    {
        testdb::exec(p_, "create table tx (a int)");
        conn_->beginTrans();
        QVERIFY(conn_->inTransaction());
        // A second beginTrans raises while one is open. The first stays open, as the insert and
        // rollback that follow show.
        QVERIFY_THROWS_EXCEPTION(db::Error, conn_->beginTrans());
        conn_->exec("insert into tx values (1)");
        conn_->rollbackTrans();
        QCOMPARE(testdb::value(p_, "select count(*) from tx"), QString("0"));
        conn_->beginTrans();
        conn_->exec("insert into tx values (2)");
        conn_->commitTrans();
        QCOMPARE(testdb::value(p_, "select count(*) from tx"), QString("1"));
        // After the commit no transaction is open, so committing again raises.
        QVERIFY_THROWS_EXCEPTION(db::Error, conn_->commitTrans());
        // A failed statement spoils the transaction: commit reports it.
        conn_->beginTrans();
        // The cast fails, and then the commit raises instead of writing.
        QVERIFY_THROWS_EXCEPTION(db::Error, conn_->exec("insert into tx values ('y')"));
        QVERIFY_THROWS_EXCEPTION(db::Error, conn_->commitTrans());
        // The failed commit still ends the transaction, so the connection can begin a new one.
        QVERIFY(!conn_->inTransaction());
    }

    // The write hook runs inside the write's transaction: what it writes stands or falls with the
    // record; it sees the row as read; a refusal or a failed write or commit leaves nothing written
    // and the record still being edited, its row as the database holds it.
    void writeHook_data()
    {
        // queda lists hw as id:nombre after the write. In the write cases the record is appended
        // after Beto with id 3 and nombre Eva, or Beto is renamed Eva, or Beto is deleted.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("falla");   // "", "gancho" (the hook refuses), "escritura", "commit"
        QTest::addColumn<QString>("queda");   // the table's rows afterwards
        QTest::newRow("inserta") << "inserta" << "" << "1:Ana,2:Beto,3:Eva";
        QTest::newRow("cambia") << "cambia" << "" << "1:Ana,2:Eva";
        QTest::newRow("elimina") << "elimina" << "" << "1:Ana";
        // A refusal in the hook leaves both rows for each of the three operations.
        for (const char *op : {"inserta", "cambia", "elimina"})
            QTest::addRow("%s, gancho", op) << op << "gancho" << "1:Ana,2:Beto";
        // "escritura" gives the new record id 2, which already exists, so the INSERT statement
        // itself fails.
        QTest::newRow("inserta, escritura") << "inserta" << "escritura" << "1:Ana,2:Beto";
        // "commit" renames Beto to Ana. hwunico is deferred, so the update is accepted and the
        // duplicate name fails only at commit.
        QTest::newRow("cambia, commit") << "cambia" << "commit" << "1:Ana,2:Beto";
    }
    void writeHook()
    {
        QFETCH(QString, op);
        QFETCH(QString, falla);
        QFETCH(QString, queda);
        // hwunico is declared deferrable initially deferred, which moves its check to commit.
        // hwmarca records the name that the hook saw.
        testdb::exec(p_, "drop table if exists hw, hwmarca;"
                         "create table hw (id int primary key, nombre varchar(10),"
                         "  constraint hwunico unique (nombre) deferrable initially deferred);"
                         "insert into hw values (1, 'Ana'), (2, 'Beto'); create table hwmarca (leido text)");
        Dataset ds(conn_.get(), QStringLiteral("select * from hw order by id"));
        ds.open();
        // The hook checks that the write's transaction is open. It stores nombre as read
        // (oldValue) through conn_ inside that transaction, and throws when the case is "gancho".
        ds.beforeWrite = [&](Dataset &d) {
            QVERIFY(conn_->inTransaction());
            conn_->exec(QStringLiteral("insert into hwmarca values (:l)"),
                        {{QStringLiteral("l"), d.oldValue(QStringLiteral("nombre")).toString()}});
            if (falla == QLatin1String("gancho"))
                throw db::Error(QStringLiteral("No."));
        };
        // The last row is id 2, Beto. cambia and elimina act on it, and inserta appends after it.
        ds.last();
        if (op == QLatin1String("inserta")) {
            ds.append();
            ds.setValue(QStringLiteral("id"), falla == QLatin1String("escritura") ? 2 : 3);
            ds.setValue(QStringLiteral("nombre"), QStringLiteral("Eva"));
        } else if (op == QLatin1String("cambia")) {
            ds.edit();
            // With "commit" the new name duplicates row 1's Ana, which only the deferred check at
            // commit can catch.
            ds.setValue(QStringLiteral("nombre"), falla == QLatin1String("commit") ? QStringLiteral("Ana")
                                                                                   : QStringLiteral("Eva"));
        }
        // A db::Error from the post or the delete becomes true. elimina goes through deleteRecord
        // and the other operations through post.
        const bool fallo = [&] {
            try {
                if (op == QLatin1String("elimina"))
                    ds.deleteRecord();
                else
                    ds.post();
                return false;
            } catch (const db::Error &) {
                return true;
            }
        }();
        // The call fails exactly when a failure kind was named.
        QCOMPARE(fallo, !falla.isEmpty());
        // Success or failure, the write's own transaction is over.
        QVERIFY(!conn_->inTransaction());
        QCOMPARE(testdb::value(p_, "select string_agg(id || ':' || nombre, ',' order by id) from hw"), queda);
        // A new record's old nombre is null. string_agg over that single null gives null, which is
        // why inserta expects an empty QString; the others saw Beto.
        const QString leido = op == QLatin1String("inserta") ? QString() : QStringLiteral("Beto");
        // On failure the hook's insert into hwmarca is rolled back with the record, so the
        // aggregate is null.
        QCOMPARE(testdb::value(p_, "select string_agg(leido, ',') from hwmarca"), falla.isEmpty() ? leido : QString());
        if (falla.isEmpty())
            return;
        // After a failed post the record is still being edited. A failed delete has no edit to
        // keep.
        if (op != QLatin1String("elimina"))
            QVERIFY(ds.isEditing());
        ds.cancel();
        // cancel() gives back the two rows and leaves Beto current.
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.value("nombre").toString(), QStringLiteral("Beto"));
    }

    // Rows written in the caller's transaction (through a write hook, or with none) show what the
    // database holds again when it is rolled back, however it ends: a changed row its old values, a
    // deleted row back, an inserted one gone, in the dataset's order. A record left being edited by
    // a write the hook refused is dropped with the transaction.
    void rollbackGivesRowsBack_data()
    {
        // Four operations times three endings, all with the hook, plus "varias" without one.
        // "destructor" ends the transaction only by leaving the scope.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("fin");   // rollback, destructor, commit (refused: a later write failed)
        QTest::addColumn<bool>("gancho");
        for (const char *op : {"inserta", "cambia", "elimina", "varias"})
            for (const char *fin : {"rollback", "destructor", "commit"})
                QTest::addRow("%s, %s", op, fin) << op << fin << true;
        QTest::newRow("varias, sin gancho") << "varias" << "rollback" << false;
    }
    void rollbackGivesRowsBack()
    {
        QFETCH(QString, op);
        QFETCH(QString, fin);
        QFETCH(bool, gancho);
        // Ids 1..3. Each row of the data table starts from these three rows, whatever the previous
        // row did.
        testdb::exec(p_, "drop table if exists hw; create table hw (id int primary key, nombre varchar(10));"
                         "insert into hw values (1, 'Ana'), (2, 'Beto'), (3, 'Carla')");
        const auto stored = [&] {
            return testdb::value(p_, "select string_agg(id || ':' || nombre, ',' order by id) from hw");
        };
        // The SELECT has no order; the view's order comes from setSort: Carla, Beto, Ana, that is
        // 3, 2, 1.
        Dataset ds(conn_.get(), QStringLiteral("select * from hw"));
        ds.open();
        ds.setSort(QStringLiteral("nombre DESC"));
        // refuse becomes true only in the commit branch, where it makes the hook throw for the
        // write to row 3.
        bool refuse = false;
        if (gancho)
            ds.beforeWrite = [&](Dataset &) {
                if (refuse)
                    throw db::Error(QStringLiteral("No."));
            };
        // Reads the view row by row through viewValue in sort order, without moving the current
        // record.
        const auto shown = [&] {
            QStringList rows;
            for (int i = 0; i < ds.viewCount(); ++i)
                rows << ds.viewValue(i, ds.fieldByName("id")).toString() + ":"
                            + ds.viewValue(i, ds.fieldByName("nombre")).toString();
            return rows.join(",");
        };
        const auto change = [&](int id, const QString &nombre) {
            QVERIFY(ds.locate("id", id));
            ds.edit();
            ds.setValue("nombre", nombre);
            ds.post();
        };
        const auto remove = [&](int id) {
            QVERIFY(ds.locate("id", id));
            ds.deleteRecord();
        };
        const QString before = shown();
        QCOMPARE(before, QString("3:Carla,2:Beto,1:Ana"));
        {
            // Held in an optional so that the Transaction is destroyed at the closing brace. The
            // "destructor" case neither commits nor rolls back by hand.
            std::optional<db::Transaction> tx(std::in_place, *conn_);
            // "varias" inserts 4 Dora, renames 2 to Zoe and then Abel, deletes 4 and deletes 1,
            // all in the same transaction.
            if (op == "inserta" || op == "varias") {
                ds.append();
                ds.setValue("id", 4);
                ds.setValue("nombre", "Dora");
                ds.post();
            }
            if (op == "cambia" || op == "varias")
                change(2, "Zoe");
            if (op == "varias") {
                change(2, "Abel");
                remove(4);
            }
            if (op == "elimina" || op == "varias")
                remove(1);
            // Guards that the operations did change the view, so returning to before proves
            // something.
            QVERIFY(shown() != before);
            if (fin == "commit") {
                // The refused write fails the transaction: the record stays in Edit and the commit
                // must raise.
                refuse = true;
                QVERIFY_THROWS_EXCEPTION(db::Error, change(3, "Eva"));
                QVERIFY(ds.isEditing());
                QVERIFY_THROWS_EXCEPTION(db::Error, tx->commit());
            } else if (fin == "rollback") {
                tx->rollback();
            }
        }
        QVERIFY(!conn_->inTransaction());
        // The record left in Edit by the refused write is dropped as well, and the dataset is back
        // in Browse.
        QCOMPARE(ds.state(), Dataset::Browse);
        // The view shows 3:Carla, 2:Beto, 1:Ana again in its sorted order, whatever the operations
        // did.
        QCOMPARE(shown(), before);
        QCOMPARE(stored(), QString("1:Ana,2:Beto,3:Carla"));
        // The rows given back are the database's: writing them again finds them.
        refuse = false;
        // Renaming 2 to Bea and deleting 1 must find their rows in the table. That leaves 2:Bea,
        // 3:Carla both shown and stored.
        change(2, "Bea");
        remove(1);
        QCOMPARE(shown(), QString("3:Carla,2:Bea"));
        QCOMPARE(stored(), QString("2:Bea,3:Carla"));
    }

    void copyRoundTrip()
    {
        testdb::exec(p_, "create table cp (a int, b text)");
        QTemporaryDir dir;
        const QByteArray data = QByteArray("1\tcon\\ttab y \\\\ barra\n2\t\\N\n3\tÑandú\n");
        QFile in(dir.filePath("in.copy"));
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write(data);
        in.close();
        // A COPY inside a transaction that is rolled back leaves the table empty.
        conn_->beginTrans();
        conn_->copyIn("COPY cp FROM STDIN", in.fileName());
        conn_->rollbackTrans();
        QCOMPARE(testdb::value(p_, "select count(*) from cp"), QString("0"));   // inside the transaction
        // Outside a transaction the three rows stay.
        conn_->copyIn("COPY cp FROM STDIN", in.fileName());
        // The escapes are decoded into a real tab and a single backslash.
        QCOMPARE(testdb::value(p_, "select b from cp where a = 1"), QString("con\ttab y \\ barra"));
        // \N loads as SQL null, which testdb::value reports as a null QString.
        QVERIFY(testdb::value(p_, "select b from cp where a = 2").isNull());
        QCOMPARE(testdb::value(p_, "select b from cp where a = 3"), QString("Ñandú"));
        // Written out in id order, the text must match the input bytes, so escapes and the
        // non-ASCII row come back identically.
        conn_->copyOut("COPY (select * from cp order by a) TO STDOUT", dir.filePath("out.copy"));
        QFile out(dir.filePath("out.copy"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), data);
        // Bad rows are reported and load nothing.
        QVERIFY_THROWS_EXCEPTION(db::Error, conn_->copyInData("COPY cp FROM STDIN", "9\tok\nx\tbad\n"));
        QCOMPARE(testdb::value(p_, "select count(*) from cp"), QString("3"));
        // A file that does not exist raises instead of loading nothing.
        QVERIFY_THROWS_EXCEPTION(db::Error, conn_->copyIn("COPY cp FROM STDIN", dir.filePath("missing")));
        // In CSV form a field holding a comma is quoted.
        QCOMPARE(conn_->copyOutData("COPY (select 1, 'a,b') TO STDOUT WITH (FORMAT csv)"), QByteArray("1,\"a,b\"\n"));
    }

    void closeReopens()
    {
        Dataset ds(conn_.get(), QStringLiteral("select * from ruta"));
        ds.open();
        conn_->close();
        // Closing the connection also closes the dataset opened on it.
        QVERIFY(!ds.isOpen());
        QVERIFY(!conn_->isOpen());
        // value() opens the closed connection again by itself.
        QCOMPARE(conn_->value("select count(*) from ruta"), QString("2"));
        QVERIFY(conn_->isOpen());
        // The reopened session still reports DateStyle ISO, DMY, so the setting is applied on each
        // open and not only the first.
        QCOMPARE(conn_->value("show DateStyle"), QString("ISO, DMY"));
        ds.open();
        // The dataset opens again on the reopened connection and reads both rows.
        QCOMPARE(ds.recordCount(), 2);
    }

    void portFromEnvironment()
    {
        db::Connection c;
        qputenv("PGPORT", "6543");
        // With no port set, the port follows PGPORT at the moment it is asked for.
        QCOMPARE(c.port(), 6543);
        qunsetenv("PGPORT");
        // With PGPORT unset it falls back to 5432, PostgreSQL's default.
        QCOMPARE(c.port(), 5432);
        // An explicit port overrides the environment.
        c.setPort(p_.port);
        QCOMPARE(c.port(), p_.port);
    }

    void locate()
    {
        Dataset ds(conn_.get(), QStringLiteral("select * from cliente where id <= 5 order by id"));
        ds.open();
        // PartialKey matches a prefix and CaseInsensitive ignores case, so "car" finds Carla, id
        // 3.
        QVERIFY(ds.locate("nombre", "car", Dataset::PartialKey | Dataset::CaseInsensitive));
        QCOMPARE(ds.value("id").toInt(), 3);
        // Without CaseInsensitive, "car" does not match Carla. A failed locate leaves the current
        // row where it was.
        QVERIFY(!ds.locate("nombre", "car", Dataset::PartialKey));       // case-sensitive
        QCOMPARE(ds.value("id").toInt(), 3);                              // did not move
        // Several fields are joined by ';' with one value each. Their names ignore case, and
        // "o'neil" on route 2 finds id 4.
        QVERIFY(ds.locate("idruta;NOMBRE", {2, "o'neil"}, Dataset::CaseInsensitive));
        QCOMPARE(ds.value("id").toInt(), 4);
        QVERIFY(ds.locate("fecha", QDate(2022, 6, 15)));
        // A date text is read day first: 31/01/2024 is id 1.
        QVERIFY(ds.locate("fecha", "31/01/2024"));
        QCOMPARE(ds.value("id").toInt(), 1);
        // An invalid QVariant searches for null and finds id 3, whose importe is null.
        QVERIFY(ds.locate("importe", QVariant()));
        QCOMPARE(ds.value("id").toInt(), 3);
    }

    void filterExpressions_data()
    {
        // Every expression runs over ids 1..5. An empty ids means setFiltered must refuse the text
        // with a message starting "Filtro incorrecto".
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("ids");   // empty: invalid text
        QTest::newRow("text") << "nombre = 'Carla'" << "3";
        // Field names and text values both compare without regard to case: 'carla' finds Carla.
        QTest::newRow("field case") << "NOMBRE = 'carla'" << "3";
        QTest::newRow("quote") << "Nombre = 'O''Neil'" << "4";
        QTest::newRow("like end") << "nombre LIKE 'B%'" << "2";
        // LIKE ignores case but not accents. Ana and Carla contain a; Ángel has only Á, so the
        // result is 1 and 3.
        QTest::newRow("like both") << "nombre like '%a%'" << "1,3";
        // 10.50 and 100 exceed 2.25. 2.25 itself, 0.01 and the null of id 3 do not.
        QTest::newRow("number") << "importe > 2.25" << "1,4";
        QTest::newRow("number eq") << "importe = 100" << "4";
        // 10.50 * 2 + 1 = 22 passes the >= test, as does 100. 2.25 gives 5.5 and 0.01 gives 1.02.
        QTest::newRow("arith") << "importe * 2 + 1 >= 22" << "1,4";
        QTest::newRow("date range") << "fecha >= '01/01/2024' AND fecha <= '29/02/2024'" << "1,4";
        // Against a date field, unquoted day/month/year is read as a date rather than two
        // divisions.
        QTest::newRow("unquoted date") << "fecha = 31/01/2024" << "1";
        QTest::newRow("unquoted date range") << "fecha >= 01/01/2024 AND fecha <= 29/02/2024" << "1,4";
        // 01/12/2023 matches id 2, and dates before 1/1/2023 give id 5 (2022-06-15).
        QTest::newRow("unquoted date first") << "01/12/2023 = fecha or (fecha < 1/1/2023)" << "2,5";
        // Beside a number field, 4/2 stays a division: 10.50 * 4 / 2 = 21 gives id 1.
        QTest::newRow("division stays") << "importe * 4/2 = 21" << "1";
        // 31 February is no date, so the text is refused. 620: a date-shaped number compared with
        // importe is refused too.
        QTest::newRow("unquoted bad date") << "fecha = 31/02/2024" << "";
        QTest::newRow("unquoted date and number") << "importe = 05/03/2024" << "";
        // NOT (idruta = 1) gives 3 and 4, and OR id = 1 adds 1.
        QTest::newRow("or not") << "NOT (idruta = 1) OR id = 1" << "1,3,4";
        QTest::newRow("is null") << "importe IS NULL" << "3";
        // fecha is not null for 1, 2, 4 and 5. activo '0' keeps 2 and 4.
        QTest::newRow("is not null") << "fecha is not null and activo = '0'" << "2,4";
        // Unlike SQL, = NULL matches the null importe of id 3.
        QTest::newRow("= null") << "importe = NULL" << "3";
        // A flag compares with the number 1: ids 1, 3 and 5 are active.
        QTest::newRow("flag number") << "activo = 1" << "1,3,5";
        QTest::newRow("unknown field") << "nada = 1" << "";
        QTest::newRow("open quote") << "nombre = 'Ana" << "";
        QTest::newRow("no value") << "nombre =" << "";
        QTest::newRow("not a condition") << "nombre" << "";
        QTest::newRow("bad date") << "fecha = '31/02/2024'" << "";
        QTest::newRow("paren") << "(id = 1" << "";
        QTest::newRow("trailing") << "id = 1 id" << "";
    }

    void filterExpressions()
    {
        QFETCH(QString, filter);
        QFETCH(QString, ids);
        Dataset ds(conn_.get(), QStringLiteral("select * from cliente where id <= 5 order by id"));
        ds.open();
        ds.setFilter(filter);
        // setFilter does not check the text while filtering is off. setFiltered(true) does the
        // checking and the refusing, and afterwards all 5 rows remain.
        if (ids.isEmpty()) {
            try {
                ds.setFiltered(true);
                QFAIL("invalid filter accepted");
            } catch (const db::Error &e) {
                QVERIFY2(e.message().startsWith("Filtro incorrecto"), qPrintable(e.message()));
            }
            QVERIFY(!ds.isFiltered());
            QCOMPARE(ds.recordCount(), 5);
            return;
        }
        ds.setFiltered(true);
        QStringList got;
        // Walks the filtered rows in the query's id order.
        for (ds.first(); !ds.eof(); ds.next())
            got << ds.value("id").toString();
        QCOMPARE(got.join(","), ids);
    }

    // A filter that parses but fails on the rows is refused as a whole: the previous filter stays in
    // force and the dataset keeps working.
    void failingFilterLeavesThePreviousOne()
    {
        Dataset ds(conn_.get(), QStringLiteral("select * from cliente where id <= 5 order by id"));
        ds.open();
        // Route 1 gives ids 1, 2 and 5.
        ds.setFilter(QStringLiteral("idruta = 1"));
        ds.setFiltered(true);
        QCOMPARE(ds.recordCount(), 3);
        QVERIFY(ds.locate("id", 2));

        // Changing the text of the filter in force.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.setFilter(QStringLiteral("fecha = nombre")));
        // "fecha = nombre" parses but fails when compared on the rows. The refusal keeps the old
        // text, the filter on, 3 rows, and the current row id 2.
        QCOMPARE(ds.filter(), QString("idruta = 1"));
        QVERIFY(ds.isFiltered());
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.value("id").toInt(), 2);

        // Switching a failing text on.
        ds.setFiltered(false);
        // While filtering is off the text is only stored. Switching it on is what runs it and
        // raises.
        ds.setFilter(QStringLiteral("fecha = nombre"));
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.setFiltered(true));
        QVERIFY(!ds.isFiltered());
        QCOMPARE(ds.recordCount(), 5);
        // The failing text stays stored but off, so neither refresh nor a reopen tries it.
        ds.refresh();
        QCOMPARE(ds.recordCount(), 5);
        ds.close();
        ds.open();
        QCOMPARE(ds.recordCount(), 5);

        // A filter in force that the rows read again make fail is switched off, and said.
        ds.setFilter(QStringLiteral("id > 0 or nombre * 1 = 0"));
        // id > 0 is true on every row, so nombre * 1 is never reached and all 5 rows pass. On its
        // own, at 694, that right side raises.
        ds.setFiltered(true);
        QCOMPARE(ds.recordCount(), 5);
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.setFilter(QStringLiteral("nombre * 1 = 0")));
        QCOMPARE(ds.filter(), QString("id > 0 or nombre * 1 = 0"));
        // Row 1 becomes id 0. There id > 0 is false, so nombre * 1 runs on 'Ana' and fails during
        // the re-read.
        testdb::exec(p_, "update cliente set id = 0 where id = 1");
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.refresh());
        QVERIFY(!ds.isFiltered());
        // With the filter off all 5 rows show: ids 0, 2, 3, 4 and 5 all still satisfy id <= 5.
        QCOMPARE(ds.recordCount(), 5);
        // The second refresh succeeds because filtering was switched off by the first.
        ds.refresh();
        QCOMPARE(ds.recordCount(), 5);

        // Opening with such a filter: refused, the filter off, the next opening lists every row.
        ds.close();
        // On a closed dataset this only sets the flag. open() is where the filter runs, fails and
        // keeps the dataset closed.
        ds.setFiltered(true);
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.open());
        QVERIFY(!ds.isOpen());
        QVERIFY(!ds.isFiltered());
        ds.open();
        QCOMPARE(ds.recordCount(), 5);
    }

    // Deep or long texts are refused or walked without exhausting the stack.
    void bigFilters()
    {
        Dataset ds(conn_.get(), QStringLiteral("select * from cliente where id <= 5 order by id"));
        ds.open();
        // Returns true only when switching the filter on raises with the "Filtro incorrecto"
        // prefix. It switches filtering off in either case so the next text starts clean.
        auto refused = [&](const QString &text) {
            ds.setFilter(text);
            try {
                ds.setFiltered(true);
            } catch (const db::Error &e) {
                ds.setFiltered(false);
                return e.message().startsWith(QStringLiteral("Filtro incorrecto"));
            }
            ds.setFiltered(false);
            return false;
        };
        // Ten thousand nested parentheses are refused instead of being walked.
        QVERIFY(refused(QString(10000, QLatin1Char('(')) + QStringLiteral("id = 1") + QString(10000, QLatin1Char(')'))));
        // A hundred thousand NOTs are refused, and at 731 a hundred thousand signs before 1.
        QVERIFY(refused(QStringLiteral("NOT ").repeated(100000) + QStringLiteral("id = 1")));
        QVERIFY(refused(QStringLiteral("id = ") + QStringLiteral("-").repeated(100000) + QStringLiteral("1")));

        QStringList terms;
        // The terms read id > 0, id > -1, ..., id > -99999, all true for ids 1..5.
        for (int i = 0; i < 100000; ++i)
            terms << QStringLiteral("id > %1").arg(-i);
        ds.setFilter(terms.join(QStringLiteral(" AND ")));
        // The flat AND chain of 100000 terms is evaluated and keeps all 5 rows.
        ds.setFiltered(true);
        QCOMPARE(ds.recordCount(), 5);
        // While filtered, setFilter reapplies at once. AND binds tighter than OR and the first
        // term id > 0 is true, so all 5 rows pass.
        ds.setFilter(terms.join(QStringLiteral(" or ")) + QStringLiteral(" AND id = 3"));
        QCOMPARE(ds.recordCount(), 5);
        // With the ORs in parentheses, the AND leaves only id 3.
        ds.setFilter(QStringLiteral("(") + terms.join(QStringLiteral(" or ")) + QStringLiteral(") AND id = 3"));
        QCOMPARE(ds.recordCount(), 1);
        // 1 plus 100000 ones minus 100000 is 1, so only id 1 passes.
        ds.setFilter(QStringLiteral("id = 1") + QStringLiteral(" + 1").repeated(100000) + QStringLiteral(" - 100000"));
        QCOMPARE(ds.recordCount(), 1);
        // Fifty levels of parentheses are accepted, and the single row left, id 2, becomes
        // current.
        ds.setFilter(QString(50, QLatin1Char('(')) + QStringLiteral("id = 2") + QString(50, QLatin1Char(')')));
        QCOMPARE(ds.value("id").toInt(), 2);
    }

    void sortFilterAndBookmarks()
    {
        Dataset ds(conn_.get(), QStringLiteral("select * from cliente where id <= 5 order by id"));
        // doble is a calculated Float set by onCalcFields from importe. Id 4 has 100, which gives
        // 200.
        ds.addCalculated("doble", db::FieldType::Float);
        ds.onCalcFields = [](Dataset &d) { d.setValue("doble", d.fieldByName("importe").asFloat() * 2); };
        ds.open();
        QVERIFY(ds.locate("id", 4));
        const auto bm = ds.bookmark();
        QCOMPARE(ds.value("doble").toDouble(), 200.0);

        // setIndexFieldNames sets the sort text to the bare field list, and the current row stays
        // id 4.
        ds.setIndexFieldNames("nombre");
        QCOMPARE(ds.sort(), QString("nombre"));
        QCOMPARE(ds.value("id").toInt(), 4);     // stays on its row
        QStringList names;
        for (ds.first(); !ds.eof(); ds.next())
            names << ds.value("nombre").toString();
        // Case is ignored, so beto falls between Ana and Carla. Ángel comes after O'Neil.
        QCOMPARE(names, QStringList({"Ana", "beto", "Carla", "O'Neil", "Ángel"}));

        // Importe descending gives 100 (4), 10.50 (1), 2.25 (2), 0.01 (5), then the null of id 3
        // last.
        ds.setSort("importe DESC, id");
        QCOMPARE(ds.sort(), QString("importe DESC, id"));
        ds.first();
        QCOMPARE(ds.value("id").toInt(), 4);
        ds.last();
        QCOMPARE(ds.value("id").toInt(), 3);   // null last when descending
        // Sorting on the calculated field is refused, and the previous sort stays.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.setIndexFieldNames("doble"));
        QCOMPARE(ds.sort(), QString("importe DESC, id"));

        // Route 2 leaves ids 4 and 3, still in importe-descending order.
        ds.setFilter("idruta = 2");
        ds.setFiltered(true);
        QCOMPARE(ds.recordCount(), 2);
        // The bookmark on id 4 still works because that row passes the filter.
        ds.gotoBookmark(bm);
        QCOMPARE(ds.value("id").toInt(), 4);
        ds.first();
        QCOMPARE(ds.value("id").toInt(), 4);   // filtered rows keep the sort
        // Id 1 is filtered out, so locate cannot reach it.
        QVERIFY(ds.locate("id", 1) == false);
        ds.setFiltered(false);
        ds.gotoBookmark(bm);
        QCOMPARE(ds.value("nombre").toString(), QString("O'Neil"));

        ds.setFilter("idruta = 1");
        ds.setFiltered(true);
        // Under route 1 the bookmarked id 4 is hidden. The bookmark reads as invalid and going to
        // it raises.
        QVERIFY(!ds.bookmarkValid(bm));
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.gotoBookmark(bm));
        // An invalid text while filtered changes nothing.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.setFilter("idruta = "));
        // The malformed text is refused while filtered, and the route 1 filter with its 3 rows
        // stays.
        QCOMPARE(ds.filter(), QString("idruta = 1"));
        QCOMPARE(ds.recordCount(), 3);
    }

    // A new order runs the filter again; one that fails on a row written since it was set refuses
    // the order and leaves the old one, shown and named.
    void orderRefusedByTheFilter()
    {
        Dataset ds(conn_.get(), QStringLiteral("select * from cliente where id <= 5 order by id"));
        // In batch mode the post of nota is kept in the dataset, not written, and cancelBatch
        // discards it at the end.
        ds.setLockType(Dataset::BatchOptimistic);
        ds.open();
        ds.setSort("id DESC");
        // Every nota starts null, so 1 * nota > 0 is not true and id > 0 decides: all 5 pass. Once
        // id 3 holds 'abc', 1 * 'abc' fails.
        ds.setFilter("1 * nota > 0 OR id > 0");
        ds.setFiltered(true);
        QCOMPARE(ds.recordCount(), 5);
        QVERIFY(ds.locate("id", 3));
        ds.edit();
        ds.setValue("nota", "abc");
        // The post is not expected to raise. The failure shows at the next order, which runs the
        // filter over every row again.
        ds.post();
        const auto ids = [&] {
            QList<int> r;
            for (int i = 0; i < ds.viewCount(); ++i)
                r << ds.viewValue(i, ds.fieldByName("id")).toInt();
            return r;
        };
        // The new order is refused, and the old one stays named, shown as 5..1, with id 3 current.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.setSort("nombre"));
        QCOMPARE(ds.sort(), QString("id DESC"));
        QCOMPARE(ids(), QList<int>({5, 4, 3, 2, 1}));
        QCOMPARE(ds.value("id").toInt(), 3);
        // setIndexFieldNames is refused by the same filter.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.setIndexFieldNames("nombre"));
        QCOMPARE(ds.sort(), QString("id DESC"));
        ds.cancelBatch();
    }

    void eofBofAndControls()
    {
        Dataset ds(conn_.get(), QStringLiteral("select * from ruta order by idruta"));
        int scrolls = 0;
        // Counts currentChanged signals, which disableControls is expected to hold back.
        QObject::connect(&ds, &Dataset::currentChanged, [&] { ++scrolls; });
        ds.open();
        // The first row is current at open, so bof is set and eof is not.
        QVERIFY(ds.bof() && !ds.eof());
        QCOMPARE(ds.recNo(), 1);
        ds.next();
        ds.next();
        // The second next() goes past the last of the two rows. eof is set while recNo stays 2.
        QVERIFY(ds.eof());
        QCOMPARE(ds.recNo(), 2);
        ds.prior();
        ds.prior();
        QVERIFY(ds.bof());
        ds.disableControls();
        const int before = scrolls;
        ds.last();
        ds.first();
        // While controls are disabled, moves emit no currentChanged.
        QCOMPARE(scrolls, before);
        ds.enableControls();
        // enableControls emits at least once afterwards.
        QVERIFY(scrolls > before);
    }

    // Moving a master first posts the pending change of its detail, as the detail's own navigation
    // does; when that post fails, neither moves and the change stays.
    void masterPostsItsDetailBeforeMoving()
    {
        // Three levels: cli takes :idruta from rutas, and nota takes :id from cli.
        Dataset rutas(conn_.get(), QStringLiteral("select * from ruta order by idruta"));
        Dataset cli(conn_.get(), QStringLiteral("select * from cliente where idruta = :idruta order by id"));
        Dataset nota(conn_.get(), QStringLiteral("select id, nota from cliente where id = :id"));
        cli.setMaster(&rutas);
        nota.setMaster(&cli);
        rutas.open();
        cli.open();
        nota.open();

        cli.edit();
        cli.setValue("nombre", "Ana Luisa");
        rutas.next();
        // Moving the master posted cli's pending rename of id 1 before cli followed it to route 2.
        QCOMPARE(testdb::value(p_, "select nombre from cliente where id = 1"), QString("Ana Luisa"));
        QCOMPARE(cli.state(), Dataset::Browse);
        // On route 2, cli shows ids 3 and 4 and is current on 3.
        QCOMPARE(cli.value("id").toInt(), 3);

        // Two levels down.
        nota.edit();
        // This is cliente 3's row, and rutas.first() must post it two levels down before
        // reloading.
        nota.setValue("nota", "revisar");
        rutas.first();
        QCOMPARE(testdb::value(p_, "select nota from cliente where id = 3"), QString("revisar"));

        // A detail post that fails stops the master where it was.
        QVERIFY(cli.locate("id", 2));
        // Rutas is back on route 1, so id 2 is in cli. Deleting that row from outside makes the
        // post fail.
        cli.edit();
        cli.setValue("nombre", "Beto");
        testdb::exec(p_, "delete from cliente where id = 2");
        QVERIFY_THROWS_EXCEPTION(db::Error, rutas.next());
        // The failed post leaves the master on route 1, and the detail in Edit with its text.
        QCOMPARE(rutas.value("idruta").toInt(), 1);
        QCOMPARE(cli.state(), Dataset::Edit);
        QCOMPARE(cli.value("nombre").toString(), QString("Beto"));
        // refresh and locate on the master also post the detail first, and fail the same way.
        QVERIFY_THROWS_EXCEPTION(db::Error, rutas.refresh());
        QVERIFY_THROWS_EXCEPTION(db::Error, rutas.locate("idruta", 2));
        QCOMPARE(rutas.value("idruta").toInt(), 1);
        QCOMPARE(cli.state(), Dataset::Edit);
        // Without a change, the detail's edit is simply left.
        cli.cancel();
        // An edit without a change is left without writing, and cli follows the master to route 2,
        // id 3.
        cli.edit();
        rutas.next();
        QCOMPARE(cli.state(), Dataset::Browse);
        QCOMPARE(cli.value("id").toInt(), 3);
    }

    void readOnlyFieldsRefuseWrites()
    {
        Dataset ds(conn_.get(), QStringLiteral("select * from cliente order by id"));
        ds.open();
        ds.fieldByName("nombre").setReadOnly(true);
        ds.edit();
        // A read-only field refuses both setValue and setEditText, while other fields stay
        // writable.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.setValue("nombre", "Otra"));
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.fieldByName("nombre").setEditText("Otra"));
        ds.setValue("importe", 1);
        ds.post();
        // The value 1 in numeric(19,2) reads back as 1.00, giving "Ana1.00".
        QCOMPARE(testdb::value(p_, "select nombre || importe from cliente where id = 1"), QString("Ana1.00"));
        ds.append();
        ds.setValue("id", 9);
        // The field refuses writes in Insert too, not only in Edit.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.setValue("nombre", "Nueva"));
        ds.cancel();
        // Clearing the flag makes nombre writable again, and the rename reaches the table.
        ds.fieldByName("nombre").setReadOnly(false);
        ds.edit();
        ds.setValue("nombre", "Ana B");
        ds.post();
        QCOMPARE(testdb::value(p_, "select nombre from cliente where id = 1"), QString("Ana B"));
    }

    void batchMode()
    {
        Dataset ds(conn_.get(), QStringLiteral("select * from ruta order by idruta"));
        // Posts are held in the dataset until updateBatch, so the table still has 2 rows at 935.
        ds.setLockType(Dataset::BatchOptimistic);
        ds.open();
        ds.append();
        ds.setValue("idruta", 10);
        ds.setValue("nombre", "Este");
        ds.post();
        ds.first();
        ds.edit();
        ds.setValue("nombre", "Norte 2");
        ds.post();
        QVERIFY(ds.hasPendingChanges());
        QCOMPARE(testdb::value(p_, "select count(*) from ruta"), QString("2"));
        // cancelBatch discards the insert and the edit, and Norte comes back.
        ds.cancelBatch();
        QVERIFY(!ds.hasPendingChanges());
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.value("nombre").toString(), QString("Norte"));

        ds.append();
        ds.setValue("idruta", 10);
        ds.setValue("nombre", "Este");
        ds.post();
        ds.first();
        ds.deleteRecord();
        // In the caller's transaction, changes stay pending until it commits.
        conn_->beginTrans();
        ds.updateBatch();
        conn_->rollbackTrans();
        QVERIFY(ds.hasPendingChanges());
        QCOMPARE(testdb::column(p_, "select idruta from ruta order by 1"), QStringList({"1", "2"}));
        conn_->beginTrans();
        ds.updateBatch();
        conn_->commitTrans();
        QVERIFY(!ds.hasPendingChanges());
        QCOMPARE(testdb::column(p_, "select idruta from ruta order by 1"), QStringList({"2", "10"}));

        // A failing batch rolls back everything and keeps it pending.
        ds.append();
        // 11 would go in, but the following 2 collides with an existing key. The whole batch is
        // rolled back, so 11 is absent and both stay pending.
        ds.setValue("idruta", 11);
        ds.post();
        ds.append();
        ds.setValue("idruta", 2);   // duplicate key
        ds.post();
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.updateBatch());
        QVERIFY(ds.hasPendingChanges());
        QCOMPARE(testdb::value(p_, "select count(*) from ruta where idruta = 11"), QString("0"));
        ds.cancelBatch();

        // In the caller's transaction, a batch failing on a row another clerk removed (no server
        // error) fails that transaction with it: the caller cannot commit half a batch, nor write on
        // without it.
        ds.append();
        // Pending are the insert of 12 and the delete of 10. Row 10 is removed from outside first,
        // so the batch's delete finds no row.
        ds.setValue("idruta", 12);
        ds.post();
        QVERIFY(ds.locate("idruta", 10));
        ds.deleteRecord();
        testdb::exec(p_, "delete from ruta where idruta = 10");
        conn_->beginTrans();
        conn_->exec("update ruta set nombre = 'Oeste' where idruta = 2");
        // updateBatch raises and the transaction is still open but failed. The later exec and
        // commit raise, the earlier Oeste is rolled back, and only 2Sur remains.
        QVERIFY_THROWS_EXCEPTION(db::Error, ds.updateBatch());
        QVERIFY(conn_->inTransaction());
        QVERIFY_THROWS_EXCEPTION(db::Error, conn_->exec("update ruta set nombre = 'Este' where idruta = 2"));
        QVERIFY_THROWS_EXCEPTION(db::Error, conn_->commitTrans());
        QVERIFY(!conn_->inTransaction());
        QVERIFY(ds.hasPendingChanges());
        QCOMPARE(testdb::column(p_, "select idruta || nombre from ruta order by 1"), QStringList({"2Sur"}));
        ds.cancelBatch();
    }

    void readOnlyJoinsAndNamedTable()
    {
        Dataset j(conn_.get(), QStringLiteral("select c.id, c.nombre, r.nombre as ruta from cliente c "
                                              "join ruta r on r.idruta = c.idruta order by c.id"));
        j.open();
        // A join is read-only until setUpdateTable names the table whose columns are written.
        QVERIFY_THROWS_EXCEPTION(db::Error, j.edit());
        j.setUpdateTable("cliente");
        j.edit();
        j.setValue("nombre", "Ana Luisa");
        j.post();
        QCOMPARE(testdb::value(p_, "select nombre from cliente where id = 1"), QString("Ana Luisa"));

        testdb::exec(p_, "create table sinclave (a int, b text); insert into sinclave values (1, 'u')");
        Dataset nk(conn_.get(), QStringLiteral("select * from sinclave"));
        nk.open();
        nk.edit();
        nk.setValue("b", "v");
        // sinclave has no primary key, so there is no key for the update and post raises.
        QVERIFY_THROWS_EXCEPTION(db::Error, nk.post());
        nk.cancel();
        // Naming "a" as the key allows the update where a = 1.
        nk.setKeyFields("a");
        nk.edit();
        nk.setValue("b", "v");
        nk.post();
        QCOMPARE(testdb::value(p_, "select b from sinclave"), QString("v"));
    }

    // A decimal shown in a format is rounded from its exact text (half away from zero, carrying into
    // the integer part), keeps its sign unless it rounds to zero, and takes the negative section.
    void numericFormats_data()
    {
        QTest::addColumn<QString>("exact");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        // 12.345 rounds half up to 12.35. 9.995 carries into the integer part as 10.00.
        QTest::newRow("half up") << "12.345" << "0.00" << "12.35";
        QTest::newRow("below half") << "12.344" << "0.00" << "12.34";
        QTest::newRow("carry") << "9.995" << "0.00" << "10.00";
        QTest::newRow("carry and thousands") << "999.995" << "#,##0.00" << "1,000.00";
        QTest::newRow("thousands, negative") << "-1234567.5" << "#,##0.00" << "-1,234,567.50";
        // -0.004 rounds to zero and loses its sign.
        QTest::newRow("negative to zero") << "-0.004" << "0.00" << "0.00";
        // The second section, 0.0, is used for negatives and -5 shows as -5.0. An empty second
        // section falls back to the first.
        QTest::newRow("negative section") << "-5" << "0.00;0.0" << "-5.0";
        QTest::newRow("negative section, zero") << "-0.001" << "0.00;0.0" << "0.0";
        QTest::newRow("empty negative section") << "-5" << "0.00;" << "-5.00";
        // # decimals are dropped when zero: 1.500 shows 1.5 and 2.001 shows 2.
        QTest::newRow("optional decimals") << "1.500" << "0.##" << "1.5";
        QTest::newRow("no decimals left") << "2.001" << "0.##" << "2";
        QTest::newRow("some optional") << "0.125" << "0.0#" << "0.13";
        // A format with no decimals rounds -123.5 away from zero to -124.
        QTest::newRow("whole") << "-123.5" << "0" << "-124";
        QTest::newRow("no integer digits") << "-.5" << "0.00" << "-0.50";
    }

    void numericFormats()
    {
        QFETCH(QString, exact);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        // The exact decimal text goes in as a string, so no double rounding happens before the
        // format.
        QCOMPARE(db::formatValue(QVariant(exact), db::FieldType::Numeric, format), shown);
    }

    // Values of one display shape show texts that differ only digit for digit (rounding, carries,
    // signs of zeros, trimmed decimals and thousands included).
    void displayShapesHoldTheirTexts_data()
    {
        QTest::addColumn<QString>("format");
        for (const char *f : {"0.00", "#,##0.00", "0.0#", "0", "0.00;0.0"})
            QTest::newRow(f) << QString(f);
    }

    void displayShapesHoldTheirTexts()
    {
        QFETCH(QString, format);
        // Values chosen at rounding boundaries and carries, plus zeros with a sign and long exact
        // scales, so that shapes of near neighbours are compared. Under "0.00", 9.994 shows 9.99
        // and 9.995 shows 10.00, so they need different shapes.
        const QStringList values = {"0", "5", "9", "10", "99", "-0.004", "-0.005", "0.004", "0.005", "9.994",
                                    "9.995", "99.995", "-99.995", "12.345", "87.654", "1.50", "1.05", "1.5",
                                    "999999.999", "123456.78", "-1.001", "-8.001", "0.10", "0.90",
                                    "1.2300000000000000", "9.9949999", "9.9950001", "-0.0049999", "-0.0050001",
                                    "180.9000000000000000", "80.9900000000000000", "0.0000000000000001"};
        Dataset ds(conn_.get(), QStringLiteral("select importe from cliente"));
        db::Field &f = ds.define("importe");
        f.setDisplayFormat(format);
        ds.open();
        // Replaces every digit with 0, so texts compare only by length, sign, separators and
        // decimal mark.
        auto mask = [](QString t) {
            for (QChar &c : t)
                if (c.isDigit())
                    c = QLatin1Char('0');
            return t;
        };
        for (const QString &a : values)
            for (const QString &b : values) {
                QByteArray sa, sb;
                // displayShape returns false when it cannot give a shape. Every value here must
                // get one.
                QVERIFY(f.displayShape(a.toLatin1(), sa) && f.displayShape(b.toLatin1(), sb));
                const QString ta = db::formatValue(a, db::FieldType::Numeric, format);
                const QString tb = db::formatValue(b, db::FieldType::Numeric, format);
                // Only equal shapes are checked. Different shapes may still give texts that mask
                // the same.
                if (sa == sb)
                    QVERIFY2(mask(ta) == mask(tb), qPrintable(a + " " + b + ": " + ta + " " + tb));
            }
        f.setDisplayFormat(QString());
        QByteArray shape;
        // Without a display format, a value is shown as stored and displayShape reports no shape.
        QVERIFY(!f.displayShape("1.5", shape));   // shown as stored: no shape
    }

    // A calculation reads the row through its fields: rows whose fields read hold the same values
    // share its results (it runs once for them), and every row shows its own.
    void calculatedOncePerValuesRead_data()
    {
        // With the id read on route 1, each of its 100 rows runs alone. Route 2 and the null route
        // run once each, hence 102.
        QTest::addColumn<bool>("readsId");   // the calculation also reads the id on route 1
        QTest::addColumn<int>("runs");
        QTest::newRow("route only") << false << 3;                   // routes 1, 2 and none
        QTest::newRow("id on route 1") << true << 2 + 100;           // each row of route 1 on its own
    }

    void calculatedOncePerValuesRead()
    {
        QFETCH(bool, readsId);
        QFETCH(int, runs);
        // Ids 10..309 give 300 rows. g % 3 = 0 gives a null route; remainder 1 gives 1 + 1 = route
        // 2, and remainder 2 gives 1 + 0 = route 1. That makes 100 rows each.
        testdb::exec(p_, "INSERT INTO cliente (id, idruta, nombre) "
                         "SELECT g, CASE WHEN g % 3 = 0 THEN null ELSE 1 + g % 3 % 2 END, 'n' || g "
                         "FROM generate_series(10, 309) g");
        Dataset rutas(conn_.get(), QStringLiteral("select * from ruta"));
        rutas.open();
        Dataset ds(conn_.get(), QStringLiteral("select id, idruta from cliente where id >= 10 order by id"));
        ds.addCalculated("etiqueta");
        int ran = 0;
        // ran counts calls. The values a call reads decide which rows share its result.
        ds.onCalcFields = [&](Dataset &d) {
            ++ran;
            const QVariant ruta = d.value("idruta");
            QString t = ruta.isNull() ? QStringLiteral("sin ruta")
                                      : rutas.lookup("idruta", {ruta}, "nombre").toString();
            if (readsId && ruta.toInt() == 1)
                t += QLatin1Char(' ') + d.value("id").toString();
            d.setValue("etiqueta", t);
        };
        ds.open();
        const db::Field &etiqueta = ds.fieldByName("etiqueta");
        // Mirrors the insert's formula: remainder 0 gives sin ruta, 2 gives Norte (with the id
        // when it is read), and 1 gives Sur.
        auto expected = [&](int id) {
            const int r = id % 3;
            return r == 0 ? QString("sin ruta") : 1 + r % 2 == 1 ? QString("Norte") + (readsId ? " " + QString::number(id) : QString()) : QString("Sur");
        };
        for (int row = 0; row < ds.viewCount(); ++row)
            QCOMPARE(ds.viewText(row, etiqueta), expected(ds.viewValue(row, ds.fieldByName("id")).toInt()));
        // Each row shows its own label, yet the calculation ran only as many times as there were
        // distinct values read.
        QCOMPARE(ran, runs);
        // A row written is calculated from its new values.
        ds.first();
        // The first row is id 10. After the post its label is computed from route 2, Sur.
        ds.edit();
        ds.setValue("idruta", 2);
        ds.post();
        QCOMPARE(ds.value("etiqueta").toString(), QString("Sur"));
    }

    void lookupAndDisplay()
    {
        Dataset rutas(conn_.get(), QStringLiteral("select * from ruta"));
        Dataset ds(conn_.get(), QStringLiteral("select id, idruta, fecha, importe from cliente where id = 4"));
        // ruta looks up idruta in rutas and shows its nombre. Id 4 is on route 2, so Sur.
        ds.addLookup("ruta", &rutas, "idruta", "idruta", "nombre");
        ds.define("fecha").setDisplayFormat("dd/mm/yyyy").setEditMask("!99/99/00;1;_");
        ds.define("importe").setDisplayFormat("0.00").setDisplayLabel("Importe");
        ds.open();
        QCOMPARE(ds.value("ruta").toString(), QString("Sur"));
        QCOMPARE(ds.fieldByName("fecha").displayText(), QString("29/02/2024"));
        // The edit mask keeps a two-digit year, so the edit text is 29/02/24 while the display
        // shows 29/02/2024.
        QCOMPARE(ds.fieldByName("fecha").editText(), QString("29/02/24"));
        QCOMPARE(ds.fieldByName("importe").displayText(), QString("100.00"));
        QCOMPARE(ds.fieldByName("IMPORTE").displayLabel(), QString("Importe"));
        ds.edit();
        // An incomplete masked text raises MaskError and leaves the date unchanged.
        QVERIFY_THROWS_EXCEPTION(db::MaskError, ds.fieldByName("fecha").setEditText("31/1 /  "));
        ds.fieldByName("fecha").setEditText("01/03/24");
        QCOMPARE(ds.value("fecha").toDate(), QDate(2024, 3, 1));
        // Assigning Norte to the lookup field writes the matching key, 1, into idruta.
        ds.setValue("ruta", "Norte");   // a lookup value sets its key
        QCOMPARE(ds.value("idruta").toInt(), 1);
        ds.cancel();
    }
};

// Runs the slots without a GUI application. The .moc include is needed because the Q_OBJECT class
// sits in this .cpp.
QTEST_GUILESS_MAIN(TstDataset)
#include "tst_dataset.moc"
