/*
 * Builds the cash-desk dialog shared by the cashier and cash-desk variants; cajero_ picks the
 * candidate statement, the add call and the closing call. exec runs FormShow, which fixes vale_
 * and acta_ from the current rows of the data module's Pago and Entrega datasets. Every add,
 * remove and close then works on those ids. Each change goes through a collection service, then
 * reopens the lines, rereads the totals and refreshes the candidates. A NoEnProceso from any
 * service goes to yaNoEnProceso, and done closes both local datasets.
 */
#include "collection/tfrmcobro.h"

#include "billing/rules/money.h"
#include "collection/documentos.h"
#include "collection/listas.h"
#include "data/datos.h"
#include "forms/messages.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace collection {

using collection::Clase;
using collection::boton;

namespace {

// Shown when idVale() is 0, that is, when no voucher was current at the time the window was shown.
const QString kSinVale = QStringLiteral("No hay ningún Vale de Pago en Proceso.");

} // namespace

TfrmCobro::TfrmCobro(TfrmDatos &datos, bool cajero, QWidget *parent)
    : QDialog(parent), datos_(datos), cajero_(cajero)
{
    // The candidate statement depends on the variant; its idMesAno parameter is set only by
    // FiltrarClick.
    Filtro = new db::Dataset(datos.Conec, collection::sqlCandidatosCajero(!cajero), this);
    // Lines are always listed by folio here; this window has no order choice.
    Detalles = new db::Dataset(datos.Conec, collection::sqlDetalles(Clase::Pago, collection::Orden::Folio), this);
    collection::preparaLista(Filtro);
    collection::preparaLista(Detalles);
    auto *dsFiltro = new db::DataSource(Filtro, this);
    auto *dsDetalles = new db::DataSource(Detalles, this);
    auto *dsPago = new db::DataSource(datos.Pago, this);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    raiz->addWidget(split, 1);

    auto *izquierdo = new QWidget(split);
    auto *izq = new QVBoxLayout(izquierdo);
    izq->setContentsMargins(0, 0, 0, 0);
    auto *fila = new QHBoxLayout;
    CB1 = new QComboBox(izquierdo);
    CB1->setObjectName(QStringLiteral("CB1"));
    auto *l1 = new QLabel(QStringLiteral("Fecha:"), izquierdo);
    l1->setBuddy(CB1);
    Filtrar = boton(QStringLiteral("&Filtrar"), "Filtrar", izquierdo);
    fila->addWidget(l1);
    fila->addWidget(CB1, 1);
    fila->addWidget(Filtrar);
    izq->addLayout(fila);
    DBGrid1 = new db::DBGrid(izquierdo);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(dsFiltro);
    collection::columnasCandidatos(DBGrid1);
    izq->addWidget(DBGrid1, 1);
    btAgregar = boton(QStringLiteral("&Agregar elemento activo"), "btAgregar", izquierdo);
    auto *fb = new QHBoxLayout;
    fb->addWidget(btAgregar);
    fb->addStretch();
    izq->addLayout(fb);

    auto *derecho = new QWidget(split);
    auto *der = new QVBoxLayout(derecho);
    der->setContentsMargins(0, 0, 0, 0);
    // The summary is bound to the data module's Pago dataset itself, so it shows that dataset's
    // current row, not necessarily the voucher fixed in vale_.
    der->addLayout(collection::filaResumen(derecho, dsPago,
                                           {{QStringLiteral("Vale"), QStringLiteral("vale")},
                                            {QStringLiteral("Cantidad"), QStringLiteral("Cantidad")},
                                            {QStringLiteral("Importe"), QStringLiteral("Importe")}}));
    DBGrid2 = new db::DBGrid(derecho);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(dsDetalles);
    collection::columnasLineas(DBGrid2);
    der->addWidget(DBGrid2, 1);
    der->addLayout(collection::filaTotales(derecho, &LCantidad, &LImporte));
    btEliminar = boton(QStringLiteral("&Eliminar elemento activo"), "btEliminar", derecho);
    auto *db2 = new QHBoxLayout;
    db2->addWidget(btEliminar);
    db2->addStretch();
    der->addLayout(db2);

    auto *abajo = new QHBoxLayout;
    abajo->addWidget(new QLabel(QStringLiteral("Barra espaciadora Agrega o Elimina el elemento Activo."), this));
    abajo->addStretch();
    // Captures abajo by reference, which is valid because the lambda is called only inside this
    // constructor.
    auto buscador = [&](const QString &etiqueta, const char *nombre, int ancho) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nombre));
        e->setToolTip(QStringLiteral("Pulsar Enter para buscar"));
        e->setMaximumWidth(ancho);
        auto *l = new QLabel(etiqueta, this);
        l->setBuddy(e);
        abajo->addWidget(l);
        abajo->addWidget(e);
        return e;
    };
    Edit1 = buscador(QStringLiteral("Buscar Contrato:"), "Edit1", 70);
    Edit2 = buscador(QStringLiteral("Buscar Nombre:"), "Edit2", 140);
    Edit3 = buscador(QStringLiteral("Buscar Folio:"), "Edit3", 90);
    btArchivar = boton(QStringLiteral("C&ulminar"), "btArchivar", this);
    BitBtn2 = boton(QStringLiteral("&Cerrar"), "BitBtn2", this);
    abajo->addWidget(btArchivar);
    abajo->addWidget(BitBtn2);
    raiz->addLayout(abajo);

    // Each widget is tabbed to the next one in this list.
    const QList<QWidget *> orden = {CB1, Filtrar, DBGrid1, btAgregar, DBGrid2, btEliminar,
                                    Edit1, Edit2, Edit3, btArchivar, BitBtn2};
    for (int i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);

    datos.LlenaCombo(CB1, datos.MesAno, QStringLiteral("IdMesAno"), QStringLiteral("MesAno"), true);

    using db::connectGuarded;
    connectGuarded(Filtrar, &QPushButton::clicked, this, [this] { FiltrarClick(); });
    connectGuarded(btAgregar, &QPushButton::clicked, this, [this] { btAgregarClick(); });
    connectGuarded(btEliminar, &QPushButton::clicked, this, [this] { btEliminarClick(); });
    connectGuarded(btArchivar, &QPushButton::clicked, this, [this] { btArchivarClick(); });
    // Cerrar calls accept(), which ends in done and closes both lists.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(Edit1, &QLineEdit::returnPressed, this, [this] { BuscaContrato(); });
    connectGuarded(Edit2, &QLineEdit::returnPressed, this, [this] { BuscaNombre(); });
    connectGuarded(Edit3, &QLineEdit::returnPressed, this, [this] { BuscaFolio(); });
    // The filter on both grids turns the space bar into add or remove through eventFilter.
    for (db::DBGrid *g : {DBGrid1, DBGrid2})
        g->installEventFilter(this);
    resize(1080, 520);
}

