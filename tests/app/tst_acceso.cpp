// Login and start-up.

#include "app/arranque.h"
#include "app/passwords.h"
#include "app/tfrmacceso.h"
#include "app/tfrmedusuario.h"
#include "app/tfrmmain.h"
#include "app/usuarios.h"
#include "data/datos.h"
#include "fakeprompts.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"
#include "platform/sys/singleinstance.h"
#include "reports/tfrmprevrpt.h"
#include "testdb.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>

// Runs against a demo database made fresh once for the whole case. Each test function gets its own
// prompt recorder, so its informed and error lists start empty, and init resets the global login
// flags.
class TstAcceso : public QObject
{
    Q_OBJECT

    testdb::Params p_;
    // The test's own data module; a program run made through corre replaces the global frmDatos
    // with its own, and corre points it back here afterwards.
    TfrmDatos *d_ = nullptr;
    // Made the current directory in initTestCase, so Server.txt and other files written by
    // relative path land in a temporary folder.
    QTemporaryDir dir_;
    std::optional<testdb::Recorder> rec_;   // one per test function

    // Counts the log's login rows; tests compare it before and after a login to see whether one
    // row was written.
    int entradas() { return testdb::value(p_, "select count(*) from usuario_bitacora where accion = 'Entrar'").toInt(); }

    // A login dialog over a fresh user list, shown as at start.
    // The login over the test's data module; an expired password goes to `cambio` (none: refused).
    app::TfrmAcceso *dialogo(app::TfrmAcceso::CambioForzado cambio = nullptr)
    {
        // Closing the user dataset first makes the new dialog load the user list again, rows the
        // test inserted included.
        d_->Usuario->close();
        // The caller owns the dialog; most tests hold it in a unique_ptr.
        auto *dlg = new app::TfrmAcceso(d_, nullptr, std::move(cambio));
        dlg->show();
        return dlg;
    }
    // A start over `base` with the test's server in Server.txt and its own lock folder.
    app::OpcionesInicio inicio(const QString &base, const QTemporaryDir &lock)
    {
        // Written in the current, temporary directory; the test server's host on one line.
        QFile f("Server.txt");
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(p_.host.toUtf8() + "\n");
        app::OpcionesInicio o;
        o.baseDatos = base;
        o.carpetaBloqueo = lock.path();
        return o;
    }
    static void elige(app::TfrmAcceso *dlg, const QString &usuario, const QString &clave)
    {
        // Exact and case-sensitive, so "OPERADOR" and "operador" are different entries.
        const int i = dlg->cbUsuario->findText(usuario, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        QVERIFY2(i >= 0, qPrintable(usuario));
        dlg->cbUsuario->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so it
        // is emitted by hand for the dialog to react as to a click.
        emit dlg->cbUsuario->activated(i);
        dlg->Clave->setText(clave);
    }

    // Exit code of a run that went on after its test was done with it: the test ended it.
    static constexpr int kSiguio = 99;

    // Starts the program over `o` and logs in as the administrator; `alEntrar` runs just before the
    // login is accepted (the run's data module exists then) and `enMarcha` once the main window runs
    // with no modal window over it. Returns the exit code of the start; a run still going 20 s later
    // is ended, its previews closed, with kSiguio.
    int corre(const app::OpcionesInicio &o, const std::function<void()> &alEntrar,
              const std::function<void(app::TfrmMain *)> &enMarcha)
    {
        // The limit starts only once the main window runs; on timeout the previews are closed
        // first, then the event loop exits with kSiguio.
        QTimer limite;
        limite.setSingleShot(true);
        connect(&limite, &QTimer::timeout, [] {
            for (QWidget *w : vistasPrevias())
                w->close();
            QCoreApplication::exit(kSiguio);
        });
        // acceso and principal poll every 10 ms; both are queued before Inicia and run from inside
        // the event loops it runs.
        std::function<void()> acceso = [&] {
            auto *dlg = qobject_cast<app::TfrmAcceso *>(QApplication::activeModalWidget());
            if (!dlg) {
                QTimer::singleShot(10, acceso);
                return;
            }
            // By the time the login shows, the run has made its own data module, different from
            // the test's.
            QVERIFY(frmDatos && frmDatos != d_);
            alEntrar();
            elige(dlg, "Administrador", "Acueducto2025");
            dlg->btnAceptar->click();
        };
        std::function<void()> principal = [&] {
            app::TfrmMain *m = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *v = qobject_cast<app::TfrmMain *>(w); v && v->isVisible())
                    m = v;
            if (!m || QApplication::activeModalWidget()) {
                QTimer::singleShot(10, principal);
                return;
            }
            // Started here, so the time spent starting and logging in is not counted.
            limite.start(20000);
            enMarcha(m);
        };
        QTimer::singleShot(0, acceso);
        QTimer::singleShot(0, principal);
        // Inicia runs the whole program and returns its exit code; the polls queued above run
        // inside it.
        const int codigo = app::Inicia(*qApp, o);
        // Points the global back at the test's module, which later tests and their checks expect.
        frmDatos = d_;
        return codigo;
    }

