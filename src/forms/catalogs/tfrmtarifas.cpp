/*
 * A password dialog in front of the tariff blocks. Aceptar asks catalogos::accesoTarifas whether
 * the current user type and the typed text allow access, and shows the matching message when they
 * do not. Otherwise it opens the browse window of the tariff dataset with the tariff-block editor;
 * both windows exist only for the duration of that call.
 */
#include "forms/catalogs/tfrmtarifas.h"

#include "data/datos.h"
#include "forms/catalogs/catalogos.h"
#include "forms/catalogs/tfrmedmetro_tarifas.h"
#include "forms/messages.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/errors.h"
#include "platform/sys/helpcontexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace forms {

TfrmTarifas::TfrmTarifas(QWidget *parent, db::Dataset *ds) : QDialog(parent), ds_(ds)
{
    setObjectName(QStringLiteral("frmTarifas"));
    setWindowTitle(QStringLiteral("Tarifas"));
    auto *lay = new QHBoxLayout(this);
    auto *lbl = new QLabel(QStringLiteral("Contraseña:"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    lbl->setBuddy(Edit1);
    Button1 = new QPushButton(QStringLiteral("Aceptar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    lay->addWidget(lbl);
    lay->addWidget(Edit1);
    lay->addWidget(Button1);

    db::connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Enter in the password clicks "Aceptar".
    connect(Edit1, &QLineEdit::returnPressed, Button1, &QPushButton::click);
}

db::Dataset *TfrmTarifas::tarifas() const
{
    // frmDatos is read at each call, not in the constructor, so the fallback dataset is looked up
    // only when it is needed.
    return ds_ ? ds_ : frmDatos->Metro_Tarifas;
}

void TfrmTarifas::Button1Click()
{
    const catalogos::AccesoTarifas a = catalogos::accesoTarifas(TipoUsuarioActual, Edit1->text());
    if (a != catalogos::AccesoTarifas::Permitido) {
        forms::inform(catalogos::mensajeAcceso(a), this);
        return;
    }
    // The editor is a child of the browse window, and both are stack objects destroyed when this
    // method returns.
    TfrmBaseMostrar browse(this);
    TfrmEdMetro_Tarifas editor(&browse, tarifas());
    TfrmBaseMostrar::Mostrar(&browse, &editor, tarifas(), QStringLiteral("Tarifas Sistema Metrado"), nullptr,
                             sys::ayuda::Tarifas);
}

} // namespace forms
