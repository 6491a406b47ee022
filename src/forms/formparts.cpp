/*
 * Shared building blocks of the forms. It provides a bottom bar with an accept button and a second
 * button, a helper that adds buttons without making any of them the default on focus, and a switch
 * that moves a data grid between cell editing and row selection. It also provides a modal show for
 * a window that may be asked to show again while its exec() is still running.
 */
#include "forms/formparts.h"

#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace forms {

std::tuple<QFrame *, QWidget *, QPushButton *, QPushButton *> makeButtonBar(QWidget *parent,
                                                                            const QString &otherCaption)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *bar = new QHBoxLayout(panel);
    // The stretch pushes the button group to the right edge of the panel.
    bar->addStretch();
    auto *buttons = new QWidget(panel);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    auto *accept = new QPushButton(QStringLiteral("&Aceptar"), buttons);
    accept->setObjectName(QStringLiteral("BitBtn1"));
    auto *other = new QPushButton(otherCaption, buttons);
    other->setObjectName(QStringLiteral("BitBtn2"));
    addButtons(row, {accept, other});
    bar->addWidget(buttons);
    return {panel, buttons, accept, other};
}

void addButtons(QBoxLayout *row, std::initializer_list<QPushButton *> buttons)
{
    for (QPushButton *b : buttons) {
        // Without this, a push button in a dialog becomes the default button when it gets the
        // focus and reacts to Enter.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
}

void editInGrid(db::DBGrid *grid, bool on)
{
    // Editing turns off row and multiple selection and lets Tab move between cells; leaving edit
    // mode restores both.
    grid->setEditing(on);
    grid->setRowSelect(!on);
    grid->setMultiSelect(!on);
    grid->setTabKeyNavigation(on);
}

void showKeptModal(QDialog &window, const std::function<void()> &prepare, std::function<void()> afterClose)
{
    static const char *const showing = "tornakShowing";
    // The property marks a window whose exec() is running, so a second call only brings it to the
    // front instead of nesting another exec().
    if (window.property(showing).toBool()) {
        // Its exec() is still on the stack, under the preview's wait; the window keeps its modality.
        window.show();
        window.raise();
        window.activateWindow();
        return;
    }
    if (prepare)
        prepare();
    // Modal for good: an exec() that ends while the window shows again leaves it modal, so that its
    // closing frees the main window.
    window.setModal(true);
    window.setProperty(showing, true);
    QPointer<QDialog> alive(&window);
    {
        // Done clears the mark when exec() returns, including when it exits by an exception. Its
        // QPointer skips the reset if the window has been deleted.
        struct Done {
            QPointer<QDialog> window;
            ~Done()
            {
                if (window)
                    window->setProperty(showing, false);
            }
        } done{alive};
        window.exec();
    }
    if (!afterClose)
        return;
    // If the window is visible again after exec() ended, afterClose waits for its next finished
    // signal and runs once; otherwise it runs immediately.
    if (alive && alive->isVisible())
        QObject::connect(alive, &QDialog::finished, alive, [afterClose](int) { db::guard(afterClose); },
                         Qt::SingleShotConnection);
    else
        afterClose();
}

} // namespace forms
