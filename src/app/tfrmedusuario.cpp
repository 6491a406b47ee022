/*
 * Edits a user row through the base edit form: name and type are bound to the Usuario dataset,
 * while the three password fields stay unbound. Accept is rerouted to btnAceptarClick, which
 * gathers the fields into a CambioClave, lets CompruebaCambioClave return a refusal message and
 * then saves with GuardaClave. A save that records history clears CambioForzado, which is how the
 * login dialog learns that an expired password was replaced.
 */
#include "app/tfrmedusuario.h"

#include "app/usuarios.h"
#include "data/datos.h"
#include "forms/messages.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"
#include "platform/sys/help.h"
#include "platform/sys/helpcontexts.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

TfrmEdUsuario::TfrmEdUsuario(TfrmDatos &datos, QWidget *parent) : forms::TfrmBaseEdita(parent), datos_(datos)
{
    setObjectName(QStringLiteral("frmEdUsuario"));
    setWindowTitle(QStringLiteral("Usuario y Contraseña"));
    sys::Help::setContext(this, sys::ayuda::EdUsuario);
    DataSource1->setDataset(datos_.Usuario);

    Usuario = new db::DBEdit(DataSource1, QStringLiteral("Usuario"), FirstControl);
    Usuario->setObjectName(QStringLiteral("Usuario"));
    TipoUsuario = new db::DBLookupComboBox(FirstControl);
    TipoUsuario->setObjectName(QStringLiteral("TipoUsuario"));
    // The Tipo text from TipoUsuario is shown while IdTipo is what the row holds.
    TipoUsuario->bind(DataSource1, QStringLiteral("IdTipo"), datos_.TipoUsuario, QStringLiteral("IdTipo"),
                      QStringLiteral("Tipo"));
    auto clave = [this](const char *name) {
        auto *e = new QLineEdit(FirstControl);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    ClaveA = clave("ClaveA");
    Clave = clave("Clave");
    CClave = clave("CClave");
    CClave->setEnabled(false);
    // The confirmation field is usable only while a new password is typed.
    connect(Clave, &QLineEdit::textChanged, this, [this](const QString &t) { CClave->setEnabled(!t.isEmpty()); });

    auto *grid = new QGridLayout(FirstControl);
    const QList<QPair<QString, QWidget *>> filas = {{QStringLiteral("&Usuario"), Usuario},
                                                    {QStringLiteral("&Tipo"), TipoUsuario},
                                                    {QStringLiteral("Clave &anterior"), ClaveA},
                                                    {QStringLiteral("Clave &nueva"), Clave},
                                                    {QStringLiteral("Con&firmar clave"), CClave}};
    for (int i = 0; i < filas.size(); ++i) {
        auto *l = new QLabel(filas[i].first, FirstControl);
        l->setBuddy(filas[i].second);
        grid->addWidget(l, i, 0);
        grid->addWidget(filas[i].second, i, 1);
    }
    auto *reglas = new QGroupBox(QStringLiteral(" Características de las claves "), FirstControl);
    auto *rl = new QVBoxLayout(reglas);
    // Each string becomes one label; some strings are pieces of a single sentence split over
    // lines.
    for (const char *t : {"Debe contener más de 8 caracteres.", "No puede contener el nombre del Usuario.",
                          "No puede contener series numéricas de más de 4 ",
                          "caracteres (1234, 2345, etc) o más de 3 caracteres ", "repetidos (aaaa, 1111, etc)",
                          "Debe combinar letras y números."})
        rl->addWidget(new QLabel(QString::fromUtf8(t), reglas));
    // The rules box takes row 5, below the five field rows, across both columns.
    grid->addWidget(reglas, filas.size(), 0, 1, 2);

    // The accept button checks the password first.
    disconnect(BitBtn1, &QPushButton::clicked, this, nullptr);
    db::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
}

void TfrmEdUsuario::FormShow()
{
    forms::TfrmBaseEdita::FormShow();
    // In a forced change only the passwords can be edited.
    Usuario->setEnabled(!CambioForzado);
    TipoUsuario->setEnabled(!CambioForzado);
    db::Dataset *ds = DataSource1->dataset();
    // The old password is asked for only when editing an existing row, not when inserting one.
    ClaveA->setEnabled(ds && ds->state() == db::Dataset::Edit);
    // Clearing also disables the confirmation field through textChanged.
    Clave->clear();
}

void TfrmEdUsuario::rechaza(const QString &mensaje, QLineEdit *foco)
{
    forms::inform(mensaje, this);
    foco->selectAll();
    foco->setFocus();
}

void TfrmEdUsuario::btnAceptarClick()
{
    db::Dataset *ds = DataSource1->dataset();
    // Without an edit or insert in progress Accept does nothing.
    if (!ds || !ds->isEditing())
        return;
    Usuario->commit();
    CambioClave c;
    c.usuario = Usuario->text();
    c.anterior = ClaveA->text();
    c.nueva = Clave->text();
    c.confirmacion = CClave->text();
    c.claveGuardada = ds->value(QStringLiteral("Clave")).toString();
    c.enEdicion = ds->state() == db::Dataset::Edit;
    c.cambioForzado = CambioForzado;
    bool conHistoria = false;
    // An empty message means accepted; conHistoria is set by the check and handed on to the save.
    const QString rechazo = CompruebaCambioClave(*datos_.Conec, c, &conHistoria);
    if (!rechazo.isEmpty()) {
        // The field to fix is chosen by the message's wording: one starting with "La clave
        // anterior" goes to ClaveA, one mentioning "confirmación" goes to CClave, and any other
        // goes to Clave.
        QLineEdit *foco = rechazo.startsWith(QStringLiteral("La clave anterior")) ? ClaveA
                          : rechazo.contains(QStringLiteral("confirmación"))      ? CClave
                                                                                  : Clave;
        rechaza(rechazo, foco);
        return;
    }
    // Read before the save, so the branch below follows the state Accept was pressed in.
    const bool insertando = ds->state() == db::Dataset::Insert;
    try {
        GuardaClave(*datos_.Conec, *ds, c.usuario, c.nueva, conHistoria, QDate::currentDate());
    } catch (...) {
        forms::inform(QStringLiteral("Ocurrió un error a la hora de almacenar los datos."), this);
        // The message is shown first, then the exception is rethrown to the caller.
        throw;
    }
    if (conHistoria)
        CambioForzado = false;
    ClaveA->clear();
    Clave->clear();
    CClave->clear();
    // After an insert a fresh row is appended for the next user. After an edit the dialog closes
    // through reject, whose result the login dialog ignores in favour of the CambioForzado flag.
    if (insertando) {
        ds->append();
        EnfocaPrimerControl();
    } else {
        reject();
    }
    Clave->setFocus();
}

} // namespace app
