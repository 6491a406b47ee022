/*
 * Builds and runs the main window from two tables: kMenus places the submenus, and kAcciones
 * describes each command's caption, help context, menu place, tool-bar slot, picture, checks and
 * hidden parts. The constructor turns every kAcciones row into an action stored through its member
 * pointer, then builds the menus and tool bar from the same rows, so the actions must exist before
 * either is built. An action stays disabled until setManejador gives it a handler. Triggering it
 * runs pasaPrevio's checks and then the handler inside db::guard. The recorded menu items and
 * buttons let AplicaDerechos hide whatever the user's type is denied.
 */
#include "app/tfrmmain.h"

#include "app/esquema.h"
#include "app/tfrmacercade.h"
#include "app/tfrmedusuario.h"
#include "app/usuarios.h"
#include "app/tfrmpresentacion.h"
#include "data/datos.h"
#include "data/office.h"
#include "forms/messages.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/errors.h"
#include "platform/sys/help.h"
#include "platform/sys/helpcontexts.h"
#include "platform/sys/settings.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextStream>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

// The pictures live in the app library's resources: a static library registers them by hand.
static void registraIconos()
{
    // The static flag makes the resource registration happen once per process, however many
    // windows are built.
    static bool hecho = false;
    if (!hecho) {
        hecho = true;
        Q_INIT_RESOURCE(iconos);
    }
}

