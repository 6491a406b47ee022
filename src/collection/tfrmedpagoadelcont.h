#pragma once
// Editor of one line of an advance-payment voucher: the contract and the amount paid, with the name
// and address of an open contract beside it.

#include "forms/tfrmbaseedita.h"

class QLabel;
class TfrmDatos;

namespace collection {

class TfrmEdPagoAdelCont : public forms::TfrmBaseEdita
{
    Q_OBJECT
public:
    explicit TfrmEdPagoAdelCont(TfrmDatos &datos, QWidget *parent = nullptr);

    db::DBEdit *Contrato, *Pagado;
    QLabel *Nombre, *Direccion;

    // Shows the name and address of the contract typed, when it exists and is open.
    void DBEdit1Change();
    // "&Aceptar": a contract that does not exist, or a "Pagado" that is not an amount, is refused; the
    // line belongs to the current voucher and is written only while that voucher is in process.
    void Aceptar();
    // The last showing ended because the voucher was no longer in process.
    bool valeCerrado() const { return valeCerrado_; }

protected:
    void FormShow() override;

private:
    TfrmDatos &datos_;
    bool valeCerrado_ = false;
};

} // namespace collection
