/*
 * RowView keeps the dataset's visible rows: rows_ lists indexes into ds_.rows_, filtered by a
 * compiled FilterExpr and ordered by sort keys, and pos_ maps each dataset row back to its visible
 * position. pos_ is rebuilt lazily, and every change to rows_ clears posValid_. Sort and filter
 * changes check browse mode and build the new row list before touching any state, so a failure
 * leaves the view as it was. The list is then announced, swapped in and shown, with the cursor
 * returned to the bookmarked row or else to the first. The grid accessors count an insert row at
 * insertAt_ that is not in rows_, and read other rows by setting peekRow_ for the length of the
 * call.
 */
#include "platform/db/rowview.h"

#include "platform/db/cellvalue.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/sys/scopedvalue.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace db {

using namespace cell;

RowView::RowView(Dataset &ds) : ds_(ds) {}

RowView::~RowView() = default;

// ---- visible rows ---------------------------------------------------------------------------

int RowView::indexOf(int row) const
{
    // pos_ holds position plus one, so 0 means hidden. For example, rows_ = {4, 1} gives pos_[4] =
    // 1 and pos_[1] = 2, so indexOf(1) is 1 and indexOf(0) is -1.
    if (!posValid_) {
        pos_.assign(ds_.rows_.size(), 0);
        for (size_t i = 0; i < rows_.size(); ++i)
            pos_[size_t(rows_[i])] = int(i) + 1;
        posValid_ = true;
    }
    // A row out of range, including the -1 that rowOf returns, gives -1.
    if (row < 0 || row >= int(pos_.size()))
        return -1;
    return pos_[size_t(row)] - 1;
}

void RowView::insert(int viewIdx, int row)
{
    // An index past the end appends. A negative one becomes a huge size_t and also appends.
    rows_.insert(rows_.begin() + std::min<size_t>(size_t(viewIdx), rows_.size()), row);
    posValid_ = false;
}

void RowView::erase(int viewIdx)
{
    // viewIdx must be a valid position; it is not checked.
    rows_.erase(rows_.begin() + viewIdx);
    posValid_ = false;
}

void RowView::clear()
{
    rows_.clear();
    posValid_ = false;
}

std::vector<int> RowView::passing(const FilterExpr *expr) const
{
    std::vector<int> rows;
    rows.reserve(ds_.rows_.size());
    // Deleted rows are always skipped. With no expression, every other row passes in stored order.
    // If matches raises, the error goes to the caller.
    for (int i = 0; i < int(ds_.rows_.size()); ++i) {
        if (ds_.rows_[size_t(i)].deleted)
            continue;
        if (!expr || expr->matches([this, i](const Field &f) { return ds_.rowValue(i, f); }))
            rows.push_back(i);
    }
    return rows;
}

void RowView::rebuild()
{
    // The rows are computed and sorted before announceRows, so an exception leaves rows_
    // untouched.
    std::vector<int> rows = passing(filtered_ ? filterExpr_.get() : nullptr);
    sort(rows);
    ds_.announceRows();
    rows_.swap(rows);
    posValid_ = false;
}

int RowView::rowOf(Bookmark b) const
{
    // A bookmark is a row index offset by bmBase_: with bmBase_ 100, bookmark 103 is row 3.
    // Negative bookmarks and rows outside the dataset give -1.
    const int row = b - bmBase_;
    return b >= 0 && row >= 0 && row < int(ds_.rows_.size()) ? row : -1;
}

// ---- sort -----------------------------------------------------------------------------------

void RowView::sort(std::vector<int> &rows) const
{
    // With no keys or fewer than two rows, the order stays as it came.
    if (sortKeys_.empty() || rows.size() < 2)
        return;
    // Extract each key once, then order row positions.
    const size_t n = rows.size();
    // keys[k][i] is key k of rows[i]. The sort orders positions 0..n-1 and maps them back to rows
    // at the end.
    std::vector<std::vector<QVariant>> keys(sortKeys_.size(), std::vector<QVariant>(n));
    for (size_t k = 0; k < sortKeys_.size(); ++k) {
        const bool decimal = sortKeys_[k].field->type() == FieldType::Numeric;
        for (size_t i = 0; i < n; ++i) {
            keys[k][i] = ds_.rowValue(rows[i], *sortKeys_[k].field);
            if (decimal && !keys[k][i].isNull())
                keys[k][i] = keys[k][i].toDouble();   // convert decimal text once, not per comparison
        }
    }
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps rows that are equal on every key in their incoming order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (size_t k = 0; k < sortKeys_.size(); ++k) {
            const QVariant &x = keys[k][size_t(a)], &y = keys[k][size_t(b)];
            const bool xn = x.isNull(), yn = y.isNull();
            int c;
            // Nulls equal each other and come before any value when ascending. The descending flip
            // below puts them last.
            if (xn || yn)
                c = xn == yn ? 0 : (xn ? -1 : 1);
            else
                c = compareValues(x, y, sortKeys_[k].field->type());
            if (c != 0)
                return sortKeys_[k].desc ? c > 0 : c < 0;
        }
        return false;
    });
    std::vector<int> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = rows[size_t(order[i])];
    rows.swap(sorted);
}

