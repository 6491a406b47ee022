/*
 * A dialog that edits one contract and its meter on two tabs: household, amounts and services on
 * the first, and model, readings, breakage and meter buttons on the second. The widgets are bound
 * to the contract and meter data sources of TfrmDatos. Saving, deleting, closing and the amount
 * rules sit in ContractMeterLogic; the handlers call it and use its results to set focus, colours
 * and button states. The dialog switches between a navigation state (EstadoNavegacion) and an edit
 * state (estadoEdicion). datosCambiaron works out again which meter controls are enabled whenever
 * the contract record, its state or a field changes. Closing, including through reject(), goes
 * through CerrarClick, which confirms pending edits.
 */
#include "billing/contracts/tfrmedcontratos.h"

#include "billing/contracts/tfrmselecmesesanoscont1.h"
#include "data/datos.h"
#include "forms/formparts.h"
#include "forms/labels.h"
#include "forms/messages.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"
#include "platform/sys/help.h"
#include "platform/sys/helpcontexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace billing {

namespace {

using forms::label;
using forms::labeled;

// Sets only the WindowText role, which labels draw their text with; other roles keep their values.
void colour(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

// Framed labels get a sunken panel so they look like read-only entries; every label gets a
// 90-pixel minimum width either way.
db::DBLabel *dbLabel(db::DataSource *src, const QString &field, QWidget *parent, bool framed = true)
{
    auto *l = new db::DBLabel(src, field, parent);
    if (framed) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
    }
    l->setMinimumWidth(90);
    return l;
}

// The guide text shown read-only in Memo1 on the meter page; it is decoded as UTF-8 there because
// of its accented letters.
const char *const kGuia =
    "Lea detenidamente estos aspectos:\n"
    "- Para asignar un Metro Contador presione \"Seleccionar\", elija el modelo y escriba la Lectura Anterior "
    "(inicial) y la Lectura Actual.\n"
    "- No se puede instalar un Metro Contador roto ni sin su lectura inicial.\n"
    "- Un Metro Roto no lleva Lectura Actual: se le cobra el consumo promedio de sus últimos meses y, sin "
    "historia, la tarifa fija.\n"
    "- Si la lectura actual es menor que la anterior, el sistema puede calcular la vuelta del contador; si no, "
    "declare el Metro Roto.\n"
    "- \"Eliminar Metro\" sólo sirve para un Metro puesto por error: un Metro con lecturas de meses atrás no se "
    "puede eliminar, se debe desinstalar.\n"
    "- Un Metro no se puede desinstalar el mismo mes en que se instala.";

QFont negrita(const QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    return f;
}

} // namespace

// Keeps only a reference to datos_, so the data module must outlive the dialog. Build order
// matters. The logic object exists before any handler is wired. The route line is built before the
// amounts and services boxes, which copy lblContrato's bold font. Every widget named in
// setTabOrders and wireSignals must exist before those calls.
TfrmEdContratos::TfrmEdContratos(TfrmDatos &datos, QWidget *parent) : QDialog(parent), datos_(datos)
{
    dsCont_ = datos_.dsCont;
    dsMetro_ = datos_.dsMetro;
    logic_ = std::make_unique<ContractMeterLogic>(*datos_.Conec, *datos_.Cont, *datos_.Metro);
    logic_->setWindow(this);

    setObjectName(QStringLiteral("frmEdContratos"));
    setWindowTitle(QStringLiteral("Modificación de Contratos"));
    sys::Help::setContext(this, sys::ayuda::Contratos);
    auto *root = new QVBoxLayout(this);
    // The dialog takes its size from the layout hints, and the user cannot resize it.
    root->setSizeConstraint(QLayout::SetFixedSize);

    root->addWidget(buildSearchLine());
    root->addWidget(buildRouteLine());
    PageControl1 = new QTabWidget(this);
    root->addWidget(PageControl1);

    buildContractPage();
    buildMeterPage();
    root->addLayout(buildBottomLine());
    // With autoDefault off, none of these buttons becomes the default button, so Return in an edit
    // does not click them.
    for (QPushButton *b : {Nuevo, Eliminar, CerrarContrato, SpeedButton1, BitBtn1, BitBtn2, BitBtn3})
        b->setAutoDefault(false);
    setTabOrders();

    // These start hidden. SpeedButton1Click shows the editable previous reading, and FormActivate
    // or RotoClick show the cause controls.
    LecturaAnterior->hide();
    LabelCausa->hide();
    ComboCausa->hide();

    wireSignals();
}

