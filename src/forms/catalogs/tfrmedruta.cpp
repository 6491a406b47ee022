/*
 * Builds the route editor: a labelled edit for the route number, then three data-bound check boxes
 * that a single loop names, lays out and binds from a small table.
 */
#include "forms/catalogs/tfrmedruta.h"

#include "data/datos.h"
#include "forms/catalogs/editorcampos.h"
#include "platform/db/dbwidgets.h"

#include <QFormLayout>

namespace forms {

TfrmEdRuta::TfrmEdRuta(QWidget *parent, db::Dataset *ds) : TfrmBaseEdita(parent)
{
    catalogos::enlaza(this, QStringLiteral("frmEdRuta"), QStringLiteral("Rutas de la Oficina"),
                      ds ? ds : frmDatos->Ruta);
    idRuta = catalogos::agregaCampo(this, QStringLiteral("Ruta Número:"), QStringLiteral("idRuta"));
    Procesada = new db::DBCheckBox(QStringLiteral("Procesada"), FirstControl);
    Paralizada = new db::DBCheckBox(QStringLiteral("Paralizar Acueducto"), FirstControl);
    Paralizadoalc = new db::DBCheckBox(QStringLiteral("Paralizar Alcantarillado"), FirstControl);
    // Each entry holds a box, its object name and its column. The object name and column can
    // differ: Procesada binds to procesado, so keep the two strings separate when adding a flag.
    const struct {
        db::DBCheckBox *caja;
        const char *nombre;
        const char *campo;
    } cajas[] = {{Procesada, "Procesada", "procesado"},
                 {Paralizada, "Paralizada", "paralizada"},
                 {Paralizadoalc, "Paralizadoalc", "paralizadoalc"}};
    for (const auto &c : cajas) {
        c.caja->setObjectName(QLatin1String(c.nombre));
        catalogos::formulario(this)->addRow(QString(), c.caja);
        c.caja->bind(DataSource1, QLatin1String(c.campo));
    }
}

} // namespace forms
