#include "platform/db/dbwidgets.h"

#include "platform/db/editmask.h"
#include "platform/db/errors.h"
#include "platform/sys/scopedvalue.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSet>
#include <QStyle>

#include <cmath>
#include <numeric>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace db {

// ---- FieldLink ------------------------------------------------------------------------------

FieldLink::FieldLink(QObject *control, std::function<void()> load, std::function<void()> commit, bool ownFieldOnly)
    : control_(control), load_(std::move(load)), commit_(std::move(commit)), ownFieldOnly_(ownFieldOnly)
{
}

void FieldLink::bind(DataSource *src, const QString &fieldName)
{
    if (src_)
        QObject::disconnect(src_, nullptr, control_, nullptr);
    src_ = src;
    fieldName_ = fieldName;
    if (src) {
        QObject::connect(src, &DataSource::currentChanged, control_, [this] { load_(); });
        QObject::connect(src, &DataSource::rowsChanged, control_, [this] { load_(); });
        QObject::connect(src, &DataSource::stateChanged, control_, [this] { load_(); });
        QObject::connect(src, &DataSource::fieldChanged, control_, [this](Field *f) {
            if (!ownFieldOnly_ || f == field())
                load_();
        });
        QObject::connect(src, &DataSource::datasetChanged, control_, [this] {
            if (commit_ && dataset())
                dataset()->addRecordUpdater(control_, commit_);
            load_();
        });
        if (commit_ && src->dataset())
            src->dataset()->addRecordUpdater(control_, commit_);
    }
    load_();
}

bool FieldLink::editGuarded() const
{
    return guard([this] {
        if (!edit())
            throw Abort();
    });
}

Field *FieldLink::field() const
{
    Dataset *ds = dataset();
    return ds && !fieldName_.isEmpty() ? ds->findField(fieldName_) : nullptr;
}

// ---- DBEdit ---------------------------------------------------------------------------------

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent), link_(this, [this] { load(); }, [this] { commit(); }, true)
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (loading_)
            return;
        if (upper_ && t != t.toUpper()) {
            const int pos = cursorPosition();
            setText(t.toUpper());
            setCursorPosition(pos);
        }
        dirty_ = true;   // before edit(): its notifications must not reload the text being typed
        if (!link_.editGuarded()) {
            dirty_ = false;
            load();
        }
    });
}

DBEdit::DBEdit(DataSource *src, const QString &fieldName, QWidget *parent) : DBEdit(parent) { bind(src, fieldName); }

void DBEdit::load()
{
    if (dirty_ && link_.isEditing())
        return;
    dirty_ = false;
    loading_ = true;
    Field *f = field();
    const QString m = f ? f->editMask() : QString();
    const QString qm = m.isEmpty() ? QString() : mask::toQtInputMask(m);
    if (inputMask() != qm)
        setInputMask(qm);
    if (f && f->size() > 0 && m.isEmpty())
        setMaxLength(f->size());
    setReadOnly(!f || f->isReadOnly() || f->kind() == FieldKind::Calculated);
    QString t;
    try {
        if (f && link_.isOpen())
            t = hasFocus() || link_.isEditing() ? f->editText() : f->displayText();
    } catch (...) {
        t.clear();
    }
    setText(t);
    setModified(false);
    loading_ = false;
}

void DBEdit::commit()
{
    if (!dirty_)
        return;
    Field *f = field();
    if (!f)
        return;
    QString t = inputMask().isEmpty() ? text() : displayText();
    if (!inputMask().isEmpty()) {
        const QChar blank = mask::blank(f->editMask());
        t.replace(blank, QLatin1Char(' '));
    }
    f->setEditText(t);   // raises MaskError on a text that does not fit
    dirty_ = false;
}

void DBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Another window taking the focus (a message, a list dropped down) leaves the clerk in the edit:
    // the typed text waits, and is written when the edit is left or its record posted.
    if (dirty_ && (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason))
        return;
    if (dirty_ && !guard([this] { commit(); }))
        return;
    load();
}

void DBEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && dirty_) {
        dirty_ = false;
        load();
    }
    QLineEdit::keyPressEvent(e);
}

