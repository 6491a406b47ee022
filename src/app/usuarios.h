#pragma once
// The users' passwords in the database: the check of a change against the rules and every code
// ever used, the save with its history row, and whether a user's password has expired.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace db {
class Connection;
class Dataset;
}

namespace app {

// What the user editor holds when "&Aceptar" is pressed.
struct CambioClave {
    QString usuario;          // name in the editor
    QString anterior;         // "Clave anterior"
    QString nueva;            // "Clave nueva"
    QString confirmacion;     // "Confirmar clave"
    QString claveGuardada;    // code stored in the row
    bool enEdicion = false;   // editing an existing user (not a new one)
    bool cambioForzado = false;
};

// The first rule the change breaks, with its message; an empty text when it may be saved.
// `conHistoria` tells whether the new password needs a history row (it differs from the old one).
QString CompruebaCambioClave(db::Connection &conec, const CambioClave &c, bool *conHistoria);

// Stores the new password on the user row being edited or inserted (`usuario`, a dataset on
// `conec`) and posts it: with history, the history row and the change date go in the same
// transaction. Any failure rolls everything back and raises; the row keeps its edit state.
void GuardaClave(db::Connection &conec, db::Dataset &usuario, const QString &nombre, const QString &nueva,
                 bool conHistoria, const QDate &hoy);

// Whether the password of a user of type `idTipo`, changed on `fechaCambio`, has expired on `hoy`
// (the days its type allows, DiasCaducaClave; ClaveCaducada of passwords.h).
bool ClaveCaducada(db::Connection &conec, const QVariant &idTipo, const QVariant &fechaCambio, const QDate &hoy);

// A place of the main window a user type may not use: the menu entry at (nivel1, nivel2) and the
// tool-bar button `boton` (-1 when none; 0 is the first slot), both by position.
struct OpcionNegada {
    int nivel1 = 0, nivel2 = 0, boton = 0;
};

// The rows of tipo_usuario_opciones of the user type `idTipo` that deny their place, by menu position.
QList<OpcionNegada> OpcionesNegadas(db::Connection &conec, const QString &idTipo);

} // namespace app