// Search line: contract number and name searches, new, delete and close contract.
QFrame *TfrmEdContratos::buildSearchLine()
{
    Panel3 = new QFrame(this);
    Panel3->setFrameShape(QFrame::StyledPanel);
    auto *search = new QHBoxLayout(Panel3);
    buscaUsuario = new QLineEdit(Panel3);
    // buscar reads this tag: 1 searches by contract number and 2 by name.
    buscaUsuario->setProperty("tag", 1);
    buscaNombre = new QLineEdit(Panel3);
    buscaNombre->setProperty("tag", 2);
    buscaUsuario->setMaximumWidth(90);
    buscaNombre->setMinimumWidth(180);
    Nuevo = new QPushButton(QStringLiteral("&Nuevo Contrato"), Panel3);
    Eliminar = new QPushButton(QStringLiteral(" "), Panel3);
    Eliminar->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    Eliminar->setToolTip(QStringLiteral("Eliminar Contrato"));
    CerrarContrato = new QPushButton(QStringLiteral("Cerrar C&ontrato"), Panel3);
    search->addWidget(label(QStringLiteral("Buscar Contrato (Enter)"), Panel3, buscaUsuario));
    search->addWidget(buscaUsuario);
    search->addWidget(label(QStringLiteral("Buscar Nombre (Enter)"), Panel3, buscaNombre));
    search->addWidget(buscaNombre, 1);
    search->addWidget(Nuevo);
    search->addWidget(Eliminar);
    search->addWidget(CerrarContrato);
    return Panel3;
}

// Route line: route, sequence, the contract's number and holder.
QFrame *TfrmEdContratos::buildRouteLine()
{
    Panel5 = new QFrame(this);
    Panel5->setFrameShape(QFrame::StyledPanel);
    auto *route = new QHBoxLayout(Panel5);
    edRuta = new db::DBEdit(dsCont_, QStringLiteral("idRuta"), Panel5);
    edConsecutivo = new db::DBEdit(dsCont_, QStringLiteral("Consecutivo"), Panel5);
    edRuta->setMaximumWidth(60);
    edConsecutivo->setMaximumWidth(80);
    lblContrato = dbLabel(dsCont_, QStringLiteral("Contrato"), Panel5, false);
    lblNombre = dbLabel(dsCont_, QStringLiteral("Nombre"), Panel5, false);
    colour(lblContrato, Qt::red);
    colour(lblNombre, QColor(0, 0, 128));
    const QFont bold = negrita(lblContrato);
    lblContrato->setFont(bold);
    lblNombre->setFont(bold);
    route->addWidget(label(QStringLiteral("&Ruta"), Panel5, edRuta));
    route->addWidget(edRuta);
    route->addWidget(label(QStringLiteral("Consecu&tivo"), Panel5, edConsecutivo));
    route->addWidget(edConsecutivo);
    route->addWidget(label(QStringLiteral("Contrato:"), Panel5));
    route->addWidget(lblContrato);
    route->addWidget(lblNombre, 1);
    return Panel5;
}

// Page "Contrato": household, amounts and services.
void TfrmEdContratos::buildContractPage()
{
    TabSheet1 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Contrato"));
    auto *p1 = new QGridLayout(TabSheet1);
    p1->addWidget(buildHouseholdBox(), 0, 0);
    p1->addWidget(buildAmountsBox(), 0, 1);
    p1->addWidget(buildServicesBox(), 1, 0, 1, 2);
}

QGroupBox *TfrmEdContratos::buildHouseholdBox()
{
    auto *nucleo = new QGroupBox(QStringLiteral(" Datos del Núcleo Familiar "), TabSheet1);
    auto *gn = new QGridLayout(nucleo);
    edNucleo = new db::DBEdit(dsCont_, QStringLiteral("Nucleo"), nucleo);
    edPersonas = new db::DBEdit(dsCont_, QStringLiteral("NPersonas"), nucleo);
    edNombre = new db::DBEdit(dsCont_, QStringLiteral("Nombre"), nucleo);
    edDireccion = new db::DBEdit(dsCont_, QStringLiteral("Direccion"), nucleo);
    edNombre->setUpperCase(true);
    edDireccion->setUpperCase(true);
    edNucleo->setMaximumWidth(80);
    edPersonas->setMaximumWidth(60);
    edNombre->setMinimumWidth(280);
    edDireccion->setMinimumWidth(280);
    labeled(gn, QStringLiteral("# de la &Libreta de \nAbastecimiento"), edNucleo, 0, 0, Qt::AlignLeft);
    labeled(gn, QStringLiteral("Cantidad de &Personas"), edPersonas, 1, 0, Qt::AlignLeft);
    labeled(gn, QStringLiteral("Nombre del\n&Jefe de Núcleo"), edNombre, 2);
    labeled(gn, QStringLiteral("&Dirección Particular"), edDireccion, 3);
    return nucleo;
}

