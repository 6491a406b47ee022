#include "collection/tfrmdocumentodet.h"

#include "collection/listas.h"

#include "billing/rules/money.h"
#include "data/datos.h"
#include "forms/messages.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"
#include "platform/sys/help.h"
#include "platform/sys/helpcontexts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace collection {

using collection::Clase;
using collection::Orden;
using collection::boton;
using collection::reabre;
using collection::vuelveA;

namespace {

// Per-kind window title, help context and header summary fields.
struct Aspecto {
    const char *titulo;
    int ayuda;
    // Header summary: label and field.
    QList<QPair<QString, QString>> resumen;
};

Aspecto aspecto(Clase c)
{
    switch (c) {
    case Clase::Pago:
        return {"Pago de Recibos de Cobro", sys::ayuda::Pago,
                {{QStringLiteral("Vale"), QStringLiteral("vale")},
                 {QStringLiteral("Cantidad"), QStringLiteral("Cantidad")},
                 {QStringLiteral("Importe"), QStringLiteral("Importe")}}};
    case Clase::Cancelacion:
        return {"Cancelaciones de Recibos", sys::ayuda::Cancelacion,
                {{QStringLiteral("Acta"), QStringLiteral("acta")},
                 {QStringLiteral("Cantidad"), QStringLiteral("Cantidad")},
                 {QStringLiteral("Importe"), QStringLiteral("Importe")}}};
    case Clase::Entrega:
        break;
    }
    // Entrega, and any value not listed in the switch, gets the delivery look with its four
    // summary fields.
    return {"Entrega de Vales al Lector Cobrador", sys::ayuda::Entrega,
            {{QStringLiteral("Acta"), QStringLiteral("idactaentrega")},
             {QStringLiteral("Fecha"), QStringLiteral("Fecha")},
             {QStringLiteral("Cantidad"), QStringLiteral("Cantidad")},
             {QStringLiteral("Importe"), QStringLiteral("Importe")}}};
}

db::Dataset *cabeceraDe(Clase c, TfrmDatos &d)
{
    switch (c) {
    case Clase::Pago:
        return d.Pago;
    case Clase::Cancelacion:
        return d.Cancel;
    case Clase::Entrega:
        break;
    }
    // Delivery is the default here, as in aspecto.
    return d.Entrega;
}

} // namespace

