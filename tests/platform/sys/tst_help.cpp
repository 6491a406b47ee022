/*
 * Tests the help lookup through fake prompts. Before each test, init creates a fresh Shown, which
 * records the parent, title and text of the last help shown, and a help file guard naming
 * Tornak.hlp. The tests expect the help text to name the file and the numeric context, a
 * ScopedHelpFile to override the file only within its scope, and a context set on a window to pass
 * to its child widgets unless a child has its own. With F1 installed on a window, pressing it
 * shows the context of the widget that holds focus.
 */
#include "fakeprompts.h"
#include "platform/sys/help.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

class TstHelp : public QObject
{
    Q_OBJECT

    // The last help shown through the prompts, in force while it lives.
    struct Shown : testdb::FakePrompts
    {
        QWidget *parent = nullptr;
        QString title;
        QString text;
        int count = 0;
        // Declared last, so the prompts guard is built after the fields it fills and is removed
        // first when Shown goes away.
        sys::ScopedPrompts guard{*this};
        void help(QWidget *p, const QString &t, const QString &x) override
        {
            parent = p;
            title = t;
            text = x;
            ++count;
        }
    };
    // init emplaces and cleanup resets these, so no recorded help or file name carries over from
    // one test to the next.
    std::optional<Shown> m_shown;   // one per test function
    std::optional<sys::ScopedHelpFile> m_file;

    // A window with two edits, `edit` then `own` in the tab order.
    struct TwoEdits
    {
        QWidget window;
        QLineEdit *edit = new QLineEdit(&window);
        QLineEdit *own = new QLineEdit(&window);
        TwoEdits()
        {
            auto *layout = new QVBoxLayout(&window);
            layout->addWidget(edit);
            layout->addWidget(own);
        }
    };

private slots:
    void init()
    {
        m_shown.emplace();
        m_file.emplace(QStringLiteral("Tornak.hlp"));
    }

    void cleanup()
    {
        // The help file guard goes first, the reverse of the order in which init made them.
        m_file.reset();
        m_shown.reset();
    }

    void showContextNamesFileAndContext()
    {
        QWidget window;
        sys::Help::showContext(1136, &window);
        QCOMPARE(m_shown->count, 1);
        QCOMPARE(m_shown->parent, &window);
        QCOMPARE(m_shown->title, QStringLiteral("Ayuda"));
        QVERIFY2(m_shown->text.contains(QStringLiteral("no está disponible")), qPrintable(m_shown->text));
        QVERIFY(m_shown->text.contains(QLatin1String("Tornak.hlp")));
        QVERIFY(m_shown->text.contains(QLatin1String("1136")));
    }

    // A guard names another help file for its scope only.
    void helpFileOfAGuard()
    {
        {
            const sys::ScopedHelpFile otro(QStringLiteral("Otro.hlp"));
            QVERIFY(sys::Help::messageFor(7).contains(QLatin1String("Otro.hlp")));
        }
        QVERIFY(sys::Help::messageFor(7).contains(QLatin1String("Tornak.hlp")));
        m_file.reset();
        // With the test's own guard gone, no help file is named at all.
        QCOMPARE(sys::Help::helpFile(), QString());
    }

    void contextIsInheritedFromTheWindow()
    {
        TwoEdits w;
        auto &[window, edit, own] = w;
        QCOMPARE(sys::Help::context(edit), 0);
        sys::Help::setContext(&window, 45);
        sys::Help::setContext(own, 1088);
        QCOMPARE(sys::Help::context(&window), 45);
        QCOMPARE(sys::Help::context(edit), 45);
        QCOMPARE(sys::Help::context(own), 1088);
        // A null widget has context 0, as does a widget with no context set on it or above it.
        QCOMPARE(sys::Help::context(nullptr), 0);
    }

    void f1ShowsTheFocusedWidgetsContext()
    {
        TwoEdits w;
        auto &[window, edit, own] = w;
        sys::Help::setContext(&window, 45);
        sys::Help::setContext(own, 1088);
        sys::Help::installF1(&window);
        window.show();
        window.activateWindow();
        // Key clicks reach the edits only once the window is really active.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F1);
        QCOMPARE(m_shown->count, 1);
        QVERIFY(m_shown->text.contains(QLatin1String("45")));

        own->setFocus();
        QTest::keyClick(own, Qt::Key_F1);
        QCOMPARE(m_shown->count, 2);
        QVERIFY(m_shown->text.contains(QLatin1String("1088")));
    }
};

QTEST_MAIN(TstHelp)
#include "tst_help.moc"
