// Two clerks on one office database: the month's processes take turns under the office lock, and
// the one that comes second gets the refusal it would have got had it started after the first.

#include "billing/month/folioprocess.h"
#include "billing/month/monthinit.h"
#include "billing/month/prefolio.h"
#include "billing/readings/readingsimport.h"
#include "billing/routechange/routechange.h"
#include "data/officelock.h"
#include "monthfixture.h"

#include "platform/db/errors.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

using namespace monthtest;
using billing::FolioProcess;
using billing::MonthInit;
using billing::PreFolio;

// Lets MonthInit::Origin serve as a column type in monthInitWhileTheFirstCloses_data, which QFETCH
// needs.
Q_DECLARE_METATYPE(MonthInit::Origin)

namespace {

// A screen that lets the test step in at the points where a process waits for the clerk or
// shows its wait or progress window (inside its transaction).
struct HookedUi : RecordingUi {
    // Each hook fires at most once, because std::exchange clears it before the call. A later
    // confirm or window, including one raised from inside the hook itself, falls back to plain
    // recording.
    std::function<void()> onConfirm, onWait, onProgress;
    bool confirm(const QString &q) override
    {
        // The hook runs before the answer is recorded and returned, so its work happens after the
        // clerk said Yes but before the process acts on it.
        if (onConfirm)
            std::exchange(onConfirm, nullptr)();
        return RecordingUi::confirm(q);
    }
    void showWait() override
    {
        // The base call records first and the hook runs after it, so the wait window already
        // counts as shown and the process is inside its transaction when the hook starts the other
        // clerk.
        RecordingUi::showWait();
        if (onWait)
            std::exchange(onWait, nullptr)();
    }
    void progressStart(const QString &caption, int maximum) override
    {
        // Same order as showWait: the hook runs once the progress window has started, while the
        // running folio still holds the lock.
        RecordingUi::progressStart(caption, maximum);
        if (onProgress)
            std::exchange(onProgress, nullptr)();
    }
};

// The other clerk: a process on a connection of its own, in a thread of its own.
class OtherClerk
{
public:
    using Work = std::function<void(db::Connection &, RecordingUi &)>;
    OtherClerk(const testdb::Params &p, Work work) : p_(p)
    {
        thread_.reset(QThread::create([this, work] {
            // The connection is created and closed inside the thread, so it belongs to that thread
            // alone.
            db::Connection conn;
            testdb::configure(conn, p_);
            // Only db::Error is caught and turned into error; an empty error after finish() means
            // the work ended without one.
            try {
                work(conn, ui);
            } catch (const db::Error &e) {
                error = e.message();
            }
            conn.close();
        }));
        thread_->start();
    }
    // Joining here keeps the references that work captured valid until the thread is done. The
    // test must release the office lock before this runs, or the join blocks on the waiting work.
    ~OtherClerk() { thread_->wait(); }

    // True once it waits for the office lock (within a few seconds).
    bool waitsForLock()
    {
        // Polls every 20 ms for up to 10 s. It returns false if the thread ends first, so a
        // process that never blocked is reported rather than waited on.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            // Counts advisory locks requested but not granted in the test database; any non-zero
            // count means some session is blocked. testdb::value returns text, hence the
            // comparison with "0".
            if (testdb::value(p_, QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' "
                                                 "AND NOT granted AND database = (SELECT oid FROM pg_database "
                                                 "WHERE datname = current_database())")) != QLatin1String("0"))
                return true;
            if (thread_->isFinished())
                return false;
            QThread::msleep(20);
        }
        return false;
    }
    // Allows up to 20 s for the work to end after the lock is released; a timeout fails the
    // current test.
    void finish() { QVERIFY(thread_->wait(20000)); }

    RecordingUi ui;
    QString error;

private:
    testdb::Params p_;
    std::unique_ptr<QThread> thread_;
};

} // namespace

class TstTwoClerks : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void eachProcessWaitsForTheLock_data();
    void eachProcessWaitsForTheLock();
    void preFolioAnsweredAfterTheFirst();
    void preFolioWhileTheFirstRuns();
    void preFolioGuardsUnderTheLock_data();
    void preFolioGuardsUnderTheLock();
    void folioDialogOpenWhileTheFirstNumbers();
    void folioWhileTheFirstCommits();
    void folioFileIsItsOwn();
    void monthInitWhileTheFirstCloses_data();
    void monthInitWhileTheFirstCloses();
    void monthInitDocumentOpenedMeanwhile();
    void routeGoneWhileWaiting();
    void routeChangeMovesItsOwnMarks();

