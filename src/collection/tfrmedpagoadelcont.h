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
    // "&Aceptar": a contract that does not exist is refused; the line belongs to the current voucher.
    void Aceptar();

protected:
    void FormShow() override;

private:
    TfrmDatos &datos_;
};

} // namespace collection