    // Every preview among the top-level widgets, hidden ones included; vistasVisibles keeps only
    // the shown ones.
    static QList<reports::TfrmPrevRpt *> vistasPrevias()
    {
        QList<reports::TfrmPrevRpt *> vistas;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *v = qobject_cast<reports::TfrmPrevRpt *>(w))
                vistas << v;
        return vistas;
    }

    static QList<reports::TfrmPrevRpt *> vistasVisibles()
    {
        QList<reports::TfrmPrevRpt *> vistas;
        for (reports::TfrmPrevRpt *v : vistasPrevias())
            if (v->isVisible())
                vistas << v;
        return vistas;
    }

    // Opens the reports of the entries from `n` on, as the menu does: each once the previews of the
    // ones before it show, and waiting for its own preview; `orden` takes the previews in the order
    // they open. Then calls `despues`.
    static void abreVistas(app::TfrmMain *principal, const QStringList &entradas, int n,
                           QList<QPointer<reports::TfrmPrevRpt>> *orden, const std::function<void()> &despues)
    {
        // The menu is used on the active main window.
        const QList<reports::TfrmPrevRpt *> visibles = vistasVisibles();
        // Waits until the n previews asked for so far are visible: for n = 2, two shown previews;
        // for the first entry, until the main window is active.
        if (visibles.size() < n || (n == 0 && !principal->isActiveWindow())) {
            QTimer::singleShot(10, principal, [=] { abreVistas(principal, entradas, n, orden, despues); });
            return;
        }
        // Newly seen previews are appended as they appear, so orden ends in opening order.
        for (reports::TfrmPrevRpt *v : visibles)
            if (!orden->contains(v))
                orden->append(v);
        if (n == entradas.size()) {
            despues();
            return;
        }
        // The check for entry n + 1 is queued before entry n's action fires; it then waits until n
        // + 1 previews show.
        QTimer::singleShot(10, principal, [=] { abreVistas(principal, entradas, n + 1, orden, despues); });
        principal->findChild<QAction *>(entradas[n])->trigger();
    }

    // Reports without a selection dialog.
    const QStringList sinDialogo{QStringLiteral("AccRecibosMet"), QStringLiteral("AccRptConsOfic"),
                                 QStringLiteral("AccRpt21")};

