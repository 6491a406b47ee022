/*
 * Key-preview and focus helpers for the record forms. KeyPreview installs an application-wide
 * event filter. It passes each key event of one window to a callback once, at the first widget
 * that receives it, together with the control that has the focus. The focus helpers walk the tab
 * chain and post moves to run after the current event; the remaining predicates classify widgets
 * for the key handlers.
 */
#include "forms/formkeys.h"

#include "platform/db/dbwidgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QWidget>

namespace forms {

KeyPreview::KeyPreview(QWidget *window, Handler fn) : QObject(window), window_(window), fn_(std::move(fn))
{
    // An application-level filter sees the event at every widget it is delivered to, including
    // each parent it propagates to. eventFilter reduces those deliveries to one call per event.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    // The filter is removed with the object, which is a child of the window and is destroyed along
    // with it.
    qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *obj, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *w = qobject_cast<QWidget *>(obj);
    if (!w || !window_ || w->window() != window_)
        return false;
    // Keys travel up from the focused control to its parents: take each event at its first stop.
    if (event == last_ && lastReceiver_ && w != lastReceiver_ && w->isAncestorOf(lastReceiver_))
        return false;
    // A key sent straight to a control that has not the focus counts as that control's.
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == window_ && w != focus && w->isAncestorOf(focus))
        return false;
    // When the focus lies outside this widget, the receiving widget stands in as the focused
    // control passed to the handler.
    if (!focus || focus->window() != window_ || !w->isAncestorOf(focus))
        focus = w;
    // When a line edit leaves a key unhandled, Qt resends the same event object to its parent
    // frame. Remembering the event and its receiver here lets that repeat be recognised and
    // skipped.
    last_ = event;
    lastReceiver_ = w;
    // last_ is cleared on the next pass of the event loop, so a later event that reuses the same
    // address is not mistaken for this one.
    QMetaObject::invokeMethod(this, [this] { last_ = nullptr; }, Qt::QueuedConnection);
    fn_(static_cast<QKeyEvent *>(event), focus ? focus : w);
    return false;
}

KeyPreview *previewKeyPresses(QWidget *window, KeyPreview::Handler fn)
{
    return new KeyPreview(window, [fn = std::move(fn)](QKeyEvent *e, QWidget *focus) {
        if (e->type() == QEvent::KeyPress)
            fn(e, focus);
    });
}

bool takePreviewKeys(QKeyEvent *e, bool enterToo)
{
    if (e->key() != Qt::Key_Escape && !(enterToo && isEnterKey(e->key())))
        return false;
    e->accept();
    return true;
}

static bool takesTab(const QWidget *w, const QWidget *window)
{
    // A candidate must belong to the window, accept tab focus, be enabled and be visible within
    // the window; the window itself never qualifies.
    return w && w != window && w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
           w->isVisibleTo(window);
}

QWidget *nextControl(QWidget *window, QWidget *from, bool next)
{
    if (!window)
        return nullptr;
    QWidget *w = from ? from : window;
    // The counter bounds the walk in case the focus chain never comes back to its start.
    for (int guard = 0; guard < 10000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        // Coming back to the start means a full circle found no candidate.
        if (!w || w == from)
            return nullptr;
        if (takesTab(w, window))
            return w;
        // When the walk starts from the window itself, reaching the window again ends the circle.
        if (w == window && !from)
            return nullptr;
    }
    return nullptr;
}

void postFocusMove(QWidget *window, bool next)
{
    QPointer<QWidget> win(window);
    // Queued with the window as context, so the move runs after the current event is handled and
    // is dropped if the window is deleted first.
    QMetaObject::invokeMethod(
        window,
        [win, next] {
            if (!win)
                return;
            QWidget *from = QApplication::focusWidget();
            if (from && from->window() != win)
                return;   // another window (a modal editor) has the focus now
            if (QWidget *to = nextControl(win, from, next))
                to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        },
        Qt::QueuedConnection);
}

bool isLookupCombo(const QWidget *w) { return qobject_cast<const db::DBLookupComboBox *>(w) != nullptr; }
bool isDataCombo(const QWidget *w) { return qobject_cast<const db::DBComboBox *>(w) != nullptr; }
bool isAnyCombo(const QWidget *w) { return qobject_cast<const QComboBox *>(w) != nullptr; }

bool isListOpen(const QWidget *w, bool plainToo)
{
    if (auto *l = qobject_cast<const db::DBLookupComboBox *>(w))
        return l->isListOpen();
    if (auto *c = qobject_cast<const db::DBComboBox *>(w))
        return c->isDroppedDown();
    // A plain combo box counts as open while its popup view is visible.
    if (plainToo)
        if (auto *c = qobject_cast<const QComboBox *>(w))
            return c->view() && c->view()->isVisible();
    return false;
}

bool isMemo(const QWidget *w)
{
    return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

bool isGrid(const QWidget *w)
{
    // Checks the widget and each of its parents, so a widget inside a table view, such as a cell
    // editor, also counts as the grid.
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (qobject_cast<const QTableView *>(p))
            return true;
    return false;
}

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace forms
