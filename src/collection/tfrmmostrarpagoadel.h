#pragma once
// The list of advance-payment vouchers in process: the browse window with the current voucher's
// totals in its footer and "C&ulminar", which closes the voucher into the contracts' credits.

#include "forms/tfrmbasemostrar.h"

class TfrmDatos;

namespace collection {

class TfrmMostrarPagoAdel : public forms::TfrmBaseMostrar
{
    Q_OBJECT
public:
    explicit TfrmMostrarPagoAdel(TfrmDatos &datos, QWidget *parent = nullptr);

    QPushButton *Culminar = nullptr;
    QLabel *LCantidad = nullptr, *LImporte = nullptr;   // "Cantidad de Contratos:", "Importe:"

    void CulminarClick();
    // Reads the totals of the current voucher into the footer.
    void TotalDetalle();
    // Asks, then deletes the selected vouchers itself (only while in process); the base window then
    // deletes nothing.
    bool ConfirmaEliminar() override;

protected:
    bool event(QEvent *e) override;

private:
    TfrmDatos &datos_;
};

} // namespace collection
