/*
 * Builds the director editor on the shared record-editor base: it links the window to its dataset,
 * then adds one labelled data-bound edit for each column of the record.
 */
#include "forms/catalogs/tfrmeddirectivo.h"

#include "data/datos.h"
#include "forms/catalogs/editorcampos.h"
#include "platform/db/dbwidgets.h"

namespace forms {

TfrmEdDirectivo::TfrmEdDirectivo(QWidget *parent, db::Dataset *ds) : TfrmBaseEdita(parent)
{
    // Gives the window its object name and caption, and hands it the dataset that the edits below
    // read and write.
    catalogos::enlaza(this, QStringLiteral("frmEdDirectivo"), QStringLiteral("Directivos de la Oficina"),
                      ds ? ds : frmDatos->Directivo);
    idDirectivo = catalogos::agregaCampo(this, QStringLiteral("Identificador:"), QStringLiteral("idDirectivo"));
    Nombre = catalogos::agregaCampo(this, QStringLiteral("Nombre Apellidos:"), QStringLiteral("Nombre"), true);
    Cargo = catalogos::agregaCampo(this, QStringLiteral("Cargo:"), QStringLiteral("Cargo"));
}

} // namespace forms