private:
    QString q(const QString &sql) { return testdb::value(p_, sql); }
    testdb::Params p_;
    db::Connection conn_;
    QTemporaryDir dir_;
};

// Runs before every test: it builds a fresh database loaded with the office fixture and reconnects
// conn_ to it. It also empties the one temporary folder, which all tests of this object share, of
// files left by the previous test.
void TstTwoClerks::init()
{
    p_ = testdb::fresh(QStringLiteral("tst_two_clerks"));
    testdb::exec(p_, QString::fromUtf8(officeSql()));
    connectTo(conn_, p_);
    for (const QString &f : QDir(dir_.path()).entryList(QDir::Files))
        QFile::remove(dir_.filePath(f));
}

// While another clerk holds the office lock, every month process waits, then does its work.
void TstTwoClerks::eachProcessWaitsForTheLock_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("process");
    QTest::addColumn<QString>("done");
    // Each row gives setup SQL so the process's own checks pass, the process name dispatched in
    // the worker, and a query that reads "true" only once the work is done.
    QTest::newRow("pre-folio") << "" << "prefolio" << "SELECT prefoliada::text FROM oficina";
    // Folio needs the office pre-folio'd and at least one pre-folio row to number.
    QTest::newRow("folio") << "UPDATE oficina SET prefoliada = true;"
                              "INSERT INTO prefoliar (idmesano, contrato, importeacu, importealc, tipofacturado) "
                              "VALUES (24, 101, 1, 1, '0')"
                           << "folio" << "SELECT foliada::text FROM oficina";
    // Initialisation needs both flags set; done means a month 25 row exists.
    QTest::newRow("month initialisation") << "UPDATE oficina SET prefoliada = true, foliada = true" << "monthinit"
                                          << "SELECT (max(idmesano) = 25)::text FROM mesano";
    const char *tariff = "INSERT INTO metro_tarifas VALUES (1, 0, 0, 1.00)";
    QTest::newRow("readings import") << tariff << "import"
                                     << "SELECT (lecturaactual = 130)::text FROM metro WHERE idmetro = 1";
    // The stored amount is set to 99 first, so any recomputed value shows as a change.
    QTest::newRow("recomputation") << QString::fromLatin1(tariff) + ";UPDATE metro SET importe = 99 WHERE idmetro = 1"
                                   << "recompute"
                                   << "SELECT (importe <> 99)::text FROM metro WHERE idmetro = 1";
    QTest::newRow("route change") << "" << "route" << "SELECT (idruta = 4)::text FROM contrato WHERE contrato = 101";
}

void TstTwoClerks::eachProcessWaitsForTheLock()
{
    QFETCH(QString, setup);
    QFETCH(QString, process);
    QFETCH(QString, done);
    if (!setup.isEmpty())
        testdb::exec(p_, setup);
    const QString readings = dir_.filePath(QStringLiteral("lecturas.csv"));
    {
        QFile f(readings);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("h\r\n106,0,N,C,0,1,X,1,130,0,1\r\n");
    }
    const QString folder = dir_.path();
    std::unique_ptr<OtherClerk> second; // joined after the lock is let go, whatever happens
    // The test plays the first clerk, and this transaction holds the office lock until commit.
    // Declared after second, it is destroyed first, so the lock is gone before second's destructor
    // joins.
    data::OfficeTransaction first(conn_);
    // Captures process, folder and readings by reference; they outlive the thread because second
    // is joined before they are destroyed.
    second = std::make_unique<OtherClerk>(p_, [&](db::Connection &c, RecordingUi &ui) {
        if (process == QLatin1String("prefolio"))
            PreFolio::run(c, ui);
        else if (process == QLatin1String("folio"))
            FolioProcess::run(c, ui, QStringLiteral("KM000001"), QStringLiteral("KM000001"), folder);
        else if (process == QLatin1String("monthinit"))
            MonthInit::run(c, ui, MonthInit::Origin::WorkMonthDialog);
        else if (process == QLatin1String("import"))
            billing::importReadings(c, readings);
        else if (process == QLatin1String("recompute"))
            billing::recomputeAllMeters(c);
        else {
            billing::RouteChange rc(c);
            rc.start();
            rc.mark({101}, true);
            rc.moveMarked(QStringLiteral("4"));
        }
    });
    // The worker must block: had it run straight through, waitsForLock returns false.
    QVERIFY(second->waitsForLock());
    // Shows the blocked process has written nothing while the lock is held.
    QCOMPARE(q(done), QStringLiteral("false"));
    // Committing releases the lock; only then can the worker go on.
    first.commit();
    second->finish();
    QCOMPARE(second->error, QString());
    QCOMPARE(q(done), QStringLiteral("true"));
}