// ---- DBMemo ---------------------------------------------------------------------------------

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent), link_(this, [this] { load(); }, [this] { commit(); }, true)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_)
            return;
        dirty_ = true;
        if (!link_.editGuarded()) {
            dirty_ = false;
            load();
        }
    });
}

void DBMemo::load()
{
    if (dirty_ && link_.isEditing())
        return;
    dirty_ = false;
    loading_ = true;
    Field *f = link_.isOpen() ? field() : nullptr;
    setReadOnly(!f || f->isReadOnly());
    QString t;
    try {
        if (f)
            t = f->asString();
    } catch (...) {
        t.clear();
    }
    if (toPlainText() != t)
        setPlainText(t);
    loading_ = false;
}

void DBMemo::commit()
{
    if (!dirty_)
        return;
    if (Field *f = link_.isOpen() ? field() : nullptr) {
        const QString t = toPlainText();
        f->setValue(t.isEmpty() ? QVariant() : QVariant(t));
    }
    dirty_ = false;
}

void DBMemo::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (dirty_ && !guard([this] { commit(); }))
        return;
    load();
}

// ---- DBLabel --------------------------------------------------------------------------------

DBLabel::DBLabel(QWidget *parent) : QLabel(parent), link_(this, [this] { load(); }) {}
DBLabel::DBLabel(DataSource *src, const QString &fieldName, QWidget *parent) : DBLabel(parent)
{
    bind(src, fieldName);
}

void DBLabel::load()
{
    Field *f = link_.field();
    QString t;
    try {
        if (f && link_.isOpen())
            t = f->displayText();
    } catch (...) {
    }
    setText(t);
}

// ---- ReadOnlyGate ---------------------------------------------------------------------------

void ReadOnlyGate::setReadOnly(QWidget *w, bool ro)
{
    if (ro == ro_)
        return;
    ro_ = ro;
    if (ro) {
        wanted_ = !w->testAttribute(Qt::WA_ForceDisabled);
        force(w, false);
    } else {
        force(w, wanted_);
    }
}

void ReadOnlyGate::enabledChanged(QWidget *w)
{
    if (own_)
        return;
    wanted_ = !w->testAttribute(Qt::WA_ForceDisabled);
    if (ro_ && wanted_)
        force(w, false);
}

void ReadOnlyGate::force(QWidget *w, bool on)
{
    own_ = true;
    w->setEnabled(on);
    own_ = false;
}

// ---- DBComboBox -----------------------------------------------------------------------------

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent), link_(this, [this] { load(); })
{
    connect(this, &QComboBox::activated, this, [this](int i) {
        guard([this, i] {
            Field *f = link_.field();
            if (!f || !link_.edit())
                return;
            f->setValue(itemText(i));
        });
        load();
    });
}

void DBComboBox::load()
{
    if (loading_)
        return;
    loading_ = true;
    Field *f = link_.field();
    gate_.setReadOnly(this, f && f->isReadOnly());
    const QString t = f && link_.isOpen() ? f->asString() : QString();
    setCurrentIndex(findText(t));
    if (isEditable())
        setEditText(t);
    loading_ = false;
}

void DBComboBox::changeEvent(QEvent *e)
{
    QComboBox::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        gate_.enabledChanged(this);
}

void DBComboBox::showPopup()
{
    dropped_ = true;
    QComboBox::showPopup();
}

void DBComboBox::hidePopup()
{
    dropped_ = false;
    QComboBox::hidePopup();
}

// ---- DBLookupComboBox -----------------------------------------------------------------------

DBLookupComboBox::DBLookupComboBox(QWidget *parent) : QComboBox(parent), link_(this, [this] { load(); })
{
    connect(this, &QComboBox::activated, this, [this](int i) {
        guard([this, i] {
            Field *f = link_.field();
            if (!f || !link_.edit())
                return;
            f->setValue(itemData(i));
        });
        load();
    });
}

void DBLookupComboBox::bind(DataSource *src, const QString &fieldName, Dataset *list, const QString &keyField,
                            const QString &listField)
{
    if (list_)
        disconnect(list_, nullptr, this, nullptr);
    list_ = list;
    keyField_ = keyField;
    listField_ = listField;
    if (list)
        connect(list, &Dataset::rowsChanged, this, &DBLookupComboBox::reloadList);
    loading_ = true;   // the list is not there yet: reloadList shows the value
    link_.bind(src, fieldName);
    loading_ = false;
    reloadList();
}

