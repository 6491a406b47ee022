#include "platform/db/dbwidgets.h"

#include "platform/db/editmask.h"
#include "platform/db/errors.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSet>
#include <QStyle>

#include <cmath>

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
    connect(src, &DataSource::rowsChanged, this, &DatasetModel::reset);
    connect(src, &DataSource::stateChanged, this, &DatasetModel::reset);
    connect(src, &DataSource::datasetChanged, this, &DatasetModel::reset);
    connect(src, &DataSource::fieldChanged, this, [this] {
        Dataset *ds = src_ ? src_->dataset() : nullptr;
        if (!ds)
            return;
        const int r = ds->currentViewRow();
        if (r >= 0)
            emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    });
}

void DatasetModel::reset()
{
    beginResetModel();
    eff_.clear();
    endResetModel();
}

void DatasetModel::setColumns(const QList<Column> &cols)
{
    beginResetModel();
    cols_ = cols;
    eff_.clear();
    endResetModel();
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

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !src_ || !src_->dataset() || !src_->isEnabled())
        return 0;
    return src_->dataset()->viewCount();
}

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
    auto widths = [this] {
        for (int c = 0; c < model_->columnCount(); ++c)
            setColumnWidth(c, fittedWidth(c));
        syncCurrent();
    };
    connect(model_, &QAbstractItemModel::modelReset, this, widths);
    // A title in another font (bold) may need more room.
    connect(model_, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
        if (o == Qt::Horizontal)
            for (int c = first; c <= last; ++c)
                setColumnWidth(c, fittedWidth(c));
    });
    connect(model_, &QAbstractItemModel::modelReset, this, &DBGrid::restoreSelection);
    connect(src, &DataSource::currentChanged, this, &DBGrid::syncCurrent);
    widths();
}

int DBGrid::fittedWidth(int column) const
{
    const QList<DatasetModel::Column> &cols = model_->columns();
    if (column < cols.size() && cols[column].width > 0)
        return cols[column].width;
    int w = horizontalHeader()->sectionSizeHint(column);
    Field *f = model_->fieldAt(column);
    Dataset *ds = src_ ? src_->dataset() : nullptr;
    if (!f || !ds)
        return w;
    // The row whose text is widest, by the sum of its characters' advances (quick, and not less than
    // the drawn text but for a rare kerning pair); then that row as the grid draws it.
    const QFontMetricsF fm(font());
    QHash<QChar, qreal> advances;
    auto sumOfAdvances = [&](const QString &t) {
        qreal sum = 0;
        for (const QChar ch : t) {
            auto it = advances.constFind(ch);
            if (it == advances.constEnd())
                it = advances.insert(ch, fm.horizontalAdvance(ch));
            sum += *it;
        }
        return sum;
    };
    const int rows = model_->rowCount();
    qreal widest = -1;
    int row = -1;
    for (int r = 0; r < rows; ++r) {
        try {
            const qreal tw = sumOfAdvances(ds->viewText(r, *f));
            if (tw > widest) {
                widest = tw;
                row = r;
            }
        } catch (...) {
        }
    }
    if (row >= 0) {
        const QModelIndex i = model_->index(row, column);
        const int drawn = sizeHintForIndex(i).width();
        // The drawn width, or the cell's margins around the sum when that is more.
        const qreal margins = drawn - fm.horizontalAdvance(model_->data(i, Qt::DisplayRole).toString());
        w = std::max(w, std::max(drawn, int(std::ceil(widest + margins))) + (showGrid() ? 1 : 0));
    }
    // A long free text does not make the column wider than this; its title always fits.
    return std::min(w, std::max(horizontalHeader()->sectionSizeHint(column),
                                kMaxColumnChars * fontMetrics().averageCharWidth()));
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
    if (!src_ || !src_->dataset())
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
    if (syncing_ || !current.isValid() || !src_ || !src_->dataset())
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
    if (syncing_ || !src_ || !src_->dataset() || !model_)
        return;
    const int r = src_->dataset()->currentViewRow();
    if (r < 0 || r >= model_->rowCount())
        return;
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.row() == r)
        return;
    syncing_ = true;
    const QModelIndex target = model_->index(r, cur.isValid() ? cur.column() : 0);
    selectionModel()->setCurrentIndex(target, selectionMode() == ExtendedSelection
                                                  ? QItemSelectionModel::NoUpdate
                                                  : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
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
