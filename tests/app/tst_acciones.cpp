// The main window's actions open the windows of the other rooms.

#include "app/acciones.h"
#include "app/tfrmmain.h"
#include "billing/contracts/tfrmedcontratos.h"
#include "billing/contracts/tfrmselecmesesanoscont1.h"
#include "collection/tfrmbasemostrar1.h"
#include "data/datos.h"
#include "fakeprompts.h"
#include "forms/catalogs/tfrmrutacont.h"
#include "forms/catalogs/tfrmtarifas.h"
#include "forms/tfrmbaseedita.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/errors.h"
#include "platform/report/printer.h"
#include "platform/report/textexport.h"
#include "reports/tfrmprevrpt.h"
#include "reports/tfrmselecrutamesano.h"
#include "testdb.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// Watches the program's preview windows while it lives: the text of the last one shown, and that
// window, closed at once unless `cierra` is false.
class VistasPrevias : public QObject
{
public:
    explicit VistasPrevias(bool cierra = true) : cierra_(cierra) { qApp->installEventFilter(this); }
    ~VistasPrevias() override { qApp->removeEventFilter(this); }

    QString impreso;
    QPointer<QWidget> vista;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = e->type() == QEvent::Show ? qobject_cast<reports::TfrmPrevRpt *>(o) : nullptr;
        if (w && w != vista) {
            vista = w;
            impreso = rpt::exportLines(w->reportPrinter()->pages()).join('\n');
            if (cierra_)
                QTimer::singleShot(0, w, &QWidget::close);
        }
        return false;
    }

private:
    bool cierra_;
};

} // namespace

class TstAcciones : public QObject
{
    Q_OBJECT

    TfrmDatos *d_ = nullptr;
    QTemporaryDir dir_;
    std::optional<testdb::Recorder> rec_;   // one per test function

