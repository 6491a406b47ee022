#include "forms/catalogs/tfrmedruta.h"

#include "data/datos.h"
#include "forms/catalogs/catalogos.h"
#include "forms/catalogs/editorcampos.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QSignalBlocker>

namespace forms {

TfrmEdRuta::TfrmEdRuta(QWidget *parent, db::Dataset *ds) : TfrmBaseEdita(parent)
{
    catalogos::enlaza(this, QStringLiteral("frmEdRuta"), QStringLiteral("Rutas de la Oficina"),
                      ds ? ds : frmDatos->Ruta);
    idRuta = catalogos::agregaCampo(this, QStringLiteral("Ruta Número:"), QStringLiteral("idRuta"));
    Procesada = new QCheckBox(QStringLiteral("Procesada"), FirstControl);
    Paralizada = new QCheckBox(QStringLiteral("Paralizar Acueducto"), FirstControl);
    Paralizadoalc = new QCheckBox(QStringLiteral("Paralizar Alcantarillado"), FirstControl);
    const struct {
        QCheckBox *caja;
        const char *nombre;
        const char *campo;
    } cajas[] = {{Procesada, "Procesada", "procesado"},
                 {Paralizada, "Paralizada", "paralizada"},
                 {Paralizadoalc, "Paralizadoalc", "paralizadoalc"}};
    for (const auto &c : cajas) {
        c.caja->setObjectName(QLatin1String(c.nombre));
        catalogos::formulario(this)->addRow(QString(), c.caja);
        const QString campo = QLatin1String(c.campo);
        // Only the user's clicks write; boxes set from the data do not.
        db::connectGuarded(c.caja, &QCheckBox::clicked, this, [this, campo](bool on) { marca(campo, on); });
    }
    // The boxes follow the record (also the new one started after an insert).
    connect(DataSource1, &db::DataSource::currentChanged, this, &TfrmEdRuta::MuestraEstadoRuta);
    connect(DataSource1, &db::DataSource::stateChanged, this, &TfrmEdRuta::MuestraEstadoRuta);
    connect(DataSource1, &db::DataSource::fieldChanged, this, &TfrmEdRuta::MuestraEstadoRuta);
}

void TfrmEdRuta::FormShow()
{
    TfrmBaseEdita::FormShow();
    MuestraEstadoRuta();
}

void TfrmEdRuta::MuestraEstadoRuta()
{
    db::Dataset *ds = DataSource1->dataset();
    const bool abierto = ds && ds->isOpen();
    auto estado = [&](const char *campo) {
        db::Field *f = abierto ? ds->findField(QLatin1String(campo)) : nullptr;
        return f && catalogos::banderaActiva(f->asString());
    };
    for (auto [caja, campo] : {std::pair{Procesada, "procesado"}, std::pair{Paralizada, "paralizada"},
                               std::pair{Paralizadoalc, "paralizadoalc"}}) {
        const QSignalBlocker b(caja);
        caja->setChecked(estado(campo));
    }
}

void TfrmEdRuta::marca(const QString &campo, bool activa)
{
    if (!DataSource1->edit()) {
        MuestraEstadoRuta();
        return;
    }
    DataSource1->dataset()->setValue(campo, catalogos::textoBandera(activa));
}

} // namespace forms
