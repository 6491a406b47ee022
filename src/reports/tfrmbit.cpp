/*
 * Shows the audit log in a grid that the user narrows with eight editable combos and sorts by
 * clicking column titles, and hands its query to TfrmBitPrint for printing. Each window activation
 * refills the combos from listasBitacora and reruns the last statement that opened well (buena_),
 * while choosing in a combo or pressing Filtrar builds a new statement from the combos' texts. The
 * query's sort is kept across each reopen, and a failed open sets a flag so the activation that
 * follows the error message does not query again. TituloNegrita paints the sort column's title in
 * bold.
 */
#include "reports/tfrmbit.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"
#include "reports/tfrmbitprint.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

// Clickable sections make sectionClicked fire, which drives sorting; mouse tracking lets
// mouseMoveEvent see moves with no button held, so the hand cursor appears on hover.
TituloNegrita::TituloNegrita(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setMouseTracking(true);
}

void TituloNegrita::setNegrita(int columna)
{
    negrita_ = columna;
    // The whole viewport is repainted so both the old and the new bold title are redrawn.
    viewport()->update();
}

void TituloNegrita::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The painter is saved and restored so the bold font does not carry into the next section
    // painted.
    painter->save();
    if (logicalIndex == negrita_) {
        QFont f = painter->font();
        f.setBold(true);
        painter->setFont(f);
    }
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
}

void TituloNegrita::mouseMoveEvent(QMouseEvent *e)
{
    // A hand over the titles, which sort when clicked.
    viewport()->setCursor(Qt::PointingHandCursor);
    QHeaderView::mouseMoveEvent(e);
}

