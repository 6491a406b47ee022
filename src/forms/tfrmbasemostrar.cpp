/*
 * Browses one dataset in a dialog. The top holds a tool bar (navigator, print, filters, insert,
 * delete, edit, options, select) and an order and search line. The middle is a stacked grid or
 * print-options page, and close and help sit below. A caller hands over the dataset through
 * prepara or muestra and then runs the dialog. On an explicit show, FormShow opens the dataset,
 * lists its orderable visible columns in orden_ and sorts by the first one. Searching locates by
 * the chosen order column and keeps the found value, which filter-by-selection and the select
 * button then use. Insert and edit go to an edit form or to in-grid editing. done drops the filter
 * and settles any pending edit before closing. A few statics are shared by every instance, and
 * Mostrar reads the selection statics after the dialog returns.
 */
#include "forms/tfrmbasemostrar.h"

#include "forms/formkeys.h"
#include "forms/formparts.h"
#include "forms/formrules.h"
#include "forms/messages.h"
#include "forms/reportedinamico.h"
#include "forms/tfrmfiltro.h"
#include "platform/db/errors.h"
#include "platform/sys/help.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace forms {

// This index, the selected value and the selection flag are static, so every browse window shares
// them. Mostrar reads the last two after exec returns.
int TfrmBaseMostrar::IndiceOrden = 0;
QString TfrmBaseMostrar::ValorSeleccionado;
bool TfrmBaseMostrar::HaySeleccion = false;
TfrmFiltro *TfrmBaseMostrar::frmFiltro = nullptr;
std::function<void()> TfrmBaseMostrar::onInsertStarted;

// Background colour of single grid columns (the sort column stands out).
class ColumnColors : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Maps a logical column to its background. Columns not in the map keep the delegate's default.
    QHash<int, QColor> colors;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        auto it = colors.constFind(index.column());
        if (it != colors.constEnd())
            option->backgroundBrush = *it;
    }
};

namespace {
// Creates an auto-raised icon button with a tooltip, named so it can be found by object name, and
// appends it to the bar.
QToolButton *toolButton(QToolBar *bar, const QString &hint, QStyle::StandardPixmap icon, const QString &name)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}
} // namespace

TfrmBaseMostrar::TfrmBaseMostrar(QWidget *parent) : QDialog(parent)
{
    // Tooltips appear even while the window is not active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    resize(900, 560);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);

    DataSource = new db::DataSource(nullptr, this);

    lay->addWidget(buildToolBar());
    lay->addLayout(buildSearchLine());
    pages_ = new QStackedWidget(this);
    pages_->addWidget(buildGrid());
    pages_->addWidget(buildPrintOptions());
    // The grid page shows first. btnOpcionesClick switches between it and the print options.
    pages_->setCurrentWidget(DBGrid1);
    lay->addWidget(pages_, 1);
    lay->addLayout(buildBottomLine());
    buildPopupMenu();

    wireButtons();
    wireGrid();
}