void DBLookupComboBox::reloadList()
{
    loading_ = true;
    clear();
    if (list_ && list_->isOpen()) {
        const Field *k = list_->findField(keyField_), *t = list_->findField(listField_);
        if (k && t)
            for (int r = 0; r < list_->recordCount(); ++r)
                addItem(list_->viewText(r, *t), list_->viewValue(r, *k));
    }
    loading_ = false;
    load();
}

void DBLookupComboBox::load()
{
    if (loading_)
        return;
    loading_ = true;
    Field *f = link_.field();
    gate_.setReadOnly(this, f && f->isReadOnly());
    int idx = -1;
    if (f && link_.isOpen()) {
        const QVariant v = f->value();
        for (int i = 0; i < count() && idx < 0 && !v.isNull(); ++i)
            if (itemData(i).toString() == v.toString())
                idx = i;
    }
    setCurrentIndex(idx);
    loading_ = false;
}

void DBLookupComboBox::changeEvent(QEvent *e)
{
    QComboBox::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        gate_.enabledChanged(this);
}

void DBLookupComboBox::showPopup()
{
    dropped_ = true;
    QComboBox::showPopup();
}

void DBLookupComboBox::hidePopup()
{
    dropped_ = false;
    QComboBox::hidePopup();
}

// ---- DBCheckBox -----------------------------------------------------------------------------

DBCheckBox::DBCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent), link_(this, [this] { load(); })
{
    // Only the user's clicks write; a box set from the data does not.
    connect(this, &QCheckBox::clicked, this, [this](bool on) {
        guard([this, on] {
            Field *f = link_.field();
            if (!f || !link_.edit())
                return;
            f->setValue(on ? QStringLiteral("1") : QStringLiteral("0"));
        });
        load();
    });
}

void DBCheckBox::load()
{
    Field *f = link_.field();
    gate_.setReadOnly(this, f && f->isReadOnly());
    bool on = false;
    try {
        on = f && link_.isOpen() && f->asString() == QLatin1String("1");
    } catch (...) {
    }
    setChecked(on);
}

void DBCheckBox::changeEvent(QEvent *e)
{
    QCheckBox::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        gate_.enabledChanged(this);
}

// ---- DatasetModel ---------------------------------------------------------------------------

DatasetModel::DatasetModel(DataSource *src, QObject *parent) : QAbstractTableModel(parent), src_(src)
{
    connect(src, &DataSource::rowsAboutToChange, this, &DatasetModel::aboutToChange);
    connect(src, &DataSource::rowsChanged, this, &DatasetModel::followRows);
    connect(src, &DataSource::stateChanged, this, &DatasetModel::followState);
    connect(src, &DataSource::datasetChanged, this, &DatasetModel::reset);
    connect(src, &DataSource::fieldChanged, this, [this] {
        Dataset *ds = src_ ? src_->dataset() : nullptr;
        if (!ds || changing_ != Change::None)
            return;
        const int r = ds->currentViewRow();
        if (r >= 0 && r < count_)
            emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    });
    count_ = liveCount();
    seenSeq_ = src->dataset() ? src->dataset()->lastRowsChange().seq : -1;
    shown_ = source();
}

int DatasetModel::liveCount() const
{
    return src_ && src_->dataset() && src_->isEnabled() ? src_->dataset()->viewCount() : 0;
}

DatasetModel::Source DatasetModel::source() const
{
    Source s;
    s.ds = src_ ? src_->dataset() : nullptr;
    s.rowSet = s.ds ? s.ds->rowSetVersion() : -1;
    for (const Column &c : effective())
        s.fields << c.field;
    if (!src_ || !src_->isEnabled())
        s.rowSet = -1;
    return s;
}

void DatasetModel::reset()
{
    if (changing_ != Change::None)
        followRows();   // ends the change begun
    beginResetModel();
    endReset();
}

