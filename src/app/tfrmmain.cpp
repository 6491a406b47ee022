#include "app/tfrmmain.h"

#include "app/esquema.h"
#include "app/tfrmacercade.h"
#include "app/tfrmedusuario.h"
#include "app/tfrmpresentacion.h"
#include "data/datos.h"
#include "data/office.h"
#include "forms/messages.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/errors.h"
#include "platform/sys/help.h"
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

// The pictures live in the app library's resources: a static library registers them by hand.
static void registraIconos()
{
    static bool hecho = false;
    if (!hecho) {
        hecho = true;
        Q_INIT_RESOURCE(iconos);
    }
}

namespace app {

namespace {

const QString kSoloAdmin = QStringLiteral("Para ejecutar esta operación debe ser Administrador del Sistema.");

// A tool-bar picture carried in the program's resources (iconos.qrc).
QIcon icono(const char *nombre)
{
    return QIcon(QStringLiteral(":/iconos/%1.png").arg(QLatin1String(nombre)));
}

QString textoCampo(db::Dataset *ds, const QString &campo)
{
    if (!ds || !ds->isOpen() || ds->isEmpty())
        return QString();
    db::Field *f = ds->findField(campo);
    return f ? f->asString().trimmed() : QString();
}

} // namespace

// --- BarraEstado -----------------------------------------------------------------------

BarraEstado::BarraEstado(const QStringList &textos, const QList<int> &anchos, QWidget *parent)
    : QFrame(parent), anchos_(anchos)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(2);
    for (int i = 0; i < textos.size(); ++i) {
        auto *l = new QLabel(textos.at(i), this);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(4, 1, 4, 1);
        const bool ultimo = i == textos.size() - 1;
        if (!ultimo)
            l->setMinimumWidth(anchos.value(i));
        lay->addWidget(l, ultimo ? 1 : 0);
        panels_ << l;
    }
}

QString BarraEstado::panel(int i) const
{
    return panels_.value(i) ? panels_.value(i)->text() : QString();
}

void BarraEstado::setPanel(int i, const QString &text)
{
    if (QLabel *l = panels_.value(i)) {
        l->setText(text);
        // A panel grows to show its whole text.
        if (i < panels_.size() - 1)
            l->setMinimumWidth(qMax(anchos_.value(i), l->sizeHint().width()));
    }
}

void Imagen::mouseDoubleClickEvent(QMouseEvent *e)
{
    QLabel::mouseDoubleClickEvent(e);
    emit dobleClic();
}

// --- TfrmMain ---------------------------------------------------------------------------

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    registraIconos();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vestu - Oficinas de Cobro - Sector Residencial ") + sys::versionString());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    sys::Help::setContext(this, 45);
    sys::Help::installF1(this);

    auto *central = new QWidget(this);
    auto *lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    Image1 = new Imagen(central);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(TfrmPresentacion::picture());
    Image1->setScaledContents(true);
    Image1->setMinimumSize(1, 1);
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    lay->addWidget(Image1, 1);

    Image2 = new Imagen(Image1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(icono("accessories-calculator").pixmap(32, 32));
    Image2->setGeometry(8, 8, 32, 32);
    Image2->setToolTip(QStringLiteral("Tarifas"));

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
    sys::Help::setContext(BarraEstado1, 1088);
    sys::Help::setContext(BarraEstado2, 1088);
    lay->addWidget(BarraEstado1);
    lay->addWidget(BarraEstado2);
    setCentralWidget(central);

    creaAcciones();
    creaMenus();
    creaBarra();
    // Wide enough for the whole tool bar, within the screen.
    int ancho = qMax(900, ToolBar1->sizeHint().width() + 16);
    if (const QScreen *pantalla = screen())
        ancho = qMin(ancho, pantalla->availableGeometry().width());
    resize(ancho, 620);

    // Report logo; a missing or unreadable file leaves the reports without one.
    if (logo_.load(QStringLiteral("Logo.bmp")))
        Image3->setPixmap(logo_);

    // Database host.
    QFile f(QStringLiteral("Server.txt"));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Memo1->setPlainText(QString::fromUtf8(f.readAll()));
    } else {
        Memo1->setPlainText(QStringLiteral("localhost"));
        QFile out(QStringLiteral("Server.txt"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
            out.write("localhost\n");
    }
    Servidor = Memo1->toPlainText().trimmed();
}

TfrmMain::~TfrmMain() = default;

QAction *TfrmMain::accion(const QString &name, const QString &caption, int help)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    if (help)
        a->setData(help);
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, a] { ejecuta(a); });
    return a;
}