// The second clerk answered Yes while the first ran: refused by the flag, as if it had started
// after, with no audit row and nothing written twice.
void TstTwoClerks::preFolioAnsweredAfterTheFirst()
{
    // No thread here. The second clerk's confirm hook runs the first clerk's whole pre-folio
    // synchronously on another connection, between the second clerk's Yes and its work.
    db::Connection other;
    connectTo(other, p_);
    RecordingUi first;
    HookedUi second;
    const QStringList tables{"prefoliar", "pagoadel_credito", "pagoadel_descuentos", "ruta_mes", "oficina"};
    QString afterFirst;
    second.onConfirm = [&] {
        PreFolio::execute(other, first);
        // Taken right after the first run ends, so the final comparison shows the refused run
        // wrote nothing.
        afterFirst = snapshot(p_, tables);
    };
    PreFolio::execute(conn_, second);
    QCOMPARE(first.messages, QStringList{QStringLiteral("Proceso Terminado.")});
    QCOMPARE(first.audits.size(), 1);
    QCOMPARE(second.messages, QStringList{QStringLiteral("Ya la Oficina fue Prefoliada.")});
    QVERIFY(second.audits.isEmpty());
    // The refusal comes before any wait window is shown.
    QVERIFY(!second.waitShown);
    QCOMPARE(snapshot(p_, tables), afterFirst);
    // Even when refused, the process leaves conn_ outside any transaction.
    QVERIFY(!conn_.inTransaction());
}

// The second clerk starts while the first is inside its transaction: it waits, then is refused.
void TstTwoClerks::preFolioWhileTheFirstRuns()
{
    HookedUi first;
    std::unique_ptr<OtherClerk> second;
    // showWait fires inside the first run's transaction, so the second clerk is started and seen
    // blocked while the first still holds the lock.
    first.onWait = [&] {
        second = std::make_unique<OtherClerk>(p_, [](db::Connection &c, RecordingUi &ui) { PreFolio::execute(c, ui); });
        QVERIFY(second->waitsForLock());
    };
    PreFolio::execute(conn_, first);
    QVERIFY(second);
    second->finish();
    QCOMPARE(first.messages, QStringList{QStringLiteral("Proceso Terminado.")});
    QCOMPARE(second->error, QString());
    QCOMPARE(second->ui.messages, QStringList{QStringLiteral("Ya la Oficina fue Prefoliada.")});
    QVERIFY(second->ui.audits.isEmpty());
    // The count one successful run leaves in this fixture; a second run writing again would raise
    // it.
    QCOMPARE(q(QStringLiteral("SELECT count(*) FROM pagoadel_descuentos")), QStringLiteral("3"));
}

// What the guards look at changes while the clerk waits: it is stopped as the guards stop it
// (the list shown, the audit row written, nothing else).
void TstTwoClerks::preFolioGuardsUnderTheLock_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("list");
    // Each change breaks one pre-folio guard, and the second column is the single list the stopped
    // clerk is shown.
    QTest::newRow("route not processed") << "UPDATE ruta SET procesado = false WHERE idruta = 3"
                                         << "Rutas No Procesadas/5";
    QTest::newRow("meter without reading") << "UPDATE metro SET lecturaactual = NULL WHERE idmetro = 1"
                                           << "Metros No Rotos sin Lectura Actual./10";
}