std::vector<RowView::SortKey> RowView::parseSort(const QString &text, bool indexNames) const
{
    std::vector<SortKey> keys;
    // The sort text is split on commas, and a trailing ASC or DESC sets the direction: "Nombre
    // desc, Fecha" sorts Nombre descending, then Fecha ascending. Index names never take a
    // direction.
    const QStringList parts = indexNames ? splitNames(text) : text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QStringList w = part.simplified().split(QLatin1Char(' '));
        bool desc = false;
        if (!indexNames && w.size() > 1) {
            const QString dir = w.last().toUpper();
            if (dir == QLatin1String("DESC") || dir == QLatin1String("ASC")) {
                desc = dir == QLatin1String("DESC");
                w.removeLast();
            }
        }
        const QString name = w.join(QLatin1Char(' '));
        // Empty parts, such as ", ," in the text, are skipped.
        if (name.isEmpty())
            continue;
        const Field *f = ds_.findField(name);
        if (!f)
            throw Error(QStringLiteral("No se encuentra el campo '%1'.").arg(name));
        // Only data fields can be sort keys; any other kind raises.
        if (f->kind() != FieldKind::Data)
            throw Error(QStringLiteral("El campo '%1' no admite ordenamiento.").arg(f->displayLabel()));
        keys.push_back({f, desc});
    }
    return keys;
}

void RowView::setIndexFieldNames(const QString &names)
{
    // Index names are kept as the sort text too, while setSort clears them.
    order(parseSort(names, true), names, names);
}

void RowView::setSort(const QString &sortText)
{
    order(parseSort(sortText, false), sortText, QString());
}

void RowView::order(std::vector<SortKey> keys, const QString &sortText, const QString &indexNames)
{
    // The new keys and texts go in first, since showReordered reads them. On failure they are put
    // back and the error is rethrown.
    ds_.checkBrowseMode();
    const Bookmark bm = ds_.bookmark();
    const QString oldText = sortText_, oldNames = indexNames_;
    std::swap(sortKeys_, keys);
    sortText_ = sortText;
    indexNames_ = indexNames;
    try {
        if (ds_.isOpen())
            showReordered(bm);   // the filter, run again, may refuse a row written since
    } catch (...) {
        // After the first swap, keys holds the old keys, so swapping again restores them.
        std::swap(sortKeys_, keys);
        sortText_ = oldText;
        indexNames_ = oldNames;
        throw;
    }
}

void RowView::showReordered(Bookmark bm)
{
    // Without an order the rows come as read; with a filter, the rows written since it was set that
    // it does not pass go (a new order shows what the filter passes).
    const FilterExpr *expr = filtered_ ? filterExpr_.get() : nullptr;
    // With no keys or with a filter, the rows are rebuilt from the dataset. For example, clearing
    // the sort brings back stored order. Otherwise the current rows are only re-sorted.
    std::vector<int> rows = sortKeys_.empty() || expr ? passing(expr) : rows_;
    sort(rows);
    ds_.announceRows(Dataset::RowsChange::Reordered);
    rows_.swap(rows);
    posValid_ = false;
    // If the bookmarked row is still visible, the cursor stays on it.
    const int at = indexOf(rowOf(bm));
    if (at >= 0) {
        ds_.moveTo(at, false, false);
        ds_.notifyRows(Dataset::RowsChange::Reordered);
        ds_.notifyCurrent();
        return;
    }
    // The current row is hidden now.
    ds_.moveTo(rows_.empty() ? -1 : 0, true, rows_.empty());
    ds_.notifyRows(Dataset::RowsChange::Reordered);
    ds_.scrolled();
}

// ---- filter ---------------------------------------------------------------------------------

std::unique_ptr<FilterExpr> RowView::compile(const QString &text) const
{
    // Blank text means no filter: nullptr, not an expression.
    if (text.trimmed().isEmpty())
        return nullptr;
    return std::make_unique<FilterExpr>(text, [this](const QString &n) {
        // Names are resolved against the dataset's fields. A bad text raises db::Error from the
        // FilterExpr constructor.
        return static_cast<const Field *>(ds_.findField(n));
    });
}