// The month's amounts of the contract.
QGroupBox *TfrmEdContratos::buildAmountsBox()
{
    // LabelImpTar, LabelImpAlc and LabelImpTotal are plain labels filled by refrescaImportes,
    // while DBTextMetrado follows the meter's Importe field directly.
    auto *importes = new QGroupBox(TabSheet1);
    auto *gi = new QGridLayout(importes);
    LabelImpTar = new QLabel(QStringLiteral("0.00"), importes);
    DBTextMetrado = dbLabel(dsMetro_, QStringLiteral("Importe"), importes, false);
    LabelImpAlc = new QLabel(QStringLiteral("0.00"), importes);
    LabelImpTotal = new QLabel(QStringLiteral("0.00"), importes);
    LabelImpTotal->setFont(negrita(lblContrato));
    int row = 0;
    for (auto [t, w] : {std::pair<const char *, QLabel *>{"Importe Tar.", LabelImpTar},
                        {"Importe Met.", DBTextMetrado},
                        {"Importe Alc.", LabelImpAlc},
                        {"Importe Total:", LabelImpTotal}}) {
        gi->addWidget(label(QString::fromUtf8(t), importes), row, 0);
        w->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w->setMinimumWidth(70);
        gi->addWidget(w, row++, 1);
    }
    return importes;
}

// Water and sewerage services and how the contract is billed.
QGroupBox *TfrmEdContratos::buildServicesBox()
{
    auto *servicios = new QGroupBox(QStringLiteral(" Servicios Contratados"), TabSheet1);
    auto *gs = new QGridLayout(servicios);
    ServAcu = new db::DBEdit(dsCont_, QStringLiteral("ServAcu"), servicios);
    ServAlc = new db::DBEdit(dsCont_, QStringLiteral("ServAlc"), servicios);
    for (db::DBEdit *e : {ServAcu, ServAlc}) {
        e->setUpperCase(true);
        // One upper-case letter per service, matching the S, N or P legend shown under them.
        e->setMaxLength(1);
        e->setMaximumWidth(30);
    }
    lblTipoFacturado = dbLabel(dsCont_, QStringLiteral("TipoFacturado"), servicios, false);
    colour(lblTipoFacturado, Qt::red);
    lblTipoFacturado->setFont(negrita(lblContrato));
    auto *leyenda = label(QStringLiteral("S (Sí) - N (No) - P (Paralizado)"), servicios);
    colour(leyenda, Qt::red);
    labeled(gs, QStringLiteral("Acued&ucto"), ServAcu, 0);
    labeled(gs, QStringLiteral("Alcantar&illado"), ServAlc, 0, 2);
    gs->addWidget(lblTipoFacturado, 0, 4);
    gs->addWidget(leyenda, 1, 0, 1, 5);
    gs->setColumnStretch(4, 1);
    return servicios;
}

// Page "Metro Contador": the meter, its readings and breakage, and its buttons.
void TfrmEdContratos::buildMeterPage()
{
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet2, QStringLiteral("Metro Contador"));
    auto *p2 = new QGridLayout(TabSheet2);
    auto *hint = label(QStringLiteral("Para asignarle un Metro Contador al usuario presionar primeramente el botón "
                                      "Seleccionar."),
                       TabSheet2);
    colour(hint, Qt::red);
    hint->setWordWrap(true);
    p2->addWidget(hint, 0, 0, 1, 2);
    p2->addWidget(buildMeterBox(), 1, 0);
    auto *botones = new QVBoxLayout;
    BitBtn3 = new QPushButton(QStringLiteral("&Desinstalar el Metro"), TabSheet2);
    BitBtn2 = new QPushButton(QStringLiteral("Eliminar &Metro"), TabSheet2);
    BitBtn1 = new QPushButton(QStringLiteral("Histórico de lecturas"), TabSheet2);
    botones->addWidget(BitBtn3);
    botones->addWidget(BitBtn2);
    botones->addWidget(BitBtn1);
    botones->addStretch();
    p2->addLayout(botones, 1, 1);
    Memo1 = new QPlainTextEdit(TabSheet2);
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QString::fromUtf8(kGuia));
    Memo1->setFixedHeight(140);
    Memo1->setFocusPolicy(Qt::NoFocus);
    p2->addWidget(Memo1, 2, 0, 1, 2);
}