namespace app {

namespace ayuda = sys::ayuda;

namespace {

// Ends with a full stop; SoloAdministradorSinPunto shows it through chopped(1), which drops that
// last character.
const QString kSoloAdmin = QStringLiteral("Para ejecutar esta operación debe ser Administrador del Sistema.");

// A tool-bar picture carried in the program's resources (iconos.qrc).
QIcon icono(const char *nombre)
{
    // For example icono("pda") loads :/iconos/pda.png.
    return QIcon(QStringLiteral(":/iconos/%1.png").arg(QLatin1String(nombre)));
}

// Gives an empty string for a null, closed or empty dataset or an unknown field; otherwise the
// trimmed text of that field in the current row.
QString textoCampo(db::Dataset *ds, const QString &campo)
{
    if (!ds || !ds->isOpen() || ds->isEmpty())
        return QString();
    db::Field *f = ds->findField(campo);
    return f ? f->asString().trimmed() : QString();
}

} // namespace

// The menus: the menu bar's (their place there is `nivel1` of the rights) and the submenus of "&Reportes".
// `Barra` is the menu bar itself, `Ninguno` no menu at all.
enum class Menu {
    Ninguno,
    Barra,
    Archivo,
    Definiciones,
    Operaciones,
    Reportes,
    Ayuda,
    Recibos,
    Ventas,
    Paralizados,
    Anticipados,
    PorCobrar,
    Cancelaciones,
    Depositos,
    Hidrometros,
    Consumos,
};

namespace {

// Where an item shows: its menu and its place in that menu, counted from 0 (`nivel2` of the rights
// for the entries of the menu bar's menus).
struct Lugar {
    // Left at Ninguno, as in rows written with {}, the item is placed in no menu.
    Menu menu = Menu::Ninguno;
    // Within one menu the positions must run 0, 1, 2 and so on, with no gaps or repeats; llenaMenu
    // asserts this.
    int pos = 0;
};

struct DefMenu {
    Menu menu;
    const char *titulo;
    Lugar lugar;
};

using M = Menu;
// The menu bar holds these five menus at 0 to 4 and the script entries at 5 to 7. Reportes holds
// the nine submenus at 0 to 8 and two actions at 9 and 10.
const DefMenu kMenus[] = {
    {M::Archivo, "&Archivo", {M::Barra, 0}},
    {M::Definiciones, "&Definiciones", {M::Barra, 1}},
    {M::Operaciones, "&Operaciones del mes", {M::Barra, 2}},
    {M::Reportes, "&Reportes", {M::Barra, 3}},
    {M::Ayuda, "A&yuda", {M::Barra, 4}},
    {M::Recibos, "Recibos de Cobro", {M::Reportes, 0}},
    {M::Ventas, "Ventas", {M::Reportes, 1}},
    {M::Paralizados, "Paralizados", {M::Reportes, 2}},
    {M::Anticipados, "Cobros Anticipados", {M::Reportes, 3}},
    {M::PorCobrar, "Cuentas por Cobrar", {M::Reportes, 4}},
    {M::Cancelaciones, "Cancelaciones", {M::Reportes, 5}},
    {M::Depositos, "Depósitos", {M::Reportes, 6}},
    {M::Hidrometros, "Hidrómetros", {M::Reportes, 7}},
    {M::Consumos, "Consumos", {M::Reportes, 8}},
};

// The checks an action makes before its window, in this order.
enum Previo {
    // Bit flags, so one action may combine several, e.g. Refresca | SoloAdministrador for
    // cancellations.
    Refresca = 1,                    // the month, office and service data read again
    SoloAdministrador = 2,           // administrators only
    SoloAdministradorSinPunto = 4,   // the same, its message without the full stop
    NoPrefoliada = 8,                // refused once the office is pre-folioed, until the month starts
    Prefoliada = 16,                 // refused until the office is pre-folioed
};

// What of an action never shows.
enum Oculta {
    AccionOculta = 1,
    EntradaOculta = 2,   // its menu entry
    BotonOculto = 4,     // its tool-bar button
};

// One row per action: member (its object name), caption, help context, menu entry, tool-bar slot
// (`boton` of the rights, dividers counted), picture, checks, what is hidden, tool tip, and the report of
// the catalogue that a report's entry runs.
struct DefAccion {
    // The TfrmMain field that receives the created action.
    QAction *TfrmMain::*miembro;
    const char *nombre;
    const char *texto;
    int ayuda;
    Lugar lugar;
    // -1 puts the action on no tool-bar button.
    int boton = -1;
    const char *icono = nullptr;
    int previo = 0;
    int oculta = 0;
    const char *consejo = nullptr;
    const char *informe = nullptr;
};

// A report's menu entry: the report of the catalogue it runs, by its key there (the code of the
// selection dialog it opens, or the class of a report that runs at once).
DefAccion informe(QAction *TfrmMain::*miembro, const char *nombre, const char *texto, int ayuda, Lugar lugar,
                  const char *clave, int previo = 0)
{
    // Fields after lugar keep their defaults: no button, no picture, nothing hidden and no tool
    // tip.
    DefAccion d{miembro, nombre, texto, ayuda, lugar};
    d.previo = previo;
    d.informe = clave;
    return d;
}

// The tool-bar slots no action takes are dividers, but this one: a button with no action.
const int kBotonCargaInicial = 11;

// Gives the member pointer and its name as text, so each action's object name equals its member,
// e.g. AccSalvar.
#define ACC(m) &TfrmMain::m, #m
// The tool-bar slots used here are 0-7, 9, 10, 12-17, 19-27, 29 and 31. creaBarra fills slot 11
// with the initial-load button and slots 8, 18, 28 and 30 with dividers.
const DefAccion kAcciones[] = {
    {ACC(AccSalvar), "&Salvar Base de Datos", ayuda::Salvar, {M::Archivo, 0}, 0, "document-save"},
    {ACC(AccRestaurar), "&Restaurar Base de Datos", ayuda::Restaurar, {M::Archivo, 1}, 1, "document-revert"},
    {ACC(AccExportarFoliar), "E&xportar para Foliar", ayuda::ExportarFoliar, {M::Archivo, 2}, 2, "document-send"},
    {ACC(AccExportarConsolidado), "Exportar Datos Consolidados", ayuda::ExportarConsolidado, {M::Archivo, 3}, 3,
     "x-office-spreadsheet"},
    {ACC(AccExportarTodo), "Exportar Todo", ayuda::ExportarTodo, {M::Archivo, 4}, 4, "package-x-generic"},
    {ACC(AccImportarLecturas), "Importar lecturas de los metros", ayuda::Ninguno, {M::Archivo, 5}, 5,
     "document-open", 0, 0, "Importar lecturas de los metros contadores"},
    {ACC(AccExportarLeer), "Exportar Contratos para leer Metros", ayuda::Ninguno, {M::Archivo, 6}, 6, "pda"},
    {ACC(AccInicializaBD), "Inicializar Base de Datos", ayuda::InicializaBD, {M::Archivo, 7}, 7, "drive-harddisk"},
    {ACC(AccSalir), "&Salir del Programa", ayuda::Ninguno, {M::Archivo, 8}, 31, "application-exit"},

    {ACC(AccDefUsuarios), "Definir &Usuarios", ayuda::Usuarios, {M::Definiciones, 0}, 9, "system-users",
     SoloAdministrador},
    {ACC(AccOfic), "Datos Generales de la &Oficina", ayuda::Oficina, {M::Definiciones, 1}, 10, "preferences-system"},
    {ACC(AccMesAno), "Inicializar Mes de Trabajo", ayuda::Ninguno, {M::Definiciones, 2}},
    {ACC(AccRuta), "&Rutas de la Oficina", ayuda::Rutas, {M::Definiciones, 3}, 12, "mark-location"},
    {ACC(AccLector), "&Lectores Cobradores", ayuda::Lectores, {M::Definiciones, 4}, 13, "avatar-default"},
    {ACC(AccTipoMetro), "&Tipos de Metro Contadores", ayuda::TiposMetro, {M::Definiciones, 5}, 14,
     "applications-engineering"},
    {ACC(AccDirectivo), "&Directivos de la Oficina", ayuda::Directivos, {M::Definiciones, 6}, 15,
     "x-office-address-book"},
    {ACC(AccMetro_Tarifas), "&Tarifas Sistema Metrado", ayuda::Tarifas, {M::Definiciones, 7}, 16,
     "accessories-calculator", SoloAdministradorSinPunto, EntradaOculta | BotonOculto},
    {ACC(AccMetroRotura), "Causas de Roturas de los Metro Contadores", ayuda::Ninguno, {M::Definiciones, 8}, 17,
     "dialog-warning"},
    {ACC(AccLogo), "Logotipo para mostrar en reportes", ayuda::Ninguno, {M::Definiciones, 9}},

    {ACC(AccContrato), "&Modificaciones de los Contratos", ayuda::Contratos, {M::Operaciones, 0}, 19,
     "x-office-document", Refresca | NoPrefoliada},
    {ACC(AccPagoAdel), "&Pagos Adelantados", ayuda::PagosAdelantados, {M::Operaciones, 1}, 20, "appointment-soon",
     Refresca},
    {ACC(AccPreFoliar), "Pre &Foliar Recibos a Emitir", ayuda::PreFoliar, {M::Operaciones, 2}, 21,
     "document-print-preview"},
    {ACC(AccFoliar), "&Foliar Recibos de Cobro", ayuda::Foliar, {M::Operaciones, 3}, 22, "emblem-documents"},
    {ACC(AccEntrega), "&Entrega de Recibos de Cobro", ayuda::Entrega, {M::Operaciones, 4}, 23, "mail-forward",
     Refresca},
    {ACC(AccPago), "Pa&go de Recibos de Cobro", ayuda::Pago, {M::Operaciones, 5}, 24, "emblem-default", Refresca},
    {ACC(AccCancelacion), "C&ancelación de Recibos de Cobro", ayuda::Cancelacion, {M::Operaciones, 6}, 25,
     "edit-delete", Refresca | SoloAdministrador},
    {ACC(AccCambiaRuta), "Cambia ruta de los contratos seleccionados ", ayuda::Ninguno, {M::Operaciones, 7}, 26,
     "go-jump", 0, 0, "Cambia ruta de los contratos"},
    {ACC(AccPagoCaja), "Pago de Recibos de Cobro (Caja)", ayuda::Ninguno, {M::Operaciones, 8}, -1, nullptr, Refresca,
     EntradaOculta},
    {ACC(AccPagoCajero), "Pago de Recibos de Cobro (Cajero)", ayuda::Ninguno, {}, 27, "input-dialpad", Refresca,
     AccionOculta | BotonOculto},

    informe(ACC(AccRpt2T), "R1.1 Recibos emitidos Tarifado", ayuda::RecibosTarifado, {M::Recibos, 0}, "Rpt2T"),
    informe(ACC(AccRpt2Mm), "R1.2 Recibos emitidos Metrado", ayuda::RecibosMetrado, {M::Recibos, 1}, "Rpt2M"),
    informe(ACC(AccRpt3), "R1.3 Resumen de recibos emitidos", ayuda::ResumenRecibos, {M::Recibos, 2}, "Rpt3"),
    informe(ACC(AccRpt3T), "R1.3 Tarifado", ayuda::Ninguno, {M::Recibos, 3}, "Rpt3T"),
    informe(ACC(AccRpt3M), "R1.3 Metrado", ayuda::Ninguno, {M::Recibos, 4}, "Rpt3M"),
    informe(ACC(AccRecibosMet), "R1.4 Contratos metrados a facturar", ayuda::Ninguno,
            {M::Recibos, 5}, "TfrmRptRecibosMet"),
    {ACC(AccRpt15), "R1.5 Importe total, cobrado y pendiente por ruta", ayuda::Ninguno, {M::Recibos, 6}},
    {ACC(AccRpt16R), "R1.6 Recibos emitidos Tarifado (mes anterior)", ayuda::Ninguno, {M::Recibos, 7}},
    {ACC(AccRpt17R), "R1.7 Recibos emitidos Metrado (mes anterior)", ayuda::Ninguno, {M::Recibos, 8}},
    informe(ACC(AccRptVentas), "R2.1 Importe facturado", ayuda::ImporteFacturado, {M::Ventas, 0}, "RptVentas"),
    informe(ACC(AccRptVentasT), "R2.1 Acueducto Tarifado", ayuda::Ninguno, {M::Ventas, 1}, "RptVentasT"),
    informe(ACC(AccRptVentasM), "R2.1 Acueducto Metrado", ayuda::Ninguno, {M::Ventas, 2}, "RptVentasM"),
    informe(ACC(AccRptVentasAl), "R2.1 Alcantarillado", ayuda::Ninguno, {M::Ventas, 3}, "RptVentasAl"),
    informe(ACC(AccRpt7), "R2.2 Clientes facturados por consumo promedio", ayuda::ConsumoPromedio,
            {M::Ventas, 4}, "Rpt7", Prefoliada),
    informe(ACC(AccRptResVentas), "R2.3 Resumen de facturación", ayuda::Ninguno, {M::Ventas, 5}, "RptResVentas"),
    informe(ACC(AccRpt8), "R3.1 Clientes paralizados", ayuda::Paralizados, {M::Paralizados, 0}, "Rpt8"),
    informe(ACC(AccRpt9), "R4.1 Saldo por clientes", ayuda::SaldoClientes, {M::Anticipados, 0}, "Rpt9"),
    informe(ACC(AccRpt9R), "R4.2 Saldo por rutas", ayuda::SaldoRutas, {M::Anticipados, 1}, "TfrmRPT9R"),
    informe(ACC(AccRpt112), "R4.3 Ingresos por rutas", ayuda::IngresosRutas, {M::Anticipados, 2}, "Rpt112"),
    informe(ACC(AccRpt12), "R5.1 Cuentas por cobrar por edades", ayuda::CuentasPorEdades,
            {M::PorCobrar, 0}, "TfrmRpt12"),
    informe(ACC(AccRpt16), "R5.2 Clientes con cuentas por cobrar", ayuda::ClientesConCuentas,
            {M::PorCobrar, 1}, "Rpt16"),
    informe(ACC(AccRpt16X), "R5.3 Recibos pendientes por lector-cobrador", ayuda::PendientesPorLector,
            {M::PorCobrar, 2}, "Rpt16X"),
    informe(ACC(AccRpt172), "R6.1 Cancelaciones por rutas", ayuda::CancelacionesRutas, {M::Cancelaciones, 0}, "Rpt172"),
    informe(ACC(AccRpt20), "R6.2 Cancelaciones", ayuda::Cancelaciones, {M::Cancelaciones, 1}, "Rpt20"),
    informe(ACC(AccRpt18), "R7.1 Depósitos por recibos de cobro", ayuda::DepositosRecibos, {M::Depositos, 0}, "Rpt18"),
    informe(ACC(AccRpt19), "R7.2 Depósitos por cobro anticipado", ayuda::DepositosAnticipados,
            {M::Depositos, 1}, "Rpt19"),
    {ACC(AccRelPago), "R7.3 Recibos depositados por cobrador", ayuda::Ninguno, {M::Depositos, 2}},
    {ACC(AccRelEntrega), "R7.4 Recibos entregados a cobrador", ayuda::Ninguno, {M::Depositos, 3}},
    {ACC(AccDeposito), "R7.5 Resumen de depósitos por cobrador", ayuda::Ninguno, {M::Depositos, 4}},
    informe(ACC(AccRpt21), "R8.1 Hidrómetros instalados por tipos", ayuda::HidrometrosPorTipos,
            {M::Hidrometros, 0}, "TfrmRpt21"),
    {ACC(AccRpt22), "R8.2 Hidrómetros con vida útil vencida", ayuda::VidaUtilVencida, {M::Hidrometros, 1}},
    {ACC(AccRptHistoMet), "R8.3 Historial de lecturas", ayuda::Ninguno, {M::Hidrometros, 2}},
    {ACC(AccMetroRoto), "R8.4 Hidrómetros rotos", ayuda::Ninguno, {M::Hidrometros, 3}},
    {ACC(AccConsumoEstado), "R8.5 Hidrómetros por ruta, consumo y estado", ayuda::Ninguno, {M::Hidrometros, 4}},
    {ACC(AccPrimeraLectura), "R8.6 Hidrómetros con primera lectura", ayuda::Ninguno, {M::Hidrometros, 5}},
    {ACC(AccLectConsumo), "R8.7 Lecturas y consumo por ruta", ayuda::Ninguno, {M::Hidrometros, 6}},
    informe(ACC(AccRptConsRuta), "R9.1 Consumos por ruta", ayuda::ConsumosRuta, {M::Consumos, 0}, "RptConsRuta"),
    informe(ACC(AccRptConsOfic), "R9.2 Consumos por oficina", ayuda::ConsumosOficina,
            {M::Consumos, 1}, "TfrmRptConsOfic"),
    {ACC(AccBitacora), "Bitácora de sucesos del sistema", ayuda::Ninguno, {M::Reportes, 9}},
    {ACC(AccActaChequeras), "Acta de entrega de chequeras", ayuda::Ninguno, {M::Reportes, 10}},

    {ACC(AccAyuda), "A&yuda", ayuda::Contenido, {M::Ayuda, 0}, 29, "help-browser"},
    {ACC(AccAcercaDe), "A&cerca de Tornak ", ayuda::Ninguno, {M::Ayuda, 1}},
    {ACC(AccChequera), "Acta de entrega de chequeras", ayuda::Ninguno, {}},

    // The script entries sit on the menu bar itself.
    {ACC(AccScript), "Ejecutar Script", ayuda::Ninguno, {M::Barra, 5}, -1, nullptr, 0, EntradaOculta},
    {ACC(AccScript2), "Ejecutar Script2", ayuda::Ninguno, {M::Barra, 6}, -1, nullptr, 0, EntradaOculta},
    {ACC(AccScript3), "Ejecutar Script3", ayuda::Ninguno, {M::Barra, 7}, -1, nullptr, 0, EntradaOculta},
};
#undef ACC

} // namespace

// --- BarraEstado -----------------------------------------------------------------------

BarraEstado::BarraEstado(const QStringList &textos, const QList<int> &anchos, QWidget *parent)
    : QFrame(parent), anchos_(anchos)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(2);
    // Every text gets a sunken panel. All but the last panel take their width from anchos as a
    // minimum, and the last stretches over the remaining width.
    for (int i = 0; i < textos.size(); ++i) {
        auto *l = new QLabel(textos.at(i), this);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(4, 1, 4, 1);
        const bool ultimo = i == textos.size() - 1;
        // A missing width gives 0 through value().
        if (!ultimo)
            l->setMinimumWidth(anchos.value(i));
        lay->addWidget(l, ultimo ? 1 : 0);
        panels_ << l;
    }
}