// Tool bar: navigator, print and filters, insert/delete/edit, options and select.
QToolBar *TfrmBaseMostrar::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    DBNav = new db::DBNavigator(ToolBar1);
    DBNav->setDataSource(DataSource);
    ToolBar1->addWidget(DBNav);
    ToolBar1->addSeparator();
    btnImprimir = toolButton(ToolBar1, QStringLiteral("Presentar Reporte (Ctr+P)"), QStyle::SP_FileIcon,
                             QStringLiteral("btnImprimir"));
    btnFiltroSelect = toolButton(ToolBar1, QStringLiteral("Filtro por Selección (Ctr+S)"),
                                 QStyle::SP_FileDialogContentsView, QStringLiteral("btnFiltroSelect"));
    // This stays disabled until buscar finds a value to filter on.
    btnFiltroSelect->setEnabled(false);
    btnCreaFiltro = toolButton(ToolBar1, QStringLiteral("Crear Filtro (Ctr+L)"), QStyle::SP_FileDialogInfoView,
                               QStringLiteral("btnCreaFiltro"));
    btnFiltra = toolButton(ToolBar1, QStringLiteral("Poner o Quitar Filtro (Ctr+F)"), QStyle::SP_DialogApplyButton,
                           QStringLiteral("btnFiltra"));
    // The checked state mirrors whether the dataset is filtered. Several places below re-sync it
    // after changes.
    btnFiltra->setCheckable(true);
    ToolBar1->addSeparator();
    btnNuevo = toolButton(ToolBar1, QStringLiteral("Agragar Registro (Insert)"), QStyle::SP_FileDialogNewFolder,
                          QStringLiteral("btnNuevo"));
    btnEliminar = toolButton(ToolBar1, QStringLiteral("Eliminar Registro (Del o Supr)"), QStyle::SP_TrashIcon,
                             QStringLiteral("btnEliminar"));
    btnEditar = toolButton(ToolBar1, QStringLiteral("Modificar Registro (Enter)"),
                           QStyle::SP_FileDialogDetailedView, QStringLiteral("btnEditar"));
    ToolBar1->addSeparator();
    btnOpciones = new QToolButton(ToolBar1);
    btnOpciones->setText(QStringLiteral("&Opciones"));
    ToolBar1->addWidget(btnOpciones);
    btnSeleccionar = new QToolButton(ToolBar1);
    btnSeleccionar->setText(QStringLiteral("&Seleccionar"));
    // A widget in a tool bar is shown and hidden through its action.
    accionSeleccionar_ = ToolBar1->addWidget(btnSeleccionar);
    // Hidden until FormShow shows it, and only in selection mode.
    accionSeleccionar_->setVisible(false);
    for (QToolButton *b : {btnOpciones, btnSeleccionar})
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return ToolBar1;
}

// Order and search line.
QHBoxLayout *TfrmBaseMostrar::buildSearchLine()
{
    auto *panel4 = new QHBoxLayout;
    auto *lblIndex = new QLabel(QStringLiteral("Ordenar &por:"), this);
    cbxIndex = new QComboBox(this);
    cbxIndex->setMinimumWidth(160);
    lblIndex->setBuddy(cbxIndex);
    auto *lblSearch = new QLabel(QStringLiteral("&Buscar:"), this);
    edtSearch = new QLineEdit(this);
    lblSearch->setBuddy(edtSearch);
    for (QWidget *w : {static_cast<QWidget *>(cbxIndex), static_cast<QWidget *>(edtSearch)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, Qt::white);
        w->setPalette(p);
    }
    panel4->addWidget(lblIndex);
    panel4->addWidget(cbxIndex);
    panel4->addSpacing(12);
    panel4->addWidget(lblSearch);
    panel4->addWidget(edtSearch, 1);
    return panel4;
}

// The list, on the first page.
db::DBGrid *TfrmBaseMostrar::buildGrid()
{
    DBGrid1 = new db::DBGrid(pages_);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    {
        QPalette p = DBGrid1->palette();
        p.setColor(QPalette::Base, QColor(0xF0, 0xFB, 0xFF));
        DBGrid1->setPalette(p);
        QPalette h = DBGrid1->horizontalHeader()->palette();
        h.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
        DBGrid1->horizontalHeader()->setPalette(h);
    }
    DBGrid1->setDataSource(DataSource);
    DBGrid1->horizontalHeader()->setSectionsMovable(true);
    // Multi-row selection lets eliminar delete every selected row at once.
    DBGrid1->setMultiSelect(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    colors_ = new forms::ColumnColors(DBGrid1);
    DBGrid1->setItemDelegate(colors_);
    // Records the grid's base colour. OrdenaColumna paints the previous sort column back with it.
    ColorColumna = DBGrid1->palette().color(QPalette::Base);
    return DBGrid1;
}

// Print options, on the second page.
QFrame *TfrmBaseMostrar::buildPrintOptions()
{
    Panel2 = new QFrame(pages_);
    auto *p2 = new QVBoxLayout(Panel2);
    auto *grp = new QGroupBox(QStringLiteral("&Opciones de Impresión"), Panel2);
    auto *g = new QVBoxLayout(grp);
    g->addWidget(new QLabel(QStringLiteral("Título del Reporte:"), grp));
    edTitulo = new QLineEdit(grp);
    g->addWidget(edTitulo);
    auto *spinRow = new QHBoxLayout;
    spinRow->addWidget(new QLabel(QStringLiteral("Espacio entre columnas:"), grp));
    SpinEspacio = new QSpinBox(grp);
    SpinEspacio->setRange(0, 20);
    SpinEspacio->setValue(8);
    spinRow->addWidget(SpinEspacio);
    spinRow->addStretch();
    g->addLayout(spinRow);
    CheckJust = new QCheckBox(QStringLiteral("Justificar Columnas a la Izquierda"), grp);
    CheckOrientacion = new QCheckBox(QStringLiteral("Hoja orientada horizontalmente"), grp);
    CheckMultilinea = new QCheckBox(QStringLiteral("Multilíneas"), grp);
    CheckMultilinea->setChecked(true);
    g->addWidget(CheckJust);
    g->addWidget(CheckOrientacion);
    g->addWidget(CheckMultilinea);
    p2->addWidget(grp);
    p2->addStretch();
    return Panel2;
}

// Close and help.
QHBoxLayout *TfrmBaseMostrar::buildBottomLine()
{
    auto *panel3 = new QHBoxLayout;
    panel3->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("&Cerrar"), this);
    Btayuda = new QPushButton(QStringLiteral("&Ayuda"), this);
    addButtons(panel3, {BitBtn1, Btayuda});
    return panel3;
}

