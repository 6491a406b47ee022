#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace sys {

struct ProcessResult
{
    bool started = false;   // false: the program could not be run at all
    bool crashed = false;   // ended by a signal
    int exitCode = -1;      // valid when started and not crashed
    QString errorText;      // Spanish description when not started or crashed
    QByteArray standardOutput;
    QByteArray standardError;

    bool succeeded() const { return started && !crashed && exitCode == 0; }
};

// Runs an external program and waits for it on the calling (window) thread, letting window
// events through meanwhile. The program gets its arguments as a list: nothing goes through a
// shell, so no argument text is ever interpreted. The program is ended (SIGKILL) when the thread
// that started it ends: a killed clerk's program leaves no tool running on.
class Process
{
public:
    struct Options
    {
        // Added to (or replacing in) the program's own environment, for the child only.
        QMap<QString, QString> environment;
        // Empty: the current working folder.
        QString workingDirectory;
        // How often window events are let through while waiting (milliseconds).
        int pollInterval = 1000;
        // Keep keyboard and mouse input queued while waiting, so no other action can start
        // in the middle; painting and timers still run.
        bool excludeUserInput = true;
        // Sound the default beep when the program has ended.
        bool beepWhenDone = false;
    };

    static ProcessResult run(const QString &program, const QStringList &arguments,
                             const Options &options);
    static ProcessResult run(const QString &program, const QStringList &arguments);
};

} // namespace sys
