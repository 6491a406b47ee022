// Main window: layout, menu rights, checks of the actions, status bars, exit and database reset.

#include "app/esquema.h"
#include "app/tfrmmain.h"
#include "data/datos.h"
#include "fakeprompts.h"
#include "platform/db/errors.h"
#include "platform/sys/settings.h"
#include "testdb.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <optional>

// Every test runs against the demo database held in p_ and d_, which nuevaBase replaces with a
// fresh one. Tests that change rights rows, the office flags, months or table names put them back
// before they end, so later tests still see the demo as it was built.
class TstMainWindow : public QObject
{
    Q_OBJECT

    testdb::Params p_;
    // Owned here: nuevaBase deletes it before making a new one, and cleanupTestCase deletes the
    // last one.
    TfrmDatos *d_ = nullptr;
    // Made the current directory in initTestCase, so the Server.txt the window reads is the one
    // written there; captura also saves its picture in it.
    QTemporaryDir dir_;
    // Tests read its errors, informed, asked and kinds lists and may set answer before triggering
    // an action; emplacing it in init gives each test empty lists.
    std::optional<testdb::Recorder> rec_;   // one per test function

    // A main window over a fresh demo office, shown for `tipo` (its first showing applies the rights).
    std::unique_ptr<app::TfrmMain> abre(int tipo, const QString &usuario = QStringLiteral("Administrador"))
    {
        // The global user type and the user's name are set before the window is built, so the
        // rights it applies when first shown follow them; in these tests 0 is the administrator
        // and 1 the operator.
        TipoUsuarioActual = tipo;
        d_->UsuarioActual = usuario;
        auto w = std::make_unique<app::TfrmMain>();
        w->setDatos(*d_);
        w->show();
        QCoreApplication::processEvents();   // the tool bar lays its buttons out
        return w;
    }
    // Returns the tool button the tool bar made for position i, or null when the action at i is
    // not a QWidgetAction.
    QToolButton *boton(app::TfrmMain *w, int i)
    {
        auto *wa = qobject_cast<QWidgetAction *>(w->Boton(i));
        return wa ? qobject_cast<QToolButton *>(w->ToolBar1->widgetForAction(wa)) : nullptr;
    }
    // Drops mnemonic markers so texts compare as shown: "&Archivo" becomes "Archivo".
    static QString sinAmp(QString s) { return s.remove(QLatin1Char('&')); }
    // The old data module is deleted first, then a fresh demo database named `nombre` is made and
    // a new module is opened on its host and database.
    void nuevaBase(const QString &nombre)
    {
        delete d_;
        p_ = testdb::freshDemo(nombre);
        d_ = new TfrmDatos(p_.host, nullptr, p_.database);
    }

private slots:
    // Test mode keeps QStandardPaths away from the user's real locations, and PGPORT points the
    // connection at the test server. Server.txt is written with two leading blanks and a trailing
    // newline, which servidorSinBlancos expects the window to strip.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("PGPORT", QByteArray::number(testdb::server().port));
        QVERIFY(QDir::setCurrent(dir_.path()));
        QFile f("Server.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("  " + testdb::server().host.toUtf8() + "\n");
        f.close();
        nuevaBase(QStringLiteral("tst_app_main"));
    }
    void cleanupTestCase() { delete d_; }
    void init() { rec_.emplace(); }
    void cleanup() { rec_.reset(); }

    // Server.txt holds "  host\n"; the window's Servidor must be the bare host.
    void servidorSinBlancos()
    {
        app::TfrmMain w;
        QCOMPARE(w.Servidor, testdb::server().host);
    }

