/*
 * Keeps the help file name in a function-local static that ScopedHelpFile sets for its own
 * lifetime, and stores integer help contexts as a dynamic property on widgets. Help::context walks
 * up the parent chain to the nearest widget that has one. installF1 binds the standard help key of
 * each window to a message sent through prompts().
 */
#include "platform/sys/help.h"

#include <QApplication>
#include "platform/sys/prompts.h"
#include <QShortcut>
#include <QVariant>
#include <QWidget>

namespace sys {

namespace {
constexpr const char *kContextProperty = "tornakHelpContext";

QString &helpFileName()
{
    static QString name;
    return name;
}
} // namespace

ScopedHelpFile::ScopedHelpFile(const QString &file) : ScopedValue(helpFileName(), file) {}

QString Help::helpFile()
{
    return helpFileName();
}

QString Help::messageFor(int context)
{
    // An empty name, as before any ScopedHelpFile exists, falls back to the default file name in
    // the message.
    const QString file = helpFileName().isEmpty() ? QStringLiteral("Tornak.hlp") : helpFileName();
    return QStringLiteral("La ayuda no está disponible en este sistema (%1, tema %2).").arg(file).arg(context);
}

void Help::showContext(int context, QWidget *parent)
{
    prompts().help(parent, QStringLiteral("Ayuda"), messageFor(context));
}

void Help::setContext(QWidget *widget, int context)
{
    if (widget)
        widget->setProperty(kContextProperty, context);
}

int Help::context(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kContextProperty);
        if (v.isValid())
            return v.toInt();
    }
    return 0;
}

void Help::installF1(QWidget *window)
{
    if (!window)
        return;
    auto *shortcut = new QShortcut(QKeySequence::HelpContents, window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [window] {
        QWidget *focus = QApplication::focusWidget();
        // With no focus, or focus in another window, the window's own context is used.
        const QWidget *from = (focus && window->isAncestorOf(focus)) ? focus : window;
        showContext(context(from), window);
    });
}

} // namespace sys
