#include "platform/sys/waitwindow.h"

#include <QCoreApplication>

namespace sys {

namespace {
QPointer<QWidget> &registered()
{
    static QPointer<QWidget> window;
    return window;
}
} // namespace

ScopedWaitWindow::ScopedWaitWindow(QWidget *window) : ScopedValue(registered(), window) {}

QWidget *waitWindow()
{
    return registered().data();
}

void showWaitWindow()
{
    QWidget *window = registered().data();
    if (!window)
        return;
    window->show();
    window->raise();
    window->repaint();
    // A window just shown is not mapped until events run; let them (but no input) through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void hideWaitWindow()
{
    if (QWidget *window = registered().data())
        window->hide();
}

} // namespace sys