void DatasetModel::endReset()
{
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
        count_ += insert ? 1 : -1;
        seenSeq_ = c.seq;
        insert ? endInsertRows() : endRemoveRows();
        if (!asAnnounced)
            reset();
        else if (insert)
            emit rowWritten(changeRow_);   // a new record's first values
        return;
    }
    if (!ds || !src_->isEnabled()) {
        reset();
        return;
    }
    const Dataset::RowsChange c = ds->lastRowsChange();
    // Values written in the rows followed: redrawn where they changed; anything else lists them again.
    const int r = c.viewRow;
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
    if (!ds || changing_ != Change::None || liveCount() != count_)
        return;
    const int r = ds->currentViewRow();
    if (r < 0 || r >= count_)
        return;
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    if (ds->state() == Dataset::Insert)
        emit rowWritten(r);   // the values a new record starts with
}

void DatasetModel::setColumns(const QList<Column> &cols)
{
    if (changing_ != Change::None)
        followRows();
    beginResetModel();
    cols_ = cols;
    endReset();
}

QList<DatasetModel::Column> DatasetModel::effective() const
{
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
        return it == titleFonts_.constEnd() ? QVariant() : QVariant(*it);
    }
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    const QList<Column> cols = effective();
    if (section < 0 || section >= cols.size())
        return QVariant();
    if (!cols[section].title.isEmpty())
        return cols[section].title;
    Field *f = fieldAt(section);
    return f ? f->displayLabel() : cols[section].field;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    Field *f = fieldAt(index.column());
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
    return guard([&] {
        Dataset *ds = src_->dataset();
        ds->moveToViewRow(index.row());
        if (!src_->edit())
            throw Abort();
        f->setEditText(value.toString());
    });
}

// ---- DBGrid ---------------------------------------------------------------------------------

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
    measureColumns();
    syncCurrent();
}

namespace {

// Sums of character advances in one font, each character's advance asked of the font once.
class Advances
{
public:
    explicit Advances(const QFont &font) : fm_(font), low_(kLow, -1) {}

    qreal of(const QString &t)
    {
        qreal sum = 0;
        for (const QChar ch : t)
            sum += of(ch);
        return sum;
    }

    // Every digit as wide as the others (to the last bit): numbers of one shape are as wide.
    bool digitsAlike()
    {
        for (char16_t d = u'1'; d <= u'9'; ++d)
            if (of(QChar(d)) != of(QChar(u'0')))
                return false;
        return true;
    }

    // The same sum over UTF-8 text, without making a string of it.
    qreal ofUtf8(QByteArrayView t)
    {
        qreal sum = 0;
        const auto *p = reinterpret_cast<const unsigned char *>(t.data());
        const auto *end = p + t.size();
        while (p < end) {
            const unsigned b = *p;
            if (b < 0x80) {
                sum += of(QChar(char16_t(b)));
                ++p;
                continue;
            }
            const int n = b >= 0xF8 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
            if (n < 0 || end - p <= n)
                return of(QString::fromUtf8(t));
            char32_t cp = b & (0x3F >> n);
            for (int i = 1; i <= n; ++i) {
                if ((p[i] & 0xC0) != 0x80)
                    return of(QString::fromUtf8(t));
                cp = (cp << 6) | (p[i] & 0x3F);
            }
            if (cp < 0x80 || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
                (cp >= 0xD800 && cp < 0xE000))
                return of(QString::fromUtf8(t));
            if (cp >= 0x10000) {
                sum += of(QChar::highSurrogate(cp));
                sum += of(QChar::lowSurrogate(cp));
            } else {
                sum += of(QChar(char16_t(cp)));
            }
            p += n + 1;
        }
        return sum;
    }

private:
    qreal of(QChar ch)
    {
        const char16_t u = ch.unicode();
        if (u < kLow) {
            qreal &a = low_[u];
            if (a < 0)
                a = fm_.horizontalAdvance(ch);
            return a;
        }
        auto it = high_.constFind(ch);
        if (it == high_.constEnd())
            it = high_.insert(ch, fm_.horizontalAdvance(ch));
        return *it;
    }

    static constexpr int kLow = 0x800;
    QFontMetricsF fm_;
    std::vector<qreal> low_;
    QHash<QChar, qreal> high_;
};

} // namespace

