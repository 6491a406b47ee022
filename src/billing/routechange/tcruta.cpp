#include "billing/routechange/tcruta.h"

#include "forms/messages.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace billing {

namespace {
void addContractColumns(db::DBGrid *grid)
{
    grid->addColumn(QStringLiteral("idruta"), QStringLiteral("Ruta"));
    grid->addColumn(QStringLiteral("contrato"), QStringLiteral("Contrato"));
    grid->addColumn(QStringLiteral("nombre"), QStringLiteral("Nombre"));
    grid->addColumn(QStringLiteral("direccion"), QStringLiteral("Dirección"));
    grid->setMultiSelect(true);
    grid->setRowSelect(true);
    grid->setEditing(false);
}

// Every title bold (no column sorted by a click yet), or only the title of `sorted`.
void boldTitles(db::DBGrid *grid, int sorted = -1)
{
    const int n = grid->datasetModel() ? int(grid->datasetModel()->columns().size()) : 0;
    for (int c = 0; c < n; ++c)
        grid->setTitleBold(c, sorted < 0 || c == sorted);
}

} // namespace

TCRuta::TCRuta(db::Connection &conn, QWidget *parent) : QDialog(parent), conn_(conn), process_(conn)
{
    setObjectName(QStringLiteral("CRuta"));
    setWindowTitle(QStringLiteral("Cambia ruta del contrato"));

    makeLists();
    QLabel *headline = buildHeadline();
    buildRouteCombos();
    buildGrids();
    buildButtons();
    QGridLayout *grid = buildGridLayout();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button8);
    bottom->addWidget(Button9);
    auto *main = new QVBoxLayout(this);
    main->addWidget(headline);
    main->addLayout(grid, 1);
    main->addLayout(bottom);
    resize(900, 520);
    wireSignals();
}

// The unmarked contracts of a route and this clerk's marked ones.
void TCRuta::makeLists()
{
    ContratoNoSel = new db::Dataset(&conn_, unmarkedContractsSql(), this);
    ContratoNoSel->setParam(QStringLiteral("idruta"), 0);
    ContratoNoSel->setReadOnly(true);
    ContratoSel = new db::Dataset(&conn_, markedContractsSql(), this);
    ContratoSel->setReadOnly(true);
    srcNoSel_ = new db::DataSource(ContratoNoSel, this);
    srcSel_ = new db::DataSource(ContratoSel, this);
}

QLabel *TCRuta::buildHeadline()
{
    auto *headline = new QLabel(QStringLiteral("Cambio de Ruta de los Contratos"), this);
    QFont hf = headline->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.3);
    headline->setFont(hf);
    return headline;
}

void TCRuta::buildRouteCombos()
{
    ComboRuta = new QComboBox(this);
    ComboRuta2 = new QComboBox(this);
    ComboRuta2->setEditable(true);
}

// Left: the source route's contracts; right: the contracts marked to move.
void TCRuta::buildGrids()
{
    DBGrid1 = new db::DBGrid(this);
    DBGrid1->setDataSource(srcNoSel_);
    addContractColumns(DBGrid1);
    DBGrid1->setToolTip(QStringLiteral(
        "Seleccione los contratos con click, ctrl-click o presione shift y flecha abajo o arriba"));
    DBGrid2 = new db::DBGrid(this);
    DBGrid2->setDataSource(srcSel_);
    addContractColumns(DBGrid2);
    DBGrid2->horizontalHeader()->setCursor(Qt::PointingHandCursor);
}

void TCRuta::buildButtons()
{
    Button1 = new QPushButton(QStringLiteral("Ver contratos"), this);
    Button2 = new QPushButton(QStringLiteral("Seleccionar todos"), this);
    Button3 = new QPushButton(QStringLiteral("Deseleccionar todos"), this);
    Button4 = new QPushButton(QStringLiteral("Agregar >>"), this);
    Button5 = new QPushButton(QStringLiteral("<< Quitar"), this);
    Button6 = new QPushButton(QStringLiteral("Seleccionar todos"), this);
    Button7 = new QPushButton(QStringLiteral("Deseleccionar todos"), this);
    Button8 = new QPushButton(QStringLiteral("Aceptar"), this);
    Button9 = new QPushButton(QStringLiteral("Cancelar"), this);
}

