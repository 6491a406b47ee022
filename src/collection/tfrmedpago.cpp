/*
 * Builds the header editor of a payment voucher on the shared base, bound to the payment dataset,
 * with its rows in the order written here.
 */
#include "collection/tfrmedpago.h"

#include "data/datos.h"
#include "forms/catalogs/tfrmedlector.h"

namespace collection {

TfrmEdPago::TfrmEdPago(TfrmDatos &datos, QWidget *parent)
    : TfrmEdDocumento(Clase::Pago, datos.Pago, QStringLiteral("Pago de Recibos de Cobro"), parent)
{
    setObjectName(QStringLiteral("frmEdPago"));
    Vale = campo(QStringLiteral("Vale"), QStringLiteral("vale"));
    // Registering Vale makes Aceptar refuse an invalid voucher number, naming it "Vale", before it
    // checks the date.
    numero(Vale, QStringLiteral("Vale"));
    Fecha = campoFecha(QStringLiteral("Fecha"), QStringLiteral("fecha"));
    idLector = campoSelector(QStringLiteral("Id Lector"), QStringLiteral("idLector"),
                             QStringLiteral("Seleccionar el Lector Cobrador"), QStringLiteral("Lector"), datos.Lector,
                             [] { return new forms::TfrmEdLector; }, QStringLiteral("Lectores Cobradores"));
    Cantidad = campo(QStringLiteral("Cantidad"), QStringLiteral("Cantidad"));
    Importe = campo(QStringLiteral("Importe"), QStringLiteral("Importe"));
}

} // namespace collection