void TstTwoClerks::preFolioGuardsUnderTheLock()
{
    QFETCH(QString, change);
    QFETCH(QString, list);
    const QStringList tables{"prefoliar", "pagoadel_credito", "pagoadel_descuentos", "ruta_mes"};
    const QString before = snapshot(p_, tables);
    std::unique_ptr<OtherClerk> second;
    {
        data::OfficeTransaction first(conn_);
        // Made inside the first transaction, so the waiting clerk can see it only after commit;
        // the guards stop it only if they read after taking the lock.
        conn_.exec(change);
        second = std::make_unique<OtherClerk>(p_, [](db::Connection &c, RecordingUi &ui) { PreFolio::execute(c, ui); });
        QVERIFY(second->waitsForLock());
        first.commit();
    }
    second->finish();
    QCOMPARE(second->error, QString());
    QCOMPARE(second->ui.lists, QStringList{list});
    QVERIFY(second->ui.messages.isEmpty());
    // The audit row is written even though the run stops at the guard.
    QCOMPARE(second->ui.audits, QStringList{QStringLiteral("Prefoliar:Se realizó el prefoliado")});
    // This snapshot leaves out oficina; its flag is checked below instead.
    QCOMPARE(snapshot(p_, tables), before);
    QCOMPARE(q(QStringLiteral("SELECT prefoliada::text FROM oficina")), QStringLiteral("false"));
}

// The second clerk's folio dialog was open while the first numbered the bills: "Aceptar" is
// refused as the action would have refused it, and the action writes no audit row.
void TstTwoClerks::folioDialogOpenWhileTheFirstNumbers()
{
    testdb::exec(p_, QStringLiteral("UPDATE oficina SET prefoliada = true"));
    bills(p_, QStringLiteral("101, 102, 106"));
    db::Connection other;
    connectTo(other, p_);
    RecordingUi first, second;
    FolioProcess::Result result = FolioProcess::Result::Done;
    // The callback stands for the clerk pressing "Aceptar" in a dialog that is already open.
    // Inside it, the first clerk's whole folio runs on the other connection before the second
    // clerk's own run begins.
    FolioProcess::execute(conn_, second, [&] {
        FolioProcess::execute(other, first, [&] {
            return FolioProcess::run(other, first, "KM000001", "KM000003", dir_.path())
                   != FolioProcess::Result::AlreadyFolioed;
        });
        result = FolioProcess::run(conn_, second, "KM000001", "KM000003", dir_.path());
        // The callback returns false only when the run was refused as already folio'd, which is
        // the path this test expects.
        return result != FolioProcess::Result::AlreadyFolioed;
    });
    QCOMPARE(first.messages, QStringList{QStringLiteral("Proceso Terminado")});
    QCOMPARE(first.audits.size(), 1);
    QCOMPARE(result, FolioProcess::Result::AlreadyFolioed);
    QCOMPARE(second.messages, QStringList{QStringLiteral("Ya la Oficina fue Foliada.")});
    QVERIFY(second.audits.isEmpty());
    // Only the first clerk's three folios exist, so the second numbered nothing.
    QCOMPARE(q(QStringLiteral("SELECT string_agg(folio, ' ' ORDER BY folio) FROM recibo")),
             QStringLiteral("KM000001 KM000002 KM000003"));
}

// A folio started while the first one commits waits, then numbers nothing and says so.
void TstTwoClerks::folioWhileTheFirstCommits()
{
    testdb::exec(p_, QStringLiteral("UPDATE oficina SET prefoliada = true"));
    bills(p_, QStringLiteral("101, 102, 106"));
    QTemporaryDir otherFolder;
    HookedUi first;
    std::unique_ptr<OtherClerk> second;
    FolioProcess::Result secondResult = FolioProcess::Result::Done;
    // progressStart fires while the first folio numbers bills inside its transaction. The second
    // clerk starts then, with its own prefix and folder, so any work it did would show.
    first.onProgress = [&] {
        second = std::make_unique<OtherClerk>(p_, [&](db::Connection &c, RecordingUi &ui) {
            secondResult = FolioProcess::run(c, ui, "KN000001", "KN000003", otherFolder.path());
        });
        QVERIFY(second->waitsForLock());
    };
    QCOMPARE(FolioProcess::run(conn_, first, "KM000001", "KM000003", dir_.path()), FolioProcess::Result::Done);
    QVERIFY(second);
    second->finish();
    QCOMPARE(second->error, QString());
    // It waited out the commit and then found the office folio'd.
    QCOMPARE(secondResult, FolioProcess::Result::AlreadyFolioed);
    QCOMPARE(second->ui.messages, QStringList{QStringLiteral("Ya la Oficina fue Foliada.")});
    QCOMPARE(q(QStringLiteral("SELECT string_agg(folio, ' ' ORDER BY folio) FROM recibo")),
             QStringLiteral("KM000001 KM000002 KM000003"));
    // Both folders end empty: the finished run leaves no file behind, and the refused run wrote
    // none.
    QVERIFY(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
    QVERIFY(QDir(otherFolder.path()).entryList(QDir::Files).isEmpty());
}

// Another run's receipts file in the same folder is neither read, overwritten nor deleted.
void TstTwoClerks::folioFileIsItsOwn()
{
    testdb::exec(p_, QStringLiteral("UPDATE oficina SET prefoliada = true"));
    bills(p_, QStringLiteral("101, 102"));
    // Its bytes are written here and compared unchanged at the end.
    const QString foreign = dir_.filePath(QStringLiteral("recibos.txt"));
    {
        QFile f(foreign);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("99\t24\t101\tZZ000001\t0\t1\t1\t0\t0\t0\r\n");
    }
    RecordingUi ui;
    QCOMPARE(FolioProcess::run(conn_, ui, "KM000001", "KM000002", dir_.path()), FolioProcess::Result::Done);
    QCOMPARE(q(QStringLiteral("SELECT string_agg(folio, ' ' ORDER BY folio) FROM recibo")),
             QStringLiteral("KM000001 KM000002"));
    QFile f(foreign);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("99\t24\t101\tZZ000001\t0\t1\t1\t0\t0\t0\r\n"));
    // The run leaves no file of its own, and the foreign file is the only one left.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("recibos.txt")});
}

