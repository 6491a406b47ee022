#pragma once
// Pieces the base windows share.

#include <QString>

class QFrame;
class QPushButton;
class QWidget;

namespace db {
class DBGrid;
}

namespace forms {

// The bar along the bottom of the base dialogs: a framed panel holding, on the right, "&Aceptar"
// and a second button.
struct ButtonBar {
    QFrame *panel = nullptr;      // Panel1
    QWidget *buttons = nullptr;   // Panel4
    QPushButton *accept = nullptr; // BitBtn1 "&Aceptar"
    QPushButton *other = nullptr;  // BitBtn2
};

// Made inside `parent`; the caller adds `panel` to its layout and connects the buttons.
ButtonBar makeButtonBar(QWidget *parent, const QString &otherCaption);

// A grid edited in place (cells, Tab between them) or browsed by whole rows.
void editInGrid(db::DBGrid *grid, bool on);

} // namespace forms