QString BarraEstado::panel(int i) const
{
    // An index outside the panels gives an empty string.
    return panels_.value(i) ? panels_.value(i)->text() : QString();
}

void BarraEstado::setPanel(int i, const QString &text)
{
    // An index outside the panels is ignored.
    if (QLabel *l = panels_.value(i)) {
        // For example, a first panel with a minimum of 300 whose text needs 420 pixels grows to
        // 420. The last panel is left out because it stretches anyway.
        l->setText(text);
        // A panel grows to show its whole text.
        if (i < panels_.size() - 1)
            l->setMinimumWidth(qMax(anchos_.value(i), l->sizeHint().width()));
    }
}

void Imagen::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The base handling runs first, then dobleClic is emitted for whoever listens.
    QLabel::mouseDoubleClickEvent(e);
    emit dobleClic();
}

// --- TfrmMain ---------------------------------------------------------------------------

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    // Registered before creaCentro and creaAcciones load pictures from the resources.
    registraIconos();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vestu - Oficinas de Cobro - Sector Residencial ") + sys::versionString());
    // The flags leave out the maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    sys::Help::setContext(this, ayuda::Contenido);
    sys::Help::installF1(this);

    // Order matters: creaAcciones fills the action members that creaMenus and creaBarra read, and
    // creaCentro makes Image3 and Memo1 before leeArchivos fills them.
    creaCentro();
    creaAcciones();
    creaMenus();
    creaBarra();
    // Wide enough for the whole tool bar, within the screen.
    int ancho = qMax(900, ToolBar1->sizeHint().width() + 16);
    // For example, a tool bar asking for 1200 pixels gives 1216, which is cut to 1024 on a
    // 1024-pixel-wide screen; a narrow tool bar still gives 900.
    if (const QScreen *pantalla = screen())
        ancho = qMin(ancho, pantalla->availableGeometry().width());
    resize(ancho, 620);
    leeArchivos();
}

