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

namespace ayuda = sys::ayuda;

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

// The actions: member, caption, help context, picture, tool tip, hidden. The object name is the member's.
struct DefAccion {
    QAction *TfrmMain::*miembro;
    const char *nombre;
    const char *texto;
    int ayuda;
    const char *icono = nullptr;   // tool-bar picture
    const char *consejo = nullptr;
    bool oculta = false;
};

#define ACC(m) &TfrmMain::m, #m
const DefAccion kAcciones[] = {
    {ACC(AccSalvar), "&Salvar Base de Datos", ayuda::Salvar, "document-save"},
    {ACC(AccRestaurar), "&Restaurar Base de Datos", ayuda::Restaurar, "document-revert"},
    {ACC(AccExportarFoliar), "E&xportar para Foliar", ayuda::ExportarFoliar, "document-send"},
    {ACC(AccExportarConsolidado), "Exportar Datos Consolidados", ayuda::ExportarConsolidado, "x-office-spreadsheet"},
    {ACC(AccExportarTodo), "Exportar Todo", ayuda::ExportarTodo, "package-x-generic"},
    {ACC(AccImportarLecturas), "Importar lecturas de los metros",
     ayuda::Ninguno, "document-open", "Importar lecturas de los metros contadores"},
    {ACC(AccExportarLeer), "Exportar Contratos para leer Metros", ayuda::Ninguno, "pda"},
    {ACC(AccInicializaBD), "Inicializar Base de Datos", ayuda::InicializaBD, "drive-harddisk"},
    {ACC(AccSalir), "&Salir del Programa", ayuda::Ninguno, "application-exit"},
    {ACC(AccDefUsuarios), "Definir &Usuarios", ayuda::Usuarios, "system-users"},
    {ACC(AccOfic), "Datos Generales de la &Oficina", ayuda::Oficina, "preferences-system"},
    {ACC(AccMesAno), "Inicializar Mes de Trabajo", ayuda::Ninguno},
    {ACC(AccRuta), "&Rutas de la Oficina", ayuda::Rutas, "mark-location"},
    {ACC(AccLector), "&Lectores Cobradores", ayuda::Lectores, "avatar-default"},
    {ACC(AccTipoMetro), "&Tipos de Metro Contadores", ayuda::TiposMetro, "applications-engineering"},
    {ACC(AccDirectivo), "&Directivos de la Oficina", ayuda::Directivos, "x-office-address-book"},
    {ACC(AccMetro_Tarifas), "&Tarifas Sistema Metrado", ayuda::Tarifas, "accessories-calculator"},
    {ACC(AccMetroRotura), "Causas de Roturas de los Metro Contadores", ayuda::Ninguno, "dialog-warning"},
    {ACC(AccLogo), "Logotipo para mostrar en reportes", ayuda::Ninguno},
    {ACC(AccContrato), "&Modificaciones de los Contratos", ayuda::Contratos, "x-office-document"},
    {ACC(AccPagoAdel), "&Pagos Adelantados", ayuda::PagosAdelantados, "appointment-soon"},
    {ACC(AccPreFoliar), "Pre &Foliar Recibos a Emitir", ayuda::PreFoliar, "document-print-preview"},
    {ACC(AccFoliar), "&Foliar Recibos de Cobro", ayuda::Foliar, "emblem-documents"},
    {ACC(AccEntrega), "&Entrega de Recibos de Cobro", ayuda::Entrega, "mail-forward"},
    {ACC(AccPago), "Pa&go de Recibos de Cobro", ayuda::Pago, "emblem-default"},
    {ACC(AccCancelacion), "C&ancelación de Recibos de Cobro", ayuda::Cancelacion, "edit-delete"},
    {ACC(AccCambiaRuta), "Cambia ruta de los contratos seleccionados ",
     ayuda::Ninguno, "go-jump", "Cambia ruta de los contratos"},
    {ACC(AccPagoCaja), "Pago de Recibos de Cobro (Caja)", ayuda::Ninguno},
    {ACC(AccPagoCajero), "Pago de Recibos de Cobro (Cajero)", ayuda::Ninguno, "input-dialpad", nullptr, true},
    {ACC(AccRpt2T), "R1.1 Recibos emitidos Tarifado", ayuda::RecibosTarifado},
    {ACC(AccRpt2Mm), "R1.2 Recibos emitidos Metrado", ayuda::RecibosMetrado},
    {ACC(AccRpt3), "R1.3 Resumen de recibos emitidos", ayuda::ResumenRecibos},
    {ACC(AccRpt3T), "R1.3 Tarifado", ayuda::Ninguno},
    {ACC(AccRpt3M), "R1.3 Metrado", ayuda::Ninguno},
    {ACC(AccRecibosMet), "R1.4 Contratos metrados a facturar", ayuda::Ninguno},
    {ACC(AccRpt15), "R1.5 Importe total, cobrado y pendiente por ruta", ayuda::Ninguno},
    {ACC(AccRpt16R), "R1.6 Recibos emitidos Tarifado (mes anterior)", ayuda::Ninguno},
    {ACC(AccRpt17R), "R1.7 Recibos emitidos Metrado (mes anterior)", ayuda::Ninguno},
    {ACC(AccRptVentas), "R2.1 Importe facturado", ayuda::ImporteFacturado},
    {ACC(AccRptVentasT), "R2.1 Acueducto Tarifado", ayuda::Ninguno},
    {ACC(AccRptVentasM), "R2.1 Acueducto Metrado", ayuda::Ninguno},
    {ACC(AccRptVentasAl), "R2.1 Alcantarillado", ayuda::Ninguno},
    {ACC(AccRpt7), "R2.2 Clientes facturados por consumo promedio", ayuda::ConsumoPromedio},
    {ACC(AccRptResVentas), "R2.3 Resumen de facturación", ayuda::Ninguno},
    {ACC(AccRpt8), "R3.1 Clientes paralizados", ayuda::Paralizados},
    {ACC(AccRpt9), "R4.1 Saldo por clientes", ayuda::SaldoClientes},
    {ACC(AccRpt9R), "R4.2 Saldo por rutas", ayuda::SaldoRutas},
    {ACC(AccRpt112), "R4.3 Ingresos por rutas", ayuda::IngresosRutas},
    {ACC(AccRpt12), "R5.1 Cuentas por cobrar por edades", ayuda::CuentasPorEdades},
    {ACC(AccRpt16), "R5.2 Clientes con cuentas por cobrar", ayuda::ClientesConCuentas},
    {ACC(AccRpt16X), "R5.3 Recibos pendientes por lector-cobrador", ayuda::PendientesPorLector},
    {ACC(AccRpt172), "R6.1 Cancelaciones por rutas", ayuda::CancelacionesRutas},
    {ACC(AccRpt20), "R6.2 Cancelaciones", ayuda::Cancelaciones},
    {ACC(AccRpt18), "R7.1 Depósitos por recibos de cobro", ayuda::DepositosRecibos},
    {ACC(AccRpt19), "R7.2 Depósitos por cobro anticipado", ayuda::DepositosAnticipados},
    {ACC(AccRelPago), "R7.3 Recibos depositados por cobrador", ayuda::Ninguno},
    {ACC(AccRelEntrega), "R7.4 Recibos entregados a cobrador", ayuda::Ninguno},
    {ACC(AccDeposito), "R7.5 Resumen de depósitos por cobrador", ayuda::Ninguno},
    {ACC(AccRpt21), "R8.1 Hidrómetros instalados por tipos", ayuda::HidrometrosPorTipos},
    {ACC(AccRpt22), "R8.2 Hidrómetros con vida útil vencida", ayuda::VidaUtilVencida},
    {ACC(AccRptHistoMet), "R8.3 Historial de lecturas", ayuda::Ninguno},
    {ACC(AccMetroRoto), "R8.4 Hidrómetros rotos", ayuda::Ninguno},
    {ACC(AccConsumoEstado), "R8.5 Hidrómetros por ruta, consumo y estado", ayuda::Ninguno},
    {ACC(AccPrimeraLectura), "R8.6 Hidrómetros con primera lectura", ayuda::Ninguno},
    {ACC(AccLectConsumo), "R8.7 Lecturas y consumo por ruta", ayuda::Ninguno},
    {ACC(AccRptConsRuta), "R9.1 Consumos por ruta", ayuda::ConsumosRuta},
    {ACC(AccRptConsOfic), "R9.2 Consumos por oficina", ayuda::ConsumosOficina},
    {ACC(AccBitacora), "Bitácora de sucesos del sistema", ayuda::Ninguno},
    {ACC(AccActaChequeras), "Acta de entrega de chequeras", ayuda::Ninguno},
    {ACC(AccAyuda), "A&yuda", ayuda::Contenido, "help-browser"},
    {ACC(AccAcercaDe), "A&cerca de Tornak ", ayuda::Ninguno},
    {ACC(AccChequera), "Acta de entrega de chequeras", ayuda::Ninguno},
    {ACC(AccScript), "Ejecutar Script", ayuda::Ninguno},
    {ACC(AccScript2), "Ejecutar Script2", ayuda::Ninguno},
    {ACC(AccScript3), "Ejecutar Script3", ayuda::Ninguno},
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
    sys::Help::setContext(this, ayuda::Contenido);
    sys::Help::installF1(this);

    creaCentro();
    creaAcciones();
    creaMenus();
    creaBarra();
    // Wide enough for the whole tool bar, within the screen.
    int ancho = qMax(900, ToolBar1->sizeHint().width() + 16);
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
    for (const DefAccion &d : kAcciones) {
        QAction *a = accion(QString::fromLatin1(d.nombre), QString::fromUtf8(d.texto), d.ayuda);
        if (d.icono)
            a->setIcon(icono(d.icono));
        if (d.consejo)
            a->setToolTip(QString::fromUtf8(d.consejo));
        if (d.oculta)
            a->setVisible(false);
        this->*d.miembro = a;
    }
    creaChequeos();
    creaManejadores();
}

void TfrmMain::creaChequeos()
{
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
}

// What this window does itself.
void TfrmMain::creaManejadores()
{
    setManejador(AccSalir, [this] { close(); });
    setManejador(AccAcercaDe, [this] { TfrmAcercade::Muestra(this); });
    setManejador(AccAyuda, [this] { sys::Help::showContext(ayuda::Contenido, this); });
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
                                 QStringLiteral("Usuarios del Programa"), nullptr, ayuda::Usuarios);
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
