#include "platform/sys/process.h"

#include "platform/sys/spanish.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace sys {

namespace {

// Why a program did not start, in Spanish: Qt's text names the system call ("execvp: ...") and
// follows the C library's language.
QString startFailure(const QString &program, const QProcess &process)
{
    const QFileInfo info(program);
    if (program.contains(QLatin1Char('/'))) {
        if (!info.exists())
            return QStringLiteral("no existe el fichero");
        if (info.isDir())
            return QStringLiteral("es una carpeta");
        if (!info.isExecutable())
            return QStringLiteral("no tiene permiso de ejecución");
    }
    QString reason = process.errorString();
    reason.remove(QRegularExpression(QStringLiteral("^[a-z_]+: ")));
    return reasonText(reason);
}

} // namespace

ProcessResult Process::run(const QString &program, const QStringList &arguments)
{
    return run(program, arguments, Options());
}

ProcessResult Process::run(const QString &program, const QStringList &arguments,
                           const Options &options)
{
    ProcessResult result;
    if (program.isEmpty()) {
        result.errorText = QStringLiteral("No se indicó el programa a ejecutar.");
        return result;
    }

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = options.environment.cbegin(); it != options.environment.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(options.workingDirectory.isEmpty() ? QDir::currentPath()
                                                                   : options.workingDirectory);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The program ends with ours: killed, we leave no tool behind finishing its work alone.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });

    // Child output is collected as it comes so a talkative program never blocks on a full pipe.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                     [&] { result.standardOutput += process.readAllStandardOutput(); });
    QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                     [&] { result.standardError += process.readAllStandardError(); });

    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(-1)) {
        result.errorText = QStringLiteral("No se pudo ejecutar el programa %1: %2")
                               .arg(QDir::toNativeSeparators(program), startFailure(program, process));
        return result;
    }
    result.started = true;
    process.closeWriteChannel(); // the child reads an empty input, it never waits on us

    const QEventLoop::ProcessEventsFlags flags =
        options.excludeUserInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
    const int interval = qMax(10, options.pollInterval);
    while (!process.waitForFinished(interval)) {
        if (process.state() == QProcess::NotRunning)
            break;
        QCoreApplication::processEvents(flags);
    }
    // Once more after the end, as the window may not have been painted in the last interval.
    QCoreApplication::processEvents(flags);

    result.standardOutput += process.readAllStandardOutput();
    result.standardError += process.readAllStandardError();
    if (process.exitStatus() == QProcess::CrashExit) {
        result.crashed = true;
        result.errorText = QStringLiteral("El programa %1 terminó de forma anormal.")
                               .arg(QDir::toNativeSeparators(program));
    } else {
        result.exitCode = process.exitCode();
    }
    if (options.beepWhenDone && qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
    return result;
}

} // namespace sys
