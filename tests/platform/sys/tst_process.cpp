/*
 * Tests sys::Process::run, which starts a program with a list of arguments and optional Options
 * and returns a ProcessResult. That result carries started, crashed, exitCode, both output streams
 * and errorText. Each slot runs a small shell command or utility and checks one rule: exit code
 * and streams kept apart, environment given only to the child, arguments passed without a shell,
 * the working folder, Spanish reasons when a start fails, a kill counted as a crash, events served
 * while waiting, large output, and no input. The test program also runs as a child: with "--waits"
 * it runs a long tool, so toolEndsWithTheProgram can kill it and watch the tool.
 */
#include "childmain.h"
#include "platform/sys/process.h"
#include "platform/sys/spanish.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>

#include <csignal>
#include <sys/types.h>

namespace {

// An unreadable file gives an empty array, which toLongLong turns into 0, so the caller's "tool >
// 0" check fails instead of using a bogus id.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The test program doubles as a program killed while its tool runs: "--waits MARK" runs a tool
// that writes its process id to MARK and then waits for five minutes.
int waitsForTool(char *argv[])
{
    const QString mark = QString::fromLocal8Bit(argv[2]);
    // With -c, the word after the script becomes $0, so $0 is the mark. The id goes to "$0.tmp"
    // and is then renamed, so the parent, which polls for the mark, never reads a half-written
    // number. exec makes sleep take over the shell's process, so the id written is the tool that
    // keeps running.
    sys::Process::run(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0\" && exec sleep 300"), mark});
    return 0;
}

} // namespace

class TstProcess : public QObject
{
    Q_OBJECT

    static QString sh() { return QStringLiteral("/bin/sh"); }

private slots:
    // A normal exit with code 3 still counts as not succeeded. The two echo lines show that
    // standard output and standard error are collected separately.
    void exitCodeAndErrorOutputAreReturned()
    {
        const sys::ProcessResult r = sys::Process::run(
            sh(), {QStringLiteral("-c"), QStringLiteral("echo salida; echo 'fallo del volcado' >&2; exit 3")});
        QVERIFY(r.started);
        QVERIFY(!r.crashed);
        QCOMPARE(r.exitCode, 3);
        QVERIFY(!r.succeeded());
        QCOMPARE(r.standardOutput, QByteArray("salida\n"));
        QCOMPARE(r.standardError, QByteArray("fallo del volcado\n"));
    }

