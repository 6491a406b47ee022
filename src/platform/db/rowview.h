#pragma once
// The visible rows of a dataset: those passing its filter, in its sort order; the bookmarks that
// name rows across sort and filter changes; and row access for views (grids), which also see a
// record being inserted.

#include "platform/db/filterexpr.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace db {

class Dataset;
class Field;

class RowView
{
public:
    using Bookmark = int;   // -1: none

    explicit RowView(Dataset &ds);
    ~RowView();

    // Visible rows: view index -> row of the dataset.
    int size() const { return int(rows_.size()); }
    bool empty() const { return rows_.empty(); }
    int row(int viewIdx) const { return rows_[size_t(viewIdx)]; }
    int indexOf(int row) const;                 // -1 when the row is not visible
    void insert(int viewIdx, int row);
    void erase(int viewIdx);
    void clear();
    // Filtered and sorted again, the views told it is coming (the dataset tells them it is done).
    void rebuild();

    // Bookmarks: rows read again get new ones.
    void forgetBookmarks(int rowsRead) { bmBase_ += rowsRead + 1; }
    Bookmark bookmarkOf(int row) const { return row < 0 ? -1 : bmBase_ + row; }
    int rowOf(Bookmark b) const;                 // -1 when the bookmark names no row read now

    // Order and filter (the dataset's setters of the same names).
    void setIndexFieldNames(const QString &names);
    void setSort(const QString &sortText);
    QString indexFieldNames() const { return indexNames_; }
    QString sortText() const { return sortText_; }
    void setFilter(const QString &text);
    void setFiltered(bool on);
    QString filterText() const { return filterText_; }
    bool isFiltered() const { return filtered_; }
    // At open: the filter wished for is compiled (raises, switched off, when it is invalid).
    void compileFilter();
    void dropFilter();                           // switched off (fails on the rows read)
    // Back on the row `bm` after the rows changed (the first row when it is gone).
    void showAt(Bookmark bm);

    // Searches. The view index of the first visible row whose fields match the values (partial:
    // their text starts with the value's); the first row read, visible or not, whose fields equal
    // them. -1 when there is none.
    int find(const std::vector<const Field *> &fields, const QVariantList &values, bool partial,
             bool caseInsensitive) const;
    int findRow(const std::vector<const Field *> &fields, const QVariantList &values) const;

    // Row access for views (see Dataset).
    int count() const;
    int currentRow() const;
    QVariant value(int viewRow, const Field &f) const;
    Bookmark bookmark(int viewRow) const;
    QString text(int viewRow, const Field &f) const;
    QString editText(int viewRow, const Field &f) const;
    void moveTo(int viewRow);

private:
    struct SortKey {
        const Field *field;
        bool desc;
    };

    std::unique_ptr<FilterExpr> compile(const QString &text) const;
    // The rows that pass `expr` (all without one), in read order; raises when it fails on a row.
    std::vector<int> passing(const FilterExpr *expr) const;
    // These rows (a new filter's) sorted and shown, back on the row `bm`.
    void showFiltered(std::vector<int> rows, Bookmark bm);
    // `rows` in the order set.
    void sort(std::vector<int> &rows) const;
    // After a sort change: the rows listed in the new order, back on the row `bm` (the first row
    // when it is hidden now), the views told.
    void showReordered(Bookmark bm);
    // Sets the order and shows it; a filter that fails on a row leaves the order as it was.
    void order(std::vector<SortKey> keys, const QString &sortText, const QString &indexNames);
    std::vector<SortKey> parseSort(const QString &text, bool indexNames) const;

    Dataset &ds_;
    std::vector<int> rows_;
    mutable std::vector<int> pos_;   // row -> view index (+1), rebuilt lazily
    mutable bool posValid_ = false;
    int bmBase_ = 0;                 // bookmark of row 0

    QString indexNames_, sortText_;
    std::vector<SortKey> sortKeys_;
    QString filterText_;
    bool filtered_ = false;
    std::unique_ptr<FilterExpr> filterExpr_;
};

} // namespace db
