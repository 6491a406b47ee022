#pragma once
// main() of a test program that also runs as its own child process (a second copy, a second clerk),
// and what its processes ask of each other.

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <type_traits>

#include <csignal>
#include <sys/types.h>

namespace testdb {

// A child that needs no application object.
struct NoApplication {
    NoApplication(int &, char **) {}
};

// True while process `pid` runs (a zombie, ended but not yet reaped, does not).
inline bool running(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray text = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    const int end = text.lastIndexOf(')');
    return end < 0 || text.mid(end + 2, 1) != "Z";
}

// Runs the test object's functions. An exception out of one fails it (QTest says which) and ends the
// run with a failure, as a return: the program unwinds, its temp folders go with it.
template <class T>
int runTests(int argc, char *argv[])
{
    try {
        T test;
        return QTest::qExec(&test, argc, argv);
    } catch (const std::exception &x) {
        qWarning("Excepción no atendida: %s", x.what());
    } catch (...) {
        qWarning("Excepción no atendida.");
    }
    return 1;
}

// With `childArgc` arguments, the first one of `modes`: `child(argv)` under a ChildApp. Otherwise the
// test object T run as QTEST_MAIN runs it, under App (a QApplication at 96 dpi, or a QCoreApplication).
template <class T, class App, class ChildApp = NoApplication>
int mainOrChild(int argc, char *argv[], int childArgc, std::initializer_list<const char *> modes,
                int (*child)(char *argv[]))
{
    if (argc == childArgc
        && std::any_of(modes.begin(), modes.end(), [&](const char *m) { return qstrcmp(argv[1], m) == 0; })) {
        ChildApp app(argc, argv);
        return child(argv);
    }
    App app(argc, argv);
    if constexpr (!std::is_same_v<App, QCoreApplication>)
        App::setAttribute(Qt::AA_Use96Dpi, true);
    return runTests<T>(argc, argv);
}

} // namespace testdb