TfrmDocumentoDet::TfrmDocumentoDet(Clase clase, TfrmDatos &datos, QWidget *parent)
    : QDialog(parent), clase_(clase), datos_(datos), cabecera_(cabeceraDe(clase, datos))
{
    const Aspecto a = aspecto(clase);
    // pago controls the sort box, the reader parameter and whether the labels carry mnemonics.
    const bool pago = clase == Clase::Pago;
    setObjectName(QStringLiteral("frmDocumentoDet"));
    setWindowTitle(QString::fromUtf8(a.titulo));
    sys::Help::setContext(this, a.ayuda);
    sys::Help::installF1(this);

    Filtro = new db::Dataset(datos.Conec, collection::sqlCandidatos(clase), this);
    // The lines start in orden_'s order; OrdenarPor swaps both statements later.
    Detalles = new db::Dataset(datos.Conec, collection::sqlDetalles(clase, orden_), this);
    collection::preparaLista(Filtro);
    collection::preparaLista(Detalles);
    dsFiltro_ = new db::DataSource(Filtro, this);
    dsDetalles_ = new db::DataSource(Detalles, this);
    auto *dsCabecera = new db::DataSource(cabecera_, this);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setChildrenCollapsible(false);
    raiz->addWidget(Splitter1, 1);

    // Candidates.
    PanelIzquierdo = new QWidget(Splitter1);
    PanelIzquierdo->setObjectName(QStringLiteral("PanelIzquierdo"));
    auto *izq = new QVBoxLayout(PanelIzquierdo);
    izq->setContentsMargins(0, 0, 0, 0);
    auto *filtroFila = new QHBoxLayout;
    CB1 = new QComboBox(PanelIzquierdo);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB2 = new QComboBox(PanelIzquierdo);
    CB2->setObjectName(QStringLiteral("CB2"));
    // Only kinds other than payment give the combos Alt+F and Alt+R.
    auto *l1 = new QLabel(pago ? QStringLiteral("Fecha:") : QStringLiteral("&Fecha:"), PanelIzquierdo);
    auto *l2 = new QLabel(pago ? QStringLiteral("Ruta:") : QStringLiteral("&Ruta:"), PanelIzquierdo);
    l1->setBuddy(CB1);
    l2->setBuddy(CB2);
    Filtrar = boton(QStringLiteral("&Filtrar"), "Filtrar", PanelIzquierdo);
    filtroFila->addWidget(l1);
    filtroFila->addWidget(CB1, 1);
    filtroFila->addWidget(l2);
    filtroFila->addWidget(CB2);
    filtroFila->addWidget(Filtrar);
    izq->addLayout(filtroFila);
    DBGrid1 = new db::DBGrid(PanelIzquierdo);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(dsFiltro_);
    collection::columnasCandidatos(DBGrid1);
    DBGrid1->setMinimumWidth(120);
    izq->addWidget(DBGrid1, 1);
    auto *botonesIzq = new QHBoxLayout;
    if (clase != Clase::Cancelacion) {
        BitBtn3 = boton(QStringLiteral("Agregar &Todos"), "BitBtn3", PanelIzquierdo);
        botonesIzq->addWidget(BitBtn3);
    }
    btAgregar = boton(QStringLiteral("&Agregar elemento activo"), "btAgregar", PanelIzquierdo);
    botonesIzq->addWidget(btAgregar);
    botonesIzq->addStretch();
    izq->addLayout(botonesIzq);

    // Lines of the current header.
    auto *derecho = new QWidget(Splitter1);
    auto *der = new QVBoxLayout(derecho);
    der->setContentsMargins(0, 0, 0, 0);
    der->addLayout(collection::filaResumen(derecho, dsCabecera, a.resumen));
    DBGrid2 = new db::DBGrid(derecho);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(dsDetalles_);
    collection::columnasLineas(DBGrid2);
    DBGrid2->setMinimumWidth(120);
    der->addWidget(DBGrid2, 1);
    der->addLayout(collection::filaTotales(derecho, &LCantidad, &LImporte));
    auto *botonesDer = new QHBoxLayout;
    btEliminar = boton(QStringLiteral("&Eliminar elemento activo"), "btEliminar", derecho);
    BitBtn5 = boton(QStringLiteral("Eliminar &todos"), "BitBtn5", derecho);
    botonesDer->addWidget(btEliminar);
    botonesDer->addWidget(BitBtn5);
    botonesDer->addStretch();
    der->addLayout(botonesDer);
    // The radio box exists for payments only and starts on Folio; for other kinds PorFolio,
    // PorContrato and RadioGroup1 stay null.
    if (pago) {
        RadioGroup1 = new QGroupBox(QStringLiteral("Ordenar por"), derecho);
        auto *rl = new QHBoxLayout(RadioGroup1);
        PorFolio = new QRadioButton(QStringLiteral("Folio"), RadioGroup1);
        PorContrato = new QRadioButton(QStringLiteral("Contrato"), RadioGroup1);
        PorFolio->setChecked(true);
        rl->addWidget(PorFolio);
        rl->addWidget(PorContrato);
        rl->addStretch();
        der->addWidget(RadioGroup1);
    }

    // Bottom strip.
    auto *abajo = new QHBoxLayout;
    abajo->addWidget(new QLabel(QStringLiteral("Barra espaciadora Agrega o Elimina el elemento Activo."), this));
    abajo->addStretch();
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("Pulsar Enter para buscar"));
    Edit1->setMaximumWidth(90);
    auto *lb = new QLabel(pago ? QStringLiteral("Buscar Contrato:") : QStringLiteral("&Buscar Contrato:"), this);
    lb->setBuddy(Edit1);
    abajo->addWidget(lb);
    abajo->addWidget(Edit1);
    BitBtn4 = boton(QStringLiteral("C&ulminar"), "BitBtn4", this);
    BitBtn2 = boton(QStringLiteral("&Cerrar"), "BitBtn2", this);
    abajo->addWidget(BitBtn4);
    abajo->addWidget(BitBtn2);
    raiz->addLayout(abajo);

    // Tab order: candidate side, line side, bottom strip.
    QList<QWidget *> orden = {CB1, CB2, Filtrar, DBGrid1};
    if (BitBtn3)
        orden << BitBtn3;
    orden << btAgregar << DBGrid2 << btEliminar << BitBtn5;
    if (pago)
        orden << PorFolio << PorContrato;
    orden << Edit1 << BitBtn4 << BitBtn2;
    for (int i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);

    datos.LlenaCombo(CB1, datos.MesAno, QStringLiteral("IdMesAno"), QStringLiteral("MesAno"), true);
    // Routes use IdRuta both as the id and as the shown text.
    datos.LlenaCombo(CB2, datos.Ruta, QStringLiteral("IdRuta"), QStringLiteral("IdRuta"), true);

    using db::connectGuarded;
    connectGuarded(Filtrar, &QPushButton::clicked, this, [this] { FiltrarClick(); });
    connectGuarded(btAgregar, &QPushButton::clicked, this, [this] { AgregarClick(); });
    if (BitBtn3)
        connectGuarded(BitBtn3, &QPushButton::clicked, this, [this] { AgregarTodosClick(); });
    connectGuarded(btEliminar, &QPushButton::clicked, this, [this] { EliminarClick(); });
    connectGuarded(BitBtn5, &QPushButton::clicked, this, [this] { EliminarTodosClick(); });
    connectGuarded(BitBtn4, &QPushButton::clicked, this, [this] { CulminarClick(); });
    connectGuarded(BitBtn2, &QPushButton::clicked, this, [this] { CerrarClick(); });
    connectGuarded(Edit1, &QLineEdit::returnPressed, this, [this] { Buscar(); });
    if (pago) {
        connectGuarded(PorFolio, &QRadioButton::clicked, this, [this] { OrdenarPor(Orden::Folio); });
        connectGuarded(PorContrato, &QRadioButton::clicked, this, [this] { OrdenarPor(Orden::Contrato); });
    }
    // Focus events on the grids tell Buscar which list to search, and the space bar adds or
    // removes.
    for (db::DBGrid *g : {DBGrid1, DBGrid2})
        g->installEventFilter(this);
    resize(960, 520);
}