void RowView::setFilter(const QString &text)
{
    // The new text takes effect now only when filtering is on and the dataset is open. Otherwise
    // it is stored, and any compiled expression is dropped.
    if (filtered_ && ds_.isOpen()) {
        auto expr = compile(text);
        ds_.checkBrowseMode();
        // A text that fails on the rows changes nothing.
        std::vector<int> rows = passing(expr.get());
        const Bookmark bm = ds_.bookmark();
        filterText_ = text;
        filterExpr_ = std::move(expr);
        showFiltered(std::move(rows), bm);
        return;
    }
    filterText_ = text;
    filterExpr_.reset();
}

void RowView::setFiltered(bool on)
{
    // Nothing happens when the state is unchanged and, if on, there is already an expression or no
    // text to compile.
    if (on == filtered_ && (!on || filterExpr_ || filterText_.trimmed().isEmpty()))
        return;
    std::unique_ptr<FilterExpr> expr;
    if (on && ds_.isOpen())
        expr = compile(filterText_);
    // On a closed dataset a non-blank filter is only marked on, without compiling.
    if (on && !filterText_.trimmed().isEmpty() && !ds_.isOpen()) {
        // Checked again at open; remember the wish.
        filtered_ = true;
        return;
    }
    ds_.checkBrowseMode();
    // When closed, switching off or a blank text needs no rows.
    if (!ds_.isOpen()) {
        filtered_ = on;
        filterExpr_ = std::move(expr);
        return;
    }
    // A filter that fails on the rows is not switched on.
    std::vector<int> rows = passing(expr.get());
    const Bookmark bm = ds_.bookmark();
    filtered_ = on;
    filterExpr_ = std::move(expr);
    showFiltered(std::move(rows), bm);
}

void RowView::compileFilter()
{
    // The remembered text is compiled. On failure the filter is switched off before the error goes
    // on.
    if (!filtered_ || filterText_.trimmed().isEmpty())
        return;
    try {
        filterExpr_ = compile(filterText_);
    } catch (...) {
        dropFilter();
        throw;
    }
}

void RowView::dropFilter()
{
    filtered_ = false;
    filterExpr_.reset();
}

void RowView::showFiltered(std::vector<int> rows, Bookmark bm)
{
    sort(rows);
    ds_.announceRows();
    rows_.swap(rows);
    posValid_ = false;
    showAt(bm);
}

void RowView::showAt(Bookmark bm)
{
    const int at = indexOf(rowOf(bm));
    // If the bookmarked row passes, the cursor stays on it; otherwise it goes to the first row, or
    // to -1 when empty.
    ds_.moveTo(at >= 0 ? at : (rows_.empty() ? -1 : 0), at < 0, rows_.empty());
    ds_.rowsRead();
    ds_.notifyRows();
    ds_.scrolled();
}

// ---- searches ------------------------------------------------------------------------------

int RowView::find(const std::vector<const Field *> &fields, const QVariantList &values, bool partial,
                  bool caseInsensitive) const
{
    // The search runs over visible rows in view order and returns a view index, or -1.
    for (int i = 0; i < size(); ++i) {
        bool ok = true;
        for (size_t k = 0; k < fields.size() && ok; ++k) {
            const Field &f = *fields[k];
            const QVariant v = ds_.rowValue(row(i), f);
            const QVariant &want = values[int(k)];
            // A null or invalid wanted value matches only a null field value, and a null field
            // value matches only those.
            if (v.isNull() || want.isNull() || !want.isValid()) {
                ok = v.isNull() && (want.isNull() || !want.isValid());
                continue;
            }
            // String fields, and every partial search, compare as text, using other fields'
            // formatted text. A partial match is a prefix: "12" matches a value formatted "123".
            if (isStringType(f.type()) || partial) {
                const QString w = want.toString();
                const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                const QString plain = isStringType(f.type()) ? v.toString() : f.format(v);
                ok = partial ? plain.startsWith(w, cs) : plain.compare(w, cs) == 0;
            } else {
                QVariant wc;
                try {
                    // The wanted value is converted for each row. If it cannot be converted, that
                    // row does not match.
                    wc = f.convert(want);
                } catch (const Error &) {
                    ok = false;
                    continue;
                }
                ok = compareValues(v, wc, f.type()) == 0;
            }
        }
        if (ok)
            return i;
    }
    return -1;
}