    // In an empty directory the window falls back to localhost and writes it to a new Server.txt.
    // The directory is restored right after the window is built, so later tests read the
    // Server.txt in dir_ again.
    void servidorFaltanteSeCrea()
    {
        QTemporaryDir otro;
        const QString antes = QDir::currentPath();
        QDir::setCurrent(otro.path());
        app::TfrmMain w;
        QDir::setCurrent(antes);
        QCOMPARE(w.Servidor, QStringLiteral("localhost"));
        QFile f(otro.filePath("Server.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()).trimmed(), QStringLiteral("localhost"));
    }

    // Each row gives a menu index, an entry index within that menu and the entry's text without
    // its markers; the last text ends in a blank, which must match too.
    void disposicion_data()
    {
        QTest::addColumn<int>("nivel1");
        QTest::addColumn<int>("nivel2");
        QTest::addColumn<QString>("texto");
        QTest::newRow("0,0") << 0 << 0 << "Salvar Base de Datos";
        QTest::newRow("0,7") << 0 << 7 << "Inicializar Base de Datos";
        QTest::newRow("0,8") << 0 << 8 << "Salir del Programa";
        QTest::newRow("1,0") << 1 << 0 << "Definir Usuarios";
        QTest::newRow("1,9") << 1 << 9 << "Logotipo para mostrar en reportes";
        QTest::newRow("2,3") << 2 << 3 << "Foliar Recibos de Cobro";
        QTest::newRow("2,8") << 2 << 8 << "Pago de Recibos de Cobro (Caja)";
        QTest::newRow("3,0") << 3 << 0 << "Recibos de Cobro";
        QTest::newRow("3,9") << 3 << 9 << "Bitácora de sucesos del sistema";
        QTest::newRow("3,10") << 3 << 10 << "Acta de entrega de chequeras";
        QTest::newRow("4,1") << 4 << 1 << "Acerca de Tornak ";
    }
    void disposicion()
    {
        QFETCH(int, nivel1);
        QFETCH(int, nivel2);
        QFETCH(QString, texto);
        app::TfrmMain w;
        QVERIFY(w.EntradaMenu(nivel1, nivel2));
        QCOMPARE(sinAmp(w.EntradaMenu(nivel1, nivel2)->text()), texto);
    }

    // For each main menu, entry count-1 must exist and entry count must not: "Archivo" has 9
    // entries, so (0,8) exists and (0,9) is null. The three script menus have no entries, and the
    // `||` skips the first check for them.
    void disposicionCompleta()
    {
        app::TfrmMain w;
        const QStringList principales = {"Archivo", "Definiciones", "Operaciones del mes", "Reportes", "Ayuda",
                                         "Ejecutar Script", "Ejecutar Script2", "Ejecutar Script3"};
        const QList<int> entradas = {9, 10, 9, 11, 2, 0, 0, 0};
        for (int i = 0; i < principales.size(); ++i) {
            QCOMPARE(sinAmp(w.MenuPrincipal(i)->text()), principales.at(i));
            QVERIFY(w.EntradaMenu(i, entradas.at(i) - 1) || entradas.at(i) == 0);
            QVERIFY(!w.EntradaMenu(i, entradas.at(i)));
        }
        QVERIFY(!w.MenuPrincipal(8));

        // Tool bar: 32 positions, dividers counted.
        QCOMPARE(w.BotonCount(), 32);
        // The dividers sit at 8, 18, 28 and 30, so 28 of the 32 positions are buttons.
        for (int i = 0; i < 32; ++i)
            QCOMPARE(w.Boton(i)->isSeparator(), i == 8 || i == 18 || i == 28 || i == 30);
        // Each pair is a position and the action its tool button must carry as its default action.
        const QList<QPair<int, QAction *>> acciones = {
            {0, w.AccSalvar},      {7, w.AccInicializaBD}, {9, w.AccDefUsuarios}, {10, w.AccOfic},
            {12, w.AccRuta},       {16, w.AccMetro_Tarifas}, {17, w.AccMetroRotura}, {19, w.AccContrato},
            {22, w.AccFoliar},     {25, w.AccCancelacion}, {26, w.AccCambiaRuta}, {27, w.AccPagoCajero},
            {29, w.AccAyuda},      {31, w.AccSalir}};
        for (const auto &a : acciones)
            QCOMPARE(boton(&w, a.first)->defaultAction(), a.second);
        // These three buttons have no action in the list above, so they are checked by their tool
        // tips.
        QCOMPARE(boton(&w, 11)->toolTip(), QStringLiteral("Carga Inicial de la Base de Datos"));
        QCOMPARE(boton(&w, 5)->toolTip(), QStringLiteral("Importar lecturas de los metros contadores"));
        QCOMPARE(boton(&w, 26)->toolTip(), QStringLiteral("Cambia ruta de los contratos"));
        // Each button shows its own picture of the icon theme carried in the resources.
        QSet<QByteArray> dibujos;
        // The raw pixel bytes of each button's 48×48 picture go into a set; two buttons with
        // identical pictures would collapse into one entry.
        for (int i = 0; i < 32; ++i) {
            if (w.Boton(i)->isSeparator())
                continue;
            const QIcon ic = boton(&w, i)->icon();
            QVERIFY2(ic.availableSizes().contains(QSize(48, 48)), qPrintable(boton(&w, i)->toolTip()));
            const QImage img = ic.pixmap(48, 48).toImage();
            dibujos.insert(QByteArray(reinterpret_cast<const char *>(img.constBits()), int(img.sizeInBytes())));
        }
        // 28 is the 32 positions less the 4 dividers, so no two buttons share a picture.
        QCOMPARE(dibujos.size(), 28);

        // What works now is enabled; windows of later work stay disabled.
        for (QAction *a : {w.AccSalir, w.AccAyuda, w.AccAcercaDe, w.AccInicializaBD})
            QVERIFY(a->isEnabled());
        // These actions must be disabled.
        for (QAction *a : {w.AccFoliar, w.AccSalvar, w.AccRuta, w.AccRpt3})
            QVERIFY(!a->isEnabled());
        // The menu entry (2,3), "Foliar Recibos de Cobro", must be disabled as well.
        QVERIFY(!w.EntradaMenu(2, 3)->isEnabled());
        // The title ends with the version string.
        QCOMPARE(w.windowTitle(), "Vestu - Oficinas de Cobro - Sector Residencial " + sys::versionString());
    }

    // si is stored as text, '0' or '1', in the rights row.
    void derechosDelEjemplo_data()
    {
        QTest::addColumn<QString>("si");
        QTest::newRow("si 0 oculta") << "0";
        QTest::newRow("si 1 deja") << "1";
    }
    // Sets the operator type's rights row for entry (2,3) and button 22, then opens as operator.
    // The menu entry, the tool bar position and its tool button must all follow that row, without
    // error.
    void derechosDelEjemplo()
    {
        QFETCH(QString, si);
        testdb::exec(p_, "update tipo_usuario_opciones set si = '" + si +
                             "' where idtipo = '1' and nivel1 = 2 and nivel2 = 3 and boton = 22");
        auto w = abre(1, "operador");
        QVERIFY(rec_->errors.isEmpty());
        const bool visible = si == "1";
        QCOMPARE(w->EntradaMenu(2, 3)->isVisible(), visible);
        QCOMPARE(w->Boton(22)->isVisible(), visible);
        QCOMPARE(boton(w.get(), 22)->isVisible(), visible);
        // Neighbours untouched.
        QVERIFY(w->EntradaMenu(2, 2)->isVisible());
        QVERIFY(w->Boton(21)->isVisible());
        // All of the operator's rows for entry (2,3) are set back to '1' for later tests.
        testdb::exec(p_, "update tipo_usuario_opciones set si = '1' where idtipo = '1' and nivel1 = 2 and nivel2 = 3");
    }

    // The inner loop walks each menu's entries until EntradaMenu returns null; the five menus with
    // entries are 0 to 4.
    void derechosPorTipo()
    {
        // The demo's operator type may not use (0,1) (0,7) (1,0) (1,2) (2,6); the administrator may use all.
        const QList<QPair<int, int>> ocultas = {{0, 1}, {0, 7}, {1, 0}, {1, 2}, {2, 6}};
        const QList<int> botones = {1, 7, 9, 25};
        auto op = abre(1, "operador");
        auto adm = abre(0);
        for (int n1 = 0; n1 < 5; ++n1)
            for (int n2 = 0; op->EntradaMenu(n1, n2); ++n2) {
                // Entries (1,7) and (2,8) stay hidden for both types, whatever the rights say.
                const bool fija = (n1 == 1 && n2 == 7) || (n1 == 2 && n2 == 8);
                QCOMPARE(op->EntradaMenu(n1, n2)->isVisible(), !fija && !ocultas.contains({n1, n2}));
                QCOMPARE(adm->EntradaMenu(n1, n2)->isVisible(), !fija);
            }
        for (int b = 0; b < 32; ++b) {
            // Buttons 16 and 27 stay hidden for both types.
            const bool fija = b == 16 || b == 27;
            QCOMPARE(op->Boton(b)->isVisible(), !fija && !botones.contains(b));
            QCOMPARE(adm->Boton(b)->isVisible(), !fija);
        }
    }

    // The added rows use idopcion 100 to 102, so the delete at the end removes only them. rec_
    // must stay empty, so opening with them reports no error.
    void entradasOcultasNuncaSeMuestran()
    {
        // Rights rows that allow them change nothing; nor do rows pointing outside the menus.
        testdb::exec(p_, "insert into tipo_usuario_opciones values ('0', 100, 5, 0, 27, '1'), "
                         "('0', 101, 1, 7, 16, '1'), ('0', 102, 9, 40, 99, '0')");
        auto w = abre(0);
        QVERIFY(rec_->errors.isEmpty());
        // Menus 5 to 7 are the script menus, which have no entries.
        for (int i = 5; i <= 7; ++i)
            QVERIFY(!w->MenuPrincipal(i)->isVisible());
        QVERIFY(!w->EntradaMenu(1, 7)->isVisible());
        QVERIFY(!w->EntradaMenu(2, 8)->isVisible());
        QVERIFY(!w->Boton(16)->isVisible());
        QVERIFY(!w->Boton(27)->isVisible());
        QVERIFY(!boton(w.get(), 27)->isVisible());
        testdb::exec(p_, "delete from tipo_usuario_opciones where idopcion >= 100");
    }

    // The tariffs message is the shared one with its last character, the full stop, removed by
    // chopped(1).
    void soloAdministrador_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("mensaje");
        const QString m = "Para ejecutar esta operación debe ser Administrador del Sistema.";
        QTest::newRow("usuarios, operador") << "AccDefUsuarios" << 1 << m;
        QTest::newRow("usuarios, administrador") << "AccDefUsuarios" << 0 << "";
        QTest::newRow("cancelación, operador") << "AccCancelacion" << 1 << m;
        QTest::newRow("cancelación, administrador") << "AccCancelacion" << 0 << "";
        QTest::newRow("tarifas, operador") << "AccMetro_Tarifas" << 1 << m.chopped(1);
        QTest::newRow("tarifas, administrador") << "AccMetro_Tarifas" << 0 << "";
    }
    // setManejador swaps the window the action would open for a counter, so the test sees whether
    // the action got past its check: with a message the counter stays 0, without one it reaches 1.
    void soloAdministrador()
    {
        QFETCH(QString, accion);
        QFETCH(int, tipo);
        QFETCH(QString, mensaje);
        auto w = abre(tipo);
        auto *a = w->findChild<QAction *>(accion);
        QVERIFY(a);
        int abierta = 0;
        w->setManejador(a, [&] { ++abierta; });
        a->trigger();
        QCOMPARE(rec_->informed, mensaje.isEmpty() ? QStringList() : QStringList{mensaje});
        QCOMPARE(abierta, mensaje.isEmpty() ? 1 : 0);
    }

    // Contracts are refused once the office is pre-folioed; report R2.2 is refused until it is.
    void estadoDelMes_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<bool>("prefoliada");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("contratos antes") << "AccContrato" << false << "";
        QTest::newRow("contratos después")
            << "AccContrato" << true << "No se pueden hacer modificaciones hasta que inicialice el mes.";
        QTest::newRow("R2.2 antes") << "AccRpt7" << false
                                    << "Este Reporte sólo se muestra después de PreFoliar la Oficina.";
        QTest::newRow("R2.2 después") << "AccRpt7" << true << "";
    }
    // The flag is reset to false at the end so later tests start from a not pre-folioed office.
    void estadoDelMes()
    {
        QFETCH(QString, accion);
        QFETCH(bool, prefoliada);
        QFETCH(QString, mensaje);
        auto w = abre(0);
        // The flag is read afresh: changed after the window was shown.
        testdb::exec(p_, QStringLiteral("update oficina set prefoliada = %1").arg(prefoliada ? "true" : "false"));
        auto *a = w->findChild<QAction *>(accion);
        int abierta = 0;
        w->setManejador(a, [&] { ++abierta; });
        a->trigger();
        QCOMPARE(rec_->informed, mensaje.isEmpty() ? QStringList() : QStringList{mensaje});
        QCOMPARE(abierta, mensaje.isEmpty() ? 1 : 0);
        testdb::exec(p_, "update oficina set prefoliada = false");
    }