TfrmCobro::~TfrmCobro() = default;

namespace {

// The id of the current row of `ds` (0 without one).
int actual(db::Dataset *ds, const QString &campo)
{
    // recNo() <= 0 means there is no current row, and a closed dataset also gives 0.
    return ds->isOpen() && ds->recNo() > 0 ? ds->value(campo).toInt() : 0;
}

} // namespace

int TfrmCobro::exec()
{
    // FormShow runs before every showing, so the ids are read again each time exec is called.
    FormShow();
    return QDialog::exec();
}

void TfrmCobro::FormShow()
{
    // The candidates stay closed until Filtrar is pressed.
    Filtro->close();
    // Only a closed dataset is opened, so an open one keeps the row the clerk chose in the data
    // module.
    for (db::Dataset *ds : {datos_.Pago, datos_.Entrega})
        if (!ds->isOpen())
            ds->open();
    vale_ = actual(datos_.Pago, QStringLiteral("idvalepagorec"));
    acta_ = actual(datos_.Entrega, QStringLiteral("idactaentrega"));
    // alFinal false and fila 0: the lines are reopened with no repositioning.
    ActualizaDetalles(false, 0);
}

void TfrmCobro::done(int r)
{
    // accept, reject and Escape all end here, so the lists are closed on every exit.
    Filtro->close();
    Detalles->close();
    QDialog::done(r);
}

void TfrmCobro::FiltrarClick()
{
    Filtro->close();
    // The month id comes from the combo's current entry; this window has no route filter.
    Filtro->setParam(QStringLiteral("idMesAno"), IdDeCombo(CB1, CB1->currentIndex()));
    Filtro->open();
    DBGrid1->setFocus();
}

// The current voucher's lines, on their last row or back on row `fila`, and their totals.
void TfrmCobro::ActualizaDetalles(bool alFinal, int fila)
{
    Detalles->close();
    // Reads the lines of the voucher fixed at show time, not of the data module's current row.
    Detalles->setParam(QStringLiteral("idValePagoRec"), idVale());
    collection::reabre(Detalles);
    if (alFinal) {
        if (!Detalles->isEmpty())
            Detalles->last();
    } else if (fila > 0) {
        collection::vuelveA(Detalles, fila);
    }
    // Totals are read from the server, not counted from the grid's rows.
    const collection::Totales t = collection::totalDetalles(*datos_.Conec, Clase::Pago, idVale());
    collection::muestraTotales(LCantidad, LImporte, t.cantidad, t.importe);
}

void TfrmCobro::RefrescaFiltro()
{
    collection::refrescaLista(Filtro);
}