void TfrmMain::creaAcciones()
{
    AccSalvar = accion(QStringLiteral("AccSalvar"), QStringLiteral("&Salvar Base de Datos"), 1);
    AccRestaurar = accion(QStringLiteral("AccRestaurar"), QStringLiteral("&Restaurar Base de Datos"), 2);
    AccExportarFoliar = accion(QStringLiteral("AccExportarFoliar"), QStringLiteral("E&xportar para Foliar"), 3);
    AccExportarConsolidado =
        accion(QStringLiteral("AccExportarConsolidado"), QStringLiteral("Exportar Datos Consolidados"), 4);
    AccExportarTodo = accion(QStringLiteral("AccExportarTodo"), QStringLiteral("Exportar Todo"), 5);
    AccImportarLecturas =
        accion(QStringLiteral("AccImportarLecturas"), QStringLiteral("Importar lecturas de los metros"));
    AccImportarLecturas->setToolTip(QStringLiteral("Importar lecturas de los metros contadores"));
    AccExportarLeer =
        accion(QStringLiteral("AccExportarLeer"), QStringLiteral("Exportar Contratos para leer Metros"));
    AccInicializaBD = accion(QStringLiteral("AccInicializaBD"), QStringLiteral("Inicializar Base de Datos"), 6);
    AccSalir = accion(QStringLiteral("AccSalir"), QStringLiteral("&Salir del Programa"));

    AccDefUsuarios = accion(QStringLiteral("AccDefUsuarios"), QStringLiteral("Definir &Usuarios"), 10);
    AccOfic = accion(QStringLiteral("AccOfic"), QStringLiteral("Datos Generales de la &Oficina"), 11);
    AccMesAno = accion(QStringLiteral("AccMesAno"), QStringLiteral("Inicializar Mes de Trabajo"));
    AccRuta = accion(QStringLiteral("AccRuta"), QStringLiteral("&Rutas de la Oficina"), 13);
    AccLector = accion(QStringLiteral("AccLector"), QStringLiteral("&Lectores Cobradores"), 14);
    AccTipoMetro = accion(QStringLiteral("AccTipoMetro"), QStringLiteral("&Tipos de Metro Contadores"), 15);
    AccDirectivo = accion(QStringLiteral("AccDirectivo"), QStringLiteral("&Directivos de la Oficina"), 16);
    AccMetro_Tarifas = accion(QStringLiteral("AccMetro_Tarifas"), QStringLiteral("&Tarifas Sistema Metrado"), 17);
    AccMetroRotura =
        accion(QStringLiteral("AccMetroRotura"), QStringLiteral("Causas de Roturas de los Metro Contadores"));
    AccLogo = accion(QStringLiteral("AccLogo"), QStringLiteral("Logotipo para mostrar en reportes"));

    AccContrato = accion(QStringLiteral("AccContrato"), QStringLiteral("&Modificaciones de los Contratos"), 18);
    AccPagoAdel = accion(QStringLiteral("AccPagoAdel"), QStringLiteral("&Pagos Adelantados"), 19);
    AccPreFoliar = accion(QStringLiteral("AccPreFoliar"), QStringLiteral("Pre &Foliar Recibos a Emitir"), 20);
    AccFoliar = accion(QStringLiteral("AccFoliar"), QStringLiteral("&Foliar Recibos de Cobro"), 21);
    AccEntrega = accion(QStringLiteral("AccEntrega"), QStringLiteral("&Entrega de Recibos de Cobro"), 22);
    AccPago = accion(QStringLiteral("AccPago"), QStringLiteral("Pa&go de Recibos de Cobro"), 23);
    AccCancelacion = accion(QStringLiteral("AccCancelacion"), QStringLiteral("C&ancelación de Recibos de Cobro"), 24);
    AccCambiaRuta =
        accion(QStringLiteral("AccCambiaRuta"), QStringLiteral("Cambia ruta de los contratos seleccionados "));
    AccCambiaRuta->setToolTip(QStringLiteral("Cambia ruta de los contratos"));
    AccPagoCaja = accion(QStringLiteral("AccPagoCaja"), QStringLiteral("Pago de Recibos de Cobro (Caja)"));
    AccPagoCajero = accion(QStringLiteral("AccPagoCajero"), QStringLiteral("Pago de Recibos de Cobro (Cajero)"));
    AccPagoCajero->setVisible(false);

    AccRpt2T = accion(QStringLiteral("AccRpt2T"), QStringLiteral("R1.1 Recibos emitidos Tarifado"), 25);
    AccRpt2Mm = accion(QStringLiteral("AccRpt2Mm"), QStringLiteral("R1.2 Recibos emitidos Metrado"), 26);
    AccRpt3 = accion(QStringLiteral("AccRpt3"), QStringLiteral("R1.3 Resumen de recibos emitidos"), 27);
    AccRpt3T = accion(QStringLiteral("AccRpt3T"), QStringLiteral("R1.3 Tarifado"));
    AccRpt3M = accion(QStringLiteral("AccRpt3M"), QStringLiteral("R1.3 Metrado"));
    AccRecibosMet = accion(QStringLiteral("AccRecibosMet"), QStringLiteral("R1.4 Contratos metrados a facturar"));
    AccRpt15 = accion(QStringLiteral("AccRpt15"), QStringLiteral("R1.5 Importe total, cobrado y pendiente por ruta"));
    AccRpt16R = accion(QStringLiteral("AccRpt16R"), QStringLiteral("R1.6 Recibos emitidos Tarifado (mes anterior)"));
    AccRpt17R = accion(QStringLiteral("AccRpt17R"), QStringLiteral("R1.7 Recibos emitidos Metrado (mes anterior)"));
    AccRptVentas = accion(QStringLiteral("AccRptVentas"), QStringLiteral("R2.1 Importe facturado"), 28);
    AccRptVentasT = accion(QStringLiteral("AccRptVentasT"), QStringLiteral("R2.1 Acueducto Tarifado"));
    AccRptVentasM = accion(QStringLiteral("AccRptVentasM"), QStringLiteral("R2.1 Acueducto Metrado"));
    AccRptVentasAl = accion(QStringLiteral("AccRptVentasAl"), QStringLiteral("R2.1 Alcantarillado"));
    AccRpt7 = accion(QStringLiteral("AccRpt7"), QStringLiteral("R2.2 Clientes facturados por consumo promedio"), 29);
    AccRptResVentas = accion(QStringLiteral("AccRptResVentas"), QStringLiteral("R2.3 Resumen de facturación"));
    AccRpt8 = accion(QStringLiteral("AccRpt8"), QStringLiteral("R3.1 Clientes paralizados"), 30);
    AccRpt9 = accion(QStringLiteral("AccRpt9"), QStringLiteral("R4.1 Saldo por clientes"), 31);
    AccRpt9R = accion(QStringLiteral("AccRpt9R"), QStringLiteral("R4.2 Saldo por rutas"), 32);
    AccRpt112 = accion(QStringLiteral("AccRpt112"), QStringLiteral("R4.3 Ingresos por rutas"), 33);
    AccRpt12 = accion(QStringLiteral("AccRpt12"), QStringLiteral("R5.1 Cuentas por cobrar por edades"), 34);
    AccRpt16 = accion(QStringLiteral("AccRpt16"), QStringLiteral("R5.2 Clientes con cuentas por cobrar"), 35);
    AccRpt16X = accion(QStringLiteral("AccRpt16X"), QStringLiteral("R5.3 Recibos pendientes por lector-cobrador"), 36);
    AccRpt172 = accion(QStringLiteral("AccRpt172"), QStringLiteral("R6.1 Cancelaciones por rutas"), 37);
    AccRpt20 = accion(QStringLiteral("AccRpt20"), QStringLiteral("R6.2 Cancelaciones"), 40);
    AccRpt18 = accion(QStringLiteral("AccRpt18"), QStringLiteral("R7.1 Depósitos por recibos de cobro"), 38);
    AccRpt19 = accion(QStringLiteral("AccRpt19"), QStringLiteral("R7.2 Depósitos por cobro anticipado"), 39);
    AccRelPago = accion(QStringLiteral("AccRelPago"), QStringLiteral("R7.3 Recibos depositados por cobrador"));
    AccRelEntrega = accion(QStringLiteral("AccRelEntrega"), QStringLiteral("R7.4 Recibos entregados a cobrador"));
    AccDeposito = accion(QStringLiteral("AccDeposito"), QStringLiteral("R7.5 Resumen de depósitos por cobrador"));
    AccRpt21 = accion(QStringLiteral("AccRpt21"), QStringLiteral("R8.1 Hidrómetros instalados por tipos"), 41);
    AccRpt22 = accion(QStringLiteral("AccRpt22"), QStringLiteral("R8.2 Hidrómetros con vida útil vencida"), 42);
    AccRptHistoMet = accion(QStringLiteral("AccRptHistoMet"), QStringLiteral("R8.3 Historial de lecturas"));
    AccMetroRoto = accion(QStringLiteral("AccMetroRoto"), QStringLiteral("R8.4 Hidrómetros rotos"));
    AccConsumoEstado = accion(QStringLiteral("AccConsumoEstado"),
                              QStringLiteral("R8.5 Hidrómetros por ruta, consumo y estado"));
    AccPrimeraLectura = accion(QStringLiteral("AccPrimeraLectura"), QStringLiteral("R8.6 Hidrómetros con primera lectura"));
    AccLectConsumo = accion(QStringLiteral("AccLectConsumo"), QStringLiteral("R8.7 Lecturas y consumo por ruta"));
    AccRptConsRuta = accion(QStringLiteral("AccRptConsRuta"), QStringLiteral("R9.1 Consumos por ruta"), 43);
    AccRptConsOfic = accion(QStringLiteral("AccRptConsOfic"), QStringLiteral("R9.2 Consumos por oficina"), 44);
    AccBitacora = accion(QStringLiteral("AccBitacora"), QStringLiteral("Bitácora de sucesos del sistema"));
    AccActaChequeras = accion(QStringLiteral("AccActaChequeras"), QStringLiteral("Acta de entrega de chequeras"));

    AccAyuda = accion(QStringLiteral("AccAyuda"), QStringLiteral("A&yuda"), 45);
    AccAcercaDe = accion(QStringLiteral("AccAcercaDe"), QStringLiteral("A&cerca de Tornak "));
    AccChequera = accion(QStringLiteral("AccChequera"), QStringLiteral("Acta de entrega de chequeras"));
    AccScript = accion(QStringLiteral("AccScript"), QStringLiteral("Ejecutar Script"));
    AccScript2 = accion(QStringLiteral("AccScript2"), QStringLiteral("Ejecutar Script2"));
    AccScript3 = accion(QStringLiteral("AccScript3"), QStringLiteral("Ejecutar Script3"));

    // The action's own checks, made before its window or process.
    previo_[AccDefUsuarios] = [this] { return soloAdministrador(kSoloAdmin); };
    previo_[AccMetro_Tarifas] = [this] { return soloAdministrador(kSoloAdmin.chopped(1)); };
    previo_[AccCancelacion] = [this] {
        RefrescaDatos();
        return soloAdministrador(kSoloAdmin);
    };
    previo_[AccContrato] = [this] {
        RefrescaDatos();
        if (OficinaPrefoliada()) {
            forms::inform(QStringLiteral("No se pueden hacer modificaciones hasta que inicialice el mes."), this);
            return false;
        }
        return true;
    };
    previo_[AccRpt7] = [this] {
        if (!OficinaPrefoliada()) {
            forms::inform(QStringLiteral("Este Reporte sólo se muestra después de PreFoliar la Oficina."), this);
            return false;
        }
        return true;
    };
    for (QAction *a : {AccPagoAdel, AccEntrega, AccPago, AccPagoCaja, AccPagoCajero})
        previo_[a] = [this] {
            RefrescaDatos();
            return true;
        };

    // What this window does itself.
    setManejador(AccSalir, [this] { close(); });
    setManejador(AccAcercaDe, [this] { TfrmAcercade::Muestra(this); });
    setManejador(AccAyuda, [this] { sys::Help::showContext(45, this); });
    setManejador(AccInicializaBD, [this] {
        if (!forms::ask(QStringLiteral("Antes de Inicializar la Base de Datos se recomienda hacer una Salva de "
                                       "Datos. ¿Desea Continuar? "),
                        QString(), this))
            return;
        if (!frmDatos)
            return;
        InicializaBD(*frmDatos);
        ActualizaBarraEstado();
    });
    setManejador(AccDefUsuarios, [this] {
        if (!frmDatos)
            return;
        if (!usuarios_) {
            usuarios_ = std::make_unique<forms::TfrmBaseMostrar>();
            edUsuario_ = std::make_unique<TfrmEdUsuario>();
        }
        forms::TfrmBaseMostrar::Mostrar(usuarios_.get(), edUsuario_.get(), frmDatos->Usuario,
                                 QStringLiteral("Usuarios del Programa"), nullptr, 10);
    });
    auto script = [this](QString (*texto)()) {
        return [this, texto] {
            if (frmDatos)
                frmDatos->Conec->exec(texto());
        };
    };
    setManejador(AccScript, script(&TextoScript));
    setManejador(AccScript2, script(&TextoScript2));
    setManejador(AccScript3, script(&TextoScript3));
}

