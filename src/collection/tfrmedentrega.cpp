/*
 * Builds the header editor of a delivery act on the shared base, bound to the delivery dataset,
 * with rows for the reader picker, date, quantity and amount in that order. No number edit is
 * registered, so Aceptar checks only the date before saving.
 */
#include "collection/tfrmedentrega.h"

#include "data/datos.h"
#include "forms/catalogs/tfrmedlector.h"
#include "platform/db/dbwidgets.h"

namespace collection {

TfrmEdEntrega::TfrmEdEntrega(TfrmDatos &datos, QWidget *parent)
    : TfrmEdDocumento(Clase::Entrega, datos.Entrega, QStringLiteral("Entrega de Recibos de Cobro"), parent)
{
    setObjectName(QStringLiteral("frmEdEntrega"));
    idLector = campoSelector(QStringLiteral("Id Lector"), QStringLiteral("idLector"),
                             QStringLiteral("Seleccionar el Lector Cobrador"), QStringLiteral("Lector"), datos.Lector,
                             [] { return new forms::TfrmEdLector; }, QStringLiteral("Lectores Cobradores"));
    Fecha = campoFecha(QStringLiteral("Fecha"), QStringLiteral("Fecha"));
    Cantidad = campo(QStringLiteral("Cantidad"), QStringLiteral("Cantidad"));
    Importe = campo(QStringLiteral("Importe"), QStringLiteral("Importe"));
}

} // namespace collection
