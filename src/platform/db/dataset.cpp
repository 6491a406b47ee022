/*
 * Implements Dataset, which holds a query's rows in memory and moves a current row over the
 * visible ones. Each Row points at its row of the fetched result (src) until a write gives it its
 * own values. RowView keeps the visible order, the filter and the bookmarks, and DatasetWriter
 * writes changes back. Editing fills buf_/assigned_ by field index, and post() maps them to result
 * columns. Views hear of every change to the visible rows through announceRows() before it and
 * notifyRows() after it, and disableControls() holds those signals back. Details reopen through
 * masterMoved() when the values bound from their master change.
 */
#include "platform/db/dataset.h"

#include "platform/db/cellvalue.h"
#include "platform/db/datasetwriter.h"
#include "platform/db/errors.h"
#include "platform/db/rowview.h"
#include "platform/db/transaction.h"
#include "platform/sys/scopedvalue.h"

#include <libpq-fe.h>

#include <algorithm>
#include <exception>

namespace db {

using namespace cell;

namespace {

// Error text post() raises when isEditing() is false.
QString notEditing() { return QStringLiteral("El conjunto de datos no está en modo de edición o inserción."); }

} // namespace

// view_ and writer_ keep a reference to *this, so they live exactly as long as the dataset.
Dataset::Dataset(Connection *conn, const QString &sql, QObject *parent)
    : QObject(parent), conn_(conn), sql_(sql), view_(std::make_unique<RowView>(*this)),
      writer_(std::make_unique<DatasetWriter>(*this))
{
    if (conn_)
        conn_->attach(this);
}

Dataset::~Dataset()
{
    if (conn_)
        conn_->detach(this);
    // Only this dataset's entry in the master's list is removed; its own details hold QPointers,
    // which become null and are skipped by notifyDetails and checkDetails.
    if (master_)
        master_->details_.erase(std::remove(master_->details_.begin(), master_->details_.end(), this),
                                master_->details_.end());
}

void Dataset::setConnection(Connection *conn)
{
    // Closing first means no result read through the old connection outlives the switch.
    close();
    if (conn_)
        conn_->detach(this);
    conn_ = conn;
    if (conn_)
        conn_->attach(this);
}

void Dataset::setSql(const QString &sql)
{
    close();
    sql_ = sql;
}

// Names match case-insensitively, and the first spelling is kept: setParam("Id", 1) then
// setParam("ID", 2) leaves one key "Id" holding 2.
void Dataset::setParam(const QString &name, const QVariant &value)
{
    for (auto it = params_.begin(); it != params_.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    }
    params_.insert(name, value);
}

QVariant Dataset::param(const QString &name) const
{
    for (auto it = params_.cbegin(); it != params_.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return QVariant();
}

// Parameter names come from the SQL text, not from params_, so a value set for a name the SQL
// lacks is never bound.
QStringList Dataset::paramNames() const { return sql::paramNames(sql_); }

void Dataset::setMaster(Dataset *master)
{
    // Leaving the old master before joining the new one means setMaster(m) called twice still
    // leaves a single entry in m's list.
    if (master_)
        master_->details_.erase(std::remove(master_->details_.begin(), master_->details_.end(), this),
                                master_->details_.end());
    master_ = master;
    if (master_)
        master_->details_.push_back(this);
}

// Each SQL parameter is bound from the first source that has it: a same-named field of the open
// master, then params_. A master field gives null while the master has no current row and is not
// inserting. A name found in neither raises without a master and binds null with one.
Params Dataset::boundParams() const
{
    Params p;
    for (const QString &name : paramNames()) {
        const Field *mf = master_ && master_->isOpen() ? master_->findField(name) : nullptr;
        if (mf) {
            p.insert(name, master_->recNo() > 0 || master_->state() == Insert ? mf->value() : QVariant());
            continue;
        }
        bool found = false;
        for (auto it = params_.cbegin(); it != params_.cend() && !found; ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                p.insert(name, it.value());
                found = true;
            }
        if (!found && !master_)
            throw Error(QStringLiteral("Falta el valor del parámetro %1.").arg(name));
        if (!found)
            p.insert(name, QVariant());
    }
    return p;
}

// ---- open / close ---------------------------------------------------------------------------

void Dataset::open()
{
    if (isOpen())
        return;
    if (!conn_)
        throw Error(QStringLiteral("El conjunto de datos no tiene conexión."));
    // Parameters are bound before the query so a missing one raises while the dataset is still
    // closed.
    const Params p = boundParams();
    Result res = conn_->query(sql_, p);
    if (PQresultStatus(res.get()) != PGRES_TUPLES_OK)
        throw Error(QStringLiteral("La sentencia no devuelve filas."));
    // masterMoved() compares against these values to skip reopening when the master's move changes
    // nothing.
    lastBound_ = p;
    // Announced before readResult replaces rows_; every path below ends with notifyRows so views
    // always get the matching rowsChanged.
    announceRows();
    try {
        readResult(res);
        try {
            view_->compileFilter();
        } catch (...) {
            // A filter text that cannot compile leaves the dataset closed with no rows.
            res_.reset();
            rows_.clear();
            throw;
        }
        state_ = Browse;
        try {
            view_->rebuild();
        } catch (...) {
            // A filter that fails on these rows is switched off; the dataset stays closed.
            state_ = Inactive;
            view_->dropFilter();
            res_.reset();
            rows_.clear();
            view_->clear();
            throw;
        }
        // An empty result has no current row (-1) and sets both bof and eof; otherwise the first
        // row is current with bof set.
        moveTo(view_->empty() ? -1 : 0, true, view_->empty());
        if (afterOpen)
            afterOpen(*this);
    } catch (...) {
        rowsRead();
        notifyRows();
        throw;
    }
    rowsRead();
    notifyRows();
    emit stateChanged();
    // scrolled() tells views and details about the new current row and runs afterScroll.
    scrolled();
}

void Dataset::readResult(const Result &res)
{
    res_ = res;
    // Bookmarks of the rows read before find nothing among the new ones.
    view_->forgetBookmarks(int(rows_.size()));
    PGresult *r = res.get();
    nCols_ = PQnfields(r);
    const int nRows = PQntuples(r);
    // Data fields in column order (reusing declared ones, also on a refresh), then calculated and
    // lookup fields.
    for (auto &x : all_)
        if (x->kind_ == FieldKind::Data)
            x->col_ = -1;
    // Fields in result-column order; a query with two columns of one name gets a second Field
    // unless two are declared.
    std::vector<Field *> data;
    for (int c = 0; c < nCols_; ++c) {
        const QString name = QString::fromUtf8(PQfname(r, c));
        Field *f = nullptr;
        for (auto &x : all_)
            if (x->kind_ == FieldKind::Data && x->col_ < 0 && x->name_.compare(name, Qt::CaseInsensitive) == 0 &&
                std::find(data.begin(), data.end(), x.get()) == data.end()) {
                f = x.get();
                break;
            }
        if (!f) {
            all_.push_back(std::make_unique<Field>(this, name));
            f = all_.back().get();
        }
        const unsigned oid = PQftype(r, c);
        f->type_ = typeOf(oid);
        f->col_ = c;
        f->tableOid_ = PQftable(r, c);
        f->tableCol_ = PQftablecol(r, c);
        const int mod = PQfmod(r, c);
        // The typmod of varchar/char is the length plus 4, so varchar(20) gives mod 24 and size
        // 20; a size already set on a declared field is kept.
        if ((oid == VARCHAROID || oid == BPCHAROID) && mod > 4 && f->size_ == 0)
            f->size_ = mod - 4;
        if (f->type_ == FieldType::Boolean && f->size_ == 0)
            f->size_ = 1;
        // For numeric, the low 16 bits of mod minus 4 are the scale, so numeric(10,2) gives 2; an
        // unconstrained numeric reports mod -1 and gets scale -1.
        f->scale_ = oid == NUMERICOID && mod >= 4 ? ((mod - 4) & 0xffff) : -1;
        data.push_back(f);
    }
    // A declared data field absent from this result keeps col_ -1 and is left out of fields_,
    // though it stays in all_ for a later read.
    fields_ = data;
    for (auto &x : all_)
        if (x->kind_ != FieldKind::Data)
            fields_.push_back(x.get());
    // index_ is the field's slot in fields_, buf_ and assigned_, so it must be renumbered on every
    // read.
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->index_ = int(i);
    // Every row starts untouched: no own values, pointing at its result row.
    rows_.assign(size_t(nRows), Row());
    for (int i = 0; i < nRows; ++i)
        rows_[size_t(i)].src = i;
    writer_->clearPending();
    forgetCalculated();
}

void Dataset::close()
{
    if (!isOpen())
        return;
    announceRows();
    state_ = Inactive;
    res_.reset();
    view_->forgetBookmarks(int(rows_.size()));
    rows_.clear();
    view_->clear();
    writer_->clearPending();
    forgetCalculated();
    buf_.clear();
    assigned_.clear();
    // Data fields lose their column so reads of a closed dataset find none.
    for (Field *f : fields_)
        if (f->kind_ == FieldKind::Data)
            f->col_ = -1;
    cur_ = -1;
    eof_ = bof_ = true;
    // Cleared so the next masterMoved() after a reopen compares against fresh values.
    lastBound_.reset();
    rowsRead();
    notifyRows();
    emit stateChanged();
    // Details re-bind while this dataset is closed, so they no longer take values from its fields.
    notifyDetails();
}

void Dataset::refresh()
{
    // Both checks run before anything is read, so a pending edit is posted (or raises) first.
    checkActive();
    checkBrowseMode();
    // Come back to the same row: by key when there is one, else by position.
    QVariantList keyVals;
    QString keyNames;
    QList<Field *> keys;
    // Key fields that cannot be found are not an error here; the row is then found again by
    // position.
    try {
        if (writer_->hasKeyFields() || canModify())
            keys = writer_->keyFields();
    } catch (const Error &) {
        keys.clear();
    }
    if (recNo() > 0)
        for (Field *k : keys) {
            keyVals << k->value();
            keyNames += (keyNames.isEmpty() ? QString() : QStringLiteral(";")) + k->name();
        }
    const int oldRec = recNo();
    // Controls stay disabled through the re-read and the relocating so views get one combined
    // change when enableControls runs.
    disableControls();
    std::exception_ptr filterFailed;
    try {
        const Params p = boundParams();
        Result res = conn_->query(sql_, p);
        lastBound_ = p;
        // While disabled this is sent as a single Any announcement.
        announceRows();
        readResult(res);
        state_ = Browse;
        try {
            view_->rebuild();
        } catch (const Error &) {
            // The filter fails on the rows read now: it is switched off, and the caller told.
            filterFailed = std::current_exception();
            view_->dropFilter();
            view_->rebuild();
        }
        moveTo(view_->empty() ? -1 : 0, true, view_->empty());
        // Without a key match, the old position is clamped to the new row count: old recNo 10 with
        // 7 rows now shows row 7.
        if (!(keyVals.size() && locate(keyNames, keyVals)) && oldRec > 0 && !view_->empty())
            moveTo(std::min(oldRec, view_->size()) - 1, false, false);
    } catch (...) {
        enableControls();
        throw;
    }
    rowsRead();
    // Forcing every dirty flag and an Any change makes enableControls emit rowsChanged,
    // currentChanged and the details' re-bind whatever was recorded during the read.
    rowsDirty_ = currentDirty_ = detailsDirty_ = true;
    pendingRows_ = RowsChange();
    enableControls();
    scrolled();
    // The filter error is raised only after the rows, state and signals are settled.
    if (filterFailed)
        std::rethrow_exception(filterFailed);
}

void Dataset::checkActive() const
{
    if (!isOpen())
        throw Error(QStringLiteral("El conjunto de datos está cerrado."));
}

// ---- view, sort, filter (see RowView) -------------------------------------------------------

int Dataset::recordCount() const { return view_->size(); }
bool Dataset::isEmpty() const { return view_->empty(); }
void Dataset::setIndexFieldNames(const QString &names) { view_->setIndexFieldNames(names); }
QString Dataset::indexFieldNames() const { return view_->indexFieldNames(); }
void Dataset::setSort(const QString &sortText) { view_->setSort(sortText); }
QString Dataset::sort() const { return view_->sortText(); }
void Dataset::setFilter(const QString &text) { view_->setFilter(text); }
QString Dataset::filter() const { return view_->filterText(); }
void Dataset::setFiltered(bool on) { view_->setFiltered(on); }
bool Dataset::isFiltered() const { return view_->isFiltered(); }

// ---- navigation -----------------------------------------------------------------------------

void Dataset::moveTo(int viewIdx, bool bofFlag, bool eofFlag)
{
    cur_ = viewIdx;
    // An empty view always reports both bof and eof, whatever the caller asks.
    bof_ = bofFlag || view_->empty();
    eof_ = eofFlag || view_->empty();
}

void Dataset::scrolled()
{
    notifyCurrent();
    notifyDetails();
    if (afterScroll && isOpen())
        afterScroll(*this);
}

void Dataset::first()
{
    checkActive();
    checkBrowseMode();
    moveTo(view_->empty() ? -1 : 0, true, false);
    scrolled();
}

void Dataset::last()
{
    checkActive();
    checkBrowseMode();
    moveTo(view_->size() - 1, false, true);
    scrolled();
}

void Dataset::next()
{
    checkActive();
    checkBrowseMode();
    // At the last row cur_ stays put and only eof is set; with 3 rows and cur_ 2, next() leaves
    // cur_ 2 and eof true, without afterScroll.
    if (cur_ + 1 >= view_->size()) {
        eof_ = true;
        bof_ = view_->empty();
        notifyCurrent();
        return;
    }
    moveTo(cur_ + 1, false, false);
    scrolled();
}

void Dataset::prior()
{
    checkActive();
    checkBrowseMode();
    // Mirrors next(): at the first row only bof is set and cur_ does not move.
    if (cur_ <= 0) {
        bof_ = true;
        eof_ = view_->empty();
        notifyCurrent();
        return;
    }
    moveTo(cur_ - 1, false, false);
    scrolled();
}

int Dataset::recNo() const
{
    // A record being inserted has no record number, so recNo() is 0 during Insert.
    if (state_ == Inactive || state_ == Insert || cur_ < 0 || cur_ >= view_->size())
        return 0;
    return cur_ + 1;
}

void Dataset::setRecNo(int n)
{
    checkActive();
    checkBrowseMode();
    // An out-of-range number is ignored without raising, though a pending edit has already been
    // posted above.
    if (n < 1 || n > view_->size())
        return;
    moveTo(n - 1, false, false);
    scrolled();
}

void Dataset::checkBrowseMode()
{
    // Details first: a master does not move while a detail holds a change that cannot be posted.
    checkDetails();
    if (state_ == Edit || state_ == Insert) {
        // Controls write their typed text into the fields first, so isModified sees it.
        updateRecord();
        if (isModified())
            post();
        else
            cancel();
    }
}

void Dataset::checkDetails()
{
    // The list is copied so changes to details_ made by events during a detail's post do not break
    // the loop.
    const auto details = details_;
    for (const auto &d : details)
        if (d && d->isOpen())
            d->checkBrowseMode();
}

bool Dataset::locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    const QStringList names = splitNames(fieldNames);
    // Every name must resolve: fieldByName raises for an unknown field before any search runs.
    if (names.size() != values.size())
        throw Error(QStringLiteral("Locate: el número de campos y de valores no coincide."));
    std::vector<const Field *> fs;
    for (const QString &n : names)
        fs.push_back(&fieldByName(n));
    // find returns a view index, so only visible rows can match.
    const int at = view_->find(fs, values, options & PartialKey, options & CaseInsensitive);
    if (at < 0)
        return false;
    moveTo(at, false, false);
    scrolled();
    return true;
}

// Does not post a pending edit or move; findRow gives a row of rows_, read directly through
// rowValue.
QVariant Dataset::lookup(const QString &keyFields, const QVariantList &values, const QString &resultField)
{
    checkActive();
    const QStringList names = splitNames(keyFields);
    std::vector<const Field *> fs;
    for (const QString &n : names)
        fs.push_back(&fieldByName(n));
    const Field &res = fieldByName(resultField);
    const int row = view_->findRow(fs, values);
    return row < 0 ? QVariant() : rowValue(row, res);
}

// ---- bookmarks and controls -----------------------------------------------------------------

Dataset::Bookmark Dataset::bookmark() const
{
    // No open dataset or no current row gives -1.
    if (!isOpen() || cur_ < 0 || cur_ >= view_->size())
        return -1;
    return view_->bookmarkOf(view_->row(cur_));
}

bool Dataset::bookmarkValid(Bookmark b) const
{
    const int row = view_->rowOf(b);
    // A bookmark is valid only for a row that still exists, is not deleted and passes the current
    // filter.
    return isOpen() && row >= 0 && !rows_[size_t(row)].deleted && view_->indexOf(row) >= 0;
}

void Dataset::gotoBookmark(Bookmark b)
{
    checkActive();
    checkBrowseMode();
    if (!bookmarkValid(b))
        throw Error(QStringLiteral("No se encuentra el registro."));
    moveTo(view_->indexOf(view_->rowOf(b)), false, false);
    scrolled();
}

void Dataset::disableControls() { ++disabled_; }

void Dataset::enableControls()
{
    // The guard keeps an unbalanced enable from driving the counter below zero; only the outermost
    // enable replays the deferred signals.
    if (disabled_ == 0 || --disabled_ > 0)
        return;
    const bool rows = rowsDirty_, current = currentDirty_, details = detailsDirty_;
    rowsDirty_ = currentDirty_ = detailsDirty_ = rowsAnnounced_ = false;
    if (rows)
        emitRows(pendingRows_);
    // A change of rows also tells views the current row may have moved.
    if (current || rows)
        emit currentChanged();
    if (details)
        notifyDetails();
}

void Dataset::announceRows(RowsChange::Kind kind, int viewRow)
{
    RowsChange change;
    change.kind = kind;
    change.viewRow = viewRow;
    // The sequence number predicts the one emitRows will give the matching rowsChanged.
    change.seq = lastRows_.seq + 1;
    if (disabled_) {
        // What changes while disabled is told as rows listed anew, once enabled.
        if (rowsAnnounced_)
            return;
        rowsAnnounced_ = rowsDirty_ = true;
        pendingRows_ = RowsChange();
        change.kind = RowsChange::Any;
        change.viewRow = -1;
    }
    emit rowsAboutToChange(change);
}

void Dataset::notifyRows(RowsChange::Kind kind, int viewRow)
{
    // Any change of rows drops cached calculated values.
    forgetCalculated();
    RowsChange change;
    change.kind = kind;
    change.viewRow = viewRow;
    if (disabled_) {
        // Two changes while disabled are told as one of any kind.
        pendingRows_ = rowsDirty_ || rowsAnnounced_ ? RowsChange() : change;
        rowsDirty_ = true;
    } else {
        emitRows(change);
    }
}

void Dataset::emitRows(RowsChange change)
{
    // seq goes up by one for every rowsChanged emitted, so views can detect a missed one.
    change.seq = lastRows_.seq + 1;
    lastRows_ = change;
    emit rowsChanged();
}

void Dataset::rowsRead() { ++rowSet_; }

void Dataset::notifyCurrent()
{
    if (disabled_)
        currentDirty_ = true;
    else
        emit currentChanged();
}

void Dataset::notifyDetails()
{
    if (disabled_) {
        detailsDirty_ = true;
        return;
    }
    // Copied for the same reason as in checkDetails: a detail's reopen runs events that may change
    // details_.
    const auto details = details_;
    for (const auto &d : details)
        if (d)
            d->masterMoved();
}

void Dataset::masterMoved()
{
    if (!isOpen())
        return;
    const Params p = boundParams();
    // Re-querying is skipped when the detail would bind exactly the values it already used.
    if (lastBound_ && *lastBound_ == p)
        return;
    // A pending edit in the detail is dropped, not posted, before it reopens.
    if (isEditing())
        cancel();
    close();
    open();
}

// ---- view access (see RowView) -------------------------------------------------------------

int Dataset::viewCount() const { return view_->count(); }
int Dataset::currentViewRow() const { return view_->currentRow(); }
QVariant Dataset::viewValue(int viewRow, const Field &f) const { return view_->value(viewRow, f); }
void Dataset::moveToViewRow(int viewRow) { view_->moveTo(viewRow); }
Dataset::Bookmark Dataset::viewBookmark(int viewRow) const { return view_->bookmark(viewRow); }
QString Dataset::viewText(int viewRow, const Field &f) const { return view_->text(viewRow, f); }
QString Dataset::viewEditText(int viewRow, const Field &f) const { return view_->editText(viewRow, f); }

std::vector<int> Dataset::viewRowsAsHeld() const
{
    std::vector<int> out;
    // Only in Browse, so a record being inserted never shifts the indexes.
    if (state_ != Browse)
        return out;
    out.reserve(size_t(view_->size()));
    // Walks rows_ in stored order and keeps each visible row's view index: rows 0 to 3 with the
    // view showing 2, 0, 3 give [1, 0, 2].
    for (int row = 0; row < int(rows_.size()); ++row) {
        const int at = view_->indexOf(row);
        if (at >= 0)
            out.push_back(at);
    }
    return out;
}

bool Dataset::viewStoredText(int viewRow, const Field &f, QByteArrayView &text) const
{
    if (state_ != Browse || f.ds_ != this || f.kind_ != FieldKind::Data || f.col_ < 0 || viewRow < 0 ||
        viewRow >= view_->size())
        return false;
    const Row &r = rows_[size_t(view_->row(viewRow))];
    // Rows that were written or inserted have no server text; their values live in vals.
    if (!r.vals.isEmpty() || r.src < 0)
        return false;
    // A null value's text is empty, as the server sends it.
    PGresult *res = res_.get();
    text = QByteArrayView(PQgetvalue(res, r.src, f.col_), PQgetlength(res, r.src, f.col_));
    return true;
}

void Dataset::addRecordUpdater(QObject *owner, std::function<void()> fn) { updaters_.emplace_back(owner, std::move(fn)); }

void Dataset::updateRecord()
{
    // Updaters whose owner was destroyed are skipped, not removed.
    for (size_t i = 0; i < updaters_.size(); ++i)
        if (updaters_[i].first)
            updaters_[i].second();
}

// ---- editing --------------------------------------------------------------------------------

bool Dataset::canModify()
{
    // Write-back needs a target table; failing to determine one means the dataset cannot be
    // modified.
    if (readOnly_ || !isOpen())
        return false;
    try {
        return writer_->targetTable() != 0;
    } catch (const Error &) {
        return false;
    }
}

void Dataset::startInsert(bool appendAtEnd)
{
    checkActive();
    checkBrowseMode();
    if (!canModify())
        throw Error(QStringLiteral("No se pueden modificar estos datos."));
    if (beforeInsert)
        beforeInsert(*this);
    // buf_ spans every field, calculated and lookup ones included; nothing counts as assigned yet.
    buf_ = QVector<QVariant>(int(fields_.size()));
    assigned_ = QVector<bool>(int(fields_.size()), false);
    // The new record goes at the current view index, or after the last row when appending or when
    // there is no current row.
    insertAt_ = appendAtEnd || cur_ < 0 ? view_->size() : cur_;
    // Views see a new row at insertAt_ before the state turns to Insert and after it.
    announceRows(RowsChange::Inserted, insertAt_);
    state_ = Insert;
    notifyRows(RowsChange::Inserted, insertAt_);
    try {
        if (onNewRecord)
            onNewRecord(*this);
        recalcBuffer();
    } catch (...) {
        // A failing onNewRecord or recalculation takes the announced row away again and returns to
        // Browse.
        announceRows(RowsChange::Removed, insertAt_);
        state_ = Browse;
        buf_.clear();
        assigned_.clear();
        notifyRows(RowsChange::Removed, insertAt_);
        emit stateChanged();
        throw;
    }
    emit stateChanged();
    notifyCurrent();
    notifyDetails();
}

void Dataset::insert() { startInsert(false); }
void Dataset::append() { startInsert(true); }

void Dataset::edit()
{
    checkActive();
    if (isEditing())
        return;
    // An empty dataset has no row to edit, so edit() starts an insert instead.
    if (view_->empty()) {
        insert();
        return;
    }
    if (!canModify())
        throw Error(QStringLiteral("No se pueden modificar estos datos."));
    if (beforeEdit)
        beforeEdit(*this);
    const int row = view_->row(cur_);
    buf_ = QVector<QVariant>(int(fields_.size()));
    // The buffer starts from the row's stored and calculated values; lookup fields are left null.
    for (Field *f : fields_)
        if (f->kind_ != FieldKind::Lookup)
            buf_[f->index_] = rowValue(row, *f);
    // Nothing counts as assigned, so isModified stays false until a field is set.
    assigned_ = QVector<bool>(int(fields_.size()), false);
    state_ = Edit;
    emit stateChanged();
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    const bool wasInsert = state_ == Insert;
    // A cancelled insert removes the row views were shown at insertAt_.
    if (wasInsert)
        announceRows(RowsChange::Removed, insertAt_);
    state_ = Browse;
    buf_.clear();
    assigned_.clear();
    if (wasInsert)
        notifyRows(RowsChange::Removed, insertAt_);
    emit stateChanged();
    notifyCurrent();
    notifyDetails();
}

void Dataset::post()
{
    if (!isEditing())
        throw Error(notEditing());
    // Details post or raise before this record is written.
    checkDetails();
    updateRecord();
    if (beforePost)
        beforePost(*this);
    const bool batch = lockType_ == BatchOptimistic;
    std::unique_ptr<Transaction> tx = writeTransaction(batch);
    // The buffer is rearranged from field order into result-column order for the writer; only data
    // fields are written.
    QVector<QVariant> vals(nCols_);
    QVector<bool> assigned(nCols_, false);
    for (Field *f : fields_)
        if (f->kind_ == FieldKind::Data) {
            vals[f->col_] = buf_[f->index_];
            assigned[f->col_] = assigned_[f->index_];
        }
    if (state_ == Insert) {
        const int row = writer_->postInserted(vals, assigned, batch);
        // The before-image of a new row is a deleted row with no source, so a failed commit leaves
        // the inserted row deleted.
        commitWrite(tx, row, Row{-1, true, {}});
        view_->insert(insertAt_, row);
        // Clamped so cur_ stays within the view if the new row does not end up visible.
        cur_ = std::min(insertAt_, view_->size() - 1);
        bof_ = eof_ = false;
    } else {
        const int row = view_->row(cur_);
        // Copied before the write so a failed commit or a rollback can put the row back.
        const Row before = rows_[size_t(row)];
        writer_->postEdited(row, vals, assigned, batch);
        commitWrite(tx, row, before);
    }
    state_ = Browse;
    buf_.clear();
    assigned_.clear();
    emit stateChanged();
    // Views already showed the inserted row since startInsert; they are now told it was written.
    notifyRows(RowsChange::Written, cur_);
    notifyCurrent();
    notifyDetails();
    if (afterPost)
        afterPost(*this);
}

std::unique_ptr<Transaction> Dataset::writeTransaction(bool batch)
{
    // Batch writes run no beforeWrite and wait in the writer, so they get no transaction here.
    if (!beforeWrite || batch)
        return nullptr;
    // Created before beforeWrite runs, so the hook's locks and checks happen inside the write's
    // transaction.
    auto tx = std::make_unique<Transaction>(*conn_, Transaction::Join::JoinOpen);
    beforeWrite(*this);
    return tx;
}

void Dataset::commitWrite(std::unique_ptr<Transaction> &tx, int row, const Row &before)
{
    if (tx) {
        try {
            tx->commit();
        } catch (...) {
            rows_[size_t(row)] = before;   // the row as the database still holds it
            forgetCalculated(row);
            throw;
        }
    }
    // Batch writes and writes with no surrounding transaction need no undo record.
    if (lockType_ == BatchOptimistic || !conn_->inTransaction())
        return;
    // Written in the caller's transaction: its rollback gives the row back what the database holds.
    if (writtenInTransaction_.empty())
        conn_->onTransactionEnd(this, [this](bool committed) {
            const auto written = std::move(writtenInTransaction_);
            writtenInTransaction_.clear();
            if (!committed)
                undoWrites(written);
        });
    writtenInTransaction_.emplace_back(view_->bookmarkOf(row), before);
}

void Dataset::undoWrites(const std::vector<std::pair<Bookmark, Row>> &written)
{
    if (!isOpen())
        return;
    if (isEditing())
        cancel();
    const Bookmark at = bookmark();
    bool undone = false;
    // Latest first, so a row written twice ends with its earliest before-image: A to B, then B to
    // C, restores B and then A.
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        const int row = view_->rowOf(it->first);
        if (row < 0)
            continue;   // read again since
        rows_[size_t(row)] = it->second;
        forgetCalculated(row);
        undone = true;
    }
    if (!undone)
        return;
    // The view is rebuilt so restored values re-sort and re-filter, and the previous current row
    // is shown again.
    view_->rebuild();
    view_->showAt(at);
}