// The grid's context menu.
void TfrmBaseMostrar::buildPopupMenu()
{
    PopupMenu2 = new QMenu(this);
    Ins1 = PopupMenu2->addAction(QStringLiteral("&Insertar"));
    Eli1 = PopupMenu2->addAction(QStringLiteral("&Eliminar"));
    Edi1 = PopupMenu2->addAction(QStringLiteral("E&ditar"));
}

// Tool bar, context menu, close and help.
void TfrmBaseMostrar::wireButtons()
{
    using db::connectGuarded;
    connectGuarded(btnImprimir, &QToolButton::clicked, this, [this] { btnImprimirClick(); });
    connectGuarded(btnFiltroSelect, &QToolButton::clicked, this, [this] { btnFiltroSelectClick(); });
    connectGuarded(btnCreaFiltro, &QToolButton::clicked, this, [this] { btnCreaFiltroClick(); });
    // A mouse click has already toggled the checkable button, hence true. Ctrl+F passes false so
    // the toggle happens inside.
    connectGuarded(btnFiltra, &QToolButton::clicked, this, [this] { btnFiltraClick(true); });
    connectGuarded(btnNuevo, &QToolButton::clicked, this, [this] { NavigatorClick(Accion::Insertar); });
    connectGuarded(btnEliminar, &QToolButton::clicked, this, [this] { NavigatorClick(Accion::Eliminar); });
    connectGuarded(btnEditar, &QToolButton::clicked, this, [this] { NavigatorClick(Accion::Editar); });
    connectGuarded(btnOpciones, &QToolButton::clicked, this, [this] { btnOpcionesClick(); });
    connectGuarded(btnSeleccionar, &QToolButton::clicked, this, [this] { btnSeleccionarClick(); });
    connectGuarded(Ins1, &QAction::triggered, this, [this] { NavigatorClick(Accion::Insertar); });
    connectGuarded(Eli1, &QAction::triggered, this, [this] { NavigatorClick(Accion::Eliminar); });
    connectGuarded(Edi1, &QAction::triggered, this, [this] { NavigatorClick(Accion::Editar); });
    // The filter button follows the dataset, also when a refresh drops a filter that fails.
    connect(DataSource, &db::DataSource::rowsChanged, this, [this] {
        if (db::Dataset *ds = dataset())
            btnFiltra->setChecked(ds->isFiltered());
    });
    // Closing rejects, which still runs the done override.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btayuda, &QPushButton::clicked, this, [this] { sys::Help::showContext(sys::Help::context(this), this); });
    sys::Help::installF1(this);
}