QAction *TfrmMain::entrada(QMenu *menu, QAction *acc)
{
    // Menu entries are their own items, so hiding one leaves the action and its tool button alone.
    auto *item = menu->addAction(acc->text());
    item->setObjectName(QStringLiteral("mnu") + acc->objectName().mid(3));
    item->setEnabled(acc->isEnabled());
    item->setData(acc->data());
    connect(acc, &QAction::changed, item, [acc, item] {
        item->setEnabled(acc->isEnabled());
        item->setText(acc->text());
    });
    connect(item, &QAction::triggered, acc, &QAction::trigger);
    return item;
}

void TfrmMain::creaMenus()
{
    QMenuBar *mb = menuBar();
    auto nuevoMenu = [&](const QString &titulo, const QList<QAction *> &acciones) {
        QMenu *m = mb->addMenu(titulo);
        QList<QAction *> items;
        for (QAction *a : acciones)
            items << entrada(m, a);
        principales_ << m->menuAction();
        menus_ << items;
        return m;
    };
    nuevoMenu(QStringLiteral("&Archivo"), {AccSalvar, AccRestaurar, AccExportarFoliar, AccExportarConsolidado,
                                           AccExportarTodo, AccImportarLecturas, AccExportarLeer, AccInicializaBD,
                                           AccSalir});
    nuevoMenu(QStringLiteral("&Definiciones"), {AccDefUsuarios, AccOfic, AccMesAno, AccRuta, AccLector, AccTipoMetro,
                                                AccDirectivo, AccMetro_Tarifas, AccMetroRotura, AccLogo});
    nuevoMenu(QStringLiteral("&Operaciones del mes"), {AccContrato, AccPagoAdel, AccPreFoliar, AccFoliar, AccEntrega,
                                                       AccPago, AccCancelacion, AccCambiaRuta, AccPagoCaja});

    QMenu *rep = mb->addMenu(QStringLiteral("&Reportes"));
    QList<QAction *> repItems;
    auto sub = [&](const QString &titulo, const QList<QAction *> &acciones) {
        QMenu *m = rep->addMenu(titulo);
        for (QAction *a : acciones)
            entrada(m, a);
        repItems << m->menuAction();
    };
    sub(QStringLiteral("Recibos de Cobro"),
        {AccRpt2T, AccRpt2Mm, AccRpt3, AccRpt3T, AccRpt3M, AccRecibosMet, AccRpt15, AccRpt16R, AccRpt17R});
    sub(QStringLiteral("Ventas"), {AccRptVentas, AccRptVentasT, AccRptVentasM, AccRptVentasAl, AccRpt7, AccRptResVentas});
    sub(QStringLiteral("Paralizados"), {AccRpt8});
    sub(QStringLiteral("Cobros Anticipados"), {AccRpt9, AccRpt9R, AccRpt112});
    sub(QStringLiteral("Cuentas por Cobrar"), {AccRpt12, AccRpt16, AccRpt16X});
    sub(QStringLiteral("Cancelaciones"), {AccRpt172, AccRpt20});
    sub(QStringLiteral("Depósitos"), {AccRpt18, AccRpt19, AccRelPago, AccRelEntrega, AccDeposito});
    sub(QStringLiteral("Hidrómetros"), {AccRpt21, AccRpt22, AccRptHistoMet, AccMetroRoto, AccConsumoEstado,
                                        AccPrimeraLectura, AccLectConsumo});
    sub(QStringLiteral("Consumos"), {AccRptConsRuta, AccRptConsOfic});
    repItems << entrada(rep, AccBitacora) << entrada(rep, AccActaChequeras);
    principales_ << rep->menuAction();
    menus_ << repItems;

    nuevoMenu(QStringLiteral("A&yuda"), {AccAyuda, AccAcercaDe});

    // The script entries sit on the menu bar itself, hidden for good.
    for (QAction *a : {AccScript, AccScript2, AccScript3}) {
        auto *item = new QAction(a->text(), mb);
        item->setObjectName(QStringLiteral("mnu") + a->objectName().mid(3));
        connect(item, &QAction::triggered, a, &QAction::trigger);
        mb->addAction(item);
        item->setVisible(false);
        principales_ << item;
        menus_ << QList<QAction *>();
    }

    // Entries hidden in the stored layout.
    EntradaMenu(1, 7)->setVisible(false);   // tariff blocks
    EntradaMenu(2, 8)->setVisible(false);   // cash desk
}