// The meter: model, serial, installation, readings, consumption and breakage.
QGroupBox *TfrmEdContratos::buildMeterBox()
{
    GB5 = new QGroupBox(TabSheet2);
    auto *gm = new QGridLayout(GB5);
    DBEidTipoMetro = new db::DBEdit(dsMetro_, QStringLiteral("idTipoMetro"), GB5);
    DBEidTipoMetro->setFocusPolicy(Qt::NoFocus);
    // The filter in eventFilter swallows typing here, so the model changes only through the
    // picker.
    DBEidTipoMetro->installEventFilter(this);
    DBEidTipoMetro->setMaximumWidth(60);
    SpeedButton1 = new QPushButton(QStringLiteral("Seleccionar"), GB5);
    DBEdit8 = new db::DBEdit(dsMetro_, QStringLiteral("NumeroSerie"), GB5);
    DBEdit9 = new db::DBEdit(dsMetro_, QStringLiteral("FechaInst"), GB5);
    LecturaActual = new db::DBEdit(dsMetro_, QStringLiteral("LecturaActual"), GB5);
    LecturaAnterior = new db::DBEdit(dsMetro_, QStringLiteral("LecturaAnterior"), GB5);
    // Two widgets show LecturaAnterior: DBText2 is read-only and LecturaAnterior is editable, and
    // muestraLecturaAnterior shows exactly one of them.
    DBText2 = dbLabel(dsMetro_, QStringLiteral("LecturaAnterior"), GB5);
    Roto = new QCheckBox(QStringLiteral("Roto"), GB5);
    LabelCausa = label(QStringLiteral("Causa de la rotura:"), GB5);
    ComboCausa = new QComboBox(GB5);
    ComboCausa->setMinimumWidth(200);
    DBEdit1 = dbLabel(dsMetro_, QStringLiteral("causa"), GB5);
    MesesRoto = dbLabel(dsMetro_, QStringLiteral("MesesRoto"), GB5);
    DBText3 = dbLabel(dsMetro_, QStringLiteral("Consumo"), GB5);
    DBTextImporte = dbLabel(dsMetro_, QStringLiteral("Importe"), GB5);
    auto *modelo = new QHBoxLayout;
    modelo->addWidget(DBEidTipoMetro);
    modelo->addWidget(SpeedButton1);
    modelo->addStretch();
    gm->addWidget(label(QStringLiteral("Modelo"), GB5), 0, 0);
    gm->addLayout(modelo, 0, 1);
    labeled(gm, QStringLiteral("&Numero de Serie"), DBEdit8, 1);
    labeled(gm, QStringLiteral("&Fecha Instalación"), DBEdit9, 2);
    gm->addWidget(label(QStringLiteral("Lectura Anterior"), GB5, LecturaAnterior), 3, 0);
    auto *anterior = new QHBoxLayout;
    anterior->addWidget(DBText2);
    anterior->addWidget(LecturaAnterior);
    anterior->addStretch();
    gm->addLayout(anterior, 3, 1);
    labeled(gm, QStringLiteral("&Lectura Actual"), LecturaActual, 4);
    gm->addWidget(label(QStringLiteral("Consumo"), GB5), 5, 0);
    gm->addWidget(DBText3, 5, 1, Qt::AlignLeft);
    gm->addWidget(label(QStringLiteral("Importe"), GB5), 6, 0);
    gm->addWidget(DBTextImporte, 6, 1, Qt::AlignLeft);
    gm->addWidget(Roto, 0, 2);
    gm->addWidget(LabelCausa, 1, 2);
    gm->addWidget(ComboCausa, 2, 2);
    gm->addWidget(label(QStringLiteral("Causa"), GB5), 3, 2);
    gm->addWidget(DBEdit1, 4, 2);
    auto *meses = new QHBoxLayout;
    meses->addWidget(label(QStringLiteral("Meses Roto"), GB5));
    meses->addWidget(MesesRoto);
    gm->addLayout(meses, 5, 2);
    return GB5;
}

// Bottom line: navigator and the edit buttons.
QHBoxLayout *TfrmEdContratos::buildBottomLine()
{
    auto *bottom = new QHBoxLayout;
    Navegador = new db::DBNavigator(this);
    Navegador->setDataSource(dsCont_);
    // Only the movement buttons are shown; editing goes through the dialog's own buttons.
    Navegador->setVisibleButtons({db::DBNavigator::First, db::DBNavigator::Prior, db::DBNavigator::Next,
                                  db::DBNavigator::Last});
    Navegador->button(db::DBNavigator::First)->setToolTip(QStringLiteral("Ir al Primer Contrato"));
    Navegador->button(db::DBNavigator::Prior)->setToolTip(QStringLiteral("Ir al Contrato Anterior"));
    Navegador->button(db::DBNavigator::Next)->setToolTip(QStringLiteral("Ir al Próximo Contrato"));
    Navegador->button(db::DBNavigator::Last)->setToolTip(QStringLiteral("Ir al Ultimo Contrato"));
    Editar = new QPushButton(QStringLiteral("&Editar"), this);
    Aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    Cancelar = new QPushButton(QStringLiteral("Cance&lar"), this);
    Cerrar = new QPushButton(QStringLiteral("Cancelar y &Cerrar"), this);
    bottom->addWidget(Navegador);
    bottom->addStretch();
    forms::addButtons(bottom, {Editar, Aceptar, Cancelar, Cerrar});
    return bottom;
}

