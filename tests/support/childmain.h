#pragma once
// main() of a test program that also runs as its own child process (a second copy, a second clerk).

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <initializer_list>
#include <type_traits>

namespace testdb {

// A child that needs no application object.
struct NoApplication {
    NoApplication(int &, char **) {}
};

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
    T test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace testdb
