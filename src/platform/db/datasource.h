#pragma once
// Links data-aware controls to a dataset; controls follow the dataset through its signals.

#include "platform/db/dataset.h"

#include <QObject>
#include <QPointer>

namespace db {

class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(Dataset *ds = nullptr, QObject *parent = nullptr);
    Dataset *dataset() const { return ds_; }
    void setDataset(Dataset *ds);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    // Puts the dataset into edit state when a control starts changing a value (true when editing).
    bool edit();

signals:
    void datasetChanged();
    void stateChanged();
    void rowsAboutToChange(db::Dataset::RowsChange change);
    void rowsChanged();
    void currentChanged();
    void fieldChanged(db::Field *field);

private:
    QPointer<Dataset> ds_;
    bool enabled_ = true;
    QList<QMetaObject::Connection> links_;
};

} // namespace db
