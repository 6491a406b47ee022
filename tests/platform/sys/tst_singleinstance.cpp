#include "childmain.h"
#include "platform/sys/singleinstance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <unistd.h>

// The test program doubles as the second copy: run with "--try DIR" it tries the guard and
// answers through its exit code; with "--hold DIR" it takes the guard and waits to be killed.
namespace {

int childMain(char *argv[])
{
    const QString mode = QString::fromLocal8Bit(argv[1]);
    sys::SingleInstance guard(QStringLiteral("Tornak"), QString::fromLocal8Bit(argv[2]));
    const bool first = guard.acquire();
    if (mode == QLatin1String("--try"))
        return first ? 0 : 1;
    std::printf(first ? "held\n" : "refused\n");
    std::fflush(stdout);
    if (!first)
        return 1;
    for (;;)
        QThread::sleep(1);
}

} // namespace

class TstSingleInstance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // 0: the child got the guard, 1: refused.
    int tryInChild()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--try"), m_dir.path()});
        if (!child.waitForFinished(10000))
            return -1;
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    }

    bool startHolder(QProcess &holder)
    {
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), m_dir.path()});
        if (!holder.waitForStarted(10000))
            return false;
        while (!holder.canReadLine()) {
            if (!holder.waitForReadyRead(10000))
                return false;
        }
        return holder.readLine().trimmed() == "held";
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
    }

    void secondCopyInAnotherProcessIsRefused()
    {
        sys::SingleInstance guard(QStringLiteral("Tornak"), m_dir.path());
        QVERIFY(guard.acquire());
        QVERIFY(guard.lockError().isEmpty());
        QCOMPARE(tryInChild(), 1);
        guard.release();
        QCOMPARE(tryInChild(), 0);
    }

    void secondGuardInTheSameProcessIsRefused()
    {
        sys::SingleInstance first(QStringLiteral("Tornak"), m_dir.path());
        sys::SingleInstance second(QStringLiteral("Tornak"), m_dir.path());
        QVERIFY(first.acquire());
        QVERIFY(!second.acquire());
        QVERIFY(!second.isHeld());
        // A different name is a different guard.
        sys::SingleInstance other(QStringLiteral("Otro"), m_dir.path());
        QVERIFY(other.acquire());
    }

    void killedHolderReleasesTheGuard()
    {
        QProcess holder;
        QVERIFY(startHolder(holder));
        sys::SingleInstance guard(QStringLiteral("Tornak"), m_dir.path());
        QVERIFY(!guard.acquire());
        QCOMPARE(tryInChild(), 1);

        holder.kill(); // SIGKILL: no clean-up code of the holder runs
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(holder.exitStatus(), QProcess::CrashExit);

        QVERIFY(guard.acquire());
        QCOMPARE(tryInChild(), 1);
    }

    void childProcessesDoNotKeepTheGuard()
    {
        sys::SingleInstance guard(QStringLiteral("Tornak"), m_dir.path());
        QVERIFY(guard.acquire());
        // A long-running child started while the guard is held (as the dump tools are)...
        QProcess sleeper;
        sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(sleeper.waitForStarted());
        // ...does not hold it once the program itself lets go.
        guard.release();
        QCOMPARE(tryInChild(), 0);
        sleeper.kill();
        sleeper.waitForFinished();
    }

    void unusableFolderDoesNotBlockTheStart()
    {
        sys::SingleInstance guard(QStringLiteral("Tornak"), m_dir.filePath(QStringLiteral("no/existe")));
        QVERIFY(guard.acquire());
        QVERIFY(!guard.lockError().isEmpty());
    }

    void defaultFolderIsPrivateToTheUser()
    {
        const QString folder = sys::SingleInstance::defaultFolder();
        QVERIFY(!folder.isEmpty());
        QFileInfo info(folder);
        QVERIFY(info.isDir());
        QCOMPARE(info.ownerId(), uint(::getuid()));
        QCOMPARE(sys::SingleInstance::alreadyRunningMessage(), QStringLiteral("El programa ya está corriendo ..."));
    }
};

int main(int argc, char *argv[])
{
    return testdb::mainOrChild<TstSingleInstance, QCoreApplication>(argc, argv, 3, {"--try", "--hold"}, childMain);
}

#include "tst_singleinstance.moc"
