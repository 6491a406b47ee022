/*
 * Keeps a Qt table model in step with the dataset of a DataSource by turning the dataset's
 * announced row changes into matching Qt begin/end calls. aboutToChange opens an insert, remove or
 * reset when rows are about to change. followRows closes it on rowsChanged, and resets when the
 * outcome differs from the announcement. changing_, changeRow_ and count_ carry that state between
 * the two calls. Writes are followed by sequence number, so a missed change forces a reset.
 * Columns come from effective(), cached in eff_ and rebuilt after each reset.
 */
#include "platform/db/datasetmodel.h"

#include "platform/db/errors.h"

#include <utility>

namespace db {

DatasetModel::DatasetModel(DataSource *src, QObject *parent) : QAbstractTableModel(parent), src_(src)
{
    connect(src, &DataSource::rowsAboutToChange, this, &DatasetModel::aboutToChange);
    connect(src, &DataSource::rowsChanged, this, &DatasetModel::followRows);
    connect(src, &DataSource::stateChanged, this, &DatasetModel::followState);
    connect(src, &DataSource::datasetChanged, this, &DatasetModel::reset);
    // Only the current view row is redrawn. Nothing is redrawn while a begun change is open,
    // because the rows the views hold may not match the dataset then.
    connect(src, &DataSource::fieldChanged, this, [this] {
        Dataset *ds = src_ ? src_->dataset() : nullptr;
        if (!ds || changing_ != Change::None)
            return;
        const int r = ds->currentViewRow();
        if (r >= 0 && r < count_)
            emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    });
    // count_, seenSeq_ and shown_ start from the source as it is now, so later changes are
    // compared against it.
    count_ = liveCount();
    seenSeq_ = src->dataset() ? src->dataset()->lastRowsChange().seq : -1;
    shown_ = source();
}

int DatasetModel::liveCount() const
{
    // A missing or disabled source shows no rows.
    return src_ && src_->dataset() && src_->isEnabled() ? src_->dataset()->viewCount() : 0;
}

DatasetModel::Source DatasetModel::source() const
{
    Source s;
    s.ds = src_ ? src_->dataset() : nullptr;
    s.rowSet = s.ds ? s.ds->rowSetVersion() : -1;
    for (const Column &c : effective())
        s.fields << c.field;
    // rowSet -1 marks a source that shows no rows. Disabling or enabling it therefore changes
    // Source, and the next reset emits rowsRead.
    if (!src_ || !src_->isEnabled())
        s.rowSet = -1;
    return s;
}

void DatasetModel::reset()
{
    // An open change is closed first, because Qt needs each begin matched by its end before
    // another begin.
    if (changing_ != Change::None)
        followRows();   // ends the change begun
    beginResetModel();
    endReset();
}

void DatasetModel::endReset()
{
    // Clearing eff_ rebuilds the columns from cols_ or the fields. rowsRead fires only when the
    // dataset, row set or columns differ from what was last shown, so a reset showing the same
    // thing stays quiet.
    eff_.clear();
    count_ = liveCount();
    Dataset *ds = src_ ? src_->dataset() : nullptr;
    seenSeq_ = ds ? ds->lastRowsChange().seq : -1;
    endResetModel();
    const Source now = source();
    if (!(now == shown_)) {
        shown_ = now;
        emit rowsRead();
    }
}

void DatasetModel::aboutToChange(const Dataset::RowsChange &c)
{
    // A change inside one begun (a hook of the dataset's) ends with it.
    if (changing_ != Change::None)
        return;
    const int r = c.viewRow;
    // A single-row begin is used only while the views' count matches the dataset's. With count_ 5,
    // an insert at 0..5 (5 appends) or a removal at 0..4 is followed row by row. Anything else, or
    // counts out of step, begins a reset.
    const bool inStep = liveCount() == count_;
    if (inStep && c.kind == Dataset::RowsChange::Inserted && r >= 0 && r <= count_) {
        changing_ = Change::Insert;
        changeRow_ = r;
        beginInsertRows(QModelIndex(), r, r);
    } else if (inStep && c.kind == Dataset::RowsChange::Removed && r >= 0 && r < count_) {
        changing_ = Change::Remove;
        changeRow_ = r;
        beginRemoveRows(QModelIndex(), r, r);
    } else {
        changing_ = Change::Reset;
        beginResetModel();
    }
}

void DatasetModel::followRows()
{
    Dataset *ds = src_ ? src_->dataset() : nullptr;
    // changing_ is cleared first, so a reset() called below doesn't try to close the same change
    // again.
    const Change begun = std::exchange(changing_, Change::None);
    if (begun == Change::Reset) {
        endReset();
        return;
    }
    const int n = liveCount();
    if (begun == Change::Insert || begun == Change::Remove) {
        const Dataset::RowsChange c = ds ? ds->lastRowsChange() : Dataset::RowsChange();
        const bool insert = begun == Change::Insert;
        // The change announced ends as announced; a dataset that did otherwise is listed again.
        const bool asAnnounced = ds && src_->isEnabled() && c.viewRow == changeRow_ &&
                                 c.kind == (insert ? Dataset::RowsChange::Inserted : Dataset::RowsChange::Removed) &&
                                 n == count_ + (insert ? 1 : -1);
        // The views were promised one row more or less, so count_ and the end call follow the
        // announcement even if the dataset did otherwise. The reset after them then corrects the
        // rows.
        count_ += insert ? 1 : -1;
        seenSeq_ = c.seq;
        insert ? endInsertRows() : endRemoveRows();
        if (!asAnnounced)
            reset();
        // A new record's first values are measured once it holds them (followState).
        return;
    }
    if (!ds || !src_->isEnabled()) {
        reset();
        return;
    }
    const Dataset::RowsChange c = ds->lastRowsChange();
    // Values written in the rows followed: redrawn where they changed; anything else lists them again.
    const int r = c.viewRow;
    // Only the next change in sequence, of kind Written, over the same row set and row count is
    // redrawn in place. A skipped sequence number or any other kind resets. r -1 means every row:
    // with n 4, rows 0..3 are redrawn and rowsRead follows.
    if (c.seq == seenSeq_ + 1 && ds->rowSetVersion() == shown_.rowSet && c.kind == Dataset::RowsChange::Written &&
        n == count_ && r < count_) {
        seenSeq_ = c.seq;
        if (n > 0)
            emit dataChanged(index(std::max(r, 0), 0), index(r < 0 ? n - 1 : r, columnCount() - 1));
        if (r >= 0)
            emit rowWritten(r);
        else
            emit rowsRead();   // rows written together (the server's values taken): measured again
    } else {
        reset();
    }
}

void DatasetModel::followState()
{
    // A record put into edit, or left, shows other values on its row; rows come and go by rowsChanged.
    Dataset *ds = src_ ? src_->dataset() : nullptr;
    // Skipped while a change is open or the counts differ, since the current row may not yet exist
    // in the views.
    if (!ds || changing_ != Change::None || liveCount() != count_)
        return;
    const int r = ds->currentViewRow();
    if (r < 0 || r >= count_)
        return;
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    // A new record's starting values first appear here, not in followRows, so its row is reported
    // as written now.
    if (ds->state() == Dataset::Insert)
        emit rowWritten(r);   // the values a new record starts with
}

void DatasetModel::setColumns(const QList<Column> &cols)
{
    // Like reset, an open change is closed before the columns are replaced.
    if (changing_ != Change::None)
        followRows();
    beginResetModel();
    cols_ = cols;
    endReset();
}

QList<DatasetModel::Column> DatasetModel::effective() const
{
    // eff_ is a cache. An empty one is rebuilt from the visible entries of cols_, or from the
    // dataset's visible fields when no columns are set. A result with no columns is rebuilt on
    // every call.
    if (!eff_.isEmpty() || !src_ || !src_->dataset())
        return eff_;
    if (!cols_.isEmpty()) {
        for (const Column &c : cols_)
            if (c.visible)
                eff_ << c;
        return eff_;
    }
    for (Field *f : src_->dataset()->fields())
        if (f->isVisible())
            eff_ << Column{f->name(), QString(), 0, true};
    return eff_;
}

Field *DatasetModel::fieldAt(int column) const
{
    const QList<Column> cols = effective();
    if (column < 0 || column >= cols.size() || !src_ || !src_->dataset())
        return nullptr;
    // Columns name their fields by text, so a column whose field is missing yields null and draws
    // nothing.
    return src_->dataset()->findField(cols[column].field);
}

int DatasetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count_; }

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(effective().size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    Field *f = fieldAt(index.column());
    if (!f)
        return QVariant();
    // Any exception from reading a value is swallowed, so a failing cell draws empty.
    try {
        if (role == Qt::DisplayRole)
            return src_->dataset()->viewText(index.row(), *f);
        if (role == Qt::EditRole)   // the stored value, not its rounded display
            return src_->dataset()->viewEditText(index.row(), *f);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(f->alignment() | Qt::AlignVCenter);
    } catch (...) {
    }
    return QVariant();
}

