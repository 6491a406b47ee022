#pragma once
// The login dialog.

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class TfrmDatos;

namespace app {

class TfrmAcceso : public QDialog
{
    Q_OBJECT
public:
    // The forced change of an expired password: shows the user editor on the current row of
    // Usuario (already in edit state) and answers whether a new password was saved.
    using CambioForzado = std::function<bool(TfrmDatos &datos, QWidget *parent)>;
    // The user editor with its old-password check.
    static CambioForzado editorDeUsuario();

    // Makes sure the audit schema exists (an error is shown, the dialog is still made). An expired
    // password is changed through `cambioForzado`; unset, it cannot be changed and the login is refused.
    explicit TfrmAcceso(TfrmDatos *datos, QWidget *parent = nullptr,
                        CambioForzado cambioForzado = editorDeUsuario());

    QComboBox *cbUsuario = nullptr;
    QLineEdit *Clave = nullptr;
    QPushButton *btnAceptar = nullptr;
    QPushButton *btnCancelar = nullptr;

    void btnAceptarClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void llenaUsuarios();
    void cbUsuarioChange(int index);
    bool ClaveCaducada();
    TfrmDatos *datos_;
    CambioForzado cambioForzado_;
    bool lleno_ = false;
};

// Shows the login modally; the outcome is LoginAceptado.
void MuestraAcceso(TfrmDatos *datos, bool cancelar);

} // namespace app