void TfrmCobro::btAgregarClick()
{
    // A current candidate row is required.
    if (!Filtro->isOpen() || Filtro->recNo() <= 0)
        return;
    if (idVale() == 0) {
        forms::inform(kSinVale, this);
        return;
    }
    const int recibo = Filtro->value(QStringLiteral("idrecibo")).toInt();
    try {
        // The cashier's variant passes the act fixed at show time as well as the voucher to
        // agregaCajero; the cash desk's adds to the voucher alone through agregaLinea.
        if (cajero_)
            collection::agregaCajero(*datos_.Conec, idActa(), idVale(), recibo);
        else
            collection::agregaLinea(*datos_.Conec, Clase::Pago, idVale(), recibo);
        ActualizaDetalles(true, 0);
        RefrescaFiltro();
    } catch (const collection::NoEnProceso &e) {
        yaNoEnProceso(e);
    } catch (...) {
        // Any other failure is reported as a duplicate receipt, and the lists are not reread.
        forms::inform(QStringLiteral("Registro ya Existente."), this);
    }
    DBGrid1->setFocus();
}

void TfrmCobro::btEliminarClick()
{
    if (!Detalles->isOpen() || Detalles->recNo() <= 0)
        return;
    // The row number is taken before the remove so that the cursor can return to the same position
    // afterwards.
    const int fila = Detalles->recNo();
    try {
        // Only NoEnProceso is caught here; any other error leaves the click handler.
        collection::quitaLinea(*datos_.Conec, Clase::Pago, idVale(), Detalles->value(QStringLiteral("idrecibo")).toInt());
    } catch (const collection::NoEnProceso &e) {
        yaNoEnProceso(e);
        return;
    }
    ActualizaDetalles(false, fila);
    RefrescaFiltro();
    DBGrid2->setFocus();
}

void TfrmCobro::btArchivarClick()
{
    if (idVale() == 0) {
        forms::inform(kSinVale, this);
        return;
    }
    try {
        // The cashier's close runs the totals test and may return NoCoincide; culminaCaja's result
        // is not examined.
        if (cajero_) {
            if (collection::culmina(*datos_.Conec, Clase::Pago, idVale()) == collection::Cierre::NoCoincide) {
                forms::inform(collection::documento(Clase::Pago).noCoincide, this);
                return;
            }
        } else {
            collection::culminaCaja(*datos_.Conec, idVale());
        }
    } catch (const collection::NoEnProceso &e) {
        yaNoEnProceso(e);
        return;
    } catch (...) {
        forms::inform(QStringLiteral("Ocurrió un error al Archivar el vale."), this);
        return;
    }
    // Pago is refreshed under db::guard, so an error there does not stop the message and accept().
    db::guard([this] { datos_.Pago->refresh(); });
    forms::informDone(QStringLiteral("Proceso terminado."), this);
    accept();
}

void TfrmCobro::yaNoEnProceso(const data::NoEnProceso &e)
{
    forms::inform(e.message(), this);
    // The data module's lists are not read again here: that would make a neighbour current, and the
    // clerk did not choose it.
    ActualizaDetalles(false, 0);
    RefrescaFiltro();
}

void TfrmCobro::busca(QLineEdit *edit, const QString &error, const std::function<bool()> &fn)
{
    // Searches run only in an open candidate list.
    if (!Filtro->isOpen())
        return;
    bool encontrado = false;
    try {
        // A throw from fn, including the deliberate db::Error thrown by the lambdas below, shows
        // `error` and keeps the text for correction.
        encontrado = fn();
    } catch (...) {
        forms::inform(error, this);
        edit->setFocus();
        return;
    }
    // The field is cleared whether or not a row was found; focus moves to the grid only when one
    // is.
    edit->clear();
    if (encontrado)
        DBGrid1->setFocus();
}

void TfrmCobro::BuscaContrato()
{
    busca(Edit1, QStringLiteral("Debe de escribir un número."), [this] {
        bool ok = false;
        // Empty or non-numeric text such as "12a" fails toInt, and the throw turns it into the
        // "Debe de escribir un número." message.
        const int contrato = Edit1->text().trimmed().toInt(&ok);
        if (!ok)
            throw db::Error(QString());
        return Filtro->locate(QStringLiteral("Contrato"), contrato);
    });
}

void TfrmCobro::BuscaNombre()
{
    busca(Edit2, QStringLiteral("Debe de escribir caracteres."), [this] {
        if (Edit2->text().isEmpty())
            throw db::Error(QString());
        // The untrimmed text is matched case-insensitively.
        return Filtro->locate(QStringLiteral("Nombre"), Edit2->text(), db::Dataset::CaseInsensitive);
    });
}

void TfrmCobro::BuscaFolio()
{
    busca(Edit3, QStringLiteral("No se encuentra el Folio."), [this] {
        // A locate that finds nothing only clears the field; the message appears only when the
        // search throws.
        return Filtro->locate(QStringLiteral("Folio"), Edit3->text(), db::Dataset::CaseInsensitive);
    });
}

bool TfrmCobro::eventFilter(QObject *obj, QEvent *e)
{
    // True means the space was used as an add or a remove, so the grid never receives it.
    if (espacioEnListas(obj, e, DBGrid1, DBGrid2, [this] { btAgregarClick(); }, [this] { btEliminarClick(); }))
        return true;
    return QDialog::eventFilter(obj, e);
}

} // namespace collection