void Dataset::deleteRecord()
{
    checkActive();
    // A record still being inserted was never written, so deleting it is a cancel.
    if (state_ == Insert) {
        cancel();
        return;
    }
    // A pending edit is dropped, not posted, before the delete.
    if (state_ == Edit)
        cancel();
    if (view_->empty() || cur_ < 0)
        throw Error(QStringLiteral("No hay ningún registro que eliminar."));
    checkDetails();
    if (!canModify())
        throw Error(QStringLiteral("No se pueden modificar estos datos."));
    if (beforeDelete)
        beforeDelete(*this);
    const int row = view_->row(cur_);
    const bool batch = lockType_ == BatchOptimistic;
    std::unique_ptr<Transaction> tx = writeTransaction(batch);
    writer_->postDeleted(row, batch);
    // The row is marked deleted only after the write and commit succeed.
    commitWrite(tx, row, rows_[size_t(row)]);
    rows_[size_t(row)].deleted = true;
    const int at = cur_;
    announceRows(RowsChange::Removed, at);
    view_->erase(cur_);
    // Deleting the last of 5 rows (cur_ 4) makes cur_ 3; deleting the only row gives -1 with bof
    // and eof set.
    if (cur_ >= view_->size())
        cur_ = view_->size() - 1;
    bof_ = eof_ = view_->empty();
    notifyRows(RowsChange::Removed, at);
    if (afterDelete)
        afterDelete(*this);
    scrolled();
}

// ---- batch (see DatasetWriter) -------------------------------------------------------------

void Dataset::setUpdateTable(const QString &table) { writer_->setUpdateTable(table); }
void Dataset::setKeyFields(const QString &fieldNames) { writer_->setKeyFields(fieldNames); }
bool Dataset::hasPendingChanges() const { return writer_->hasPending(); }

void Dataset::updateBatch()
{
    checkActive();
    // A pending edit is posted into the batch before the batch is sent.
    checkBrowseMode();
    writer_->send();
}

void Dataset::cancelBatch()
{
    checkActive();
    if (isEditing())
        cancel();
    if (!writer_->hasPending())
        return;
    // The current row is remembered by bookmark so it can be shown again after restoring.
    const Bookmark bm = bookmark();
    announceRows();
    writer_->restore();
    try {
        view_->rebuild();
    } catch (...) {
        // A failed rebuild still closes the announcement with a rowsChanged before raising.
        notifyRows();
        throw;
    }
    view_->showAt(bm);
}

} // namespace db
