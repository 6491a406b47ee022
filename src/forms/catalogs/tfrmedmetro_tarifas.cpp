/*
 * Builds the tariff-block editor. After linking the window to its dataset, it adds four labelled
 * edits, Id, Desde, Hasta and Tarifa, each captioned with the name of the column it binds.
 */
#include "forms/catalogs/tfrmedmetro_tarifas.h"

#include "data/datos.h"
#include "forms/catalogs/editorcampos.h"
#include "platform/db/dbwidgets.h"

namespace forms {

TfrmEdMetro_Tarifas::TfrmEdMetro_Tarifas(QWidget *parent, db::Dataset *ds) : TfrmBaseEdita(parent)
{
    catalogos::enlaza(this, QStringLiteral("frmEdMetro_Tarifas"), QStringLiteral("Tarifas Sistema Metrado"),
                      ds ? ds : frmDatos->Metro_Tarifas);
    Id = catalogos::agregaCampo(this, QStringLiteral("Id"), QStringLiteral("Id"));
    Desde = catalogos::agregaCampo(this, QStringLiteral("Desde"), QStringLiteral("Desde"));
    Hasta = catalogos::agregaCampo(this, QStringLiteral("Hasta"), QStringLiteral("Hasta"));
    Tarifa = catalogos::agregaCampo(this, QStringLiteral("Tarifa"), QStringLiteral("Tarifa"));
}

} // namespace forms