    // Runs `accion` and returns the caption of the modal window it opened (closed right away);
    // `clase` gets that window's class.
    QString abreYCierra(const std::function<void()> &accion, QString *clase = nullptr)
    {
        QString titulo;
        QTimer::singleShot(0, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                titulo = w->windowTitle();
                if (clase)
                    *clase = QString::fromLatin1(w->metaObject()->className());
                w->close();
            }
        });
        accion();
        return titulo;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(testdb::programFolder(dir_.path()));
        const testdb::Params p = testdb::freshDemo(QStringLiteral("tst_app_acciones"));
        d_ = new TfrmDatos(p.host, nullptr, p.database);
        TipoUsuarioActual = 0;
    }
    void cleanupTestCase() { delete d_; }
    void init() { rec_.emplace(); }
    void cleanup() { rec_.reset(); }

    void catalogsOpenTheirBrowseWindows_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("rutas") << "AccRuta" << "Rutas de la Oficina";
        QTest::newRow("lectores") << "AccLector" << "Lectores Cobradores de la Oficina";
        QTest::newRow("tipos") << "AccTipoMetro" << "Tipos de Metro Contadores.";
        QTest::newRow("directivos") << "AccDirectivo" << "Directivos de la Oficina";
        QTest::newRow("tarifas") << "AccMetro_Tarifas" << "Tarifas Sistema Metrado";
        QTest::newRow("entregas") << "AccEntrega" << "Entrega de Recibos";
        QTest::newRow("pagos") << "AccPago" << "Pago de Recibos de Cobro";
        QTest::newRow("cancelaciones") << "AccCancelacion" << "Cancelación de Recibos de Cobro";
        QTest::newRow("pagos adelantados") << "AccPagoAdel" << "Pagos Adelantados";
        QTest::newRow("cajero (oculta)") << "AccPagoCajero" << "Pago de Recibos de Cobro (Cajero)";
        QTest::newRow("caja (oculta)") << "AccPagoCaja" << "Pago de Recibos de Cobro (Caja)";
    }
    void catalogsOpenTheirBrowseWindows()
    {
        QFETCH(QString, accion);
        QFETCH(QString, titulo);
        app::TfrmMain w;
        new app::Acciones(w, *d_);
        auto *a = w.findChild<QAction *>(accion);
        QVERIFY(a);
        // The cash-desk entries stay hidden (the main window's tests); shown here to reach their windows.
        if (QByteArray(QTest::currentDataTag()).endsWith("(oculta)"))
            a->setVisible(true);
        QVERIFY(a->isEnabled());
        QCOMPARE(abreYCierra([a] { a->trigger(); }), titulo);
        QVERIFY(rec_->messages.isEmpty());
    }

    // Each action opens its own window, not just some modal window.
    void windowsOfTheirOwn_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<QString>("clase");
        QTest::newRow("broken-meter causes") << "AccMetroRotura" << "forms::TCausas";
        QTest::newRow("logo") << "AccLogo" << "forms::TfrmLogo";
        QTest::newRow("contracts by route") << "AccContrato" << "forms::TfrmRutaCont";
        QTest::newRow("reading sheets") << "AccExportarLeer" << "billing::TfrmExportaLectura";
        QTest::newRow("readings import") << "AccImportarLecturas" << "billing::TfrmImportaLectura";
        QTest::newRow("route change") << "AccCambiaRuta" << "billing::TCRuta";
        QTest::newRow("office record") << "AccOfic" << "billing::TfrmEdOfic";
        QTest::newRow("work month") << "AccMesAno" << "billing::TfrmMesAno";
    }
    void windowsOfTheirOwn()
    {
        QFETCH(QString, accion);
        QFETCH(QString, clase);
        app::TfrmMain w;
        new app::Acciones(w, *d_);
        auto *a = w.findChild<QAction *>(accion);
        QVERIFY(a);
        QString abierta;
        QVERIFY(!abreYCierra([a] { a->trigger(); }, &abierta).isEmpty());
        QCOMPARE(abierta, clase);
        QVERIFY(!d_->Ruta->isOpen());   // closed again after the routes window
        QVERIFY(rec_->messages.isEmpty());
    }

    // The report entries: a dialog for the reports that ask for a choice, the report's preview for
    // those that run directly.
    void reportEntries_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<QString>("dialogo");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("R1.4") << "AccRecibosMet" << ""
                              << "LISTADO DE CONTRATOS A FACTURAR METRADOS ORDENADOS POR RUTA E IMPORTE";
        QTest::newRow("R1.5") << "AccRpt15" << "Selección de Datos" << "";
        QTest::newRow("R1.6") << "AccRpt16R" << "Selección de Datos" << "";
        QTest::newRow("R1.7") << "AccRpt17R" << "Selección de Datos" << "";
        QTest::newRow("R4.2") << "AccRpt9R" << ""
                              << "R-4.2 SALDO POR RUTAS EN LA CUENTA DE COBROS ANTICIPADOS AL CIERRE DEL MES";
        QTest::newRow("R5.1") << "AccRpt12" << "" << "R-5.1 ESTADO OFICINA DE LAS CUENTAS POR COBRAR POR EDADES POR RUTAS";
        QTest::newRow("R7.3") << "AccRelPago" << "Seleccion de  Datos" << "";
        QTest::newRow("R7.4") << "AccRelEntrega" << "Selección de Datos" << "";
        QTest::newRow("R7.5") << "AccDeposito" << "Selección de Datos" << "";
        QTest::newRow("R8.1") << "AccRpt21" << "" << "R-8.1 HIDRÓMETROS INSTALADOS POR TIPOS EN EL SECTOR RESIDENCIAL";
        QTest::newRow("R8.2") << "AccRpt22" << "" << "1.4- Hidrómetros con vida útil vencida";
        QTest::newRow("R8.4") << "AccMetroRoto" << "" << "R8.4 Hidrómetros Rotos";
        QTest::newRow("R8.5") << "AccConsumoEstado" << "" << "Hidrómetros Instalados por Ruta (Consumo/Estado)";
        QTest::newRow("R8.6") << "AccPrimeraLectura" << "" << "R8.6 Hidrómetros con Primera Lectura";
        QTest::newRow("R8.7") << "AccLectConsumo" << "Lecturas y Consumo por Ruta y Contrato" << "";
        QTest::newRow("R9.2") << "AccRptConsOfic" << "" << "R-9.2 INFORME DE CONSUMOS CLIENTES METRADOS POR OFICINA";
        QTest::newRow("acta") << "AccActaChequeras" << "" << "ACTA DE ENTREGA DE CHEQUERAS";
    }
    void reportEntries()
    {
        QFETCH(QString, accion);
        QFETCH(QString, dialogo);
        QFETCH(QString, titulo);
        app::TfrmMain w;
        new app::Acciones(w, *d_);
        VistasPrevias vistas;
        auto *a = w.findChild<QAction *>(accion);
        QVERIFY(a && a->isEnabled());
        QCOMPARE(abreYCierra([a] { a->trigger(); }), dialogo);
        const QString &impreso = vistas.impreso;
        QVERIFY2(impreso.contains(titulo) && (titulo.isEmpty() != !impreso.isEmpty()), qPrintable(impreso));
        QVERIFY2(rec_->messages.isEmpty(), qPrintable(rec_->messages.join('\n')));
    }

    // The dialogs kept with their report windows are made at start: a month opened later is not in
    // the lists they filled then.
    void startDialogsKeepTheStartLists()
    {
        app::TfrmMain w;
        new app::Acciones(w, *d_);
        const int meses = d_->MesAno->recordCount();
        d_->Conec->exec(QStringLiteral("INSERT INTO mesano (idmesano, idmes, ano) "
                                       "SELECT max(idmesano) + 1, 1, '2099' FROM mesano"));
        d_->MesAno->refresh();
        QCOMPARE(d_->MesAno->recordCount(), meses + 1);
        int listados = -1;
        QTimer::singleShot(0, [&] {
            if (auto *dlg = qobject_cast<reports::TfrmSelecRutaMesAno *>(QApplication::activeModalWidget())) {
                listados = dlg->CB2->count();
                dlg->close();
            }
        });
        w.findChild<QAction *>(QStringLiteral("AccRpt16R"))->trigger();
        d_->Conec->exec(QStringLiteral("DELETE FROM mesano WHERE ano = '2099'"));
        d_->MesAno->refresh();
        QCOMPARE(listados, meses);
    }

    // A window kept for the run opened a preview and was closed while the preview stays open: its
    // entry brings it back, modal, every time (not a second modal loop that Qt refuses silently).
    void keptWindowComesBackWhilePreviewOpen_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<QString>("boton");   // opens the preview: its text or its name
        QTest::newRow("selection dialog of R1.5") << "AccRpt15" << "Aceptar";
        QTest::newRow("audit viewer") << "AccBitacora" << "Ver reporte";
        QTest::newRow("readings import") << "AccImportarLecturas" << "Mostrar errores";
        // The lists print their grid.
        QTest::newRow("routes") << "AccRuta" << "btnImprimir";
        QTest::newRow("readers") << "AccLector" << "btnImprimir";
        QTest::newRow("deliveries") << "AccEntrega" << "btnImprimir";
        QTest::newRow("payments") << "AccPago" << "btnImprimir";
        QTest::newRow("users") << "AccDefUsuarios" << "btnImprimir";
    }
    void keptWindowComesBackWhilePreviewOpen()
    {
        QFETCH(QString, accion);
        QFETCH(QString, boton);
        app::TfrmMain w;
        new app::Acciones(w, *d_);
        VistasPrevias vistas(false);
        QPointer<QWidget> &vista = vistas.vista;
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Recursive call")));
        auto *a = w.findChild<QAction *>(accion);
        QVERIFY(a && a->isEnabled());
        QPointer<QWidget> ventana;
        int vueltas = 0;
        // What a list's entry does once the list closes (the routes dataset closed, the line window
        // freed) waits until it closes for good: the list that came back still has them.
        auto listaEntera = [&] {
            auto *lista = qobject_cast<forms::TfrmBaseMostrar *>(ventana);
            auto *documentos = qobject_cast<collection::TfrmBaseMostrar1 *>(ventana);
            return !lista || (lista->DataSource->dataset()->isOpen() && (!documentos || documentos->frmDetalles()));
        };
        bool entera = true;
        // Inside the preview's wait: the clerk closes the window and asks for it again, twice.
        std::function<void()> vuelve = [&] {
            ventana->close();
            QTimer::singleShot(0, [&] {
                entera = entera && listaEntera();
                if (QApplication::activeModalWidget() == ventana && ventana->isVisible())
                    ++vueltas;
                if (vueltas < 2 && ventana->isVisible()) {
                    QTimer::singleShot(0, vuelve);
                    return;
                }
                vista->close();
            });
            a->trigger();
        };
        QTimer::singleShot(0, [&] {
            ventana = QApplication::activeModalWidget();
            QVERIFY(ventana);
            QAbstractButton *abre = nullptr;
            for (QAbstractButton *b : ventana->findChildren<QAbstractButton *>())
                if (b->text().remove(QLatin1Char('&')) == boton || b->objectName() == boton)
                    abre = b;
            QVERIFY(abre);
            QTimer::singleShot(0, vuelve);
            abre->click();   // returns once the preview closes
        });
        a->trigger();
        QCOMPARE(vueltas, 2);
        QVERIFY(entera);
        QVERIFY(!vista);
        // The preview closed first: the window stays, modal, until the clerk closes it.
        QVERIFY(ventana->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), ventana.data());
        QVERIFY(listaEntera());
        ventana->close();
        QVERIFY(!QGuiApplication::modalWindow());   // nothing left blocking the main window
        if (accion == QLatin1String("AccRuta"))
            QVERIFY(!d_->Ruta->isOpen());
        if (auto *documentos = qobject_cast<collection::TfrmBaseMostrar1 *>(ventana))
            QVERIFY(!documentos->frmDetalles());
        // Once all is closed the entry opens it as before.
        QCOMPARE(abreYCierra([a] { a->trigger(); }), ventana->windowTitle());
        QVERIFY2(rec_->messages.isEmpty(), qPrintable(rec_->messages.join('\n')));
    }

    // The reading history asked for from the contract editor runs with the actions' report context:
    // the office header, in the program's preview window.
    void contractHistoryTakesTheActionsContext()
    {
        app::TfrmMain w;
        new app::Acciones(w, *d_);
        VistasPrevias vistas;
        QStringList abiertas;   // each window of the way, once
        QObject vigia;
        // Down the modal windows one at a time: routes, their contracts, the editor, the history;
        // each is closed once it is on top again.
        std::function<void()> paso = [&] {
            QTimer::singleShot(10, &vigia, paso);
            QWidget *m = QApplication::activeModalWidget();
            if (!m)
                return;
            const QString clase = QString::fromLatin1(m->metaObject()->className());
            if (abiertas.contains(clase)) {
                m->close();
                return;
            }
            abiertas << clase;
            if (auto *rutas = qobject_cast<forms::TfrmRutaCont *>(m))
                rutas->BitBtn3->click();
            else if (auto *contratos = qobject_cast<forms::TfrmBaseMostrar *>(m))
                contratos->btnEditar->click();
            else if (auto *editor = qobject_cast<billing::TfrmEdContratos *>(m))
                editor->BitBtn1Click();
            else if (auto *historia = qobject_cast<billing::TfrmSelecMesesAnosCont1 *>(m))
                historia->BitBtn1->click();
        };
        QTimer::singleShot(0, &vigia, paso);
        w.AccContrato->trigger();
        const QString oficina = d_->Conec->value(QStringLiteral("select idoficina from oficina")).trimmed();
        QVERIFY2(vistas.impreso.contains(QStringLiteral("R-8.3 Histórico del Sistema Metrado")), qPrintable(vistas.impreso));
        QVERIFY2(vistas.impreso.simplified().contains(QStringLiteral("Oficina: ") + oficina), qPrintable(vistas.impreso));
        QCOMPARE(abiertas, (QStringList{"forms::TfrmRutaCont", "forms::TfrmBaseMostrar", "billing::TfrmEdContratos",
                                        "billing::TfrmSelecMesesAnosCont1"}));
        QVERIFY2(rec_->messages.isEmpty(), qPrintable(rec_->messages.join('\n')));
    }

    void backupAndExportActions()
    {
        app::TfrmMain w;
        new app::Acciones(w, *d_);
        for (QAction *a : {w.AccSalvar, w.AccRestaurar, w.AccExportarFoliar, w.AccExportarConsolidado, w.AccExportarTodo})
            QVERIFY(a->isEnabled());
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        // The demo office is reading its month: no export for the folio yet.
        w.AccExportarFoliar->trigger();
        w.AccExportarTodo->trigger();
        QCOMPARE(fake.messages, QStringList(2, QStringLiteral("La Oficina aún no ha sido PreFoliada.")));
        // A restore answered No does nothing.
        fake.answers << false;
        w.AccRestaurar->trigger();
        QCOMPARE(fake.questions.size(), 1);
        QVERIFY(fake.fileRequests.isEmpty());
        QVERIFY(d_->Conec->isOpen());
        QVERIFY(rec_->messages.isEmpty());
    }

    void billingMonthActions()
    {
        app::TfrmMain w;
        new app::Acciones(w, *d_);
        QVERIFY(!abreYCierra([&] { w.AccOfic->trigger(); }).isEmpty());
        QVERIFY(!abreYCierra([&] { w.AccMesAno->trigger(); }).isEmpty());

        // The pre-folio asks first; No changes nothing and writes no audit row.
        rec_->answer = false;
        const QStringList &preguntas = rec_->asked;
        const testdb::Params p{testdb::server().host, testdb::server().port, testdb::kRole, testdb::kPassword,
                               QStringLiteral("tst_app_acciones")};
        const QString antes = testdb::value(p, "select count(*) from usuario_bitacora where accion = 'Prefoliar'");
        w.AccPreFoliar->trigger();
        rec_->answer = true;
        QCOMPARE(preguntas.size(), 1);
        QCOMPARE(testdb::value(p, "select prefoliada from oficina"), QString("f"));
        QCOMPARE(testdb::value(p, "select count(*) from usuario_bitacora where accion = 'Prefoliar'"), antes);

        // The folio opens its dialog; closing it numbers nothing.
        QVERIFY(!abreYCierra([&] { w.AccFoliar->trigger(); }).isEmpty());
        QCOMPARE(testdb::value(p, "select count(*) from recibo r join mesano m on m.idmesano = r.idmesano "
                                  "where m.idmesano = (select max(idmesano) from mesano)"),
                 QString("0"));
    }

    void tariffGateOnThePicture()
    {
        app::TfrmMain w;
        new app::Acciones(w, *d_);
        bool gate = false;
        QTimer::singleShot(0, [&] {
            if (auto *t = qobject_cast<forms::TfrmTarifas *>(QApplication::activeModalWidget())) {
                gate = true;
                t->close();
            }
        });
        emit w.Image2->dobleClic();
        QVERIFY(gate);
    }

    // A new reader started in "Lectores Cobradores" marks the main window; the reports print the
    // header of its data module in the program's preview window. Both go with the actions: nothing
    // is left pointing at them.
    void hooksLiveWithTheActions()
    {
        QVERIFY(!rpt::scopedPreview());
        {
            app::TfrmMain w;
            new app::Acciones(w, *d_);
            QVERIFY(!w.Insertando);
            QTimer::singleShot(0, [] {
                auto *lista = qobject_cast<forms::TfrmBaseMostrar *>(QApplication::activeModalWidget());
                if (!lista)
                    return;
                QTimer::singleShot(0, [] {
                    if (auto *editor = qobject_cast<forms::TfrmBaseEdita *>(QApplication::activeModalWidget()))
                        editor->BitBtn2->click();
                });
                lista->btnNuevo->click();
                lista->close();
            });
            w.AccLector->trigger();
            QVERIFY(w.Insertando);
            QVERIFY(d_->Lector->state() == db::Dataset::Browse);
            const QString oficina = d_->Conec->value(QStringLiteral("select idoficina from oficina")).trimmed();
            QVERIFY(!oficina.isEmpty());
            QVERIFY(rpt::scopedPreview());
            VistasPrevias vistas;
            w.AccRptConsOfic->trigger();
            QVERIFY2(vistas.impreso.simplified().contains(QStringLiteral("Oficina: ") + oficina),
                     qPrintable(vistas.impreso));
        }
        QVERIFY(!rpt::scopedPreview());
        QVERIFY2(rec_->messages.isEmpty(), qPrintable(rec_->messages.join('\n')));
    }
};

QTEST_MAIN(TstAcciones)
#include "tst_acciones.moc"