TfrmDocumentoDet::~TfrmDocumentoDet() = default;

int TfrmDocumentoDet::idDocumento() const
{
    // Read from the header's current row at each call, so moving that row in the data module
    // changes the document being worked on.
    return cabecera_->value(collection::documento(clase_).idCampo).toInt();
}

int TfrmDocumentoDet::exec()
{
    FormShow();
    return QDialog::exec();
}

void TfrmDocumentoDet::FormShow()
{
    // The candidates stay closed until Filtrar, and the lines are reopened for the current header.
    Filtro->close();
    Detalles->close();
    Detalles->setParam(collection::documento(clase_).idCampo, idDocumento());
    Detalles->open();
    ActualizaTotales();
    // Buscar searches the candidates until a grid receives focus.
    objetivo_ = Filtro;
    gridObjetivo_ = DBGrid1;
}

db::Params TfrmDocumentoDet::parametrosFiltro() const
{
    // Month and route come from the combos; payments also filter by the header's reader.
    db::Params p{{QStringLiteral("idMesAno"), IdDeCombo(CB1, CB1->currentIndex())},
                 {QStringLiteral("idRuta"), IdDeCombo(CB2, CB2->currentIndex())}};
    if (clase_ == Clase::Pago)
        p.insert(QStringLiteral("IdLector"), cabecera_->value(QStringLiteral("idLector")));
    return p;
}

void TfrmDocumentoDet::FiltrarClick()
{
    Filtro->close();
    const db::Params p = parametrosFiltro();
    // Every parameter is set again each time, so a changed combo takes effect at the next Filtrar.
    for (auto it = p.begin(); it != p.end(); ++it)
        Filtro->setParam(it.key(), it.value());
    Filtro->open();
    DBGrid1->setFocus();
}

