#pragma once
// A caption for a form's control; with a buddy, its mnemonic moves the focus to that control.

#include <QLabel>

namespace forms {

inline QLabel *label(const QString &text, QWidget *parent, QWidget *buddy = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

} // namespace forms