// Route choosers over the two lists, add and remove between them, select buttons under each.
QGridLayout *TCRuta::buildGridLayout()
{
    auto *grid = new QGridLayout;
    auto *srcRow = new QHBoxLayout;
    srcRow->addWidget(new QLabel(QStringLiteral("Seleccione la ruta de origen"), this));
    srcRow->addWidget(ComboRuta);
    srcRow->addWidget(Button1);
    srcRow->addStretch(1);
    auto *dstRow = new QHBoxLayout;
    dstRow->addWidget(new QLabel(QStringLiteral("Seleccione la ruta de destino"), this));
    dstRow->addWidget(ComboRuta2);
    dstRow->addStretch(1);
    grid->addLayout(srcRow, 0, 0);
    grid->addLayout(dstRow, 0, 2);
    grid->addWidget(DBGrid1, 1, 0);
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(Button4);
    middle->addWidget(Button5);
    middle->addStretch(1);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(DBGrid2, 1, 2);
    auto *leftButtons = new QHBoxLayout;
    leftButtons->addWidget(Button2);
    leftButtons->addWidget(Button3);
    leftButtons->addStretch(1);
    auto *rightButtons = new QHBoxLayout;
    rightButtons->addWidget(Button6);
    rightButtons->addWidget(Button7);
    rightButtons->addStretch(1);
    grid->addLayout(leftButtons, 2, 0);
    grid->addLayout(rightButtons, 2, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    return grid;
}

void TCRuta::wireSignals()
{
    db::connectGuarded(ComboRuta, &QComboBox::currentIndexChanged, this, [this] { comboRutaChange(); });
    db::connectGuarded(Button1, &QPushButton::clicked, this, [this] { verContratos(); });
    connect(Button2, &QPushButton::clicked, this, [this] {
        DBGrid1->clearSelection();
        DBGrid1->selectAll();
    });
    connect(Button3, &QPushButton::clicked, DBGrid1, &QAbstractItemView::clearSelection);
    db::connectGuarded(Button4, &QPushButton::clicked, this, [this] { agregar(); });
    db::connectGuarded(Button5, &QPushButton::clicked, this, [this] { quitar(); });
    connect(Button6, &QPushButton::clicked, DBGrid2, &QAbstractItemView::selectAll);
    connect(Button7, &QPushButton::clicked, DBGrid2, &QAbstractItemView::clearSelection);
    db::connectGuarded(Button8, &QPushButton::clicked, this, [this] { aceptar(); });
    db::connectGuarded(Button9, &QPushButton::clicked, this, [this] { cancelar(); });
    db::connectGuarded(DBGrid1, &db::DBGrid::titleClicked, this,
                       [this](int c) { titleClick(DBGrid1, sortLeft_, true, c); });
    db::connectGuarded(DBGrid2, &db::DBGrid::titleClicked, this,
                       [this](int c) { titleClick(DBGrid2, sortRight_, false, c); });
}

// Every showing starts with none of this clerk's contracts marked (other clerks' marks are their
// own) and the routes as they are now. A message box closing only re-activates the window: marks stay.
void TCRuta::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    db::guard([this] {
        process_.start();
        sortLeft_ = SortState();
        sortRight_ = SortState();
        boldTitles(DBGrid1);
        boldTitles(DBGrid2);
        const QString columns = process_.contractColumns();
        ContratoNoSel->setSql(unmarkedContractsSql(sortLeft_.field, sortLeft_.direction, columns));
        ContratoSel->setSql(markedContractsSql(sortRight_.field, sortRight_.direction, columns));
        const QString source = ComboRuta->currentText();
        const QString target = ComboRuta2->currentText();
        {
            const QSignalBlocker block(ComboRuta);
            ComboRuta->clear();
            ComboRuta2->clear();
            for (const int id : process_.routes()) {
                ComboRuta->addItem(QString::number(id));
                ComboRuta2->addItem(QString::number(id));
            }
            const int i = ComboRuta->findText(source);
            ComboRuta->setCurrentIndex(i >= 0 ? i : 0);
        }
        ComboRuta2->setCurrentText(target);
        ContratoNoSel->setParam(QStringLiteral("idruta"), ComboRuta->currentText().toInt());
        readLists();
    });
}

void TCRuta::readLists()
{
    process_.ensureMarks();
    for (db::Dataset *ds : {ContratoNoSel, ContratoSel}) {
        ds->close();
        ds->open();
        ds->first();
    }
}

void TCRuta::comboRutaChange()
{
    ContratoNoSel->close();
    ContratoNoSel->setParam(QStringLiteral("idruta"), ComboRuta->currentText().toInt());
    ContratoNoSel->open();
}

void TCRuta::verContratos()
{
    ContratoNoSel->setParam(QStringLiteral("idruta"), ComboRuta->currentText().toInt());
    readLists();
}

QList<int> TCRuta::selectedContracts(db::DBGrid *grid) const
{
    QList<int> out;
    db::Dataset *ds = grid->dataSource()->dataset();
    if (!ds || !ds->isOpen())
        return out;
    const db::Field &f = ds->fieldByName(QStringLiteral("contrato"));
    for (const QModelIndex &i : grid->selectionModel()->selectedRows())
        out << ds->viewValue(i.row(), f).toInt();
    return out;
}

void TCRuta::agregar()
{
    process_.mark(selectedContracts(DBGrid1), true);
    DBGrid1->clearSelection();
    readLists();
}

void TCRuta::quitar()
{
    process_.mark(selectedContracts(DBGrid2), false);
    DBGrid2->clearSelection();
    readLists();
}

void TCRuta::aceptar()
{
    const QString refusal = process_.moveRefusal(ComboRuta2->currentText());
    if (!refusal.isEmpty()) {
        forms::inform(refusal, this);
        ComboRuta2->setFocus();
        return;
    }
    process_.moveMarked(ComboRuta2->currentText());
    readLists();
}

void TCRuta::cancelar()
{
    process_.clearMarks();
    readLists();
    close();
}

void TCRuta::titleClick(db::DBGrid *grid, SortState &state, bool left, int column)
{
    const db::Field *f = grid->columnField(column);
    if (!f)
        return;
    boldTitles(grid, column);
    if (f->name().compare(state.field, Qt::CaseInsensitive) == 0) {
        state.direction = toggledDirection(state.direction);
    } else {
        state.field = f->name();
        state.direction = QStringLiteral(" ASC");
    }
    db::Dataset *ds = left ? ContratoNoSel : ContratoSel;
    ds->setSql(left ? unmarkedContractsSql(state.field, state.direction, process_.contractColumns())
                    : markedContractsSql(state.field, state.direction, process_.contractColumns()));
    ds->open();
}

} // namespace billing