// The search runs over all undeleted dataset rows in stored order, ignoring the filter, and
// returns a dataset row index. Mismatched counts give -1.
int RowView::findRow(const std::vector<const Field *> &fields, const QVariantList &values) const
{
    if (fields.size() != size_t(values.size()))
        return -1;
    // Each value as its field holds it, once (none: a value the field cannot take matches no row).
    std::vector<std::optional<QVariant>> wanted(fields.size());
    for (size_t k = 0; k < fields.size(); ++k) {
        const QVariant &w = values[int(k)];
        // Null values and string fields compare as they are. Any other value is converted once; if
        // that fails, nullopt is left, and no non-null row value matches it.
        if (w.isNull() || isStringType(fields[k]->type()))
            wanted[k] = w;
        else
            try {
                wanted[k] = fields[k]->convert(w);
            } catch (const Error &) {
            }
    }
    for (int i = 0; i < int(ds_.rows_.size()); ++i) {
        if (ds_.rows_[size_t(i)].deleted)
            continue;
        bool ok = true;
        for (size_t k = 0; k < fields.size() && ok; ++k) {
            const Field &f = *fields[k];
            const QVariant v = ds_.rowValue(i, f);
            const QVariant &w = values[int(k)];
            if (v.isNull() || w.isNull())
                ok = v.isNull() && w.isNull();
            else if (isStringType(f.type()))
                ok = v.toString() == w.toString();
            else
                ok = wanted[k] && compareValues(v, *wanted[k], f.type()) == 0;
        }
        if (ok)
            return i;
    }
    return -1;
}

// ---- row access for views -------------------------------------------------------------------

int RowView::count() const { return size() + (ds_.state_ == Dataset::Insert ? 1 : 0); }

int RowView::currentRow() const
{
    // During an insert, the current row is the insert row's position.
    if (ds_.state_ == Dataset::Insert)
        return ds_.insertAt_;
    return ds_.cur_ >= 0 && ds_.cur_ < size() ? ds_.cur_ : -1;
}

QVariant RowView::value(int viewRow, const Field &f) const
{
    // View rows after the insert row shift down by one: with insertAt_ 2, view row 3 reads visible
    // row 2.
    if (ds_.state_ == Dataset::Insert && viewRow == ds_.insertAt_)
        return ds_.currentValue(f);
    if (ds_.state_ == Dataset::Insert && viewRow > ds_.insertAt_)
        --viewRow;
    // The row being edited shows its buffered values, not the stored ones.
    if (ds_.state_ == Dataset::Edit && viewRow == ds_.cur_)
        return ds_.currentValue(f);
    if (viewRow < 0 || viewRow >= size())
        return QVariant();
    return ds_.rowValue(row(viewRow), f);
}

RowView::Bookmark RowView::bookmark(int viewRow) const
{
    // The insert row has no bookmark.
    if (ds_.state_ == Dataset::Insert && viewRow == ds_.insertAt_)
        return -1;
    if (ds_.state_ == Dataset::Insert && viewRow > ds_.insertAt_)
        --viewRow;
    return viewRow >= 0 && viewRow < size() ? bookmarkOf(row(viewRow)) : -1;
}

QString RowView::text(int viewRow, const Field &f) const
{
    const Bookmark b = bookmark(viewRow);
    // The insert row and the row being edited show the field's current text. Other rows are read
    // by setting peekRow_, which ScopedValue restores on return.
    if (b < 0 || (ds_.state_ == Dataset::Edit && b == ds_.bookmark()))
        return f.displayText();
    const int row = rowOf(b);
    const sys::ScopedValue<int> peek(ds_.peekRow_, row);
    // A field with getText gives its display text for the peeked row. Otherwise the stored value
    // is formatted.
    return f.hasGetText() ? f.displayText() : f.format(ds_.rowValue(row, f));
}

QString RowView::editText(int viewRow, const Field &f) const
{
    const Bookmark b = bookmark(viewRow);
    if (b < 0 || (ds_.state_ == Dataset::Edit && b == ds_.bookmark()))
        return f.editText();
    const sys::ScopedValue<int> peek(ds_.peekRow_, rowOf(b));
    return f.editText();
}

void RowView::moveTo(int viewRow)
{
    // Clicks on the insert row or the row being edited are ignored before checkBrowseMode runs.
    if (ds_.state_ == Dataset::Insert && viewRow == ds_.insertAt_)
        return;
    if (ds_.state_ == Dataset::Edit && viewRow == ds_.cur_)
        return;
    const Bookmark b = bookmark(viewRow);
    if (b < 0)
        return;
    ds_.checkBrowseMode();
    const int at = indexOf(rowOf(b));
    // The cursor moves, and scrolled is signalled, only when the target differs from the current
    // row.
    if (at >= 0 && at != ds_.cur_) {
        ds_.moveTo(at, false, false);
        ds_.scrolled();
    }
}

} // namespace db
