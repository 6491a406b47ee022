#pragma once
// Pieces the base windows share.

#include <QString>

#include <functional>
#include <initializer_list>
#include <tuple>

class QBoxLayout;
class QDialog;
class QFrame;
class QPushButton;
class QWidget;

namespace db {
class DBGrid;
}

namespace forms {

// The bar along the bottom of the base dialogs, made inside `parent`: a framed panel (Panel1) holding,
// on the right, a row (Panel4) of "&Aceptar" (BitBtn1) and a second button (BitBtn2). The caller adds
// the panel to its layout and connects the buttons.
std::tuple<QFrame *, QWidget *, QPushButton *, QPushButton *> makeButtonBar(QWidget *parent,
                                                                            const QString &otherCaption);

// Adds the buttons to the row in order; Enter does not press them (no auto default).
void addButtons(QBoxLayout *row, std::initializer_list<QPushButton *> buttons);

// A grid edited in place (cells, Tab between them) or browsed by whole rows.
void editInGrid(db::DBGrid *grid, bool on);

// Shows a window kept for the run modally. When an earlier showing has not returned yet (the window
// opened a preview, which waits, and was closed meanwhile), the window comes back, modal, at once, as it
// was: Qt refuses a second modal loop of one window. Otherwise `prepare` runs before the showing, and
// `afterClose` once the window is closed for good: when the showing returns, or, when the window came
// back meanwhile and still shows, when it closes.
void showKeptModal(QDialog &window, const std::function<void()> &prepare = {},
                   std::function<void()> afterClose = {});

} // namespace forms