int DBGrid::rowWidth(int column, int row, qreal advances) const
{
    // The drawn width, or the cell's margins around the sum of advances when that is more (the sum is
    // not less than the drawn text but for a rare kerning pair).
    const QFontMetricsF fm(font());
    const QModelIndex i = model_->index(row, column);
    const int drawn = sizeHintForIndex(i).width();
    const qreal margins = drawn - fm.horizontalAdvance(model_->data(i, Qt::DisplayRole).toString());
    return std::max(drawn, int(std::ceil(advances + margins))) + (showGrid() ? 1 : 0);
}

namespace {

// The sums of advances of one column's texts, row by row, each found the cheapest way the field
// allows: the stored text itself, or one sum for all the rows alike (by stored text, by the shape of
// a number, by a text the rows share), else the display text.
class ColumnTexts
{
public:
    ColumnTexts(int column, const Field *field)
        : column(column), field(field), stored_(field->showsStoredText()),
          pure_(field->kind() == FieldKind::Data && !field->hasGetText())
    {
    }

    qreal sum(const Dataset &ds, int r, Advances &advances, bool digitsAlike)
    {
        QByteArrayView stored;
        if (!pure_)
            return shared(ds.viewText(r, *field), advances);
        if (!ds.viewStoredText(r, *field, stored))
            return advances.of(ds.viewText(r, *field));
        if (stored_)
            return advances.ofUtf8(stored);
        if (digitsAlike && shaped_ && (shaped_ = field->displayShape(stored, shape_)))
            return byShape(ds, r, advances);
        return byStored(ds, r, stored, advances);
    }

    const int column;
    const Field *const field;
    int row = -1;   // the widest row found

private:
    static constexpr int kDistinct = 1024;

    // Looking sums up is given up on a column whose values are mostly distinct (amounts, names).
    bool worthLooking() const { return asked_ < kDistinct || found_ >= asked_ / 2; }

    qreal shared(const QString &text, Advances &advances)
    {
        if (!worthLooking())
            return advances.of(text);
        ++asked_;
        const auto it = byShared_.find(text.constData());
        if (it != byShared_.end() && it->second.first.size() == text.size()) {
            ++found_;
            return it->second.second;
        }
        const qreal sum = advances.of(text);
        // Only a text held elsewhere too (a calculated value of rows alike) is kept, with its sum.
        if (byShared_.size() < size_t(kDistinct) && !text.isEmpty() && !text.isDetached())
            byShared_[text.constData()] = {text, sum};
        return sum;
    }

    qreal byShape(const Dataset &ds, int r, Advances &advances)
    {
        const auto it = byShape_.find(shape_);
        if (it != byShape_.end())
            return it->second;
        const qreal sum = advances.of(ds.viewText(r, *field));
        if (byShape_.size() < size_t(kDistinct))
            byShape_.emplace(shape_, sum);
        return sum;
    }

    // The stored texts live as long as the rows read: a pass does not outlive them. A null value and
    // an empty text (which no such type stores) both show nothing.
    qreal byStored(const Dataset &ds, int r, QByteArrayView stored, Advances &advances)
    {
        if (!worthLooking())
            return advances.of(ds.viewText(r, *field));
        ++asked_;
        const std::string_view key(stored.data(), size_t(stored.size()));
        const auto it = byStored_.find(key);
        if (it != byStored_.end()) {
            ++found_;
            return it->second;
        }
        const qreal sum = advances.of(ds.viewText(r, *field));
        if (byStored_.size() < size_t(kDistinct))
            byStored_.emplace(key, sum);
        return sum;
    }

    bool stored_;        // the display text is the stored text
    bool pure_;          // the display text follows from the stored text alone
    bool shaped_ = true;
    QByteArray shape_;   // the last row's shape (its room serves the next row)
    int asked_ = 0, found_ = 0;
    std::unordered_map<std::string_view, qreal> byStored_;
    std::unordered_map<QByteArray, qreal> byShape_;
    std::unordered_map<const QChar *, std::pair<QString, qreal>> byShared_;
};

} // namespace