// Navigator, order, search, grid and keys.
void TfrmBaseMostrar::wireGrid()
{
    using db::connectGuarded;
    // The navigator's own Delete is aborted and replaced by NavigatorClick, so the confirmation
    // and multi-row deletion apply to it too.
    DBNav->beforeAction = [this](db::DBNavigator::Button b, bool &abort) {
        if (b == db::DBNavigator::Delete) {
            abort = true;
            NavigatorClick(Accion::Eliminar);
        }
    };
    // This runs after the navigator has already started an insert or edit, so only the editor is
    // opened. Any other navigator button returns focus to the grid.
    connectGuarded(DBNav, &db::DBNavigator::clicked, this, [this](db::DBNavigator::Button b) {
        if (b == db::DBNavigator::Insert || b == db::DBNavigator::Edit)
            pasoEditor(b == db::DBNavigator::Insert);
        else
            DBGrid1->setFocus();
    });

    // Choosing the entry that is already current does nothing.
    connectGuarded(cbxIndex, &QComboBox::activated, this, [this](int i) {
        if (i != IndiceOrden)
            OrdenaColumna(IndiceOrden, i);
    });
    // Each change of the text locates again, so the search is incremental.
    connect(edtSearch, &QLineEdit::textChanged, this, [this](const QString &t) { buscar(t); });
    edtSearch->installEventFilter(this);
    edTitulo->installEventFilter(this);
    connectGuarded(DBGrid1, &db::DBGrid::titleClicked, this, [this](int c) { tituloClic(c); });
    // ColumnaMovida stops a header click that ends a column drag from also sorting. It is cleared
    // on the next event-loop pass.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        ColumnaMovida = true;
        // The click that ends the drag (if the platform sends one) comes before this.
        QTimer::singleShot(0, this, [this] { ColumnaMovida = false; });
    });
    connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { NavigatorClick(Accion::Editar); });
    // Delete and edit are offered only when there is a current row. Insert is always enabled.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        db::Dataset *ds = dataset();
        const bool rows = ds && ds->isOpen() && !ds->eof() && !ds->isEmpty();
        Eli1->setEnabled(rows);
        Edi1->setEnabled(rows);
        PopupMenu2->popup(DBGrid1->viewport()->mapToGlobal(pos));
    });

    // Key presses go to FormKeyDown. Other non-repeated key events go to FormKeyUp, which handles
    // Insert and Delete.
    preview_ = new forms::KeyPreview(this, [this](QKeyEvent *e, QWidget *focus) {
        db::guard([&] {
            if (e->type() == QEvent::KeyPress)
                FormKeyDown(e, focus);
            else if (!e->isAutoRepeat())
                FormKeyUp(e, focus);
        });
    });
}

TfrmBaseMostrar::~TfrmBaseMostrar() = default;

// ---- Entry points -------------------------------------------------------------------------------

TfrmBaseMostrar::ScopedInsertHook::ScopedInsertHook(std::function<void()> hook)
    : ScopedValue(onInsertStarted, std::move(hook))
{
}

// The shared selection flag is reset, so a pick from an earlier window cannot be taken for this
// one.
void TfrmBaseMostrar::prepara(QDialog *EditForm, db::Dataset *DataSet, const QString &Caption, bool seleccion,
                              int HelpContext)
{
    FormaEdicion = EditForm;
    sys::Help::setContext(this, HelpContext);
    ModoSeleccion = seleccion;
    HaySeleccion = false;
    muestra(DataSet, Caption);
}

void TfrmBaseMostrar::muestra(db::Dataset *DataSet, const QString &Caption)
{
    edTitulo->setText(Caption);
    LlenarGrid(DataSet);
    setWindowTitle(Caption);
}

// Selection mode is on exactly when a target edit is given. The target is written only if the user
// actually picked a row with "&Seleccionar".
void TfrmBaseMostrar::Mostrar(TfrmBaseMostrar *Form, QDialog *EditForm, db::Dataset *DataSet,
                              const QString &Caption, QLineEdit *Target, int HelpContext)
{
    Form->prepara(EditForm, DataSet, Caption, Target != nullptr, HelpContext);
    Form->exec();
    if (HaySeleccion && Target) {
        // A data-aware edit bound to a field gets the value through that field, with its dataset
        // put into edit if needed. Any other edit just gets the text.
        auto *edit = qobject_cast<db::DBEdit *>(Target);
        db::Field *f = edit ? edit->field() : nullptr;
        if (f) {
            // A data-aware edit takes the value into its field, as if typed.
            db::guard([&] {
                if (!f->dataset()->isEditing())
                    f->dataset()->edit();
                f->setEditText(ValorSeleccionado);
            });
        } else {
            Target->setText(ValorSeleccionado);
        }
    }
}

void TfrmBaseMostrar::MostrarGuardada(QDialog *EditForm, db::Dataset *DataSet, const QString &Caption,
                                      int HelpContext, const std::function<void()> &antes,
                                      std::function<void()> alCerrar)
{
    // The caller's antes step runs before prepara, inside the preparation callback. alCerrar is
    // passed on untouched.
    showKeptModal(
        *this,
        [&] {
            if (antes)
                antes();
            prepara(EditForm, DataSet, Caption, false, HelpContext);
        },
        std::move(alCerrar));
}