// The second initialisation, past its checks while the first closed the month, waits and is
// refused: the new month is not folio'd; one month is opened, not two.
void TstTwoClerks::monthInitWhileTheFirstCloses_data()
{
    QTest::addColumn<MonthInit::Origin>("origin");
    QTest::newRow("work-month dialog") << MonthInit::Origin::WorkMonthDialog;
    QTest::newRow("office record") << MonthInit::Origin::OfficeRecord;
}

void TstTwoClerks::monthInitWhileTheFirstCloses()
{
    QFETCH(MonthInit::Origin, origin);
    testdb::exec(p_, QStringLiteral("UPDATE oficina SET prefoliada = true, foliada = true"));
    const QStringList tables{"metro", "metro_consumo", "mesano", "contrato", "ruta", "oficina"};
    MonthInit::Result result = MonthInit::Result::Done;
    std::unique_ptr<OtherClerk> second;
    {
        data::OfficeTransaction first(conn_);
        QString step;
        // Closes the month inside the first transaction, which is not yet committed; the test
        // never reads step.
        MonthInit::closeMonth(conn_, MonthInit::Origin::WorkMonthDialog, step);
        second = std::make_unique<OtherClerk>(p_, [&](db::Connection &c, RecordingUi &ui) {
            // The worker thread writes result, and the test reads it only after finish() joins
            // that thread.
            result = MonthInit::run(c, ui, origin);
        });
        QVERIFY(second->waitsForLock());
        first.commit();
    }
    // The state the first close produced, which the refused second run must leave as it is.
    const QString afterFirst = snapshot(p_, tables);
    second->finish();
    QCOMPARE(second->error, QString());
    QCOMPARE(result, MonthInit::Result::Refused);
    // Refused because the newly opened month is not yet folio'd.
    QCOMPARE(second->ui.messages, QStringList{QStringLiteral("No se puede inicializar el mes sin antes haber Foliado.")});
    QCOMPARE(snapshot(p_, tables), afterFirst);
    // Exactly one month is added after 24.
    QCOMPARE(q(QStringLiteral("SELECT string_agg(idmesano::text, ' ' ORDER BY idmesano) FROM mesano")),
             QStringLiteral("23 24 25"));
}

// A delivery act opened while the clerk waited stops the initialisation with its message.
void TstTwoClerks::monthInitDocumentOpenedMeanwhile()
{
    testdb::exec(p_, QStringLiteral("UPDATE oficina SET prefoliada = true, foliada = true"));
    const QStringList tables{"metro", "metro_consumo", "mesano", "contrato", "ruta", "oficina"};
    const QString before = snapshot(p_, tables);
    MonthInit::Result result = MonthInit::Result::Done;
    std::unique_ptr<OtherClerk> second;
    {
        data::OfficeTransaction first(conn_);
        // An in-process delivery act that the waiting clerk sees only after commit.
        conn_.exec(QStringLiteral("INSERT INTO recibo_entrega (idactaentrega, enproceso) VALUES (1, true)"));
        second = std::make_unique<OtherClerk>(p_, [&](db::Connection &c, RecordingUi &ui) {
            result = MonthInit::run(c, ui, MonthInit::Origin::WorkMonthDialog);
        });
        QVERIFY(second->waitsForLock());
        first.commit();
    }
    second->finish();
    QCOMPARE(result, MonthInit::Result::Refused);
    QCOMPARE(second->ui.messages,
             QStringList{QStringLiteral("Existen Entregas de Recibos en Proceso. Debe culminar esta operación.")});
    QCOMPARE(snapshot(p_, tables), before);
}

