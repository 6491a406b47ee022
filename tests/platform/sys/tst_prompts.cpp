// The prompt seam: a guard puts replacement prompts in place and restores the previous ones.

#include "fakeprompts.h"
#include "platform/sys/prompts.h"

#include <QtTest>

class TstPrompts : public QObject
{
    Q_OBJECT

private slots:
    void guardsNestAndRestore()
    {
        // Kept, to check that leaving both guards restores the real prompts.
        sys::Prompts *real = &sys::prompts();
        testdb::FakePrompts outer, inner;
        {
            sys::ScopedPrompts g1(outer);
            QCOMPARE(&sys::prompts(), static_cast<sys::Prompts *>(&outer));
            {
                sys::ScopedPrompts g2(inner);
                inner.answers << false;
                QVERIFY(!sys::prompts().ask(nullptr, QStringLiteral("¿Seguro?")));
                // With its queue of answers empty, the fake answers yes.
                QVERIFY(sys::prompts().ask(nullptr, QStringLiteral("¿Otra vez?"))); // queue empty: default
            }
            QCOMPARE(&sys::prompts(), static_cast<sys::Prompts *>(&outer));
            sys::prompts().inform(nullptr, QStringLiteral("Hecho"));
        }
        QCOMPARE(&sys::prompts(), real);
        // Each fake records only what was asked or told while its own guard was innermost.
        QCOMPARE(inner.questions, (QStringList{"¿Seguro?", "¿Otra vez?"}));
        QCOMPARE(outer.messages, QStringList{"Hecho"});
        QVERIFY(inner.messages.isEmpty());
    }
};

QTEST_MAIN(TstPrompts)
#include "tst_prompts.moc"
