/*
 * Runs the login. The dialog lists the names of the Usuario rows and keeps the dataset's current
 * row on the chosen name. On Accept it compares the encoded typed password with that row's Clave.
 * An expired password puts the row in edit state and hands it to the CambioForzado callback, and
 * the login goes on only if the callback reports a saved password. Success sets LoginAceptado,
 * TipoUsuarioActual and UsuarioActual, reopens the connection and writes an Entrar audit row.
 */
#include "app/tfrmacceso.h"

#include "app/passwords.h"
#include "app/tfrmedusuario.h"
#include "app/usuarios.h"
#include "data/datos.h"
#include "forms/messages.h"
#include "platform/db/errors.h"
#include "platform/sys/help.h"
#include "platform/sys/helpcontexts.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace app {

TfrmAcceso::CambioForzado TfrmAcceso::editorDeUsuario()
{
    // The editor runs with its CambioForzado flag set and clears it only after saving a password
    // with history, so a cleared flag counts as a successful change whatever exec returned.
    return [](TfrmDatos &datos, QWidget *parent) {
        TfrmEdUsuario editor(datos, parent);
        editor.CambioForzado = true;
        editor.exec();
        return !editor.CambioForzado;
    };
}

// Custom hints with only a title hint leave the title bar without its usual buttons, so the dialog
// is left through its own buttons or Esc.
TfrmAcceso::TfrmAcceso(TfrmDatos *datos, QWidget *parent, CambioForzado cambioForzado)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      datos_(datos),
      cambioForzado_(std::move(cambioForzado))
{
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Accesos"));
    sys::Help::setContext(this, sys::ayuda::Acceso);

    cbUsuario = new QComboBox(this);
    cbUsuario->setObjectName(QStringLiteral("cbUsuario"));
    cbUsuario->setEditable(false);
    cbUsuario->setMinimumWidth(200);
    Clave = new QLineEdit(this);
    Clave->setObjectName(QStringLiteral("Clave"));
    Clave->setEchoMode(QLineEdit::Password);
    btnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto *lbUsuario = new QLabel(QStringLiteral("&Usuario"), this);
    lbUsuario->setBuddy(cbUsuario);
    auto *lbClave = new QLabel(QStringLiteral("&Clave"), this);
    lbClave->setBuddy(Clave);
    auto *grid = new QGridLayout(this);
    grid->addWidget(lbUsuario, 0, 0);
    grid->addWidget(cbUsuario, 0, 1);
    grid->addWidget(lbClave, 1, 0);
    grid->addWidget(Clave, 1, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(btnAceptar);
    botones->addWidget(btnCancelar);
    grid->addLayout(botones, 2, 0, 1, 2);

    // Both fields pass key presses through eventFilter, which turns Return into a move to the next
    // field.
    cbUsuario->installEventFilter(this);
    Clave->installEventFilter(this);
    db::connectGuarded(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
    // Cancel goes through the overridden reject, so disabling the button also blocks Esc.
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmAcceso::reject);
    db::connectGuarded(cbUsuario, qOverload<int>(&QComboBox::activated), this,
                       [this](int i) { cbUsuarioChange(i); });

    // The audit table, its trigger functions and triggers.
    db::guard([this] { datos_->NuevaBitacora(); });

    // Server.txt is written with localhost only when absent; an existing file is left as it is.
    QFile f(QStringLiteral("Server.txt"));
    if (!f.exists() && f.open(QIODevice::WriteOnly | QIODevice::Text))
        f.write("localhost\n");
}

void TfrmAcceso::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The list is filled on the first show only; a second show would otherwise add every name
    // again.
    if (!lleno_) {
        lleno_ = true;
        // Starts false, so any close other than a successful Accept leaves the login refused.
        LoginAceptado = false;
        db::guard([this] { llenaUsuarios(); });
        Clave->setFocus();
    }
}

void TfrmAcceso::llenaUsuarios()
{
    db::Dataset *u = datos_->Usuario;
    if (!u->isOpen())
        u->open();
    for (u->first(); !u->eof(); u->next())
        cbUsuario->addItem(u->fieldByName(QStringLiteral("Usuario")).asString());
    // The first user is chosen, so the password is always checked against the user shown.
    if (cbUsuario->count() > 0) {
        // setCurrentIndex does not emit activated, so the row is moved explicitly.
        cbUsuario->setCurrentIndex(0);
        cbUsuarioChange(0);
    }
}

// Combo index 0 maps to record 1, since the dataset numbers its records from 1.
void TfrmAcceso::cbUsuarioChange(int index)
{
    // The entries follow the rows one to one: position by index, so names differing only in case
    // each keep their own row.
    if (index >= 0 && datos_->Usuario->isOpen())
        datos_->Usuario->setRecNo(index + 1);
}

bool TfrmAcceso::ClaveCaducada()
{
    db::Dataset *u = datos_->Usuario;
    return app::ClaveCaducada(*datos_->Conec, u->value(QStringLiteral("IdTipo")), u->value(QStringLiteral("FechaCambio")),
                              QDate::currentDate());
}

void TfrmAcceso::btnAceptarClick()
{
    db::Dataset *u = datos_->Usuario;
    // An empty password, no row and a mismatch all give the same message.
    const bool hayFila = u->isOpen() && !u->isEmpty() && cbUsuario->currentIndex() >= 0;
    if (Clave->text().isEmpty() || !hayFila ||
        CodificaClave(Clave->text()) != u->fieldByName(QStringLiteral("Clave")).asString()) {
        forms::inform(QStringLiteral("Contraseña no válida"), this);
        Clave->selectAll();
        Clave->setFocus();
        return;
    }
    if (ClaveCaducada()) {
        // The callback expects the row already in edit state.
        u->edit();
        forms::inform(QStringLiteral("La clave ha caducado y debe cambiarla por otra que nunca se haya utilizado "
                                     "por ningún usuario."),
                      this);
        // With no callback this is false, so the login is refused and the dialog stays open.
        const bool cambiada = cambioForzado_ && cambioForzado_(*datos_, this);
        // Anything the editor left unposted is dropped, so the row does not stay in edit state.
        if (u->isEditing())
            u->cancel();
        if (!cambiada)
            return;
    }
    LoginAceptado = true;
    // IdTipo is trimmed before conversion; for example " 0 " gives 0, the type the main window
    // treats as administrator.
    TipoUsuarioActual = u->fieldByName(QStringLiteral("IdTipo")).asString().trimmed().toInt();
    datos_->UsuarioActual = u->fieldByName(QStringLiteral("Usuario")).asString();
    accept();
    // The connection is closed and reopened after the dialog is accepted, and the Entrar audit row
    // is written on the reopened one.
    datos_->Conec->close();
    datos_->Conec->open();
    datos_->Bitacora(QStringLiteral("Entrar"), QStringLiteral("Inicia sesión"));
}

void TfrmAcceso::reject()
{
    // Without its Cancel button the dialog cannot be left by Esc either.
    if (!btnCancelar->isEnabled())
        return;
    LoginAceptado = false;
    QDialog::reject();
}

bool TfrmAcceso::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && (o == cbUsuario || o == Clave)) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        // Return and Enter in either field move focus onward and are consumed, so they never reach
        // the dialog's default button.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// With cancelar false the Cancel button is disabled and reject then ignores Esc as well, so the
// dialog cannot be cancelled. The outcome is read from LoginAceptado afterwards.
void MuestraAcceso(TfrmDatos *datos, bool cancelar)
{
    TfrmAcceso dlg(datos);
    dlg.btnCancelar->setEnabled(cancelar);
    dlg.exec();
}

} // namespace app
