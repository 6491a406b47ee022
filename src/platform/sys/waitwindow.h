#pragma once

#include "platform/sys/scopedvalue.h"

#include <QPointer>
#include <QWidget>

namespace sys {

// The wait window any layer can show and hide without knowing its class: the application (and a
// test) registers it for as long as this guard lives; the one registered before comes back after.
class ScopedWaitWindow : ScopedValue<QPointer<QWidget>>
{
public:
    explicit ScopedWaitWindow(QWidget *window);
};

QWidget *waitWindow();

// Shows the wait window on top and paints it at once (before the long work that follows).
// Nothing happens when no window is registered.
void showWaitWindow();
void hideWaitWindow();

} // namespace sys