void TfrmMain::boton(QAction *acc)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(QStringLiteral("btn") + acc->objectName().mid(3));
    b->setDefaultAction(acc);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setAutoRaise(true);
    botones_ << ToolBar1->addWidget(b);
}

void TfrmMain::divisor()
{
    botones_ << ToolBar1->addSeparator();
}

void TfrmMain::creaBarra()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(28, 28));

    const struct {
        QAction *acc;
        const char *icono;
    } iconos[] = {
        {AccSalvar, "document-save"},
        {AccRestaurar, "document-revert"},
        {AccExportarFoliar, "document-send"},
        {AccExportarConsolidado, "x-office-spreadsheet"},
        {AccExportarTodo, "package-x-generic"},
        {AccImportarLecturas, "document-open"},
        {AccExportarLeer, "pda"},
        {AccInicializaBD, "drive-harddisk"},
        {AccDefUsuarios, "system-users"},
        {AccOfic, "preferences-system"},
        {AccRuta, "mark-location"},
        {AccLector, "avatar-default"},
        {AccTipoMetro, "applications-engineering"},
        {AccDirectivo, "x-office-address-book"},
        {AccMetro_Tarifas, "accessories-calculator"},
        {AccMetroRotura, "dialog-warning"},
        {AccContrato, "x-office-document"},
        {AccPagoAdel, "appointment-soon"},
        {AccPreFoliar, "document-print-preview"},
        {AccFoliar, "emblem-documents"},
        {AccEntrega, "mail-forward"},
        {AccPago, "emblem-default"},
        {AccCancelacion, "edit-delete"},
        {AccCambiaRuta, "go-jump"},
        {AccPagoCajero, "input-dialpad"},
        {AccAyuda, "help-browser"},
        {AccSalir, "application-exit"},
    };
    for (const auto &i : iconos)
        i.acc->setIcon(icono(i.icono));

    boton(AccSalvar);              // 0
    boton(AccRestaurar);           // 1
    boton(AccExportarFoliar);      // 2
    boton(AccExportarConsolidado); // 3
    boton(AccExportarTodo);        // 4
    boton(AccImportarLecturas);    // 5
    boton(AccExportarLeer);        // 6
    boton(AccInicializaBD);        // 7
    divisor();                     // 8
    boton(AccDefUsuarios);         // 9
    boton(AccOfic);                // 10
    {                              // 11: a button with no action
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QStringLiteral("btnCargaInicial"));
        b->setIcon(icono("system-software-install"));
        b->setToolTip(QStringLiteral("Carga Inicial de la Base de Datos"));
        b->setAutoRaise(true);
        botones_ << ToolBar1->addWidget(b);
    }
    boton(AccRuta);                // 12
    boton(AccLector);              // 13
    boton(AccTipoMetro);           // 14
    boton(AccDirectivo);           // 15
    boton(AccMetro_Tarifas);       // 16
    boton(AccMetroRotura);         // 17
    divisor();                     // 18
    boton(AccContrato);            // 19
    boton(AccPagoAdel);            // 20
    boton(AccPreFoliar);           // 21
    boton(AccFoliar);              // 22
    boton(AccEntrega);             // 23
    boton(AccPago);                // 24
    boton(AccCancelacion);         // 25
    boton(AccCambiaRuta);          // 26
    boton(AccPagoCajero);          // 27
    divisor();                     // 28
    boton(AccAyuda);               // 29
    divisor();                     // 30
    boton(AccSalir);               // 31

    Boton(16)->setVisible(false);
    Boton(27)->setVisible(false);
}

