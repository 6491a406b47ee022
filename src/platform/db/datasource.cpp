/*
 * Relays a dataset's signals to data-aware controls, dropping them while disabled, and detaches
 * itself when that dataset is destroyed.
 */
#include "platform/db/datasource.h"

namespace db {

DataSource::DataSource(Dataset *ds, QObject *parent) : QObject(parent) { setDataset(ds); }

void DataSource::setDataset(Dataset *ds)
{
    // Only the connections made for the previous dataset are cut; its other listeners stay.
    for (const auto &c : std::as_const(links_))
        disconnect(c);
    links_.clear();
    ds_ = ds;
    if (ds) {
        links_ << connect(ds, &Dataset::stateChanged, this, [this] { if (enabled_) emit stateChanged(); })
               << connect(ds, &Dataset::rowsAboutToChange, this,
                          [this](Dataset::RowsChange c) { if (enabled_) emit rowsAboutToChange(c); })
               << connect(ds, &Dataset::rowsChanged, this, [this] { if (enabled_) emit rowsChanged(); })
               << connect(ds, &Dataset::currentChanged, this, [this] { if (enabled_) emit currentChanged(); })
               << connect(ds, &Dataset::fieldChanged, this, [this](Field *f) { if (enabled_) emit fieldChanged(f); })
               << connect(ds, &QObject::destroyed, this, [this] { setDataset(nullptr); });
    }
    // Emitted even for a null dataset, so listeners reread their state after any change of
    // dataset.
    emit datasetChanged();
    emit rowsChanged();
}

void DataSource::setEnabled(bool e)
{
    if (enabled_ == e)
        return;
    enabled_ = e;
    // Signals were dropped while disabled, so enabling announces state, rows and current row at
    // once for listeners to catch up.
    if (e) {
        emit stateChanged();
        emit rowsChanged();
        emit currentChanged();
    }
}

bool DataSource::edit()
{
    if (!ds_ || !ds_->isOpen() || !enabled_)
        return false;
    if (!ds_->isEditing())
        ds_->edit();
    return ds_->isEditing();
}

} // namespace db