void DatasetModel::setTitleFont(int column, const QFont &font)
{
    titleFonts_.insert(column, font);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::FontRole) {
        const auto it = titleFonts_.constFind(section);
        // The font lookup comes before the role check below, so a column's font applies even when
        // it has no title of its own.
        return it == titleFonts_.constEnd() ? QVariant() : QVariant(*it);
    }
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    const QList<Column> cols = effective();
    if (section < 0 || section >= cols.size())
        return QVariant();
    // A column's own title wins. Next comes the field's label, and for a field not found, the
    // column's field name.
    if (!cols[section].title.isEmpty())
        return cols[section].title;
    Field *f = fieldAt(section);
    return f ? f->displayLabel() : cols[section].field;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    Field *f = fieldAt(index.column());
    // Nothing is editable until setEditable(true). Read-only and calculated fields never are.
    if (editable_ && f && !f->isReadOnly() && f->kind() != FieldKind::Calculated)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole)
        return false;
    Field *f = fieldAt(index.column());
    if (!f)
        return false;
    // Moves the dataset to the cell's view row and puts it into edit. A refused edit throws Abort
    // inside guard, and setData returns guard's result. The value is passed as text through
    // setEditText.
    return guard([&] {
        Dataset *ds = src_->dataset();
        ds->moveToViewRow(index.row());
        if (!src_->edit())
            throw Abort();
        f->setEditText(value.toString());
    });
}

} // namespace db
