#pragma once
// Header editor of a payment voucher.

#include "collection/tfrmeddocumento.h"

class TfrmDatos;

namespace collection {

class TfrmEdPago : public TfrmEdDocumento
{
    Q_OBJECT
public:
    explicit TfrmEdPago(TfrmDatos &datos, QWidget *parent = nullptr);
    db::DBEdit *Vale, *Fecha, *idLector, *Cantidad, *Importe;
};

} // namespace collection
