#pragma once
// The user editor: name, type and password with its rules and history.

#include "forms/tfrmbaseedita.h"

#include <QDate>

class QLineEdit;
class TfrmDatos;

namespace db {
class Connection;
class DBEdit;
class DBLookupComboBox;
}

namespace app {

// What the editor holds when "&Aceptar" is pressed.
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

// Stores the new password on the row being edited: with history, the history row, the change date
// and the user row are written in one transaction; `post` writes the row. Any failure rolls back.
void GuardaClave(TfrmDatos &datos, const QString &usuario, const QString &nueva, bool conHistoria,
                 const QDate &hoy, const std::function<void()> &post);

class TfrmEdUsuario : public forms::TfrmBaseEdita
{
    Q_OBJECT
public:
    explicit TfrmEdUsuario(QWidget *parent = nullptr);

    bool CambioForzado = false;

    db::DBEdit *Usuario = nullptr;
    db::DBLookupComboBox *TipoUsuario = nullptr;
    QLineEdit *ClaveA = nullptr;
    QLineEdit *Clave = nullptr;
    QLineEdit *CClave = nullptr;

    void btnAceptarClick();

protected:
    void FormShow() override;

private:
    void rechaza(const QString &mensaje, QLineEdit *foco);
};

} // namespace app