// The picture, the hidden logo and host holders, and the two status bars.
void TfrmMain::creaCentro()
{
    auto *central = new QWidget(this);
    auto *lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    Image1 = new Imagen(central);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The same picture the splash window shows.
    Image1->setPixmap(TfrmPresentacion::picture());
    Image1->setScaledContents(true);
    Image1->setMinimumSize(1, 1);
    // Ignored size policies let the scaled picture take whatever space the layout leaves, instead
    // of its pixel size setting the window's size.
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    lay->addWidget(Image1, 1);

    // A child of Image1, so it sits at 8, 8 over the picture's corner, 32 x 32.
    Image2 = new Imagen(Image1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(icono("accessories-calculator").pixmap(32, 32));
    Image2->setGeometry(8, 8, 32, 32);
    Image2->setToolTip(QStringLiteral("Tarifas"));

    // Hidden holders: Image3 keeps the report logo and Memo1 keeps the Server.txt text.
    Image3 = new QLabel(central);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->hide();
    Memo1 = new QPlainTextEdit(central);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->hide();

    BarraEstado1 = new BarraEstado({QStringLiteral("Oficina:"), QStringLiteral("Municipio:")}, {300, 50}, central);
    BarraEstado1->setObjectName(QStringLiteral("BarraEstado1"));
    BarraEstado2 =
        new BarraEstado({QStringLiteral(" Mes de Trabajo:"), QStringLiteral(" Usuario:")}, {300, 60}, central);
    BarraEstado2->setObjectName(QStringLiteral("BarraEstado2"));
    sys::Help::setContext(BarraEstado1, ayuda::BarraEstado);
    sys::Help::setContext(BarraEstado2, ayuda::BarraEstado);
    lay->addWidget(BarraEstado1);
    lay->addWidget(BarraEstado2);
    setCentralWidget(central);
}

// Logo.bmp and Server.txt from the working folder.
void TfrmMain::leeArchivos()
{
    // Report logo; a missing or unreadable file leaves the reports without one.
    if (logo_.load(QStringLiteral("Logo.bmp")))
        Image3->setPixmap(logo_);

    // Database host.
    QFile f(QStringLiteral("Server.txt"));
    // The whole file is read. When it cannot be opened, localhost is used and written out as a new
    // Server.txt.
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Memo1->setPlainText(QString::fromUtf8(f.readAll()));
    } else {
        Memo1->setPlainText(QStringLiteral("localhost"));
        QFile out(QStringLiteral("Server.txt"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
            out.write("localhost\n");
    }
    // Trimming drops surrounding whitespace, such as the trailing newline of the written file.
    Servidor = Memo1->toPlainText().trimmed();
}

TfrmMain::~TfrmMain() = default;

// A help context of 0 is not stored. Every action starts disabled and setManejador enables it, so
// a row that never gets a handler stays greyed in the menu and tool bar. Triggering goes to
// ejecuta with the action itself as the key.
QAction *TfrmMain::accion(const QString &name, const QString &caption, int help)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    if (help)
        a->setData(help);
    a->setEnabled(false);
    // The action is captured, so ejecuta knows which one fired.
    connect(a, &QAction::triggered, this, [this, a] { ejecuta(a); });
    return a;
}

// Pairs each action with its catalogue key, e.g. AccRpt2T with Rpt2T, and skips rows without one.
// It reads the action members, so creaAcciones must have run first.
QList<std::pair<QAction *, QString>> TfrmMain::entradasDeInforme() const
{
    QList<std::pair<QAction *, QString>> entradas;
    for (const DefAccion &d : kAcciones)
        if (d.informe)
            entradas.append({this->*d.miembro, QString::fromLatin1(d.informe)});
    return entradas;
}

void TfrmMain::creaAcciones()
{
    for (const DefAccion &d : kAcciones) {
        QAction *a = accion(QString::fromLatin1(d.nombre), QString::fromUtf8(d.texto), d.ayuda);
        if (d.icono)
            a->setIcon(icono(d.icono));
        if (d.consejo)
            a->setToolTip(QString::fromUtf8(d.consejo));
        // A hidden action also hides its tool button, which shows its default action; menu entries
        // are separate items.
        if (d.oculta & AccionOculta)
            a->setVisible(false);
        // Only rows with checks are stored; previo_.value gives 0 for the rest, which pasaPrevio
        // passes.
        if (d.previo)
            previo_[a] = d.previo;
        this->*d.miembro = a;
    }
    // Handlers come last, once every action member is set.
    creaManejadores();
}

// What this window does itself.
void TfrmMain::creaManejadores()
{
    // Each handler set here also enables its action.
    setManejador(AccSalir, [this] { close(); });
    setManejador(AccAcercaDe, [this] { TfrmAcercade::Muestra(this); });
    setManejador(AccAyuda, [this] { sys::Help::showContext(ayuda::Contenido, this); });
    setManejador(AccInicializaBD, [this] {
        if (!forms::ask(QStringLiteral("Antes de Inicializar la Base de Datos se recomienda hacer una Salva de "
                                       "Datos. ¿Desea Continuar? "),
                        QString(), this))
            return;
        // Without a data module the confirmation is still asked, but nothing runs.
        if (!datos_)
            return;
        InicializaBD(*datos_);
        // The status bars are redrawn so they show the data after initialization.
        ActualizaBarraEstado();
    });
    setManejador(AccDefUsuarios, [this] {
        if (!datos_)
            return;
        // Built on first use and kept; later calls reuse the same list and editor, bound to the
        // data module present at that first call.
        if (!usuarios_) {
            usuarios_ = std::make_unique<forms::TfrmBaseMostrar>();
            edUsuario_ = std::make_unique<TfrmEdUsuario>(*datos_);
        }
        usuarios_->MostrarGuardada(edUsuario_.get(), datos_->Usuario, QStringLiteral("Usuarios del Programa"),
                                   ayuda::Usuarios);
    });
    // Turns a script-text function into a handler; the text is fetched each time the entry runs.
    auto script = [this](QString (*texto)()) {
        return [this, texto] {
            if (datos_)
                EjecutaScript(*datos_->Conec, texto());
        };
    };
    setManejador(AccScript, script(&TextoScript));
    setManejador(AccScript2, script(&TextoScript2));
    setManejador(AccScript3, script(&TextoScript3));
}

// The item copies the enabled state, text and help data, and follows later enabled and text
// changes. Its name swaps the three-letter prefix for mnu, e.g. AccSalvar gives mnuSalvar.
QAction *TfrmMain::entrada(QWidget *contenedor, QAction *acc)
{
    // Menu entries are their own items, so hiding one leaves the action and its tool button alone.
    auto *item = new QAction(acc->text(), contenedor);
    contenedor->addAction(item);
    item->setObjectName(QStringLiteral("mnu") + acc->objectName().mid(3));
    item->setEnabled(acc->isEnabled());
    item->setData(acc->data());
    connect(acc, &QAction::changed, item, [acc, item] {
        item->setEnabled(acc->isEnabled());
        item->setText(acc->text());
    });
    // Choosing the entry triggers the action, and through it ejecuta.
    connect(item, &QAction::triggered, acc, &QAction::trigger);
    return item;
}

// Fills `contenedor` (the menu bar or a menu) with the submenus and entries that the tables place in
// `menu`, in their order; returns their items.
QList<QAction *> TfrmMain::llenaMenu(QWidget *contenedor, Menu menu)
{
    // One child of the menu being filled; exactly one of submenu and accion is set.
    struct Hijo {
        int pos;
        const DefMenu *submenu;
        const DefAccion *accion;
    };
    std::vector<Hijo> hijos;
    for (const DefMenu &m : kMenus)
        if (m.lugar.menu == menu)
            hijos.push_back({m.lugar.pos, &m, nullptr});
    for (const DefAccion &d : kAcciones)
        if (d.lugar.menu == menu)
            hijos.push_back({d.lugar.pos, nullptr, &d});
    // Sorting by position gives the display order. The sort is not stable, so equal positions
    // would come in no fixed order, which the assert below rejects.
    std::sort(hijos.begin(), hijos.end(), [](const Hijo &a, const Hijo &b) { return a.pos < b.pos; });

    QList<QAction *> items;
    for (const Hijo &h : hijos) {
        // Positions must be exactly 0 to n-1; for Reportes that means the submenus at 0-8, then
        // the actions at 9 and 10.
        Q_ASSERT(h.pos == items.size());
        if (h.submenu) {
            auto *m = new QMenu(QString::fromUtf8(h.submenu->titulo), contenedor);
            contenedor->addAction(m->menuAction());
            // The submenu is filled recursively from its own Menu value.
            llenaMenu(m, h.submenu->menu);
            items << m->menuAction();
        } else {
            QAction *item = entrada(contenedor, this->*h.accion->miembro);
            if (h.accion->oculta & EntradaOculta)
                item->setVisible(false);
            items << item;
        }
    }
    return items;
}

void TfrmMain::creaMenus()
{
    // principales_ is indexed by nivel1; item 3 is the Reportes menu's action.
    principales_ = llenaMenu(menuBar(), Menu::Barra);
}

QAction *TfrmMain::boton(QAction *acc)
{
    // The button shows its action's icon, tool tip and enabled state through the default action.
    auto *b = new QToolButton(ToolBar1);
    // Named from the action, e.g. AccSalvar gives btnSalvar.
    b->setObjectName(QStringLiteral("btn") + acc->objectName().mid(3));
    b->setDefaultAction(acc);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setAutoRaise(true);
    // addWidget returns the action that controls the button's visibility; keeping it lets the
    // rights and BotonOculto hide the button.
    botones_ << ToolBar1->addWidget(b);
    return botones_.constLast();
}

void TfrmMain::botonCargaInicial()
{
    // This button gets no default action and no click connection here.
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(QStringLiteral("btnCargaInicial"));
    b->setIcon(icono("system-software-install"));
    b->setToolTip(QStringLiteral("Carga Inicial de la Base de Datos"));
    b->setAutoRaise(true);
    botones_ << ToolBar1->addWidget(b);
}

void TfrmMain::divisor()
{
    // Dividers are stored too, so the index in botones_ equals the slot number that the rights
    // name.
    botones_ << ToolBar1->addSeparator();
}

void TfrmMain::creaBarra()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(28, 28));

    QHash<int, const DefAccion *> enSlot;
    // Starting at 11 makes sure the initial-load slot is built even if no action uses a higher
    // slot.
    int ultimo = kBotonCargaInicial;
    for (const DefAccion &d : kAcciones) {
        if (d.boton >= 0) {
            // Two actions in one slot would break the slot numbering that the rights rely on.
            Q_ASSERT(!enSlot.contains(d.boton));
            enSlot.insert(d.boton, &d);
            ultimo = qMax(ultimo, d.boton);
        }
    }
    // With the current table this runs from 0 to 31, giving 27 action buttons, the initial-load
    // button at 11 and dividers at 8, 18, 28 and 30.
    for (int i = 0; i <= ultimo; ++i) {
        if (const DefAccion *d = enSlot.value(i)) {
            QAction *b = boton(this->*d->miembro);
            if (d->oculta & BotonOculto)
                b->setVisible(false);
        } else if (i == kBotonCargaInicial) {
            botonCargaInicial();
        } else {
            divisor();
        }
    }
}

