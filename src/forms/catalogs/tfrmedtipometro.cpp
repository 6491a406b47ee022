/*
 * Builds the meter-type editor. The model, diameter and service-life edits come from agregaCampo.
 * The integer-digits edit is built by hand so that an explanatory label can sit beside it on the
 * same form row.
 */
#include "forms/catalogs/tfrmedtipometro.h"

#include "data/datos.h"
#include "forms/catalogs/editorcampos.h"
#include "platform/db/dbwidgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace forms {

TfrmEdTipoMetro::TfrmEdTipoMetro(QWidget *parent, db::Dataset *ds) : TfrmBaseEdita(parent)
{
    catalogos::enlaza(this, QStringLiteral("frmEdTipoMetro"), QStringLiteral("Tipos de Metro Contadores"),
                      ds ? ds : frmDatos->TipoMetro);
    Modelo = catalogos::agregaCampo(this, QStringLiteral("Modelo:"), QStringLiteral("Modelo"), true);
    Diametro = catalogos::agregaCampo(this, QStringLiteral("Diámetro en mm:"), QStringLiteral("Diametro"));

    DigitosEnteros = new db::DBEdit(FirstControl);
    DigitosEnteros->setObjectName(QStringLiteral("DigitosEnteros"));
    DigitosEnteros->bind(DataSource1, QStringLiteral("DigitosEnteros"));
    // The edit and its hint share one horizontal layout, which addRow takes as the field part next
    // to its own two-line caption.
    auto *fila = new QHBoxLayout;
    fila->addWidget(DigitosEnteros);
    fila->addWidget(new QLabel(QStringLiteral("Cantidad de dígitos enteros\nde la Lectura del Metro."), FirstControl));
    catalogos::formulario(this)->addRow(new QLabel(QStringLiteral("Dígitos Enteros\nen la Lectura:"), FirstControl),
                                        fila);

    MesesVidaUtil = catalogos::agregaCampo(this, QStringLiteral("Meses de Vida Util:"), QStringLiteral("MesesVidaUtil"));
}

} // namespace forms
