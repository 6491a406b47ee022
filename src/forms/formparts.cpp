#include "forms/formparts.h"

#include "platform/db/dbwidgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

namespace forms {

std::tuple<QFrame *, QWidget *, QPushButton *, QPushButton *> makeButtonBar(QWidget *parent,
                                                                            const QString &otherCaption)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *bar = new QHBoxLayout(panel);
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
        b->setAutoDefault(false);
        row->addWidget(b);
    }
}

void editInGrid(db::DBGrid *grid, bool on)
{
    grid->setEditing(on);
    grid->setRowSelect(!on);
    grid->setMultiSelect(!on);
    grid->setTabKeyNavigation(on);
}

} // namespace forms
