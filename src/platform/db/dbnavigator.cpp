/*
 * A row of ten tool buttons, one per Button value, that drive a DataSource's dataset and are
 * enabled from its state. Every button goes through click, which lets beforeAction veto the
 * action, and updateButtons runs on each state, current-row or rows signal of the source.
 */
#include "platform/db/dbnavigator.h"

#include "platform/db/errors.h"

#include <QHBoxLayout>
#include <QStyle>

namespace db {

DBNavigator::DBNavigator(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // The hints and icons follow the order of the Button enum, since the loop index becomes the
    // button's value.
    static const char *hints[] = {"Primer artículo", "Artículo anterior", "Artículo siguiente", "Ultimo artículo",
                                  "Adicionar artículo", "Eliminar artículo", "Modificar artículo",
                                  "Aceptar cambios en el artículo actual", "Cancelar cambios en el artículo actual",
                                  "Actualizar datos"};
    static const QStyle::StandardPixmap icons[] = {
        QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward, QStyle::SP_MediaSeekForward,
        QStyle::SP_MediaSkipForward, QStyle::SP_FileDialogNewFolder, QStyle::SP_TrashIcon,
        QStyle::SP_FileDialogDetailedView, QStyle::SP_DialogApplyButton, QStyle::SP_DialogCancelButton,
        QStyle::SP_BrowserReload};
    for (int i = 0; i < 10; ++i) {
        auto *b = new QToolButton(this);
        b->setToolTip(QString::fromUtf8(hints[i]));
        b->setIcon(style()->standardIcon(icons[i]));
        b->setAutoRaise(true);
        lay->addWidget(b);
        buttons_[i] = b;
        connect(b, &QToolButton::clicked, this, [this, i] { guard([this, i] { click(Button(i)); }); });
    }
    lay->addStretch();
    updateButtons();
}

void DBNavigator::setDataSource(DataSource *src)
{
    // Only this widget's own connections to the old source are removed.
    if (src_)
        disconnect(src_, nullptr, this, nullptr);
    src_ = src;
    if (src) {
        connect(src, &DataSource::stateChanged, this, &DBNavigator::updateButtons);
        connect(src, &DataSource::currentChanged, this, &DBNavigator::updateButtons);
        connect(src, &DataSource::rowsChanged, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::setVisibleButtons(const QList<Button> &buttons)
{
    for (int i = 0; i < 10; ++i)
        buttons_[i]->setVisible(buttons.contains(Button(i)));
}

void DBNavigator::click(Button b)
{
    Dataset *ds = src_ ? src_->dataset() : nullptr;
    // Without a dataset neither the action nor the clicked signal happens.
    if (!ds)
        return;
    bool abort = false;
    if (beforeAction)
        beforeAction(b, abort);
    if (!abort) {
        switch (b) {
        case First: ds->first(); break;
        case Prior: ds->prior(); break;
        case Next: ds->next(); break;
        case Last: ds->last(); break;
        case Insert: ds->insert(); break;
        case Delete: ds->deleteRecord(); break;
        case Edit: ds->edit(); break;
        case Post: ds->post(); break;
        case Cancel: ds->cancel(); break;
        case Refresh: ds->refresh(); break;
        }
    }
    // Emitted after an aborted action too, so listeners learn of every click on a bound source.
    emit clicked(b);
}

void DBNavigator::updateButtons()
{
    Dataset *ds = src_ ? src_->dataset() : nullptr;
    // A disabled source counts as closed, and every button is off.
    const bool open = ds && ds->isOpen() && src_->isEnabled();
    const bool editing = open && ds->isEditing();
    const bool browse = open && !editing;
    const bool empty = !open || ds->isEmpty();
    // ds is asked for bof or eof only when browse is true, which needs a dataset.
    buttons_[First]->setEnabled(browse && !ds->bof());
    buttons_[Prior]->setEnabled(browse && !ds->bof());
    buttons_[Next]->setEnabled(browse && !ds->eof());
    buttons_[Last]->setEnabled(browse && !ds->eof());
    buttons_[Insert]->setEnabled(browse);
    buttons_[Delete]->setEnabled(browse && !empty);
    buttons_[Edit]->setEnabled(browse && !empty);
    // Post and Cancel are on only while editing, when every movement button is off.
    buttons_[Post]->setEnabled(editing);
    buttons_[Cancel]->setEnabled(editing);
    buttons_[Refresh]->setEnabled(browse);
}

} // namespace db