void TfrmDocumentoDet::ActualizaTotales()
{
    const collection::Totales t = collection::totalDetalles(*datos_.Conec, clase_, idDocumento());
    collection::muestraTotales(LCantidad, LImporte, t.cantidad, t.importe);
}

void TfrmDocumentoDet::RefrescaFiltro()
{
    collection::refrescaLista(Filtro);
}

void TfrmDocumentoDet::RefrescaDetalles()
{
    reabre(Detalles);
    // The cursor goes to the last line, where the view ends after an add.
    if (!Detalles->isEmpty())
        Detalles->last();
    ActualizaTotales();
}

void TfrmDocumentoDet::AgregarClick()
{
    if (!Filtro->isOpen() || Filtro->recNo() <= 0)
        return;
    try {
        collection::agregaLinea(*datos_.Conec, clase_, idDocumento(), Filtro->value(QStringLiteral("idrecibo")).toInt());
        RefrescaDetalles();
        RefrescaFiltro();
    } catch (const collection::NoEnProceso &e) {
        yaNoEnProceso(e);
        // The dialog is already closing after yaNoEnProceso, so focus is not moved.
        return;
    } catch (...) {
        // Any other failure is reported as a duplicate, and the lists are not reread.
        forms::inform(QStringLiteral("Registro ya Existente."), this);
    }
    DBGrid1->setFocus();
}

void TfrmDocumentoDet::AgregarTodosClick()
{
    try {
        // Adds every candidate matching the month, route and reader that the combos and header
        // give now, whether or not the list has been filtered.
        collection::agregaTodas(*datos_.Conec, clase_, idDocumento(), parametrosFiltro());
        RefrescaDetalles();
        RefrescaFiltro();
        DBGrid2->setFocus();
    } catch (const collection::NoEnProceso &e) {
        yaNoEnProceso(e);
    } catch (...) {
        forms::inform(QStringLiteral("Error. Seguramente está introduciendo datos repetidos"), this);
        // The message is shown first, then handleCurrent is given the exception being handled.
        db::errors::handleCurrent();
    }
}

void TfrmDocumentoDet::EliminarClick()
{
    if (!Detalles->isOpen() || Detalles->recNo() <= 0)
        return;
    // The row is taken before the remove: removing row 3 of 3 returns to row 2 through vuelveA.
    const int n = Detalles->recNo();
    try {
        collection::quitaLinea(*datos_.Conec, clase_, idDocumento(), Detalles->value(QStringLiteral("idrecibo")).toInt());
    } catch (const collection::NoEnProceso &e) {
        yaNoEnProceso(e);
        return;
    }
    // Unlike RefrescaDetalles, this does not jump to the last row, so the cursor stays near the
    // removed line.
    reabre(Detalles);
    vuelveA(Detalles, n);
    RefrescaFiltro();
    ActualizaTotales();
    DBGrid2->setFocus();
}

void TfrmDocumentoDet::EliminarTodosClick()
{
    try {
        collection::quitaTodas(*datos_.Conec, clase_, idDocumento());
    } catch (const collection::NoEnProceso &e) {
        yaNoEnProceso(e);
        return;
    }
    // After all lines are removed, focus goes to the candidates so the clerk can add again.
    reabre(Detalles);
    RefrescaFiltro();
    ActualizaTotales();
    DBGrid1->setFocus();
}

void TfrmDocumentoDet::CulminarClick()
{
    // Read only after culmina has returned; each catch path returns before reading it.
    collection::Cierre r = collection::Cierre::NoCoincide;
    try {
        r = collection::culmina(*datos_.Conec, clase_, idDocumento());
    } catch (const collection::NoEnProceso &e) {
        yaNoEnProceso(e);
        return;
    } catch (...) {
        forms::inform(QStringLiteral("Ocurrió un error al Archivar el vale."), this);
        return;
    }
    if (r == collection::Cierre::NoCoincide) {
        forms::inform(collection::documento(clase_).noCoincide, this);
        return;
    }
    forms::informDone(QStringLiteral("Proceso terminado."), this);
    // A successful close ends the dialog through CerrarClick, which accepts it.
    CerrarClick();
}

