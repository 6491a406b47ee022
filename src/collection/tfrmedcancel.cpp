/*
 * Builds the header editor of a cancellation act on the shared document base, bound to the
 * cancellation dataset; each field call adds one labelled row to the base grid, so the rows appear
 * in the order written here.
 */
#include "collection/tfrmedcancel.h"

#include "data/datos.h"
#include "forms/catalogs/tfrmeddirectivo.h"

namespace collection {

TfrmEdCancel::TfrmEdCancel(TfrmDatos &datos, QWidget *parent)
    : TfrmEdDocumento(Clase::Cancelacion, datos.Cancel, QStringLiteral("Cancelaciones"), parent)
{
    setObjectName(QStringLiteral("frmEdCancel"));
    acta = campo(QStringLiteral("Acta"), QStringLiteral("acta"));
    // Registering the act number makes Aceptar refuse an invalid one, naming it "Acta" in the
    // message, before it checks the date.
    numero(acta, QStringLiteral("Acta"));
    Fecha = campoFecha(QStringLiteral("Fecha"), QStringLiteral("fecha"));
    idDirectivo = campoSelector(QStringLiteral("Id Directivo"), QStringLiteral("idDirectivo"),
                                QStringLiteral("Seleccionar Directivo"), QStringLiteral("Directivo"), datos.Directivo,
                                [] { return new forms::TfrmEdDirectivo; }, QStringLiteral("Directivos de la Entidad"));
    Cantidad = campo(QStringLiteral("Cantidad"), QStringLiteral("Cantidad"));
    Importe = campo(QStringLiteral("Importe"), QStringLiteral("Importe"));
}

} // namespace collection