// This leaves the edit form, selection mode and help context as an earlier prepara set them.
int TfrmBaseMostrar::MostrarModal(db::Dataset *DataSet, const QString &Caption)
{
    muestra(DataSet, Caption);
    return exec();
}

void TfrmBaseMostrar::LlenarGrid(db::Dataset *DataSet)
{
    DataSource->setDataset(DataSet);
}

bool TfrmBaseMostrar::ConfirmaEliminar()
{
    return forms::ask(QStringLiteral("¿Desea eliminar el o los artículos seleccionados?"), QString(), this);
}

// ---- Showing, sorting ---------------------------------------------------------------------------

void TfrmBaseMostrar::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        db::guard([this] { FormShow(); });
}

void TfrmBaseMostrar::FormShow()
{
    db::Dataset *ds = dataset();
    if (!ds)
        return;
    // The dataset is opened on every explicit show.
    ds->open();
    // A window shown again lists its columns once.
    orden_.clear();
    cbxIndex->clear();
    QHeaderView *h = DBGrid1->horizontalHeader();
    // Walks the visual order of the header and maps each position to its logical column, so the
    // combo follows the on-screen order. Columns without a field and date or time fields are
    // skipped. For example, with visible columns Código, Fecha, Nombre, the combo lists Código and
    // Nombre, and orden_[1].columna is Nombre's logical index.
    for (int v = 0; v < h->count(); ++v) {
        const int col = h->logicalIndex(v);
        db::Field *f = DBGrid1->columnField(col);
        if (!f || f->isDateTimeKind())
            continue;
        cbxIndex->addItem(DBGrid1->model()->headerData(col, Qt::Horizontal).toString());
        orden_.push_back({col, f->name(), f});
    }
    // The window always starts sorted by the first entry. With an empty orden_, OrdenaColumna only
    // stores the index.
    IndiceOrden = 0;
    cbxIndex->setCurrentIndex(orden_.empty() ? -1 : 0);
    OrdenaColumna(0, 0);
    DBGrid1->setFocus();
    accionSeleccionar_->setVisible(ModoSeleccion);
    btnFiltra->setChecked(ds->isFiltered());
}

bool TfrmBaseMostrar::event(QEvent *e)
{
    // The filter may have changed while another window was active, so the button is re-synced on
    // activation.
    if (e->type() == QEvent::WindowActivate)
        if (db::Dataset *ds = dataset())
            btnFiltra->setChecked(ds->isFiltered());
    return QDialog::event(e);
}

QColor TfrmBaseMostrar::colorColumna(int column) const
{
    // A column without an entry gets the grid's base colour.
    return colors_->colors.value(column, ColorColumna);
}

void TfrmBaseMostrar::OrdenaColumna(int Anterior, int Nueva)
{
    db::Dataset *ds = dataset();
    const int n = int(orden_.size());
    // With no dataset or an index outside orden_, only the index is stored. Colours and order are
    // left as they are.
    if (!ds || Nueva < 0 || Nueva >= n) {
        IndiceOrden = Nueva;
        return;
    }
    // The previous sort column gets its normal colour back, and the new one takes the palette's
    // tooltip colour.
    if (Anterior >= 0 && Anterior < n)
        colors_->colors.insert(orden_[size_t(Anterior)].columna, ColorColumna);
    colors_->colors.insert(orden_[size_t(Nueva)].columna, QApplication::palette().color(QPalette::ToolTipBase));
    DBGrid1->viewport()->update();
    const EntradaOrden &e = orden_[size_t(Nueva)];
    // A lookup column orders by its key fields and a data column by its own name. Other kinds keep
    // the dataset's order but are still highlighted. If the data layer refuses, a message is shown
    // and IndiceOrden is still updated.
    try {
        if (e.campo->kind() == db::FieldKind::Lookup)
            ds->setIndexFieldNames(e.campo->keyFields());
        else if (e.campo->kind() == db::FieldKind::Data)
            ds->setIndexFieldNames(e.nombreCampo);
    } catch (const db::Error &) {
        forms::inform(QStringLiteral("Este Campo no admite ordenamiento"), this);
    }
    IndiceOrden = Nueva;
}