void TfrmDocumentoDet::yaNoEnProceso(const collection::NoEnProceso &e)
{
    // Nothing more can be done on this document: back to the list, which reads the headers again.
    forms::inform(e.message(), this);
    CerrarClick();
}

void TfrmDocumentoDet::CerrarClick()
{
    accept();
}

void TfrmDocumentoDet::done(int r)
{
    // accept, reject and Escape all end here, so both lists are closed on every exit.
    Filtro->close();
    Detalles->close();
    QDialog::done(r);
}

void TfrmDocumentoDet::Buscar()
{
    // objetivo_ is the list whose grid last had focus; a closed list is not searched.
    if (!objetivo_ || !objetivo_->isOpen())
        return;
    bool ok = false;
    // Empty text or text such as "12a" is refused before any search.
    const int contrato = Edit1->text().trimmed().toInt(&ok);
    if (!ok) {
        forms::inform(QStringLiteral("Debe de escribir un número."), this);
        Edit1->setFocus();
        return;
    }
    // Edit1 keeps its text; focus moves to the grid only when a row is found.
    if (objetivo_->locate(QStringLiteral("Contrato"), contrato))
        gridObjetivo_->setFocus();
}

void TfrmDocumentoDet::OrdenarPor(Orden o)
{
    // Clicking the order already chosen does nothing.
    if (o == orden_)
        return;
    orden_ = o;
    // The statements change; the parameter values already set stay.
    const QStringList nombresF = Filtro->paramNames();
    db::Params pf, pd;
    for (const QString &n : nombresF)
        pf.insert(n, Filtro->param(n));
    for (const QString &n : Detalles->paramNames())
        pd.insert(n, Detalles->param(n));
    // Only lists that were open are opened again, so a candidate list never filtered stays closed
    // until Filtrar.
    const bool filtroAbierto = Filtro->isOpen(), detallesAbierto = Detalles->isOpen();
    // Both statements take the new order.
    Filtro->setSql(collection::sqlCandidatos(clase_, o));
    Detalles->setSql(collection::sqlDetalles(clase_, o));
    for (auto it = pf.begin(); it != pf.end(); ++it)
        Filtro->setParam(it.key(), it.value());
    for (auto it = pd.begin(); it != pd.end(); ++it)
        Detalles->setParam(it.key(), it.value());
    if (filtroAbierto) {
        Filtro->open();
        RefrescaFiltro();
    }
    // The lines are reopened and placed on their last row, and the totals are read again.
    if (detallesAbierto)
        RefrescaDetalles();
}

void TfrmDocumentoDet::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // The layout is activated first so that the splitter has its new width before the sizes are
    // split.
    if (layout())
        layout()->activate();
    // A dialog 960 pixels wide gives the left pane 476 pixels, and the right pane gets the
    // splitter's remaining width less the handle.
    const int izquierda = int(width() / 2.0 - 4);
    Splitter1->setSizes({izquierda, qMax(0, Splitter1->width() - izquierda - Splitter1->handleWidth())});
}

bool TfrmDocumentoDet::eventFilter(QObject *obj, QEvent *e)
{
    // Focus entering a grid makes its list the target of Buscar; the event is not consumed.
    if ((obj == DBGrid1 || obj == DBGrid2) && e->type() == QEvent::FocusIn) {
        objetivo_ = obj == DBGrid1 ? Filtro : Detalles;
        gridObjetivo_ = static_cast<db::DBGrid *>(obj);
    }
    // The space bar adds on the candidates and removes on the lines; every other event goes on to
    // QDialog.
    if (espacioEnListas(obj, e, DBGrid1, DBGrid2, [this] { AgregarClick(); }, [this] { EliminarClick(); }))
        return true;
    return QDialog::eventFilter(obj, e);
}

} // namespace collection
