#pragma once

#include "platform/sys/scopedvalue.h"

#include <QString>

class QWidget;

namespace sys {

// Stand-in for the program's help file: windows carry integer help contexts; asking for
// help says that no help is available here, naming the context.
class Help
{
public:
    static QString helpFile();

    // Shows the help of one context through the prompts (prompts().help).
    static void showContext(int context, QWidget *parent = nullptr);
    static QString messageFor(int context);

    // Help context of a window: stored on the widget, found on it or its nearest parent
    // that has one; 0 when none has.
    static void setContext(QWidget *widget, int context);
    static int context(const QWidget *widget);

    // F1 in the window shows the help of the focused widget's context.
    static void installF1(QWidget *window);
};

// While it lives, Help::helpFile() is `file` (the program holds one from its start).
class ScopedHelpFile : ScopedValue<QString>
{
public:
    explicit ScopedHelpFile(const QString &file);
};

} // namespace sys