// A title click first switches the order combo if the column is in orden_. Then, unless it is a
// lookup column or the click ended a drag, the dataset's sort is rebuilt from its current sort and
// the field name. Sort errors are ignored.
void TfrmBaseMostrar::tituloClic(int column)
{
    db::Dataset *ds = dataset();
    db::Field *f = DBGrid1->columnField(column);
    if (!ds || !f)
        return;
    for (size_t i = 0; i < orden_.size(); ++i)
        if (orden_[i].campo == f) {
            if (int(i) != IndiceOrden) {
                OrdenaColumna(IndiceOrden, int(i));
                cbxIndex->setCurrentIndex(int(i));
            }
            break;
        }
    if (f->kind() != db::FieldKind::Lookup && !ColumnaMovida) {
        try {
            ds->setSort(forms::ordenTrasClic(ds->sort(), f->name()));
        } catch (const db::Error &) {
        }
    }
    ColumnaMovida = false;
}

// ---- Search and filters ---------------------------------------------------------------------------

void TfrmBaseMostrar::buscar(const QString &text)
{
    db::Dataset *ds = dataset();
    const int i = cbxIndex->currentIndex();
    // Empty text, including the clear on leaving the field, moves nothing and keeps the last found
    // value.
    if (text.isEmpty() || !ds || i < 0 || i >= int(orden_.size()))
        return;
    const EntradaOrden &e = orden_[size_t(i)];
    if (e.campo->kind() != db::FieldKind::Lookup) {
        try {
            // Partial-key locate on the order column. The found record's value is kept for
            // filtering and picking, with a decimal comma turned into a dot for float fields, for
            // example "12,5" becomes "12.5".
            ds->locate(e.nombreCampo, text, db::Dataset::PartialKey);
            CampoBusqueda = e.nombreCampo;
            db::Field &f = ds->fieldByName(e.nombreCampo);
            ValorSeleccionado = f.asString();
            if (f.isFloat())
                ValorSeleccionado.replace(QLatin1Char(','), QLatin1Char('.'));
        } catch (...) {
            CampoBusqueda.clear();
            ValorSeleccionado.clear();
        }
    } else {
        // A lookup column is searched in its lookup dataset through the displayed result field.
        // The key found there is then located in the main dataset through the key fields, and that
        // key becomes the search field and value.
        try {
            db::Dataset *lk = e.campo->lookupDataset();
            if (!lk)
                throw db::Error(QString());
            lk->open();
            lk->locate(e.campo->lookupResultField(), text, db::Dataset::PartialKey);
            const QString clave = lk->fieldByName(e.campo->lookupKeyFields()).asString();
            ds->locate(e.campo->keyFields(), clave, db::Dataset::PartialKey);
            CampoBusqueda = e.campo->keyFields();
            ValorSeleccionado = ds->fieldByName(CampoBusqueda).asString();
        } catch (...) {
            forms::inform(QStringLiteral("Mediante este campo es imposible buscar."), this);
            CampoBusqueda.clear();
            ValorSeleccionado.clear();
        }
    }
    btnFiltroSelect->setEnabled(!ValorSeleccionado.isEmpty());
}

void TfrmBaseMostrar::btnFiltroSelectClick()
{
    db::Dataset *ds = dataset();
    if (!ds)
        return;
    // The previous filter and its state are kept so a failure can restore them.
    const QString antes = ds->filter();
    const bool filtrado = ds->isFiltered();
    // Controls are disabled so the grid does not refresh between the three filter steps.
    ds->disableControls();
    try {
        db::Field &f = ds->fieldByName(CampoBusqueda);   // none located yet: the data layer says so
        const QString texto =
            forms::filtroConCondicion(antes, filtrado, forms::condicionSeleccion(f, CampoBusqueda, ValorSeleccionado));
        // The filter is switched off before its text changes and switched on after.
        ds->setFiltered(false);
        ds->setFilter(texto);
        ds->setFiltered(true);
    } catch (...) {
        // Nothing filtered: the dataset keeps the filter it had.
        try {
            ds->setFiltered(false);
            ds->setFilter(antes);
            ds->setFiltered(filtrado);
        } catch (...) {
        }
        ds->enableControls();
        btnFiltra->setChecked(ds->isFiltered());
        // The error is rethrown so the guarded slot that called this can report it.
        throw;
    }
    ds->enableControls();
    btnFiltra->setChecked(true);
}

