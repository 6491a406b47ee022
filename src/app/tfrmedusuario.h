#pragma once
// The user editor: name, type and password with its rules and history.

#include "forms/tfrmbaseedita.h"

class QLineEdit;
class TfrmDatos;

namespace db {
class DBEdit;
class DBLookupComboBox;
}

namespace app {

class TfrmEdUsuario : public forms::TfrmBaseEdita
{
    Q_OBJECT
public:
    // Edits the current row of the data module's Usuario.
    explicit TfrmEdUsuario(TfrmDatos &datos, QWidget *parent = nullptr);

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

    TfrmDatos &datos_;
};

} // namespace app