// Tab order: search, route line, household, services, meter, bottom buttons.
void TfrmEdContratos::setTabOrders()
{
    // Each neighbouring pair is chained with setTabOrder, so the 27 widgets give 26 links, and a
    // new widget must be placed at its spot in this list.
    QWidget *order[] = {buscaUsuario, buscaNombre, Nuevo, Eliminar, CerrarContrato, edRuta, edConsecutivo,
                        edNucleo, edPersonas, edNombre, edDireccion, ServAcu, ServAlc, SpeedButton1, DBEdit8,
                        DBEdit9, LecturaAnterior, LecturaActual, Roto, ComboCausa, BitBtn3, BitBtn2, BitBtn1,
                        Editar, Aceptar, Cancelar, Cerrar};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TfrmEdContratos::wireSignals()
{
    // Creates the picker once and then reuses it. The value returned is HaySeleccion as it stands
    // after Mostrar; SpeedButton1Click ignores it.
    pickModel = [this] {
        if (!picker_)
            picker_ = new forms::TfrmBaseMostrar(this);
        forms::TfrmBaseMostrar::Mostrar(picker_, EdTipoMetro, datos_.TipoMetro,
                                 QStringLiteral("Modelos de Metro Contadores"), DBEidTipoMetro, sys::ayuda::Ninguno);
        return forms::TfrmBaseMostrar::HaySeleccion;
    };

    // Handlers.
    auto on = [this](QPushButton *b, void (TfrmEdContratos::*fn)()) {
        db::connectGuarded(b, &QPushButton::clicked, this, [this, fn] { (this->*fn)(); });
    };
    on(Editar, &TfrmEdContratos::EditarClick);
    on(Nuevo, &TfrmEdContratos::NuevoClick);
    on(Aceptar, &TfrmEdContratos::AceptarClick);
    on(Cancelar, &TfrmEdContratos::CancelarClick);
    on(Cerrar, &TfrmEdContratos::CerrarClick);
    on(Eliminar, &TfrmEdContratos::EliminarClick);
    on(CerrarContrato, &TfrmEdContratos::CerrarContratoClick);
    on(SpeedButton1, &TfrmEdContratos::SpeedButton1Click);
    on(BitBtn1, &TfrmEdContratos::BitBtn1Click);
    on(BitBtn2, &TfrmEdContratos::BitBtn2Click);
    on(BitBtn3, &TfrmEdContratos::BitBtn3Click);
    db::connectGuarded(Roto, &QCheckBox::clicked, this, [this] { RotoClick(); });
    db::connectGuarded(ComboCausa, &QComboBox::activated, this, [this] { ComboCausaChange(); });
    // Return in either search box runs buscar with that box, whose tag picks the field.
    for (QLineEdit *e : {buscaUsuario, buscaNombre})
        db::connectGuarded(e, &QLineEdit::returnPressed, this, [this, e] { buscar(e); });
    for (db::DBEdit *e : {edPersonas, LecturaActual, LecturaAnterior})
        e->installEventFilter(this);
    // Any change of contract record, state or field re-derives the meter controls; moving to
    // another meter record only refreshes the amounts.
    db::connectGuarded(dsCont_, &db::DataSource::currentChanged, this, [this] { datosCambiaron(); });
    db::connectGuarded(dsCont_, &db::DataSource::stateChanged, this, [this] { datosCambiaron(); });
    db::connectGuarded(dsCont_, &db::DataSource::fieldChanged, this, [this] { datosCambiaron(); });
    db::connectGuarded(dsMetro_, &db::DataSource::currentChanged, this, [this] { refrescaImportes(); });
}

TfrmEdContratos::~TfrmEdContratos() = default;

// On the model field every key except Tab and Backtab is swallowed, so focus can still pass
// through it. In personas and the two reading edits, Return or Enter commits the typed value and
// moves focus to Aceptar; returning true keeps the dialog from handling the key.
bool TfrmEdContratos::eventFilter(QObject *obj, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (obj == DBEidTipoMetro && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab)
            return true; // filled by the picker only
        if ((obj == edPersonas || obj == LecturaActual || obj == LecturaAnterior)
            && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            static_cast<db::DBEdit *>(obj)->commit();
            Aceptar->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

// Spontaneous show events come from the window system, for example restoring a minimised window,
// and are skipped. The page, state and focus are reset only when the application shows the dialog.
void TfrmEdContratos::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    db::guard([this] {
        FormShow();
        FormActivate();
    });
}

// A contract already in Insert state enters edit mode as new. Otherwise EditarClick chooses
// between editing and navigation. Roto is checked only when a meter row exists and its roto text
// is "1".
void TfrmEdContratos::FormShow()
{
    PageControl1->setCurrentWidget(TabSheet1);
    db::Dataset *cont = dsCont_->dataset();
    if (cont->state() == db::Dataset::Insert) {
        ContratoNuevo = true;
        estadoEdicion(true);
        edNucleo->setFocus();
    } else {
        EditarClick();
    }
    Roto->setChecked(logic_->hasMeterRow() && datos_.Metro->value(QStringLiteral("roto")).toString() == "1");
    refrescaImportes();
}

// Reloads the causes each time, then selects the stored cause and shows the combo only when the
// meter row has a non-empty causa. A stored cause missing from the list makes findText return -1,
// which leaves no selection.
void TfrmEdContratos::FormActivate()
{
    llenaCausas();
    const bool conCausa = logic_->hasMeterRow() && !datos_.Metro->fieldByName(QStringLiteral("causa")).isNull()
        && !datos_.Metro->fieldByName(QStringLiteral("causa")).asString().isEmpty();
    if (conCausa) {
        ComboCausa->setCurrentIndex(ComboCausa->findText(datos_.Metro->value(QStringLiteral("causa")).toString()));
    }
    LabelCausa->setVisible(conCausa);
    ComboCausa->setVisible(conCausa);
}

void TfrmEdContratos::llenaCausas()
{
    // Index -1 leaves nothing selected until FormActivate or RotoClick picks a cause.
    ComboCausa->clear();
    ComboCausa->addItems(readCauses(*datos_.Conec));
    ComboCausa->setCurrentIndex(-1);
}

// Enables the pages, the route line and Aceptar/Cancelar, and disables navigation, Editar, Nuevo
// and both searches. For a new contract the whole search line, including Eliminar and
// CerrarContrato, is disabled. Ending with datosCambiaron makes the meter page match the record's
// state.
void TfrmEdContratos::estadoEdicion(bool nuevo)
{
    PageControl1->setEnabled(true);
    Panel5->setEnabled(true);
    Aceptar->setEnabled(true);
    Cancelar->setEnabled(true);
    Navegador->setEnabled(false);
    Editar->setEnabled(false);
    Nuevo->setEnabled(false);
    buscaUsuario->setEnabled(false);
    buscaNombre->setEnabled(false);
    Panel3->setEnabled(!nuevo);
    datosCambiaron();
}

// Also clears ContratoNuevo, then puts focus in the contract search with its text selected, ready
// for the next search.
void TfrmEdContratos::EstadoNavegacion()
{
    PageControl1->setEnabled(false);
    Panel5->setEnabled(false);
    Aceptar->setEnabled(false);
    Cancelar->setEnabled(false);
    Editar->setEnabled(true);
    Panel3->setEnabled(true);
    buscaUsuario->setEnabled(true);
    buscaNombre->setEnabled(true);
    Nuevo->setEnabled(true);
    Eliminar->setEnabled(true);
    Navegador->setEnabled(true);
    ContratoNuevo = false;
    buscaUsuario->setFocus();
    buscaUsuario->selectAll();
}

// Falls back to navigation when there is no contract or the logic forbids changes, so FormShow on
// an empty set still leaves the dialog usable. Otherwise the contract is put into edit, and the
// meter too when a row exists. Focus goes to the current reading if the meter tab is showing and
// that field is enabled, and otherwise to personas on the contract tab.
void TfrmEdContratos::EditarClick()
{
    db::Dataset *cont = dsCont_->dataset();
    if (cont->isEmpty() || !logic_->changesAllowed()) {
        EstadoNavegacion();
        return;
    }
    estadoEdicion(false);
    cont->edit();
    if (logic_->hasMeterRow())
        datos_.Metro->edit();
    if (PageControl1->currentWidget() == TabSheet2 && LecturaActual->isEnabled()) {
        LecturaActual->setFocus();
        LecturaActual->selectAll();
    } else {
        PageControl1->setCurrentWidget(TabSheet1);
        edPersonas->setFocus();
        edPersonas->selectAll();
    }
}

// The callback is optional. It gets true when a new contract starts, and false when that contract
// is saved, cancelled or discarded on closing.
void TfrmEdContratos::avisaInsertando(bool insertando)
{
    if (onInsertando)
        onInsertando(insertando);
}

// changesAllowed is checked before anything changes. The callback is told before the edit state is
// entered and the blank record is inserted.
void TfrmEdContratos::NuevoClick()
{
    if (!logic_->changesAllowed())
        return;
    avisaInsertando(true);
    ContratoNuevo = true;
    estadoEdicion(true);
    dsCont_->dataset()->insert();
    PageControl1->setCurrentWidget(TabSheet1);
    edNucleo->setFocus();
}

// Maps the field the logic names to its widget and shows the contract tab; None leaves focus where
// it is.
void TfrmEdContratos::enfoca(ContractField f)
{
    QWidget *w = nullptr;
    switch (f) {
    case ContractField::Ruta: w = edRuta; break;
    case ContractField::Consecutivo: w = edConsecutivo; break;
    case ContractField::Nucleo: w = edNucleo; break;
    case ContractField::Personas: w = edPersonas; break;
    case ContractField::Nombre: w = edNombre; break;
    case ContractField::Direccion: w = edDireccion; break;
    case ContractField::ServAcu: w = ServAcu; break;
    case ContractField::ServAlc: w = ServAlc; break;
    case ContractField::None: return;
    }
    PageControl1->setCurrentWidget(TabSheet1);
    w->setFocus();
}

// The consumption label turns red for Excess and green for any other changed colour, and keeps its
// colour on Unchanged. A failed save stays in the edit state with focus on the faulty field.
// Success returns to navigation and hides the editable previous reading again.
void TfrmEdContratos::AceptarClick()
{
    const ContractMeterLogic::SaveResult r = logic_->save();
    if (r.colour != ConsumptionColour::Unchanged)
        colour(DBText3, r.colour == ConsumptionColour::Excess ? Qt::red : QColor(0, 128, 0));
    if (!r.saved) {
        enfoca(r.focus);
        refrescaImportes();
        return;
    }
    avisaInsertando(false);
    refrescaImportes();
    EstadoNavegacion();
    muestraLecturaAnterior(false);
}

// A new contract is deleted rather than cancelled, since it is not yet stored. For an existing
// contract the meter edit is cancelled before the contract's.
void TfrmEdContratos::CancelarClick()
{
    if (!forms::ask(QStringLiteral("¿Desea abandonar los cambios?"), QString(), this))
        return;
    if (ContratoNuevo) {
        dsCont_->dataset()->deleteRecord();
        Eliminar->setEnabled(true);
        ContratoNuevo = false;
        avisaInsertando(false);
    } else {
        datos_.Metro->cancel();
        dsCont_->dataset()->cancel();
    }
    muestraLecturaAnterior(false);
    EstadoNavegacion();
}

// cerrando_ is set around QDialog::reject so that the overridden reject() passes straight through
// instead of running CerrarClick again.
void TfrmEdContratos::cierra()
{
    cerrando_ = true;
    QDialog::reject();
    cerrando_ = false;
}

// Asks only when either dataset is editing. Without pending edits the window closes without a
// question.
void TfrmEdContratos::CerrarClick()
{
    const bool pendiente = dsCont_->dataset()->isEditing() || datos_.Metro->isEditing();
    if (pendiente) {
        // "No" keeps the window open with the user's edits.
        if (!forms::ask(QStringLiteral("¿Desea abandonar los cambios?"), QString(), this))
            return;
        if (ContratoNuevo) {
            dsCont_->dataset()->deleteRecord();
            ContratoNuevo = false;
            avisaInsertando(false);
        }
        datos_.Metro->cancel();
        dsCont_->dataset()->cancel();
    }
    muestraLecturaAnterior(false);
    cierra();
}

// Escape and the window's close button end up here, so they get the same discard check as the
// Cerrar button.
void TfrmEdContratos::reject()
{
    if (cerrando_) {
        QDialog::reject();
        return;
    }
    db::guard([this] { CerrarClick(); });
}

void TfrmEdContratos::EliminarClick()
{
    if (logic_->deleteContract())
        EstadoNavegacion();
}

void TfrmEdContratos::CerrarContratoClick()
{
    if (logic_->closeContract())
        EstadoNavegacion();
}

// A closed dataset or empty text counts as not found and shows the message. locate uses
// PartialKey, so the typed text need not be the whole value.
void TfrmEdContratos::buscar(QLineEdit *edit)
{
    db::Dataset *cont = dsCont_->dataset();
    const bool porNumero = edit->property("tag").toInt() == 1;
    const bool found = cont->isOpen() && !edit->text().isEmpty()
        && cont->locate(porNumero ? QStringLiteral("Contrato") : QStringLiteral("Nombre"), edit->text(),
                        db::Dataset::PartialKey);
    if (found) {
        Editar->setFocus();
    } else {
        forms::inform(QStringLiteral("Registro inexistente"), this);
        edit->setFocus();
    }
}

// The meter page is enabled only for a contract with water service (ServAcu "S") that is not being
// inserted; ServAcu "N" or a new record disables it. Eliminar Metro also needs a meter row, and
// Desinstalar needs a current meter.
void TfrmEdContratos::datosCambiaron()
{
    db::Dataset *cont = dsCont_->dataset();
    const bool conAgua = cont->isOpen() && (cont->state() == db::Dataset::Insert || !cont->isEmpty())
        && cont->fieldByName(QStringLiteral("ServAcu")).asString() == QLatin1String("S");
    const bool medidor = conAgua && cont->state() != db::Dataset::Insert;
    GB5->setEnabled(medidor);
    TabSheet2->setEnabled(medidor);
    const bool actual = logic_->hasCurrentMeter();
    BitBtn2->setEnabled(medidor && logic_->hasMeterRow());
    BitBtn3->setEnabled(medidor && actual);
    refrescaImportes();
}

// Runs on every meter record move and contract change. Besides the three amounts from the logic,
// it sets Roto again from the stored roto field.
void TfrmEdContratos::refrescaImportes()
{
    const AmountsPanel p = logic_->amounts();
    LabelImpTar->setText(p.flatWater);
    LabelImpAlc->setText(p.sewerage);
    LabelImpTotal->setText(p.total);
    Roto->setChecked(logic_->hasMeterRow() && datos_.Metro->value(QStringLiteral("roto")).toString() == "1");
}

void TfrmEdContratos::muestraLecturaAnterior(bool editable)
{
    LecturaAnterior->setVisible(editable);
    DBText2->setVisible(!editable);
}

// startMeter runs before the picker opens, whether or not a model is then chosen. The editable
// previous reading is shown for the new meter.
void TfrmEdContratos::SpeedButton1Click()
{
    logic_->startMeter();
    muestraLecturaAnterior(true);
    pickModel();
    datosCambiaron();
}

// Outside meter editing, or without a meter row, the click is undone by restoring the box from the
// stored roto. When the box is checked, the causes are reloaded and the stored cause is
// reselected, or the first cause if none is stored. setBroken then receives that text, which is
// empty when the cause table is empty.
void TfrmEdContratos::RotoClick()
{
    db::Dataset *metro = datos_.Metro;
    if (!metro->isEditing() || !logic_->hasMeterRow()) {
        Roto->setChecked(logic_->hasMeterRow() && metro->value(QStringLiteral("roto")).toString() == "1");
        return;
    }
    if (Roto->isChecked()) {
        llenaCausas();
        const QString stored = metro->fieldByName(QStringLiteral("causa")).asString();
        if (!stored.isEmpty())
            ComboCausa->setCurrentIndex(ComboCausa->findText(stored));
        else if (ComboCausa->count() > 0)
            ComboCausa->setCurrentIndex(0);
        LabelCausa->show();
        ComboCausa->show();
        logic_->setBroken(true, ComboCausa->currentText());
    } else {
        logic_->setBroken(false, QString());
        LabelCausa->hide();
        ComboCausa->hide();
    }
}

// activated fires only on the user's pick, so setting the index in code does not reach setCause.
void TfrmEdContratos::ComboCausaChange()
{
    logic_->setCause(ComboCausa->currentText());
}

// The history dialog is created once and reused; the contract number and holder are copied from
// the labels on each open.
void TfrmEdContratos::BitBtn1Click()
{
    if (!historico_)
        historico_ = new TfrmSelecMesesAnosCont1(datos_.Conec, informes, this);
    historico_->edCont->setText(lblContrato->text());
    historico_->Label4->setText(lblNombre->text());
    historico_->exec();
}

// On success, datosCambiaron updates the meter buttons for the removed meter.
void TfrmEdContratos::BitBtn2Click()
{
    if (logic_->deleteMeter())
        datosCambiaron();
}

void TfrmEdContratos::BitBtn3Click()
{
    // The uninstall is checked against IdMesAnoActual, and the buttons are updated only when the
    // logic reports success.
    if (logic_->uninstallMeter(IdMesAnoActual))
        datosCambiaron();
}

} // namespace billing