namespace {
// The marked contracts of one connection, as its right-hand list shows them.
QString markedOf(db::Connection &c)
{
    // Queried on the given connection, so it shows only that connection's marks. The result is
    // contract:route pairs in the query's row order, joined by spaces, or an empty string when
    // there are none.
    const db::Result r = c.query(billing::markedContractsSql());
    QStringList out;
    for (int i = 0; i < r.rows(); ++i)
        out << r.text(i, r.column(QStringLiteral("contrato"))) + QLatin1Char(':')
                   + r.text(i, r.column(QStringLiteral("idruta")));
    return out.join(QLatin1Char(' '));
}
} // namespace

// The target route removed while the clerk waited: refused, nothing moves, the marks stay.
void TstTwoClerks::routeGoneWhileWaiting()
{
    QString marks;
    std::unique_ptr<OtherClerk> second;
    {
        data::OfficeTransaction first(conn_);
        // The deletion reaches the second clerk only after commit, so the clerk has already marked
        // and started moving when it takes the lock.
        conn_.exec(QStringLiteral("DELETE FROM ruta WHERE idruta = 4"));
        second = std::make_unique<OtherClerk>(p_, [&marks](db::Connection &c, RecordingUi &) {
            billing::RouteChange rc(c);
            rc.start();
            rc.mark({101, 102}, true);
            try {
                rc.moveMarked(QStringLiteral("4"));
            } catch (const db::Error &) {
                // Read on the same connection before rethrowing, so these are the marks left after
                // the refused move.
                marks = markedOf(c);
                // Rethrowing lets OtherClerk record the message compared below.
                throw;
            }
        });
        QVERIFY(second->waitsForLock());
        first.commit();
    }
    second->finish();
    QCOMPARE(second->error, QStringLiteral("La ruta de destino no existe."));
    QCOMPARE(marks, QStringLiteral("101:1 102:1"));
    // No contract changed route.
    QCOMPARE(q(QStringLiteral("SELECT string_agg(contrato || ':' || idruta, ' ' ORDER BY contrato) FROM contrato "
                              "WHERE contrato IN (101, 102)")),
             QStringLiteral("101:1 102:1"));
}

// Each clerk marks on his own connection: one opening the window clears none of the other's
// marks, and a move that waited for the office lock takes exactly its own clerk's contracts.
void TstTwoClerks::routeChangeMovesItsOwnMarks()
{
    // This clerk marks 102 and 109 on conn_ before the other opens its window.
    billing::RouteChange mine(conn_);
    mine.start();
    mine.mark({102, 109}, true);
    std::unique_ptr<OtherClerk> second;
    {
        data::OfficeTransaction first(conn_);
        second = std::make_unique<OtherClerk>(p_, [](db::Connection &c, RecordingUi &) {
            billing::RouteChange rc(c);
            // start on another connection must leave conn_'s marks alone.
            rc.start();
            rc.mark({101}, true);
            rc.moveMarked(QStringLiteral("3"));
        });
        QVERIFY(second->waitsForLock());
        first.commit();
    }
    second->finish();
    QCOMPARE(second->error, QString());
    // The marks on conn_ survived the other clerk's start and move.
    QCOMPARE(markedOf(conn_), QStringLiteral("102:1 109:1"));
    // Returns the number moved, only 102 and 109 and not the other clerk's 101.
    QCOMPARE(mine.moveMarked(QStringLiteral("4")), 2);
    // 101 went to route 3 by the other clerk, and 105 was never marked.
    QCOMPARE(q(QStringLiteral("SELECT string_agg(contrato || ':' || idruta, ' ' ORDER BY contrato) FROM contrato "
                              "WHERE contrato IN (101, 102, 105, 109)")),
             QStringLiteral("101:3 102:4 105:1 109:4"));
    // A successful move clears the marks it moved.
    QCOMPARE(markedOf(conn_), QString());
}

QTEST_GUILESS_MAIN(TstTwoClerks)
#include "tst_two_clerks.moc"
