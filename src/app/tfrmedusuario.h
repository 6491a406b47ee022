#pragma once
// The user editor: name, type and password with its rules and history.

#include "forms/tfrmbaseedita.h"

class QLineEdit;

namespace db {
class DBEdit;
class DBLookupComboBox;
}

namespace app {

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