    // The actions that read the month, office and service data again first: a month another clerk
    // opened meanwhile is the work month once their window opens; the others leave the data alone.
    void refrescaAntes_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<bool>("refresca");
        for (const char *a : {"AccContrato", "AccPagoAdel", "AccEntrega", "AccPago", "AccCancelacion", "AccPagoCaja",
                              "AccPagoCajero"})
            QTest::newRow(a) << a << true;
        for (const char *a : {"AccRuta", "AccPreFoliar", "AccFoliar", "AccDefUsuarios"})
            QTest::newRow(a) << a << false;
    }
    // After the window is open, a month row is added with id max+1, so refreshing actions see it:
    // with mes 5 the handler reads 6, the others still read 5. This relies on IdMesAnoActual being
    // the highest id, as barrasDeEstado checks.
    void refrescaAntes()
    {
        QFETCH(QString, accion);
        QFETCH(bool, refresca);
        auto w = abre(0);
        const int mes = IdMesAnoActual;
        QVERIFY(mes > 0);
        // The row is marked by its ano value, so the delete below removes only this row.
        testdb::exec(p_, "insert into mesano (idmesano, idmes, ano) select max(idmesano) + 1, 1, '2099' from mesano");
        auto *a = w->findChild<QAction *>(accion);
        QVERIFY(a);
        int abierta = 0;
        int mesAlAbrir = 0;
        w->setManejador(a, [&] {
            ++abierta;
            mesAlAbrir = IdMesAnoActual;
        });
        a->trigger();
        testdb::exec(p_, "delete from mesano where ano = '2099'");
        // Deleting the row and refreshing put IdMesAnoActual back for later tests; mesAlAbrir was
        // already captured in the handler.
        w->RefrescaDatos();
        QCOMPARE(abierta, 1);
        QCOMPARE(mesAlAbrir, refresca ? mes + 1 : mes);
        QVERIFY(rec_->informed.isEmpty());
    }

    // Each expected panel text is built by SQL from the office and latest month rows, so the test
    // follows whatever the demo holds; the server name is shown upper-case.
    void barrasDeEstado()
    {
        auto w = abre(1, "operador");
        const QString mes = testdb::value(p_, "select m.mes || '/' || a.ano from mesano a join meses m using (idmes) "
                                              "order by idmesano desc limit 1");
        QCOMPARE(w->BarraEstado1->panel(0), testdb::value(p_, "select 'UEB: ' || ueb || '        Oficina: ' || "
                                                              "idoficina from oficina"));
        QCOMPARE(w->BarraEstado1->panel(1), "Municipio: " + testdb::value(p_, "select municipio from oficina"));
        QCOMPARE(w->BarraEstado2->panel(0), "Mes de Trabajo: " + mes);
        QCOMPARE(w->BarraEstado2->panel(1),
                 "Servidor: " + testdb::server().host.toUpper() + QStringLiteral("    Usuario: operador"));
        QCOMPARE(IdMesAnoActual, testdb::value(p_, "select max(idmesano) from mesano").toInt());
    }

    void salir_data()
    {
        QTest::addColumn<bool>("fallaAuditoria");
        QTest::newRow("normal") << false;
        QTest::newRow("auditoría falla") << true;
    }
    // The settings store is cleared first, so the version read back can only come from this exit.
    // Renaming the audit table makes the exit's audit insert fail, and it is renamed back right
    // after the trigger.
    void salir()
    {
        QFETCH(bool, fallaAuditoria);
        QSettings(QStringLiteral("Kalnor"), QStringLiteral("Pelvan.exe")).clear();
        auto w = abre(0);
        const int antes = testdb::value(p_, "select count(*) from usuario_bitacora where accion = 'Salir'").toInt();
        if (fallaAuditoria)
            testdb::exec(p_, "alter table usuario_bitacora rename to usuario_bitacora_x");
        w->AccSalir->trigger();
        if (fallaAuditoria)
            testdb::exec(p_, "alter table usuario_bitacora_x rename to usuario_bitacora");

        // The window closes and the version is written even when the audit row fails.
        QVERIFY(!w->isVisible());
        // Even with the audit failing, the window hides and the version is written; only one error
        // is reported, and the 'Salir' count rises only when the table was there.
        QCOMPARE(sys::readVersionRecord(), sys::versionText());
        QCOMPARE(rec_->errors.size(), fallaAuditoria ? 1 : 0);
        QCOMPARE(testdb::value(p_, "select count(*) from usuario_bitacora where accion = 'Salir' and "
                                   "detalles = 'Termina sesión'")
                     .toInt(),
                 antes + (fallaAuditoria ? 0 : 1));
    }

    // Closing the window directly must act like the exit action: close() returns true, one 'Salir'
    // row is added and the version is written.
    void cierreConLaCajaEsIgual()
    {
        QSettings(QStringLiteral("Kalnor"), QStringLiteral("Pelvan.exe")).clear();
        auto w = abre(0);
        const int antes = testdb::value(p_, "select count(*) from usuario_bitacora where accion = 'Salir'").toInt();
        QVERIFY(w->close());
        QCOMPARE(testdb::value(p_, "select count(*) from usuario_bitacora where accion = 'Salir'").toInt(), antes + 1);
        QCOMPARE(sys::readVersionRecord(), sys::versionText());
    }

    // Runs on a fresh base. Renaming tipometro, the last table of the list, makes the reset fail
    // after the earlier tables were emptied. The four counts and both flags must be unchanged, so
    // the emptying is undone as a whole, and exactly one 'Inicializa BD' audit row exists.
    void inicializaFallaDeshaceTodo()
    {
        nuevaBase(QStringLiteral("tst_app_main_reset1"));
        testdb::exec(p_, "update oficina set prefoliada = true, foliada = true");
        const QString cuentas = "select (select count(*) from recibo) || '/' || (select count(*) from contrato) || '/' "
                                "|| (select count(*) from pagoadel_contrato) || '/' || (select count(*) from mesano)";
        const QString antes = testdb::value(p_, cuentas);
        // The last table of the list cannot be emptied.
        testdb::exec(p_, "alter table tipometro rename to tipometro_x");
        auto w = abre(0);
        w->AccInicializaBD->trigger();
        testdb::exec(p_, "alter table tipometro_x rename to tipometro");

        QCOMPARE(rec_->informed, QStringList{QStringLiteral("Ocurrió error al eliminar datos de la base de datos.")});
        QCOMPARE(rec_->errors.size(), 1);
        QCOMPARE(testdb::value(p_, cuentas), antes);
        QCOMPARE(testdb::value(p_, "select prefoliada::text || foliada::text from oficina"), QStringLiteral("truetrue"));
        QCOMPARE(testdb::value(p_, "select count(*) from usuario_bitacora where accion = 'Inicializa BD'"),
                 QStringLiteral("1"));
    }

    // Detail rows are added under headers numbered 1000, so emptying must remove lines along with
    // their headers. The kept tables are counted before the reset; they must be unchanged and
    // non-empty, so their equality is not vacuous.
    void inicializaDejaLoQueSeConserva()
    {
        nuevaBase(QStringLiteral("tst_app_main_reset2"));
        testdb::exec(p_, "update oficina set prefoliada = true, foliada = true");
        // Lines of documents must go with their headers.
        testdb::exec(p_, "insert into recibo_pago (idvalepagorec) values (1000); insert into recibo_pago_d values (1000, 1); "
                         "insert into recibo_entrega (idactaentrega) values (1000); "
                         "insert into recibo_entrega_d values (1000, 1); "
                         "insert into recibo_cancelacion (idcancelacion) values (1000); "
                         "insert into recibo_cancelacion_d values (1000, 1)");
        const QStringList conservadas = {"oficina", "meses", "servicio", "metro_tarifas", "metro_causas",
                                         "usuario", "usuario_claves", "tipousuario", "tipo_usuario_opciones"};
        QMap<QString, QString> antes;
        for (const QString &t : conservadas)
            antes[t] = testdb::value(p_, "select count(*) from " + t);
        auto w = abre(1, "operador");   // not limited to administrators
        w->AccInicializaBD->trigger();

        // The confirmation must be the last question asked, with the exact text, trailing blank
        // included.
        QVERIFY(!rec_->asked.isEmpty());
        QCOMPARE(rec_->asked.constLast(), QStringLiteral("Antes de Inicializar la Base de Datos se recomienda hacer "
                                                         "una Salva de Datos. ¿Desea Continuar? "));
        QVERIFY(rec_->errors.isEmpty());
        QCOMPARE(rec_->informed, QStringList{QStringLiteral("Proceso Terminado.")});
        QCOMPARE(rec_->kinds, QList<sys::Prompts::Kind>{sys::Prompts::Kind::Information});
        // Each table of the list must count 0; the name is appended so a failure shows which table
        // still holds rows.
        for (const QString &t : app::TablasInicializaBD())
            QCOMPARE(testdb::value(p_, "select count(*) from " + t) + " " + t, "0 " + t);
        for (const QString &t : conservadas) {
            QCOMPARE(testdb::value(p_, "select count(*) from " + t), antes[t]);
            QVERIFY2(antes[t].toInt() > 0, qPrintable(t));
        }
        QCOMPARE(testdb::value(p_, "select prefoliada::text || foliada::text from oficina"),
                 QStringLiteral("falsefalse"));
        QCOMPARE(testdb::value(p_, "select count(*) from usuario_bitacora where accion = 'Inicializa BD' and "
                                   "detalles = 'Inicializó la Base de Datos'"),
                 QStringLiteral("1"));
        // After the reset there is no work month: the global is 0 and the status panel shows the
        // label alone.
        QCOMPARE(IdMesAnoActual, 0);
        QCOMPARE(w->BarraEstado2->panel(0), QStringLiteral("Mes de Trabajo: "));
        // The list carries the mixed-case name, while the count queries use lower case; PostgreSQL
        // folds unquoted names, so both reach the same table.
        QVERIFY(app::TablasInicializaBD().contains("PagoAdel_Contrato"));
    }

    // Answering no to the confirmation leaves everything as it was: no message and no new audit
    // row.
    void inicializaSinConfirmarNoHaceNada()
    {
        rec_->answer = false;
        auto w = abre(0);
        const QString antes = testdb::value(p_, "select count(*) from usuario_bitacora");
        w->AccInicializaBD->trigger();
        QVERIFY(rec_->informed.isEmpty());
        QCOMPARE(testdb::value(p_, "select count(*) from usuario_bitacora"), antes);
    }

    // The window is resized and given 50 ms so the layout settles before it is grabbed and saved
    // into dir_.
    void captura()
    {
        nuevaBase(QStringLiteral("tst_app_main_captura"));
        auto w = abre(0);
        w->resize(1000, 640);
        QTest::qWait(50);
        const QImage img = w->grab().toImage();
        QVERIFY(!img.isNull());
        const QString ruta = dir_.filePath(QStringLiteral("tornak_main.png"));
        QVERIFY(img.save(ruta));
        // The status texts fit their panels.
        for (app::BarraEstado *b : {w->BarraEstado1, w->BarraEstado2})
            for (int i = 0; i < b->panelCount(); ++i)
                QVERIFY2(b->panelLabel(i)->width() >= b->panelLabel(i)->sizeHint().width() ||
                             i == b->panelCount() - 1,
                         qPrintable(b->panel(i)));
    }
};

// Builds the QApplication the windows need and runs the private slots in the order they are
// declared.
QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
