#pragma once
// Header editor of a cancellation act.

#include "collection/tfrmeddocumento.h"

class TfrmDatos;

namespace collection {

class TfrmEdCancel : public TfrmEdDocumento
{
    Q_OBJECT
public:
    explicit TfrmEdCancel(TfrmDatos &datos, QWidget *parent = nullptr);
    db::DBEdit *acta, *Fecha, *idDirectivo, *Cantidad, *Importe;
};

} // namespace collection
