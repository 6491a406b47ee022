/*
 * Shows a dataset through a DatasetModel, sizes each column that has no given width to its title
 * and widest value, and keeps the view's current row in step with the dataset's. measureColumns
 * reads every row when the model reports rows read, widenFor only grows columns after a row is
 * written, and fittedWidth combines both with the title and a cap. Multi-row selection is kept in
 * order_ as dataset bookmarks in the order chosen, and restoreSelection prunes it after a reset.
 * The syncing_ flag stops currentChanged and syncCurrent from feeding each other through the
 * dataset's currentChanged signal.
 */
#include "platform/db/dbgrid.h"

#include "platform/db/errors.h"
#include "platform/db/gridmeasure.h"

#include <QHeaderView>
#include <QSet>

#include <cmath>
#include <optional>

namespace db {

DBGrid::DBGrid(QWidget *parent) : QTableView(parent)
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    // The titles stay as they are while rows are selected (a highlighted title is bold and does not fit).
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::titleClicked);
    setRowSelect(true);
    setMultiSelect(false);
    setEditing(false);
}

void DBGrid::setDataSource(DataSource *src)
{
    src_ = src;
    // Each call builds a new model and deletes the old one; measureColumns below rebuilds fits_
    // for it.
    delete model_;
    model_ = new DatasetModel(src, this);
    model_->setEditable(editing_);
    setModel(model_);
    connect(model_, &DatasetModel::rowsRead, this, &DBGrid::measureColumns);
    connect(model_, &DatasetModel::rowWritten, this, &DBGrid::widenFor);
    // A title in another font (bold) may need more room.
    connect(model_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
        if (o == Qt::Horizontal)
            for (int c = first; c <= last; ++c)
                setColumnWidth(c, fittedWidth(c));
    });
    connect(model_, &QAbstractItemModel::modelReset, this, &DBGrid::restoreSelection);
    connect(model_, &QAbstractItemModel::modelReset, this, &DBGrid::syncCurrent);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &DBGrid::syncCurrent);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &DBGrid::syncCurrent);
    connect(src, &DataSource::currentChanged, this, &DBGrid::syncCurrent);
    // Sized and aligned at once, without waiting for the first rowsRead.
    measureColumns();
    syncCurrent();
}

int DBGrid::rowWidth(int column, int row, qreal advances) const
{
    // The drawn width, or the cell's margins around the sum of advances when that is more (the sum is
    // not less than the drawn text but for a rare kerning pair).
    const QFontMetricsF fm(font());
    const QModelIndex i = model_->index(row, column);
    const int drawn = sizeHintForIndex(i).width();
    const qreal margins = drawn - fm.horizontalAdvance(model_->data(i, Qt::DisplayRole).toString());
    // e.g. drawn 120 and text advance 100 give margins 20; a sum of advances of 104.3 gives
    // ceil(124.3) = 125, so 125, plus 1 for the grid line when it is shown.
    return std::max(drawn, int(std::ceil(advances + margins))) + (showGrid() ? 1 : 0);
}

void DBGrid::measureColumns()
{
    const int n = model_->columnCount();
    // Every fit starts with no value found (widest -1, width 0), so a column that is not measured
    // falls back to its title.
    fits_ = QVector<Fit>(n);
    Dataset *ds = src_ ? src_->dataset() : nullptr;
    const QList<DatasetModel::Column> &given = model_->columns();
    std::vector<ColumnWidest> cols;
    // Only auto-width columns tied to a field are read; with no dataset none are, and the loop at
    // the end applies only titles and given widths.
    for (int c = 0; c < n && ds; ++c)
        if (c >= given.size() || given[c].width <= 0)
            if (const Field *f = model_->fieldAt(c))
                cols.push_back({c, f});
    if (!cols.empty()) {
        ++fullMeasures_;
        // The row whose text is widest, by the sum of its characters' advances. A longer text than
        // the cap is cut anyway.
        Advances advances(font());
        findWidest(*ds, model_->rowCount(), cols, advances, kMaxColumnChars * fontMetrics().averageCharWidth());
        for (const ColumnWidest &m : cols) {
            fits_[m.column].widest = m.widest;
            // When no row was found (row below zero) the width stays 0, and the title decides.
            if (m.row >= 0)
                fits_[m.column].width = rowWidth(m.column, m.row, m.widest);
        }
    }
    for (int c = 0; c < n; ++c)
        setColumnWidth(c, fittedWidth(c));
}