void TfrmMain::setManejador(QAction *accion, std::function<void()> abre)
{
    // A second call replaces the earlier handler.
    abre_[accion] = std::move(abre);
    accion->setEnabled(true);
}

void TfrmMain::ejecuta(QAction *acc)
{
    // The checks and the handler run inside one guard. A refused check skips the handler, and an
    // action with no handler, or an empty one, does nothing.
    db::guard([&] {
        if (!pasaPrevio(previo_.value(acc)))
            return;
        auto a = abre_.constFind(acc);
        if (a != abre_.constEnd() && *a)
            (*a)();
    });
}

bool TfrmMain::pasaPrevio(int previo)
{
    // The checks run in flag order and the first refusal stops. Refreshing comes first, so
    // AccCancelacion refreshes the data even when a non-administrator is then refused.
    if (previo & Refresca)
        RefrescaDatos();
    if ((previo & SoloAdministrador) && !soloAdministrador(kSoloAdmin))
        return false;
    if ((previo & SoloAdministradorSinPunto) && !soloAdministrador(kSoloAdmin.chopped(1)))
        return false;
    if ((previo & NoPrefoliada) && OficinaPrefoliada()) {
        forms::inform(QStringLiteral("No se pueden hacer modificaciones hasta que inicialice el mes."), this);
        return false;
    }
    if ((previo & Prefoliada) && !OficinaPrefoliada()) {
        forms::inform(QStringLiteral("Este Reporte sólo se muestra después de PreFoliar la Oficina."), this);
        return false;
    }
    return true;
}