    void environmentReachesOnlyTheChild()
    {
        // Cleared first, so the check at the end proves run did not set the variable in this
        // process.
        qunsetenv("PGPASSWORD");
        sys::Process::Options options;
        options.environment.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("tq618#+="));
        const sys::ProcessResult r = sys::Process::run(
            sh(), {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$PGPASSWORD\"; printf '%s' \"$HOME\" >&2")},
            options);
        QVERIFY(r.succeeded());
        QCOMPARE(r.standardOutput, QByteArray("tq618#+="));
        // The rest of the program's environment is inherited.
        QCOMPARE(r.standardError, qgetenv("HOME"));
        QVERIFY(!qEnvironmentVariableIsSet("PGPASSWORD"));
    }

    // Each row is text a shell would act on. Through a shell, "$(touch hecho)" or "x; touch hecho"
    // would create hecho, and "*usuario*" could expand to file names. The empty row must still
    // print "[]".
    void argumentsArePassedVerbatim_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("blanks") << QStringLiteral("Salva Tornak 5_3_26.slv");
        QTest::newRow("quotes") << QStringLiteral("a\"b'c");
        QTest::newRow("command substitution") << QStringLiteral("$(touch hecho)");
        QTest::newRow("separator") << QStringLiteral("x; touch hecho");
        QTest::newRow("pattern") << QStringLiteral("*usuario*");
        QTest::newRow("accents") << QStringLiteral("Año_Señal");
        QTest::newRow("empty") << QString();
    }

    void argumentsArePassedVerbatim()
    {
        QFETCH(QString, argument);
        QTemporaryDir dir;
        sys::Process::Options options;
        options.workingDirectory = dir.path();
        const sys::ProcessResult r =
            sys::Process::run(QStringLiteral("printf"), {QStringLiteral("[%s]"), argument}, options);
        QVERIFY2(r.succeeded(), qPrintable(r.errorText));
        QCOMPARE(QString::fromUtf8(r.standardOutput), QStringLiteral("[%1]").arg(argument));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("hecho"))));
    }

    void runsInTheGivenOrCurrentFolder()
    {
        QTemporaryDir dir;
        sys::Process::Options options;
        options.workingDirectory = dir.path();
        sys::ProcessResult r = sys::Process::run(QStringLiteral("pwd"), {}, options);
        // Compared as canonical paths, because the temporary path may reach the folder through a
        // symbolic link.
        QCOMPARE(QDir(QString::fromLocal8Bit(r.standardOutput.trimmed())).canonicalPath(),
                 QDir(dir.path()).canonicalPath());

        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        r = sys::Process::run(QStringLiteral("pwd"), {});
        // The old folder is put back before comparing, so a failed comparison does not leave the
        // test in the temporary folder.
        QDir::setCurrent(before);
        QCOMPARE(QDir(QString::fromLocal8Bit(r.standardOutput.trimmed())).canonicalPath(),
                 QDir(dir.path()).canonicalPath());
    }

    void missingProgramIsReportedNotRun()
    {
        const sys::ProcessResult r =
            sys::Process::run(QStringLiteral("/no/existe/pg_dump"), {QStringLiteral("-v")});
        QVERIFY(!r.started);
        QVERIFY(!r.succeeded());
        // The message names the program and gives the reason in Spanish: "No se pudo ejecutar el
        // programa %1: %2".
        QCOMPARE(r.errorText, QStringLiteral("No se pudo ejecutar el programa /no/existe/pg_dump: no existe el fichero"));

        // A folder, a file without the right to run it and one the system cannot run: the reason in
        // Spanish, no system call's name, none of the C library's English.
        QTemporaryDir dir;
        QFile text(dir.filePath(QStringLiteral("pg_restore")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.close();
        QFile garbage(dir.filePath(QStringLiteral("pg_dump")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // Sixty-four zero bytes with the owner's execute right form neither a binary nor a script,
        // so the system refuses them with a format error.
        QVERIFY(garbage.write(QByteArray(64, '\0')) == 64);
        garbage.close();
        QVERIFY(garbage.setPermissions(garbage.permissions() | QFile::ExeOwner));
        const QString formatError = sys::reasonText(QStringLiteral("Exec format error"));
        QVERIFY(formatError != QLatin1String("Exec format error"));
        const struct {
            QString program, reason;
        } cases[] = {{dir.path(), QStringLiteral("es una carpeta")},
                     {text.fileName(), QStringLiteral("no tiene permiso de ejecución")},
                     {garbage.fileName(), formatError}};
        for (const auto &c : cases) {
            const sys::ProcessResult f = sys::Process::run(c.program, {});
            QVERIFY(!f.started);
            QCOMPARE(f.errorText, QStringLiteral("No se pudo ejecutar el programa %1: %2").arg(c.program, c.reason));
        }

        // An empty program name is not started either.
        QVERIFY(!sys::Process::run(QString(), {}).started);
    }

    void killedProgramIsACrash()
    {
        // The shell kills itself with signal 9, so the exit is abnormal rather than a plain exit
        // code.
        const sys::ProcessResult r =
            sys::Process::run(sh(), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")});
        QVERIFY(r.started);
        QVERIFY(r.crashed);
        QVERIFY(!r.succeeded());
        QVERIFY(!r.errorText.isEmpty());
    }

    void eventsRunWhileWaiting()
    {
        bool fired = false;
        // The timer fires at 50 ms, during the 0.6 s sleep. It can only fire if run keeps serving
        // events while it waits.
        QTimer::singleShot(50, [&fired] { fired = true; });
        sys::Process::Options options;
        options.pollInterval = 100;
        const sys::ProcessResult r =
            sys::Process::run(QStringLiteral("sleep"), {QStringLiteral("0.6")}, options);
        QVERIFY(r.succeeded());
        QVERIFY(fired);
    }

    void largeOutputDoesNotStallTheChild()
    {
        // More than any pipe holds: the child would block forever if nobody read it.
        const sys::ProcessResult r = sys::Process::run(
            sh(), {QStringLiteral("-c"), QStringLiteral("head -c 3000000 /dev/zero >&2; head -c 1000000 /dev/zero")});
        QVERIFY(r.succeeded());
        QCOMPARE(r.standardError.size(), 3000000);
        QCOMPARE(r.standardOutput.size(), 1000000);
    }

    // Killed while its tool runs, the program takes the tool with it.
    void toolEndsWithTheProgram()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString mark = tmp.filePath(QStringLiteral("tool"));
        QProcess program;
        // This same program is started with "--waits mark", which main hands to waitsForTool.
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--waits"), mark});
        QVERIFY(program.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 30000);
        const pid_t tool = pid_t(readFile(mark).trimmed().toLongLong());
        QVERIFY(tool > 0);
        // If a check fails, the guard still kills the tool, so no five-minute sleep outlives the
        // test.
        const auto stop = qScopeGuard([&] {
            if (testdb::running(tool))
                ::kill(tool, SIGKILL);
        });
        QVERIFY(testdb::running(tool));
        // QProcess::kill sends SIGKILL, so the program cannot clean up. The tool must still end.
        program.kill();
        QVERIFY(program.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!testdb::running(tool), 30000);
    }

    void childReadsNoInput()
    {
        // A tool that asks for input gets end of file at once instead of waiting for ever.
        const sys::ProcessResult r = sys::Process::run(
            sh(), {QStringLiteral("-c"), QStringLiteral("if read linea; then exit 1; else exit 7; fi")});
        QCOMPARE(r.exitCode, 7);
    }
};

int main(int argc, char *argv[])
{
    return testdb::mainOrChild<TstProcess, QCoreApplication, QCoreApplication>(argc, argv, 3, {"--waits"}, waitsForTool);
}
#include "tst_process.moc"
