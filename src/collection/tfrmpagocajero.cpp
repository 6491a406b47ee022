/*
 * Cashier payment window: TfrmCobro built with its flag true, with its own name and title.
 */
#include "collection/tfrmpagocajero.h"

namespace collection {

TfrmPagoCajero::TfrmPagoCajero(TfrmDatos &datos, QWidget *parent) : TfrmCobro(datos, true, parent)
{
    setObjectName(QStringLiteral("frmPagoCajero"));
    setWindowTitle(QStringLiteral("Pago de Recibos de Cobro (Cajero)"));
}

} // namespace collection
