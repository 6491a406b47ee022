// A dataset's fields and the values of its rows: data, calculated and lookup fields, and the record
// being edited.

#include "platform/db/dataset.h"

#include "platform/db/cellvalue.h"
#include "platform/db/errors.h"
#include "platform/db/rowview.h"
#include "platform/sys/scopedvalue.h"

#include <libpq-fe.h>

#include <algorithm>

namespace db {

using namespace cell;

namespace {

// Message thrown by setFieldValue when a value is assigned outside edit, insert, set-key or
// calculation.
QString notEditing() { return QStringLiteral("El conjunto de datos no está en modo de edición o inserción."); }

} // namespace

// ---- fields ---------------------------------------------------------------------------------

Field *Dataset::findField(const QString &name) const
{
    // Names are trimmed and compared without case, so " Total " finds the field named "total". The
    // open dataset's fields_ are searched first. all_, which also holds fields defined before
    // opening, is searched only while the dataset is closed.
    const QString n = name.trimmed();
    for (Field *f : fields_)
        if (f->name_.compare(n, Qt::CaseInsensitive) == 0)
            return f;
    if (!isOpen())
        for (auto &f : all_)
            if (f->name_.compare(n, Qt::CaseInsensitive) == 0)
                return f.get();
    return nullptr;
}

Field &Dataset::fieldByName(const QString &name) const
{
    // Unlike findField, a missing field throws an Error naming this dataset's objectName and the
    // name asked for.
    Field *f = findField(name);
    if (!f)
        throw Error(QStringLiteral("%1: no se encuentra el campo '%2'.").arg(objectName(), name));
    return *f;
}

Field &Dataset::define(const QString &name)
{
    // Defining a name twice returns the one existing field, compared without case but untrimmed.
    // Only a newly added field is marked declared_.
    for (auto &f : all_)
        if (f->name_.compare(name, Qt::CaseInsensitive) == 0)
            return *f;
    all_.push_back(std::make_unique<Field>(this, name));
    all_.back()->declared_ = true;
    return *all_.back();
}

Field &Dataset::addCalculated(const QString &name, FieldType type, int size)
{
    // Calculated fields can only be added while closed. Names are not checked for duplicates here,
    // unlike define.
    if (isOpen())
        throw Error(QStringLiteral("Los campos calculados se definen con el conjunto de datos cerrado."));
    all_.push_back(std::make_unique<Field>(this, name, FieldKind::Calculated, type));
    all_.back()->size_ = size;
    return *all_.back();
}

Field &Dataset::addLookup(const QString &name, Dataset *lookupDataset, const QString &keyFields,
                          const QString &lookupKeyFields, const QString &resultField)
{
    if (isOpen())
        throw Error(QStringLiteral("Los campos de búsqueda se definen con el conjunto de datos cerrado."));
    // Lookup fields are always typed String, whatever the type of the result field they show.
    all_.push_back(std::make_unique<Field>(this, name, FieldKind::Lookup, FieldType::String));
    all_.back()->setLookup(lookupDataset, keyFields, lookupKeyFields, resultField);
    return *all_.back();
}

// ---- values ---------------------------------------------------------------------------------

QVariant Dataset::rowValue(int row, int col) const
{
    // A row either carries its own values in vals, as rows posted through the writer do, or points
    // with src into the query result. There the cell is read through libpq, converted by the
    // column's field type, and SQL NULL becomes a null QVariant.
    const Row &r = rows_[size_t(row)];
    if (!r.vals.isEmpty())
        return r.vals[col];
    PGresult *res = res_.get();
    if (PQgetisnull(res, r.src, col))
        return QVariant();
    return fromText(PQgetvalue(res, r.src, col), PQgetlength(res, r.src, col), fields_[size_t(col)]->type_);
}

QVariant Dataset::oldValue(const QString &fieldName) const
{
    const Field &f = fieldByName(fieldName);
    // There is no old value for a new record, with no current record, or on an empty view.
    // Otherwise it is the stored row under the cursor, not the edit buffer.
    if (state_ == Insert || cur_ < 0 || view_->empty())
        return QVariant();
    return rowValue(view_->row(cur_), f);
}

QVector<QVariant> Dataset::rowValues(int row) const
{
    const Row &r = rows_[size_t(row)];
    if (!r.vals.isEmpty())
        return r.vals;
    // A row still in the query result is built column by column into a new vector.
    QVector<QVariant> v(nCols_);
    for (int c = 0; c < nCols_; ++c)
        v[c] = rowValue(row, c);
    return v;
}

QVariant Dataset::rowValue(int row, const Field &f) const
{
    // A data field with no result column (col_ < 0) reads as null. A lookup field takes its key
    // values from the same row.
    if (f.kind_ == FieldKind::Data)
        return f.col_ < 0 ? QVariant() : rowValue(row, f.col_);
    if (f.kind_ == FieldKind::Lookup)
        return lookupValue(f, [this, row](const Field &k) { return rowValue(row, k); });
    return calcValue(row, f);
}

QVariant Dataset::calcValue(int row, const Field &f) const
{
    // The cache grows lazily to at least the row count. With 10 rows, asking for row 12 resizes it
    // to 13. An empty vector means not computed yet. value() gives null for a field index past the
    // vector.
    if (size_t(row) >= calcCache_.size())
        calcCache_.resize(std::max(rows_.size(), size_t(row) + 1));
    QVector<QVariant> &vals = calcCache_[size_t(row)];
    if (vals.isEmpty())
        vals = calcRow(row);
    return vals.value(f.index_);
}

QVector<QVariant> Dataset::calcRow(int row) const
{
    // Without onCalcFields, every calculated value is null.
    if (!onCalcFields)
        return QVector<QVariant>(int(fields_.size()));
    // The calculation reads the row only through its fields' values.
    if (const QVector<QVariant> *known = calcMemo_.find([&](const Field &f) { return rowValue(row, f); }))
        return *known;

    // On a memo miss the handler runs with the dataset switched to CalcFields for this row.
    // Results go into vals, and reads of other fields are recorded through calcReads_. The four
    // members are scoped to the block.
    QVector<QVariant> vals(int(fields_.size()));
    // const_cast is needed because the handler takes a mutable dataset and the scoped members are
    // changed.
    auto *self = const_cast<Dataset *>(this);
    CalcMemo::Reads reads;
    {
        const sys::ScopedValue<State> calcState(self->state_, CalcFields);
        const sys::ScopedValue<int> calcRow(self->calcRow_, row);
        const sys::ScopedValue<QVector<QVariant> *> calcBuf(self->calcBuf_, &vals);
        const sys::ScopedValue<CalcMemo::Reads *> recorded(self->calcReads_, &reads);
        onCalcFields(*self);
    }
    // The reads and the values they returned key the memo. A later row whose fields read the same
    // values gets vals back without running the handler.
    calcMemo_.remember(reads, vals);
    return vals;
}

void Dataset::forgetCalculated()
{
    // Drops every cached calculated row and the memo. The per-row overload below keeps the memo.
    calcCache_.clear();
    calcMemo_.clear();
}

void Dataset::forgetCalculated(int row)
{
    // Clearing one row's vector makes it recompute on its next read. Rows past the cache need
    // nothing.
    if (size_t(row) < calcCache_.size())
        calcCache_[size_t(row)].clear();
}

QVariant Dataset::lookupValue(const Field &f, const std::function<QVariant(const Field &)> &get) const
{
    // A lookup with no dataset, or with a key field not found here, yields null. Keys are read
    // through get, so the same code serves stored rows and the edit buffer. The lookup dataset is
    // opened on first use.
    Dataset *ld = f.lookupDs_;
    if (!ld)
        return QVariant();
    QVariantList keys;
    for (const QString &k : splitNames(f.keyFields_)) {
        const Field *kf = findField(k);
        if (!kf)
            return QVariant();
        keys << get(*kf);
    }
    if (!ld->isOpen())
        ld->open();
    return ld->lookup(f.lookupKeys_, keys, f.lookupResult_);
}

QVariant Dataset::currentValue(const Field &f) const
{
    // A view asking for another row's text, also while the current record is being edited.
    if (peekRow_ >= 0 && state_ != Inactive && state_ != CalcFields)
        return rowValue(peekRow_, f);
    switch (state_) {
    case Inactive:
        return QVariant();
    case CalcFields:
        // While a stored row is calculated, its non-calculated fields come from that row and are
        // recorded for the memo. In recalcBuffer (calcRow_ -1), data fields come from buf_ and the
        // others from calcBuf_.
        if (calcRow_ >= 0 && f.kind_ != FieldKind::Calculated) {
            QVariant v = rowValue(calcRow_, f);
            if (calcReads_)
                calcReads_->emplace_back(&f, v);
            return v;
        }
        if (f.kind_ == FieldKind::Data)
            return buf_.value(f.index_);
        return calcBuf_ ? calcBuf_->value(f.index_) : QVariant();
    case Edit:
    case Insert:
    case SetKey:
        // In edit, insert or set-key state the edit buffer is read. A lookup field resolves its
        // keys from that buffer.
        if (f.kind_ == FieldKind::Lookup)
            return lookupValue(f, [this](const Field &k) { return buf_.value(k.index_); });
        return buf_.value(f.index_);
    case Browse:
        break;
    }
    // In browse, a cursor outside the view reads as null.
    if (cur_ < 0 || cur_ >= view_->size())
        return QVariant();
    return rowValue(view_->row(cur_), f);
}

void Dataset::setFieldValue(Field &f, const QVariant &v)
{
    // During calculation only non-data fields may be assigned, and only into calcBuf_. Nothing is
    // marked assigned.
    if (state_ == CalcFields) {
        if (f.kind_ == FieldKind::Data || !calcBuf_)
            throw Error(QStringLiteral("Sólo los campos calculados se asignan al calcular."));
        (*calcBuf_)[f.index_] = f.convert(v);
        return;
    }
    if (!isEditing())
        throw Error(notEditing());
    if (f.readOnly_)
        throw Error(QStringLiteral("El campo '%1' no se puede modificar.").arg(f.displayLabel()));
    if (f.kind_ == FieldKind::Lookup) {
        // Choosing a lookup value sets the key fields from the lookup row.
        Dataset *ld = f.lookupDs_;
        // Assigning a lookup field stores no value of its own. For each key pair, it finds the
        // lookup row whose result field equals v and copies that row's lookup key into the
        // matching key field here. A null v clears those fields. Mismatched key counts make this a
        // silent no-op.
        const QStringList keys = splitNames(f.keyFields_), lkeys = splitNames(f.lookupKeys_);
        if (!ld || keys.size() != lkeys.size())
            return;
        if (!ld->isOpen())
            ld->open();
        for (int i = 0; i < keys.size(); ++i)
            fieldByName(keys[i]).setValue(v.isNull() ? QVariant() : ld->lookup(f.lookupResult_, {v}, lkeys[i]));
        return;
    }
    // Data fields are marked assigned, which isModified and the writer use to know which columns
    // were set. Other kinds signal fieldChanged at once.
    const QVariant c = f.convert(v);
    buf_[f.index_] = c;
    if (f.kind_ == FieldKind::Data)
        assigned_[f.index_] = true;
    else
        emit fieldChanged(&f);
    // Calculated fields are recomputed before fieldChanged, so a listener sees their new values.
    // While disabled_ is set, the signal is held back.
    if (f.kind_ == FieldKind::Data) {
        recalcBuffer();
        if (!disabled_)
            emit fieldChanged(&f);
    }
}

void Dataset::recalcBuffer()
{
    if (!onCalcFields)
        return;
    // The handler writes into a copy of the buffer with calcRow_ -1, so nothing is recorded for a
    // memo. Only calculated fields are copied back, so a lookup field written during calculation
    // is dropped.
    QVector<QVariant> vals = buf_;
    {
        const sys::ScopedValue<State> calcState(state_, CalcFields);
        const sys::ScopedValue<int> calcRow(calcRow_, -1);
        const sys::ScopedValue<QVector<QVariant> *> calcBuf(calcBuf_, &vals);
        onCalcFields(*this);
    }
    for (Field *f : fields_)
        if (f->kind_ == FieldKind::Calculated)
            buf_[f->index_] = vals[f->index_];
}

// A record is modified only while editing with at least one data field assigned. A changed
// calculated value alone doesn't count.
bool Dataset::isModified() const { return isEditing() && std::find(assigned_.begin(), assigned_.end(), true) != assigned_.end(); }

} // namespace db
