#include "forms/formparts.h"

#include "platform/db/dbwidgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

namespace forms {

ButtonBar makeButtonBar(QWidget *parent, const QString &otherCaption)
{
    ButtonBar b;
    b.panel = new QFrame(parent);
    b.panel->setObjectName(QStringLiteral("Panel1"));
    b.panel->setFrameShape(QFrame::StyledPanel);
    auto *bar = new QHBoxLayout(b.panel);
    bar->addStretch();
    b.buttons = new QWidget(b.panel);
    auto *row = new QHBoxLayout(b.buttons);
    row->setContentsMargins(0, 0, 0, 0);
    b.accept = new QPushButton(QStringLiteral("&Aceptar"), b.buttons);
    b.accept->setObjectName(QStringLiteral("BitBtn1"));
    b.other = new QPushButton(otherCaption, b.buttons);
    b.other->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *p : {b.accept, b.other}) {
        p->setAutoDefault(false);
        row->addWidget(p);
    }
    bar->addWidget(b.buttons);
    return b;
}

void editInGrid(db::DBGrid *grid, bool on)
{
    grid->setEditing(on);
    grid->setRowSelect(!on);
    grid->setMultiSelect(!on);
    grid->setTabKeyNavigation(on);
}

} // namespace forms
