#include "collection/tfrmpagocaja.h"

TfrmPagoCaja::TfrmPagoCaja(TfrmDatos &datos, QWidget *parent) : TfrmCobro(datos, false, parent)
{
    setObjectName(QStringLiteral("frmPagoCaja"));
    setWindowTitle(QStringLiteral("Pago de Recibos de Cobro (Caja)"));
}