void TfrmBaseMostrar::btnCreaFiltroClick()
{
    db::Dataset *ds = dataset();
    if (!ds)
        return;
    // One filter dialog is created on first use and shared by all browse windows through the
    // static pointer.
    if (!frmFiltro)
        frmFiltro = new TfrmFiltro;
    frmFiltro->FiltraDataset(ds);
    btnFiltra->setChecked(ds->isFiltered());
}

void TfrmBaseMostrar::btnFiltraClick(bool fromButton)
{
    db::Dataset *ds = dataset();
    if (!fromButton)
        btnFiltra->setChecked(!btnFiltra->isChecked());
    if (!ds)
        return;
    try {
        ds->setFiltered(btnFiltra->isChecked());
    } catch (...) {
        // If the dataset refuses, the button goes back to the dataset's real state before the
        // error is rethrown.
        btnFiltra->setChecked(ds->isFiltered());
        throw;
    }
}

// ---- Printing, picking -----------------------------------------------------------------------------

void TfrmBaseMostrar::btnImprimirClick()
{
    // The report is built from the grid with the options on the second page, and it lives only for
    // this call.
    TfrmReporteDinamico rep(this);
    rep.MuestraGrid(DBGrid1, edTitulo->text(), SpinEspacio->value(), CheckJust->isChecked(),
                    CheckOrientacion->isChecked(), CheckMultilinea->isChecked());
}

void TfrmBaseMostrar::btnOpcionesClick()
{
    // The button's caption tells which page is showing.
    if (btnOpciones->text() == QLatin1String("&Opciones")) {
        pages_->setCurrentWidget(Panel2);
        btnOpciones->setText(QStringLiteral("&Ver Datos"));
    } else {
        pages_->setCurrentWidget(DBGrid1);
        btnOpciones->setText(QStringLiteral("&Opciones"));
    }
}

void TfrmBaseMostrar::btnSeleccionarClick()
{
    db::Dataset *ds = dataset();
    // Picks the edit text of the first field of the current record, marks a selection and accepts.
    // A closed dataset or one without fields picks nothing.
    if (!ds || !ds->isOpen() || ds->fieldCount() == 0)
        return;
    ValorSeleccionado = ds->field(0).editText();
    HaySeleccion = true;
    accept();
}

// ---- Insert, edit, delete ----------------------------------------------------------------------------

void TfrmBaseMostrar::NavigatorClick(Accion a)
{
    db::Dataset *ds = dataset();
    if (!ds)
        return;
    switch (a) {
    case Accion::Insertar:
        // The dataset is put into insert or edit before the editor opens, so the editor works on
        // that record.
        ds->insert();
        pasoEditor(true);
        break;
    case Accion::Editar:
        ds->edit();
        pasoEditor(false);
        break;
    case Accion::Eliminar:
        eliminar();
        break;
    }
}

void TfrmBaseMostrar::eliminar()
{
    db::Dataset *ds = dataset();
    // When there is no current record or the user declines, nothing is deleted.
    if (!ds->isOpen() || ds->eof() || ds->isEmpty() || !ConfirmaEliminar())
        return;
    try {
        const QList<db::Dataset::Bookmark> marcas = DBGrid1->selectedRows();
        if (!marcas.isEmpty()) {
            // Moves to each selected bookmark, from last to first, and deletes it. A
            // batch-optimistic dataset then sends all deletions at once. With no selection, only
            // the current record is deleted.
            for (int i = int(marcas.size()) - 1; i >= 0; --i) {
                ds->gotoBookmark(marcas[i]);
                ds->deleteRecord();
            }
            if (ds->lockType() == db::Dataset::BatchOptimistic)
                ds->updateBatch();
        } else {
            ds->deleteRecord();
        }
    } catch (...) {
        // On failure a pending edit is cancelled, and a batch dataset drops its pending changes
        // before the error is rethrown.
        if (ds->isEditing())
            ds->cancel();
        // Nothing is left pending for a later apply.
        if (ds->lockType() == db::Dataset::BatchOptimistic) {
            try {
                ds->cancelBatch();
            } catch (...) {
            }
        }
        throw;
    }
}