bool TfrmMain::soloAdministrador(const QString &mensaje)
{
    // Type 0 is the administrator; any other type is refused with the message.
    if (TipoUsuarioActual != 0) {
        forms::inform(mensaje, this);
        return false;
    }
    return true;
}

bool TfrmMain::OficinaPrefoliada()
{
    // Read from the office data on each call. Without a data module the office counts as not
    // pre-folioed, so Prefoliada checks refuse and NoPrefoliada checks pass.
    return datos_ && data::readOffice(*datos_->Conec).preFoliada;
}

QAction *TfrmMain::EntradaMenu(int nivel1, int nivel2) const
{
    QAction *principal = MenuPrincipal(nivel1);
    // nivel2 counts every item of that menu, hidden ones and submenu items included. Out-of-range
    // levels give null, and so does a nivel1 whose item has no menu, such as the script entries at
    // 5 to 7.
    return principal && principal->menu() ? principal->menu()->actions().value(nivel2) : nullptr;
}

QAction *TfrmMain::MenuPrincipal(int nivel1) const
{
    return principales_.value(nivel1);
}

QAction *TfrmMain::Boton(int boton) const
{
    return botones_.value(boton);
}

void TfrmMain::AplicaDerechos()
{
    if (!datos_)
        return;
    // The denied options are fetched for the current type, passed as its decimal text.
    for (const OpcionNegada &o : OpcionesNegadas(*datos_->Conec, QString::number(TipoUsuarioActual))) {
        // Rights never show anything; positions outside the menus are ignored.
        if (QAction *m = EntradaMenu(o.nivel1, o.nivel2))
            m->setVisible(false);
        if (QAction *b = Boton(o.boton))
            b->setVisible(false);
    }
}

