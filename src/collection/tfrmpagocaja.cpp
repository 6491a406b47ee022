/*
 * Cash-desk payment window: TfrmCobro built with its flag false, with its own name and title.
 */
#include "collection/tfrmpagocaja.h"

namespace collection {

TfrmPagoCaja::TfrmPagoCaja(TfrmDatos &datos, QWidget *parent) : TfrmCobro(datos, false, parent)
{
    setObjectName(QStringLiteral("frmPagoCaja"));
    setWindowTitle(QStringLiteral("Pago de Recibos de Cobro (Caja)"));
}

} // namespace collection