void DBGrid::measureColumns()
{
    const int n = model_->columnCount();
    fits_ = QVector<Fit>(n);
    Dataset *ds = src_ ? src_->dataset() : nullptr;
    const QList<DatasetModel::Column> &given = model_->columns();
    std::vector<ColumnTexts> cols;
    for (int c = 0; c < n && ds; ++c)
        if (c >= given.size() || given[c].width <= 0)
            if (const Field *f = model_->fieldAt(c))
                cols.emplace_back(c, f);
    if (!cols.empty()) {
        ++fullMeasures_;
        // The row whose text is widest, by the sum of its characters' advances. A longer text than
        // the cap is cut anyway: a column whose value reaches it is done.
        const qreal cap = kMaxColumnChars * fontMetrics().averageCharWidth();
        Advances advances(font());
        const bool digitsAlike = advances.digitsAlike();
        const int rows = model_->rowCount();
        // The rows as the dataset holds them (quicker to read than a sorted order); among values as
        // wide, the one shown first.
        std::vector<int> order = ds->viewRowsAsHeld();
        if (int(order.size()) != rows) {
            order.resize(size_t(rows));
            std::iota(order.begin(), order.end(), 0);
        }
        int open = int(cols.size());
        for (size_t i = 0; i < order.size() && open > 0; ++i)
            for (ColumnTexts &m : cols) {
                const int r = order[i];
                Fit &fit = fits_[m.column];
                if (fit.widest >= cap)
                    continue;
                qreal tw;
                try {
                    tw = m.sum(*ds, r, advances, digitsAlike);
                } catch (...) {
                    continue;
                }
                if (tw > fit.widest || (tw == fit.widest && r < m.row)) {
                    if (fit.widest < cap && tw >= cap)
                        --open;
                    fit.widest = tw;
                    m.row = r;
                }
            }
        for (const ColumnTexts &m : cols)
            if (m.row >= 0)
                fits_[m.column].width = rowWidth(m.column, m.row, fits_[m.column].widest);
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
        if (tw <= fit.widest)
            continue;
        fit.widest = tw;
        fit.width = rowWidth(c, row, tw);
        const int w = fittedWidth(c);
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
    order_.clear();
}

QList<Dataset::Bookmark> DBGrid::selectedRows() const
{
    if (selectionMode() != ExtendedSelection || !src_ || !src_->dataset())
        return {};
    QList<Dataset::Bookmark> out;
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
    for (int r = 0; r < model_->rowCount(); ++r)
        if (wanted.contains(ds->viewBookmark(r)))
            sel.select(model_->index(r, 0), model_->index(r, std::max(last, 0)));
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
    for (const QModelIndex &i : selectionModel()->selectedRows())
        still.insert(ds->viewBookmark(i.row()));
    order_.erase(std::remove_if(order_.begin(), order_.end(), [&](int b) { return !still.contains(b); }),
                 order_.end());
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
    syncing_ = true;
    guard([&] { src_->dataset()->moveToViewRow(current.row()); });
    syncing_ = false;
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
    const bool follows = selectionMode() != ExtendedSelection || chosen != -2;
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.row() == r && (!follows || chosen == r))
        return;
    syncing_ = true;
    const QModelIndex target = model_->index(r, cur.isValid() ? cur.column() : 0);
    sel->setCurrentIndex(target, follows ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                         : QItemSelectionModel::NoUpdate);
    scrollTo(target);
    syncing_ = false;
}

// ---- DBNavigator ----------------------------------------------------------------------------

DBNavigator::DBNavigator(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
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
    emit clicked(b);
}

void DBNavigator::updateButtons()
{
    Dataset *ds = src_ ? src_->dataset() : nullptr;
    const bool open = ds && ds->isOpen() && src_->isEnabled();
    const bool editing = open && ds->isEditing();
    const bool browse = open && !editing;
    const bool empty = !open || ds->isEmpty();
    buttons_[First]->setEnabled(browse && !ds->bof());
    buttons_[Prior]->setEnabled(browse && !ds->bof());
    buttons_[Next]->setEnabled(browse && !ds->eof());
    buttons_[Last]->setEnabled(browse && !ds->eof());
    buttons_[Insert]->setEnabled(browse);
    buttons_[Delete]->setEnabled(browse && !empty);
    buttons_[Edit]->setEnabled(browse && !empty);
    buttons_[Post]->setEnabled(editing);
    buttons_[Cancel]->setEnabled(editing);
    buttons_[Refresh]->setEnabled(browse);
}

} // namespace db
