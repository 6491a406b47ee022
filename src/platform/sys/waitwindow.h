#pragma once

class QWidget;

namespace sys {

// The application registers its wait window here; any layer can then show and hide it
// without knowing the window's class.
void setWaitWindow(QWidget *window);
QWidget *waitWindow();

// Shows the wait window on top and paints it at once (before the long work that follows).
// Nothing happens when no window is registered.
void showWaitWindow();
void hideWaitWindow();

// Shows the wait window for its lifetime: hidden again however the scope is left.
class ScopedWait
{
public:
    ScopedWait() { showWaitWindow(); }
    ~ScopedWait() { hideWaitWindow(); }
    ScopedWait(const ScopedWait &) = delete;
    ScopedWait &operator=(const ScopedWait &) = delete;
};

} // namespace sys
