/*
 * Shows the program's small windows at once and centres them on another window or on a screen.
 */
#include "app/windowplacement.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace app {

void showAndPaint(QWidget *window)
{
    window->show();
    window->raise();
    window->repaint();
    // Pending paint events run now, so the window appears before long work blocks the loop, while
    // clicks and keys wait.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void centreWindow(QWidget *window, const QWidget *over)
{
    // Sizes the window first, so the centring uses its final frame.
    window->adjustSize();
    QRect area;
    if (over && over->isVisible())
        area = over->frameGeometry();
    else if (QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With no visible `over` and no screen found, `area` stays invalid and the window is not
    // moved.
    if (area.isValid()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(area.center());
        window->move(frame.topLeft());
    }
}

} // namespace app
