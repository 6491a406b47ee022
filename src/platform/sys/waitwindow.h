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

} // namespace sys
