#pragma once
// A caption for a form's control; with a buddy, its mnemonic moves the focus to that control.

#include <QGridLayout>
#include <QLabel>

namespace forms {

inline QLabel *label(const QString &text, QWidget *parent, QWidget *buddy = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

// The caption of `field` at (row, col) of `grid` with the field beside it, both in the grid's widget.
inline QLabel *labeled(QGridLayout *grid, const QString &text, QWidget *field, int row, int col = 0,
                       Qt::Alignment fieldAlign = {})
{
    QLabel *l = label(text, grid->parentWidget(), field);
    grid->addWidget(l, row, col);
    grid->addWidget(field, row, col + 1, fieldAlign);
    return l;
}

} // namespace forms
