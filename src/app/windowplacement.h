#pragma once
// Placing the program's own small windows: shown and painted at once, centred.

#include <Qt>

class QWidget;

namespace app {

// Frame of the small windows without border icons.
constexpr Qt::WindowFlags kNoBorderIcons = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Shows a window that was just created and paints it at once, before long work follows.
void showAndPaint(QWidget *window);

// Centres `window` on `over` (its screen when `over` is null).
void centreWindow(QWidget *window, const QWidget *over);

} // namespace app