private slots:
    void initTestCase()
    {
        // Set so libpq connections that give no port of their own reach the test server.
        qputenv("PGPORT", QByteArray::number(testdb::server().port));
        p_ = testdb::freshDemo(QStringLiteral("tst_app_acceso"));
        // Every file the program writes by relative path goes into the temporary folder.
        QVERIFY(QDir::setCurrent(dir_.path()));
        d_ = new TfrmDatos(p_.host, nullptr, p_.database);
    }
    void cleanupTestCase() { delete d_; }
    void cleanup() { rec_.reset(); }
    // A fresh recorder per test, dropped in cleanup, and no login with type -1, so nothing left
    // over from the test before can pass a check.
    void init()
    {
        rec_.emplace();
        LoginAceptado = false;
        TipoUsuarioActual = -1;
    }

    void aceptado_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<int>("tipo");
        // tipo is the TipoUsuarioActual each login must set: 0 for the administrator, 1 for the
        // operator.
        QTest::newRow("administrador") << "Administrador" << "Acueducto2025" << 0;
        QTest::newRow("operador") << "operador" << "Lectura7913" << 1;
    }
    void aceptado()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, clave);
        QFETCH(int, tipo);
        // Taken before, so exactly the one new login row is counted.
        const int antes = entradas();
        std::unique_ptr<app::TfrmAcceso> dlg(dialogo());
        QVERIFY(!LoginAceptado);
        elige(dlg.get(), usuario, clave);
        dlg->btnAceptar->click();
        QVERIFY(rec_->informed.isEmpty());
        QVERIFY(rec_->errors.isEmpty());
        QVERIFY(LoginAceptado);
        QCOMPARE(TipoUsuarioActual, tipo);
        QCOMPARE(d_->UsuarioActual, usuario);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(entradas(), antes + 1);
        // The newest log row's details and user, joined into one string so both are checked in one
        // compare.
        QCOMPARE(testdb::value(p_, "select detalles || usuario from usuario_bitacora order by id desc limit 1"),
                 QStringLiteral("Inicia sesiónVestu"));
    }

    void rechazado_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("clave");
        // An empty password, a wrong one, and another user's valid password must all be refused
        // the same way.
        QTest::newRow("vacía") << "Administrador" << "";
        QTest::newRow("incorrecta") << "Administrador" << "Acueducto2024";
        QTest::newRow("la de otro usuario") << "operador" << "Acueducto2025";
    }
    void rechazado()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, clave);
        const int antes = entradas();
        std::unique_ptr<app::TfrmAcceso> dlg(dialogo());
        elige(dlg.get(), usuario, clave);
        dlg->btnAceptar->click();
        // One message, the same in every case; the dialog stays up with the typed password
        // selected for retyping.
        QCOMPARE(rec_->informed, QStringList{QStringLiteral("Contraseña no válida")});
        QVERIFY(!LoginAceptado);
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->Clave->selectedText(), clave);
        // A refused login writes no log row.
        QCOMPARE(entradas(), antes);
    }

    void usuariosQueSoloDifierenEnMayusculas()
    {
        // Each entry checks its own row: "OPERADOR" is not the row of "operador".
        testdb::exec(p_, "insert into usuario values ('OPERADOR', '" + app::CodificaClave("Medidor4821") +
                             "', '0', current_date)");
        std::unique_ptr<app::TfrmAcceso> dlg(dialogo());
        elige(dlg.get(), "OPERADOR", "Medidor4821");
        dlg->btnAceptar->click();
        QVERIFY(rec_->informed.isEmpty());
        // The inserted row has type 0 while "operador" has type 1, so the type shows which row was
        // checked.
        QCOMPARE(TipoUsuarioActual, 0);
        // Removed so later tests see the usual user list.
        testdb::exec(p_, "delete from usuario where usuario = 'OPERADOR'");
    }

    void primerUsuarioElegido()
    {
        // Without touching the list the first user is shown and checked.
        std::unique_ptr<app::TfrmAcceso> dlg(dialogo());
        // The list opens on index 0; the password is picked to match whichever user comes first.
        QCOMPARE(dlg->cbUsuario->currentIndex(), 0);
        const QString primero = dlg->cbUsuario->currentText();
        dlg->Clave->setText(primero == "Administrador" ? "Acueducto2025" : "Lectura7913");
        dlg->btnAceptar->click();
        QVERIFY(LoginAceptado);
        QCOMPARE(d_->UsuarioActual, primero);
    }

    void caducidad_data()
    {
        QTest::addColumn<int>("diasAtras");
        QTest::addColumn<bool>("cambia");
        QTest::addColumn<bool>("caducada");
        QTest::addColumn<bool>("aceptado");
        // 90 days back is still valid and 91 is expired; an expired login passes only when the
        // change callback returns true.
        QTest::newRow("último día válido") << 90 << false << false << true;
        QTest::newRow("caducada sin cambio") << 91 << false << true << false;
        QTest::newRow("caducada con cambio") << 91 << true << true << true;
    }
    void caducidad()
    {
        QFETCH(int, diasAtras);
        QFETCH(bool, cambia);
        QFETCH(bool, caducada);
        QFETCH(bool, aceptado);
        // Moves the administrator's last change diasAtras days back.
        testdb::exec(p_, "update usuario set fechacambio = current_date - " + QString::number(diasAtras) +
                             " where usuario = 'Administrador'");
        bool llamado = false, enEdicion = false;
        std::unique_ptr<app::TfrmAcceso> dlg(dialogo([&](TfrmDatos &d, QWidget *) {
            llamado = true;
            // Records that the callback is reached with the user row already in edit, on the
            // administrator.
            enEdicion = d.Usuario->state() == db::Dataset::Edit &&
                        d.Usuario->value("Usuario").toString() == QLatin1String("Administrador");
            return cambia;
        }));
        elige(dlg.get(), "Administrador", "Acueducto2025");
        dlg->btnAceptar->click();
        // Restored right after the click, before the checks, so a failing check cannot leave the
        // password expired for later tests.
        testdb::exec(p_, "update usuario set fechacambio = current_date");

        QCOMPARE(llamado, caducada);
        QCOMPARE(enEdicion, caducada);
        QCOMPARE(rec_->informed, caducada ? QStringList{QStringLiteral("La clave ha caducado y debe cambiarla por otra que "
                                                                  "nunca se haya utilizado por ningún usuario.")}
                                     : QStringList());
        QCOMPARE(LoginAceptado, aceptado);
        QCOMPARE(dlg->isVisible(), !aceptado);
        // Whatever the outcome, the dialog leaves no edit pending on the user dataset.
        QVERIFY(!d_->Usuario->isEditing());
    }

    void reglasDelCambio_data()
    {
        QTest::addColumn<bool>("enEdicion");
        QTest::addColumn<QString>("anterior");
        QTest::addColumn<QString>("nueva");
        QTest::addColumn<QString>("confirmacion");
        QTest::addColumn<bool>("forzado");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<bool>("historia");
        // Each row trips one rule; an empty message means the change is accepted, and historia
        // says whether it is to go into the password history.
        QTest::newRow("anterior mal") << true << "Lectura7914" << "Nueva2468x" << "Nueva2468x" << false
                                      << "La clave anterior no es correcta" << false;
        QTest::newRow("no coinciden") << true << "Lectura7913" << "Nueva2468x" << "Nueva2468y" << false
                                      << "La clave nueva y la de confirmación no coinciden." << false;
        QTest::newRow("reglas") << true << "Lectura7913" << "nueva1234x" << "nueva1234x" << false
                                << "La contraseña no cumple con los parámetros establecidos." << false;
        QTest::newRow("ya usada por otro") << true << "Lectura7913" << "Acueducto2025" << "Acueducto2025" << false
                                           << "Ya fue utilizada esa clave. Debe escribir una diferente." << false;
        // Keeping the same password is refused only on a forced change; otherwise it passes
        // without a history row.
        QTest::newRow("forzada igual") << true << "Lectura7913" << "Lectura7913" << "Lectura7913" << true
                                       << "La clave debe ser cambiada ya que ha caducado." << false;
        QTest::newRow("igual sin forzar") << true << "Lectura7913" << "Lectura7913" << "Lectura7913" << false << ""
                                          << false;
        QTest::newRow("nueva") << true << "Lectura7913" << "Nueva2468x" << "Nueva2468x" << false << "" << true;
        // A new user has no previous password to check.
        QTest::newRow("usuario nuevo") << false << "" << "Nueva2468x" << "Nueva2468x" << false << "" << true;
    }
    void reglasDelCambio()
    {
        QFETCH(bool, enEdicion);
        QFETCH(QString, anterior);
        QFETCH(QString, nueva);
        QFETCH(QString, confirmacion);
        QFETCH(bool, forzado);
        QFETCH(QString, mensaje);
        QFETCH(bool, historia);
        app::CambioClave c;
        c.usuario = "operador";
        c.anterior = anterior;
        c.nueva = nueva;
        c.confirmacion = confirmacion;
        c.claveGuardada = app::CodificaClave("Lectura7913");
        c.enEdicion = enEdicion;
        c.cambioForzado = forzado;
        // Starts true so that the rows without history prove it is set to false.
        bool conHistoria = true;
        QCOMPARE(app::CompruebaCambioClave(*d_->Conec, c, &conHistoria), mensaje);
        QCOMPARE(conHistoria, historia);
    }

    void cambioEnUnaTransaccion()
    {
        db::Dataset *u = d_->Usuario;
        // Reopened so the dataset holds the current rows.
        u->close();
        u->open();
        const QString historia = "select count(*) from usuario_claves";
        const int antes = testdb::value(p_, historia).toInt();
        // Ten days back, so the checks below can see whether the failed save left the row
        // untouched.
        testdb::exec(p_, "update usuario set fechacambio = current_date - 10 where usuario = 'operador'");
        u->refresh();

        // The row cannot be written (its new name is taken): neither it nor the history row stays.
        QVERIFY(u->locate("Usuario", "operador"));
        u->edit();
        u->setValue("Usuario", "Administrador");
        bool fallo = false;
        try {
            // Renaming "operador" onto the existing "Administrador" makes the write inside
            // GuardaClave fail.
            app::GuardaClave(*d_->Conec, *u, "Administrador", "Nueva2468x", true, QDate::currentDate());
        } catch (const db::Error &) {
            fallo = true;
        }
        QVERIFY(fallo);
        // The failure leaves no transaction open.
        QVERIFY(!d_->Conec->inTransaction());
        // Cancelling drops the rename from the dataset.
        u->cancel();
        QCOMPARE(testdb::value(p_, historia).toInt(), antes);
        QCOMPARE(testdb::value(p_, "select fechacambio = current_date - 10 from usuario where usuario = 'operador'"),
                 QStringLiteral("t"));

        // Saved: both rows.
        u->refresh();
        QVERIFY(u->locate("Usuario", "operador"));
        u->edit();
        app::GuardaClave(*d_->Conec, *u, "operador", "Nueva2468x", true, QDate::currentDate());
        QCOMPARE(testdb::value(p_, historia).toInt(), antes + 1);
        // The stored password matches the new one's encoding and the change date is today.
        QCOMPARE(testdb::value(p_, "select (clave = '" + app::CodificaClave("Nueva2468x") +
                                       "' and fechacambio = current_date)::text from usuario where usuario = 'operador'"),
                 QStringLiteral("true"));
        // Restores the operator's usual password for the other tests.
        testdb::exec(p_, "update usuario set clave = '" + app::CodificaClave("Lectura7913") +
                             "' where usuario = 'operador'");
    }

    void cambioForzadoConElEditor()
    {
        // The expired administrator changes the password in the user editor and gets in.
        testdb::exec(p_, "update usuario set fechacambio = current_date - 200 where usuario = 'Administrador'");
        // The program's own change: the user editor, filled in as soon as it shows.
        std::unique_ptr<app::TfrmAcceso> dlg(dialogo(app::TfrmAcceso::editorDeUsuario()));
        // Set once the editor was seen, proving the forced change opened it.
        bool lleno = false;
        std::function<void()> llena = [&] {
            // Polls until the user editor is the active modal window, on timers tied to the dialog
            // so they stop if the dialog is deleted.
            auto *editor = qobject_cast<app::TfrmEdUsuario *>(QApplication::activeModalWidget());
            if (!editor) {
                QTimer::singleShot(10, dlg.get(), llena);
                return;
            }
            lleno = true;
            // In a forced change the user name is locked and the previous password has to be
            // typed.
            QVERIFY(editor->CambioForzado);
            QVERIFY(!editor->Usuario->isEnabled());
            QVERIFY(editor->ClaveA->isEnabled());
            editor->ClaveA->setText("Acueducto2025");
            editor->Clave->setText("Caudal8642q");
            editor->CClave->setText("Caudal8642q");
            editor->BitBtn1->click();
        };
        // Queued before the click, which does not return while the editor's modal loop runs; the
        // poll fills the editor from inside that loop.
        QTimer::singleShot(0, dlg.get(), llena);
        elige(dlg.get(), "Administrador", "Acueducto2025");
        dlg->btnAceptar->click();
        QVERIFY(lleno);
        QVERIFY(rec_->errors.isEmpty());
        QVERIFY(LoginAceptado);
        QCOMPARE(testdb::value(p_, "select (clave = '" + app::CodificaClave("Caudal8642q") +
                                       "' and fechacambio = current_date)::text from usuario where usuario = "
                                       "'Administrador'"),
                 QStringLiteral("true"));
        // The new password went into the history under the administrator's name.
        QCOMPARE(testdb::value(p_, "select usuario from usuario_claves where clave = '" +
                                       app::CodificaClave("Caudal8642q") + "'"),
                 QStringLiteral("Administrador"));
        // Restores the administrator's usual password; its date is already today.
        testdb::exec(p_, "update usuario set clave = '" + app::CodificaClave("Acueducto2025") +
                             "' where usuario = 'Administrador'");
    }

    // "Administrador" keeps its name and type: the editor's type list is disabled for it, and a
    // write that gets past it anyway is refused.
    void administradorConservaSuTipo()
    {
        db::Dataset *u = d_->Usuario;
        u->close();
        u->open();
        app::TfrmEdUsuario editor(*d_);
        // "Administrador" on both sides of "operador", so the locked state has to be set again
        // after moving to another user and back.
        for (const char *usuario : {"Administrador", "operador", "Administrador"}) {
            const bool fijo = QLatin1String(usuario) == QLatin1String("Administrador");
            QVERIFY(u->locate("Usuario", QString::fromLatin1(usuario)));
            u->edit();
            editor.show();
            QCOMPARE(editor.TipoUsuario->isEnabled(), !fijo);
            QCOMPARE(editor.Usuario->isReadOnly(), fijo);
            // Rejecting leaves the row in browse state, so the next locate and edit start clean.
            editor.reject();
            QCOMPARE(u->state(), db::Dataset::Browse);
        }

        QVERIFY(u->locate("Usuario", QStringLiteral("Administrador")));
        u->edit();
        editor.show();
        const int operador = editor.TipoUsuario->findData(QStringLiteral("1"));
        QVERIFY(operador >= 0);
        // Emitting activated by hand gets past the disabled list; the write is refused with an
        // error and IdTipo stays "0".
        emit editor.TipoUsuario->activated(operador);
        QCOMPARE(u->value("IdTipo").toString(), QStringLiteral("0"));
        QCOMPARE(rec_->errors, QStringList{"El campo 'IdTipo' no se puede modificar."});
        editor.ClaveA->setText("Acueducto2025");
        editor.Clave->setText("Acueducto2025");
        editor.CClave->setText("Acueducto2025");
        // Saving with the same password still goes through, and the stored type is still 0.
        editor.BitBtn1->click();
        QVERIFY(!editor.isVisible());
        QCOMPARE(testdb::value(p_, "select idtipo from usuario where usuario = 'Administrador'"), QStringLiteral("0"));

        // A new user chooses its type.
        u->append();
        // After the append, the editor treats the row as a new user: type list enabled and name
        // writable.
        editor.show();
        QVERIFY(editor.TipoUsuario->isEnabled());
        QVERIFY(!editor.Usuario->isReadOnly());
        editor.reject();
    }

    void cancelar()
    {
        std::unique_ptr<app::TfrmAcceso> dlg(dialogo());
        // With Cancel disabled, Esc does not close the dialog.
        dlg->btnCancelar->setEnabled(false);
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
        QVERIFY(dlg->isVisible());
        dlg->btnCancelar->setEnabled(true);
        // Set true first, so the check below shows that cancelling clears it.
        LoginAceptado = true;
        dlg->btnCancelar->click();
        QVERIFY(!dlg->isVisible());
        QVERIFY(!LoginAceptado);
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
    }

    void creacionHaceElEsquemaDeAuditoria()
    {
        // Dropping both triggers shows that making a login dialog puts them back.
        testdb::exec(p_, "drop trigger ins_bitacora on bitacora; drop trigger ins_usuario_bitacora on usuario_bitacora");
        // Made and deleted at once: its constructor alone does this work.
        delete new app::TfrmAcceso(d_);
        QVERIFY(rec_->errors.isEmpty());
        QCOMPARE(testdb::value(p_, "select count(*) from pg_trigger where tgname in ('ins_bitacora', "
                                   "'ins_usuario_bitacora')"),
                 QStringLiteral("2"));
        // The constructor also wrote Server.txt in the current folder.
        QVERIFY(QFile::exists("Server.txt"));

        // A failing statement is reported and the dialog is still made.
        testdb::exec(p_, "alter table bitacora rename to bitacora_x");
        std::unique_ptr<app::TfrmAcceso> dlg(dialogo());
        // Renamed back right away, so the one error is the only effect and the user list still
        // loads.
        testdb::exec(p_, "alter table bitacora_x rename to bitacora");
        QCOMPARE(rec_->errors.size(), 1);
        // At least the two demo users are listed.
        QVERIFY(dlg->cbUsuario->count() >= 2);
    }

    void segundaCopiaRechazada()
    {
        QTemporaryDir lock;
        // Holding the lock first makes Inicia find a running copy: it ends with code 0, one
        // message and no main window.
        sys::SingleInstance primera(QStringLiteral("Tornak"), lock.path());
        QVERIFY(primera.acquire());
        app::OpcionesInicio o;
        o.baseDatos = p_.database;
        o.carpetaBloqueo = lock.path();
        QCOMPARE(app::Inicia(*qApp, o), 0);
        QCOMPARE(rec_->informed, QStringList{QStringLiteral("El programa ya está corriendo ...")});
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<app::TfrmMain *>(w));
        QVERIFY(rec_->errors.isEmpty());
        // A start that stops early leaves frmDatos on the test's module.
        QCOMPARE(frmDatos, d_);
    }

    void sinBaseDeDatosTerminaAntesDelAcceso()
    {
        QTemporaryDir lock;
        // A database name that does not exist makes the start fail before any login.
        const app::OpcionesInicio o = inicio("tst_app_no_existe", lock);
        QVERIFY(app::Inicia(*qApp, o) != 0);
        // Exactly one error is reported for the failed start.
        QCOMPARE(rec_->errors.size(), 1);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<app::TfrmAcceso *>(w) && !qobject_cast<app::TfrmMain *>(w));
        QVERIFY(!LoginAceptado);
        QCOMPARE(frmDatos, d_);
        // The lock went with the start: the next start can take it.
        sys::SingleInstance otra(QStringLiteral("Tornak"), lock.path());
        QVERIFY(otra.acquire());
    }

    // Quitting after the windows the main window keeps were opened, "Pagos Adelantados" last: every
    // window of the run (the advance-voucher editors among them) is gone before the data module whose
    // datasets they use.
    void salirDestruyeLasVentanasAntesQueLosDatos()
    {
        QTemporaryDir lock;
        const app::OpcionesInicio o = inicio(p_.database, lock);
        // Windows that existed before the run are left out when listing those that stay.
        const QList<QWidget *> antes = QApplication::topLevelWidgets();
        QStringList vivas;   // windows of this run still there when its data module goes
        QStringList abiertas;   // captions of the windows opened before quitting
        bool datosDestruidos = false;
        auto alEntrar = [&] {
            // Runs as the run's data module is destroyed, recording any top-level widget of the
            // run still present at that moment.
            connect(frmDatos, &QObject::destroyed, [&] {
                datosDestruidos = true;
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (!antes.contains(w))
                        vivas << QString::fromLatin1(w->metaObject()->className());
            });
        };
        auto enMarcha = [&](app::TfrmMain *principal) {
            // The windows that the main window keeps, each closed as soon as it shows; then quit.
            for (const char *entrada : {"AccRuta", "AccLector", "AccEntrega", "AccPago", "AccCancelacion",
                                        "AccPagoCajero", "AccPagoCaja", "AccImportarLecturas", "AccBitacora",
                                        "AccRpt15", "AccPagoAdel"}) {
                // Each close is queued before its action fires, so it runs inside the modal loop
                // the action opens and closes that window.
                QTimer::singleShot(0, [&] {
                    if (QWidget *w = QApplication::activeModalWidget()) {
                        abiertas << w->windowTitle();
                        w->close();
                    }
                });
                principal->findChild<QAction *>(QLatin1String(entrada))->trigger();
            }
            // Quits only after all eleven windows opened and closed.
            principal->AccSalir->trigger();
        };
        QCOMPARE(corre(o, alEntrar, enMarcha), 0);
        // Each of the eleven entries must have opened a modal window.
        QCOMPARE(abiertas.size(), 11);
        // "Pagos Adelantados" last shows the final entry's window was reached.
        QCOMPARE(abiertas.constLast(), QStringLiteral("Pagos Adelantados"));
        QVERIFY(datosDestruidos);
        QCOMPARE(vivas, QStringList());
        QVERIFY(rec_->errors.isEmpty());
    }

    // Three reports opened from the menus, each while the previews before it still wait open, then
    // "Salir" or the close box: the program ends with no preview left, "Salir" written once and the
    // lock free for the next start.
    void salirConVistasPreviasAbiertas_data()
    {
        QTest::addColumn<bool>("cuadroDeCierre");
        QTest::newRow("Archivo > Salir") << false;
        QTest::newRow("cuadro de cierre") << true;
    }
    void salirConVistasPreviasAbiertas()
    {
        QFETCH(bool, cuadroDeCierre);
        QTemporaryDir lock;
        const app::OpcionesInicio o = inicio(p_.database, lock);
        const QString salidas = QStringLiteral("select count(*) from usuario_bitacora where accion = 'Salir'");
        // Counted before, so exactly one "Salir" row must be added.
        const int antes = testdb::value(p_, salidas).toInt();
        QList<QPointer<reports::TfrmPrevRpt>> abiertas;   // the previews open when quitting
        auto enMarcha = [&](app::TfrmMain *principal) {
            abreVistas(principal, sinDialogo, 0, &abiertas, [&, principal] {
                // Either path closes the main window with the three previews still open.
                if (cuadroDeCierre)
                    principal->windowHandle()->close();
                else
                    principal->AccSalir->trigger();
            });
        };
        const int codigo = corre(o, [] {}, enMarcha);
        // Leftover previews are deleted before the checks, so a failing check cannot carry them
        // into later tests.
        const QList<reports::TfrmPrevRpt *> quedan = vistasPrevias();
        qDeleteAll(quedan);
        QCOMPARE(abiertas.size(), 3);
        // kSiguio would mean the loop did not end with the main window and the time limit stopped
        // it.
        QVERIFY2(codigo != kSiguio, "the program went on after its main window closed");
        QCOMPARE(codigo, 0);
        QCOMPARE(quedan.size(), 0);
        QCOMPARE(testdb::value(p_, salidas).toInt(), antes + 1);
        QVERIFY2(rec_->errors.isEmpty(), qPrintable(rec_->errors.join(QLatin1Char('\n'))));
        // Taking the lock again shows the run released it.
        sys::SingleInstance otra(QStringLiteral("Tornak"), lock.path());
        QVERIFY(otra.acquire());
    }

    // A preview opened from the menus, alone or over others, takes the keyboard: the first Esc typed
    // closes it, and only it.
    void laPrimeraEscCierraLaVistaPrevia_data()
    {
        QTest::addColumn<int>("vistas");
        QTest::newRow("una") << 1;
        QTest::newRow("sobre otras dos") << 3;
    }
    void laPrimeraEscCierraLaVistaPrevia()
    {
        QFETCH(int, vistas);
        QTemporaryDir lock;
        const app::OpcionesInicio o = inicio(p_.database, lock);
        QList<QPointer<reports::TfrmPrevRpt>> abiertas;
        bool enLaUltima = false;   // the keyboard was on the preview opened last
        QList<reports::TfrmPrevRpt *> otras, quedaron;   // the previews before it; those open after the Esc
        auto enMarcha = [&](app::TfrmMain *principal) {
            // mid(0, vistas) takes the first one or three entries without a dialog.
            abreVistas(principal, sinDialogo.mid(0, vistas), 0, &abiertas, [&, principal] {
                for (const auto &v : abiertas)
                    otras << v.data();
                // The preview opened last is the one that should get the keyboard; otras keeps the
                // ones before it.
                const QWindow *ultima = otras.isEmpty() ? nullptr : otras.takeLast()->windowHandle();
                // A clerk types a moment after the window shows.
                enLaUltima = QTest::qWaitFor([&] { return ultima && QGuiApplication::focusWindow() == ultima; }, 1000);
                // Esc goes to whichever window holds the focus after up to 1 s of waiting, so a
                // preview without it would stay open and fail the check.
                QWindow *teclado = QGuiApplication::focusWindow();
                if (teclado)
                    QTest::keyClick(teclado, Qt::Key_Escape);
                // Taken before quitting: the previews still shown after the Esc.
                quedaron = vistasVisibles();
                principal->AccSalir->trigger();
            });
        };
        QCOMPARE(corre(o, [] {}, enMarcha), 0);
        qDeleteAll(vistasPrevias());
        QCOMPARE(abiertas.size(), vistas);
        QVERIFY2(enLaUltima, "the keyboard is not on the preview opened last");
        // Sorted so only which previews remain is compared, not their order.
        std::sort(otras.begin(), otras.end());
        std::sort(quedaron.begin(), quedaron.end());
        // Only the last preview closed: those remaining are exactly the earlier ones.
        QCOMPARE(quedaron, otras);
        QVERIFY(rec_->errors.isEmpty());
    }
};

// QTEST_MAIN makes the QApplication that these widget tests need.
QTEST_MAIN(TstAcceso)
#include "tst_acceso.moc"