void DBGrid::widenFor(int row)
{
    Dataset *ds = src_ ? src_->dataset() : nullptr;
    if (!ds || row < 0 || row >= model_->rowCount())
        return;
    const QList<DatasetModel::Column> &given = model_->columns();
    // Built only when some column needs measuring.
    std::optional<Advances> advances;
    for (int c = 0; c < model_->columnCount() && c < fits_.size(); ++c) {
        const Field *f = model_->fieldAt(c);
        if (!f || (c < given.size() && given[c].width > 0))
            continue;
        if (!advances)
            advances.emplace(font());
        qreal tw;
        try {
            tw = advances->of(ds->viewText(row, *f));
        } catch (...) {
            continue;
        }
        Fit &fit = fits_[c];
        // Columns only grow: a narrower value, or one shortened by the edit, leaves the width as
        // it was until the next full measure.
        if (tw <= fit.widest)
            continue;
        fit.widest = tw;
        fit.width = rowWidth(c, row, tw);
        const int w = fittedWidth(c);
        // Never narrows a column that is already wider.
        if (w > columnWidth(c))
            setColumnWidth(c, w);
    }
}

int DBGrid::fittedWidth(int column) const
{
    const QList<DatasetModel::Column> &cols = model_->columns();
    if (column < cols.size() && cols[column].width > 0)
        return cols[column].width;
    const int title = horizontalHeader()->sectionSizeHint(column);
    const int values = column < fits_.size() ? fits_[column].width : 0;
    // A long free text does not make the column wider than the cap; its title always fits.
    return std::min(std::max(title, values), std::max(title, kMaxColumnChars * fontMetrics().averageCharWidth()));
}

void DBGrid::addColumn(const QString &field, const QString &title, int width)
{
    if (!model_)
        return;
    auto cols = model_->columns();
    cols << DatasetModel::Column{field, title, width, true};
    model_->setColumns(cols);
}

void DBGrid::setTitleBold(int column, bool bold)
{
    if (!model_)
        return;
    QFont f = horizontalHeader()->font();
    f.setBold(bold);
    model_->setTitleFont(column, f);
}

bool DBGrid::isTitleBold(int column) const
{
    const QVariant f = model_ ? model_->headerData(column, Qt::Horizontal, Qt::FontRole) : QVariant();
    return f.isValid() ? f.value<QFont>().bold() : horizontalHeader()->font().bold();
}

void DBGrid::clearColumns()
{
    if (model_)
        model_->setColumns({});
}