void TfrmMain::RefrescaDatos()
{
    // Without a data module nothing is refreshed.
    if (datos_)
        datos_->RefrescaDatos();
}

void TfrmMain::ActualizaBarraEstado()
{
    db::Dataset *ofic = datos_ ? datos_->Ofic : nullptr;
    db::Dataset *mes = datos_ ? datos_->MaxIdMesAno : nullptr;
    // Missing office or month data leaves empty values after the labels. The server name is shown
    // in capitals, e.g. LOCALHOST.
    BarraEstado1->setPanel(0, QStringLiteral("UEB: ") + textoCampo(ofic, QStringLiteral("UEB")) +
                                  QStringLiteral("        Oficina: ") + textoCampo(ofic, QStringLiteral("IdOficina")));
    BarraEstado1->setPanel(1, QStringLiteral("Municipio: ") + textoCampo(ofic, QStringLiteral("Municipio")));
    BarraEstado2->setPanel(0, QStringLiteral("Mes de Trabajo: ") + textoCampo(mes, QStringLiteral("MesAno")));
    BarraEstado2->setPanel(1, QStringLiteral("Servidor: ") + Servidor.toUpper() + QStringLiteral("    Usuario: ") +
                                  (datos_ ? datos_->UsuarioActual : QString()));
}

void TfrmMain::FormShow()
{
    // Each step is guarded on its own, so a failure while applying rights still lets the data
    // refresh and the status bars fill.
    db::guard([this] { AplicaDerechos(); });
    sys::readVersionRecord();
    db::guard([this] {
        RefrescaDatos();
        ActualizaBarraEstado();
    });
}

void TfrmMain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // FormShow runs on the first show only; later show events, such as after a hide, skip it.
    if (!mostrada_) {
        mostrada_ = true;
        FormShow();
    }
}

void TfrmMain::FormClose()
{
    if (cerrada_)
        return;
    // Set first, so later calls return at once and the audit row and version record are written
    // only once.
    cerrada_ = true;
    // A failed audit row is reported but never keeps the user in the program.
    if (datos_)
        db::guard([this] { datos_->Bitacora(QStringLiteral("Salir"), QStringLiteral("Termina sesión")); });
    // The version record is written even when the audit row fails, since that failure is handled
    // inside the guard above.
    sys::writeVersionRecord();
}

void TfrmMain::closeEvent(QCloseEvent *e)
{
    // The close is always accepted, and cerrada is emitted after FormClose has run.
    FormClose();
    e->accept();
    emit cerrada();
}

} // namespace app