void TfrmMain::setManejador(QAction *accion, std::function<void()> abre)
{
    abre_[accion] = std::move(abre);
    accion->setEnabled(true);
}

void TfrmMain::ejecuta(QAction *acc)
{
    db::guard([&] {
        auto p = previo_.constFind(acc);
        if (p != previo_.constEnd() && !(*p)())
            return;
        auto a = abre_.constFind(acc);
        if (a != abre_.constEnd() && *a)
            (*a)();
    });
}

bool TfrmMain::soloAdministrador(const QString &mensaje)
{
    if (TipoUsuarioActual != 0) {
        forms::inform(mensaje, this);
        return false;
    }
    return true;
}

bool TfrmMain::OficinaPrefoliada()
{
    return frmDatos && data::readOffice(*frmDatos->Conec).preFoliada;
}

QAction *TfrmMain::EntradaMenu(int nivel1, int nivel2) const
{
    if (nivel1 < 0 || nivel1 >= menus_.size())
        return nullptr;
    return menus_.at(nivel1).value(nivel2);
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
    if (!frmDatos)
        return;
    db::Dataset QUser(frmDatos->Conec,
                      QStringLiteral("select * from tipo_usuario_opciones where idtipo=:idtipo order by nivel1,nivel2;"));
    QUser.setParam(QStringLiteral("idtipo"), QString::number(TipoUsuarioActual));
    QUser.open();
    for (QUser.first(); !QUser.eof(); QUser.next()) {
        if (QUser.fieldByName(QStringLiteral("si")).asInteger() != 0)
            continue;
        // Rights never show anything; positions outside the menus are ignored.
        if (QAction *m = EntradaMenu(QUser.fieldByName(QStringLiteral("nivel1")).asInteger(),
                                     QUser.fieldByName(QStringLiteral("nivel2")).asInteger()))
            m->setVisible(false);
        if (QAction *b = Boton(QUser.fieldByName(QStringLiteral("boton")).asInteger()))
            b->setVisible(false);
    }
}