void DBGrid::setEditing(bool on)
{
    editing_ = on;
    if (model_)
        model_->setEditable(on);
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

void DBGrid::setRowSelect(bool on) { setSelectionBehavior(on ? SelectRows : SelectItems); }

void DBGrid::setMultiSelect(bool on)
{
    setSelectionMode(on ? ExtendedSelection : SingleSelection);
    // Bookmarks chosen in one mode are dropped on a change of mode.
    order_.clear();
}

QList<Dataset::Bookmark> DBGrid::selectedRows() const
{
    if (selectionMode() != ExtendedSelection || !src_ || !src_->dataset())
        return {};
    QList<Dataset::Bookmark> out;
    // Bookmarks whose rows are gone are skipped, and a bookmark listed twice appears once.
    for (Dataset::Bookmark b : order_)
        if (src_->dataset()->bookmarkValid(b) && !out.contains(b))
            out << b;
    return out;
}

void DBGrid::restoreSelection()
{
    Dataset *ds = src_ ? src_->dataset() : nullptr;
    if (!ds || !model_ || order_.isEmpty())
        return;
    QList<Dataset::Bookmark> kept;
    for (Dataset::Bookmark b : std::as_const(order_))
        if (ds->bookmarkValid(b))
            kept << b;
    order_ = kept;
    if (kept.isEmpty() || selectionMode() != ExtendedSelection)
        return;
    const QSet<Dataset::Bookmark> wanted(kept.cbegin(), kept.cend());
    QItemSelection sel;
    const int last = model_->columnCount() - 1;
    // Rows are matched by bookmark, since a reset may move them to other positions.
    for (int r = 0; r < model_->rowCount(); ++r)
        if (wanted.contains(ds->viewBookmark(r)))
            sel.select(model_->index(r, 0), model_->index(r, std::max(last, 0)));
    // This select runs selectionChanged, which rebuilds order_ from the view; the assignment below
    // puts the kept order back over it.
    selectionModel()->select(sel, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    order_ = kept;   // the order in which the user chose them
}

void DBGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // While rows come or go the selection moves with them: the rows chosen stay the same.
    if (!src_ || !src_->dataset() || model_->isChanging())
        return;
    Dataset *ds = src_->dataset();
    QSet<int> still;
    // The rows still selected, by bookmark; order_ drops every bookmark not among them and keeps
    // its order.
    for (const QModelIndex &i : selectionModel()->selectedRows())
        still.insert(ds->viewBookmark(i.row()));
    order_.erase(std::remove_if(order_.begin(), order_.end(), [&](int b) { return !still.contains(b); }),
                 order_.end());
    // selected.indexes lists every cell of a row, so the contains check adds each newly selected
    // row once, after the earlier ones.
    for (const QModelIndex &i : selected.indexes()) {
        const auto b = ds->viewBookmark(i.row());
        if (b >= 0 && !order_.contains(b) && still.contains(b))
            order_ << b;
    }
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // While rows come or go the view moves its current row by itself: the dataset's stays.
    if (syncing_ || !current.isValid() || !src_ || !src_->dataset() || model_->isChanging())
        return;
    if (current.row() == src_->dataset()->currentViewRow())
        return;
    // syncing_ stops syncCurrent, run by the dataset's currentChanged during the move, from moving
    // the view back in the middle of the change.
    syncing_ = true;
    guard([&] { src_->dataset()->moveToViewRow(current.row()); });
    syncing_ = false;
    // Afterwards the view follows the row the dataset actually ended on, in case the move left it
    // on another row.
    syncCurrent();
}

void DBGrid::syncCurrent()
{
    if (syncing_ || !src_ || !src_->dataset() || !model_ || model_->isChanging())
        return;
    const int r = src_->dataset()->currentViewRow();
    if (r < 0 || r >= model_->rowCount())
        return;
    QItemSelectionModel *sel = selectionModel();
    // The highlight goes with the current row, but for rows the clerk chose together.
    int chosen = -1;   // the one row selected; -2: several
    for (const QItemSelectionRange &range : sel->selection()) {
        if (range.top() != range.bottom() || (chosen >= 0 && chosen != range.top())) {
            chosen = -2;
            break;
        }
        chosen = range.top();
    }
    // In extended mode with rows 2 and 5 selected, chosen is -2 and follows is false: the current
    // row moves with NoUpdate and the selection stays.
    const bool follows = selectionMode() != ExtendedSelection || chosen != -2;
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.row() == r && (!follows || chosen == r))
        return;
    syncing_ = true;
    // The current column is kept, so changing rows does not jump the cursor to the first column.
    const QModelIndex target = model_->index(r, cur.isValid() ? cur.column() : 0);
    sel->setCurrentIndex(target, follows ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                         : QItemSelectionModel::NoUpdate);
    scrollTo(target);
    syncing_ = false;
}

} // namespace db
