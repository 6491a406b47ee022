#pragma once
// Header editor of a delivery act.

#include "collection/tfrmeddocumento.h"

class TfrmDatos;

namespace collection {

class TfrmEdEntrega : public TfrmEdDocumento
{
    Q_OBJECT
public:
    explicit TfrmEdEntrega(TfrmDatos &datos, QWidget *parent = nullptr);
    db::DBEdit *idLector, *Fecha, *Cantidad, *Importe;
};

} // namespace collection
