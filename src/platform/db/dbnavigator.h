#pragma once
// Navigator buttons over a DataSource.

#include "platform/db/datasource.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>

namespace db {

class DBNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    explicit DBNavigator(QWidget *parent = nullptr);
    void setDataSource(DataSource *src);
    void setVisibleButtons(const QList<Button> &buttons);
    QToolButton *button(Button b) const { return buttons_[b]; }
    // Runs before a button acts; setting abort skips the button's own action.
    std::function<void(Button, bool &abort)> beforeAction;
    void click(Button b);

signals:
    void clicked(db::DBNavigator::Button button);

private:
    void updateButtons();
    QPointer<DataSource> src_;
    QToolButton *buttons_[10] = {};
};

} // namespace db