TfrmBit::TfrmBit(db::Connection *conec, const ReportContext &contexto, QWidget *parent) : QDialog(parent), conec_(conec), contexto_(contexto)
{
    setObjectName(QStringLiteral("frmBit"));
    setWindowTitle(QStringLiteral("Bitácora de sucesos"));
    QBitacora = new db::Dataset(conec, QString(), this);
    QBitacora->setObjectName(QStringLiteral("QBitacora"));
    QBitacora->setReadOnly(true);
    fuente_ = new db::DataSource(QBitacora, this);

    auto *combos = new QGridLayout;
    auto combo = [&](QComboBox *&cb, const QString &nombre, const QString &titulo, int col) {
        cb = new QComboBox(this);
        cb->setObjectName(nombre);
        cb->setEditable(true);
        cb->setInsertPolicy(QComboBox::NoInsert);
        // The user, action and table combos (columns 4 to 6) get room for 12 characters; the
        // others get 6.
        cb->setMinimumContentsLength(col == 4 || col == 5 || col == 6 ? 12 : 6);
        auto *l = new QLabel(titulo, this);
        l->setBuddy(cb);
        combos->addWidget(l, 0, col);
        combos->addWidget(cb, 1, col);
        // The user's choice filters; the refilling at activation does not.
        db::connectGuarded(cb, &QComboBox::activated, this, [this] { BSeleccionarClick(); });
    };
    combo(ComboAno, QStringLiteral("ComboAno"), QStringLiteral("Año"), 0);
    combo(ComboMes, QStringLiteral("ComboMes"), QStringLiteral("Mes"), 1);
    combo(ComboFecha, QStringLiteral("ComboFecha"), QStringLiteral("Fecha"), 2);
    combo(ComboHora, QStringLiteral("ComboHora"), QStringLiteral("Hora"), 3);
    combo(ComboUsuario, QStringLiteral("ComboUsuario"), QStringLiteral("Usuario"), 4);
    combo(ComboAccion, QStringLiteral("ComboAccion"), QStringLiteral("Acción"), 5);
    combo(ComboTabla, QStringLiteral("ComboTabla"), QStringLiteral("Tabla"), 6);
    combo(ComboContrato, QStringLiteral("ComboContrato"), QStringLiteral("Contrato"), 7);

    auto *hint = new QLabel(
        QStringLiteral("Seleccione los valores de las columnas para filtrar y pulse el botón Ver reporte"), this);

    DBGrid1 = new db::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The header is replaced before the columns are added; DBGrid1TitleClick casts the grid's
    // header back to TituloNegrita and relies on this one being installed.
    DBGrid1->setHorizontalHeader(new TituloNegrita(DBGrid1));
    DBGrid1->setDataSource(fuente_);
    DBGrid1->addColumn(QStringLiteral("fecha"), QStringLiteral("fecha"), 80);
    DBGrid1->addColumn(QStringLiteral("hora"), QStringLiteral("hora"), 64);
    DBGrid1->addColumn(QStringLiteral("usuario"), QStringLiteral("usuario"), 120);
    DBGrid1->addColumn(QStringLiteral("accion"), QStringLiteral("accion"), 120);
    DBGrid1->addColumn(QStringLiteral("tabla"), QStringLiteral("tabla"), 120);
    DBGrid1->addColumn(QStringLiteral("contrato"), QStringLiteral("contrato"), 70);
    DBGrid1->addColumn(QStringLiteral("detalles"), QStringLiteral("detalles"), 480);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { db::guard([&] { DBGrid1TitleClick(c); }); });

    BSeleccionar = new QPushButton(QStringLiteral("Filtrar"), this);
    VerReporte = new QPushButton(QStringLiteral("Ver reporte"), this);
    Button1 = new QPushButton(QStringLiteral("Salir"), this);
    // No button becomes default, so Enter in an editable combo does not press one.
    for (QPushButton *b : {BSeleccionar, VerReporte, Button1})
        b->setAutoDefault(false);
    db::connectGuarded(BSeleccionar, &QPushButton::clicked, this, [this] { BSeleccionarClick(); });
    db::connectGuarded(VerReporte, &QPushButton::clicked, this, [this] { VerReporteClick(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);

    auto *botones = new QHBoxLayout;
    botones->addWidget(hint, 1);
    botones->addWidget(BSeleccionar);
    botones->addWidget(VerReporte);
    botones->addWidget(Button1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(combos);
    v->addWidget(DBGrid1, 1);
    v->addLayout(botones);
    resize(1060, 620);

    // The print report is given the viewer's own query, so it prints exactly the rows the grid
    // shows.
    frmBitPrint = std::make_unique<TfrmBitPrint>(*QBitacora, conec);
    // Only the starting statement is stored here; nothing opens until the first WindowActivate
    // reaches FormActivate.
    buena_ = sentenciaInicial();
}

TfrmBit::~TfrmBit() = default;

bool TfrmBit::event(QEvent *e)
{
    // WindowActivate comes each time the dialog regains focus, including when a message box
    // closes. The flag turns the one activation after a failure into a no-op, so the same error is
    // not raised again and again.
    if (e->type() == QEvent::WindowActivate) {
        if (omitirActivacion_)
            omitirActivacion_ = false;   // the window comes back from the message of a failure
        else
            db::guard([this] { FormActivate(); });
    }
    return QDialog::event(e);
}

void TfrmBit::FormActivate()
{
    try {
        // Eight lists in combo order: year, month, then date, hour, user, action, table and
        // contract.
        const std::array<QStringList, 8> listas = listasBitacora(*conec_);
        auto llena = [&](QComboBox *cb, int lista) {
            cb->clear();
            // Lists 2 and up start with kTodo, so those filters can be left open; year and month
            // offer only real values.
            if (lista >= 2)
                cb->addItem(kTodo);
            cb->addItems(listas[size_t(lista)]);
            // The first entry is selected, or none when the list is empty.
            cb->setCurrentIndex(cb->count() ? 0 : -1);
        };
        llena(ComboAno, 0);
        llena(ComboMes, 1);
        abre(buena_);
        int lista = 2;
        for (QComboBox *cb : {ComboFecha, ComboHora, ComboUsuario, ComboAccion, ComboTabla, ComboContrato})
            llena(cb, lista++);
    } catch (...) {
        // A failure in the lists or the open marks the next activation to be skipped, then the
        // exception goes on to the caller's guard.
        omitirActivacion_ = true;
        throw;
    }
}

FiltroBitacora TfrmBit::filtro() const
{
    // The combos' texts are taken as shown, so a value typed into an editable combo filters as
    // well as one picked from its list.
    return {ComboAno->currentText(),     ComboMes->currentText(),    ComboFecha->currentText(),
            ComboHora->currentText(),    ComboUsuario->currentText(), ComboAccion->currentText(),
            ComboTabla->currentText(),   ComboContrato->currentText()};
}

void TfrmBit::abre(const Sentencia &s)
{
    // The rows read again keep the order chosen by the titles (the bold one).
    const QString orden = QBitacora->sort();
    // The sort is cleared while the statement changes and the query opens, and is put back only
    // after a successful open.
    QBitacora->close();
    QBitacora->setSort(QString());
    QBitacora->setSql(s.sql);
    for (auto it = s.params.cbegin(); it != s.params.cend(); ++it)
        QBitacora->setParam(it.key(), it.value());
    try {
        QBitacora->open();
    } catch (...) {
        // The grid keeps no rows; the next activation runs the last statement that worked.
        omitirActivacion_ = true;
        throw;
    }
    // buena_ changes only after open succeeds, so a failing filter leaves the previous statement
    // to rerun at the next activation.
    buena_ = s;
    if (!orden.isEmpty())
        QBitacora->setSort(orden);
}

void TfrmBit::BSeleccionarClick()
{
    abre(sentenciaFiltro(filtro()));
}

void TfrmBit::VerReporteClick()
{
    // The report prints the query as it stands, so the filter is applied first; if that open
    // throws, run is never reached.
    BSeleccionarClick();
    frmBitPrint->run(contexto_, this);
}

void TfrmBit::DBGrid1TitleClick(int columna)
{
    // The static_cast holds only because the constructor installed a TituloNegrita as this grid's
    // header.
    auto *titulos = static_cast<TituloNegrita *>(DBGrid1->horizontalHeader());
    // The title turns bold even when the column has no field or the query is closed and nothing is
    // sorted.
    titulos->setNegrita(columna);
    db::Field *f = DBGrid1->columnField(columna);
    if (!f || !QBitacora->isOpen())
        return;
    // The date sorts by its moment, in calendar order.
    const QString campo = f->name() == QLatin1String("fecha") ? QStringLiteral("momento") : f->name();
    // The new sort comes from ordenSiguiente, given the current sort and the clicked field, so
    // repeated clicks on one title change its direction.
    QBitacora->setSort(ordenSiguiente(QBitacora->sort(), campo));
}

} // namespace reports