void TfrmBaseMostrar::pasoEditor(bool insertando)
{
    // The hook runs only for inserts and only while one is set, for example for the scope of a
    // ScopedInsertHook.
    if (insertando && onInsertStarted)
        onInsertStarted();
    // Without an edit form, the grid itself becomes editable.
    if (FormaEdicion)
        FormaEdicion->exec();
    else
        editarEnGrid(true);
    DBGrid1->setFocus();
}

void TfrmBaseMostrar::editarEnGrid(bool on)
{
    editInGrid(DBGrid1, on);
}

// ---- Closing -------------------------------------------------------------------------------------------

void TfrmBaseMostrar::done(int r)
{
    // Every close leaves the dataset without a filter. A pending edit is cancelled if the user
    // agrees to abandon it and posted otherwise.
    if (db::Dataset *ds = dataset()) {
        const bool ok = db::guard([&] {
            ds->setFiltered(false);
            ds->setFilter(QString());
            if (ds->isEditing()) {
                if (forms::ask(QStringLiteral("¿Desea abandonar los cambios que están aún por confirmar?"), QString(),
                               this))
                    ds->cancel();
                else
                    ds->post();
            }
        });
        if (!ok)
            return;   // a post that fails keeps the window open
        btnFiltra->setChecked(false);
    }
    QDialog::done(r);
}

// ---- Keys ------------------------------------------------------------------------------------------------

void TfrmBaseMostrar::FormKeyDown(QKeyEvent *e, QWidget *focus)
{
    const int key = e->key();
    const bool enGrid = forms::isGrid(focus);
    // Ctrl shortcuts, the ones named in the tool bar hints, work only while a grid has focus.
    if (enGrid && e->modifiers() == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_P: btnImprimirClick(); return;
        case Qt::Key_S: btnFiltroSelectClick(); return;
        case Qt::Key_L: btnCreaFiltroClick(); return;
        case Qt::Key_F: btnFiltraClick(false); return;
        case Qt::Key_Return:
        case Qt::Key_Enter: editarEnGrid(false); return;
        default: break;
        }
    }
    if (key == Qt::Key_Escape) {
        // If the focused control has an open list, Escape is left to it. Otherwise it closes
        // through "&Cerrar".
        if (!forms::isListOpen(focus, true))
            BitBtn1->click();
        return;
    }
    if (forms::isEnterKey(key) && e->modifiers() == Qt::NoModifier) {
        // A plain Enter on the main grid edits the current record. In another grid it does
        // nothing, and elsewhere outside a memo it moves focus forward.
        if (focus == DBGrid1)
            NavigatorClick(Accion::Editar);
        else if (!enGrid && !forms::isMemo(focus))
            forms::postFocusMove(this, true);
        return;
    }
    // Up and Down move between controls except in grids and combos, which use the arrows
    // themselves.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !enGrid && !forms::isAnyCombo(focus))
        forms::postFocusMove(this, key == Qt::Key_Down);
}

void TfrmBaseMostrar::FormKeyUp(QKeyEvent *e, QWidget *focus)
{
    // Insert and Delete act only on the main grid and only without modifiers.
    if (focus != DBGrid1 || e->modifiers() != Qt::NoModifier)
        return;
    if (e->key() == Qt::Key_Insert)
        NavigatorClick(Accion::Insertar);
    else if (e->key() == Qt::Key_Delete)
        NavigatorClick(Accion::Eliminar);
}

void TfrmBaseMostrar::keyPressEvent(QKeyEvent *e)
{
    // Escape and Enter are swallowed so QDialog's own reject or default button never fires.
    // FormKeyDown handles them.
    if (e->key() == Qt::Key_Escape || forms::isEnterKey(e->key())) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmBaseMostrar::eventFilter(QObject *obj, QEvent *e)
{
    // Leaving the search field clears it, so the next search starts fresh. buscar ignores the
    // empty text this produces.
    if (obj == edtSearch && e->type() == QEvent::FocusOut) {
        edtSearch->clear();
    } else if (obj == edTitulo && (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonRelease)) {
        // Selecting all is deferred one event-loop pass so that it happens after the click or
        // focus handling, which would otherwise place the cursor and drop the selection.
        QTimer::singleShot(0, edTitulo, [this] { edTitulo->selectAll(); });
    }
    return QDialog::eventFilter(obj, e);
}

} // namespace forms