void TfrmMain::RefrescaDatos()
{
    if (frmDatos)
        frmDatos->RefrescaDatos();
}

void TfrmMain::ActualizaBarraEstado()
{
    db::Dataset *ofic = frmDatos ? frmDatos->Ofic : nullptr;
    db::Dataset *mes = frmDatos ? frmDatos->MaxIdMesAno : nullptr;
    BarraEstado1->setPanel(0, QStringLiteral("UEB: ") + textoCampo(ofic, QStringLiteral("UEB")) +
                                  QStringLiteral("        Oficina: ") + textoCampo(ofic, QStringLiteral("IdOficina")));
    BarraEstado1->setPanel(1, QStringLiteral("Municipio: ") + textoCampo(ofic, QStringLiteral("Municipio")));
    BarraEstado2->setPanel(0, QStringLiteral("Mes de Trabajo: ") + textoCampo(mes, QStringLiteral("MesAno")));
    BarraEstado2->setPanel(1, QStringLiteral("Servidor: ") + Servidor.toUpper() + QStringLiteral("    Usuario: ") +
                                  (frmDatos ? frmDatos->UsuarioActual : QString()));
}

void TfrmMain::FormShow()
{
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
    if (!mostrada_) {
        mostrada_ = true;
        FormShow();
    }
}

void TfrmMain::FormClose()
{
    if (cerrada_)
        return;
    cerrada_ = true;
    // A failed audit row is reported but never keeps the user in the program.
    if (frmDatos)
        db::guard([] { frmDatos->Bitacora(QStringLiteral("Salir"), QStringLiteral("Termina sesión")); });
    sys::writeVersionRecord();
}

void TfrmMain::closeEvent(QCloseEvent *e)
{
    FormClose();
    e->accept();
}

} // namespace app
