// A hook of the program: only a guard sets it, guards nest, and each puts back what was there, also
// when the scope is left by an exception (a failed check).

#include "platform/sys/hook.h"

#include <QtTest>

#include <stdexcept>

class TstHook : public QObject
{
    Q_OBJECT

private slots:
    void guardsNestAndRestore()
    {
        sys::Hook<void(int)> told;
        sys::Hook<int(int)> twice;
        QStringList heard;
        told(1);   // unset: nothing happens
        QVERIFY(!told);
        {
            sys::Hook<void(int)>::Scoped outer(told, [&](int n) { heard << QStringLiteral("outer %1").arg(n); });
            sys::Hook<int(int)>::Scoped doubled(twice, [](int n) { return 2 * n; });
            told(2);
            try {
                sys::Hook<void(int)>::Scoped inner(told, [&](int n) { heard << QStringLiteral("inner %1").arg(n); });
                told(3);
                throw std::runtime_error("check failed");
            } catch (const std::runtime_error &) {
            }
            told(4);
            QCOMPARE(twice(21), 42);
        }
        QVERIFY(!told && !twice);
        told(5);
        QCOMPARE(heard, (QStringList{"outer 2", "inner 3", "outer 4"}));
    }
};

QTEST_MAIN(TstHook)
#include "tst_hook.moc"
