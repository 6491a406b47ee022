#pragma once
// Keyboard conventions shared by the record forms: a key preview that sees a window's keys before
// its controls (without swallowing them) and focus moves posted until the key has been handled.

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace forms {

class KeyPreview : public QObject
{
public:
    // `fn` gets every key press and release meant for a control of `window` (or the window itself).
    using Handler = std::function<void(QKeyEvent *event, QWidget *focus)>;
    KeyPreview(QWidget *window, Handler fn);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;

private:
    QPointer<QWidget> window_;
    Handler fn_;
    const QEvent *last_ = nullptr;     // the event last taken, while it travels up to the parents
    QPointer<QWidget> lastReceiver_;
};

// A key preview of `window` that passes on the key presses alone, as the forms' FormKeyDown.
KeyPreview *previewKeyPresses(QWidget *window, KeyPreview::Handler fn);
// Esc (and with `enterToo` Enter) belong to the key preview: takes them from the dialog's own key
// handling (no reject, no default button). True when the key was taken.
bool takePreviewKeys(QKeyEvent *e, bool enterToo);

// Moves the focus to the next (or previous) control of `window` once the current event is handled.
void postFocusMove(QWidget *window, bool next);
// The control that follows (or precedes) `from` in the tab order of its window; nullptr when none.
QWidget *nextControl(QWidget *window, QWidget *from, bool next);

// A lookup combo box whose list is open or a data-aware combo box dropped down; with `plainToo`
// also a plain combo box whose list shows.
bool isListOpen(const QWidget *w, bool plainToo);
bool isLookupCombo(const QWidget *w);
bool isAnyCombo(const QWidget *w);
bool isDataCombo(const QWidget *w);
bool isMemo(const QWidget *w);
bool isGrid(const QWidget *w);
bool isEnterKey(int key);

} // namespace forms
