/*
 * Builds the reader-collector editor. After linking the window to its dataset, it adds labelled
 * edits for the identifier, name, identity card and contract date. A memo for the notes used to
 * locate the reader is then placed by hand as the last row of the same form.
 */
#include "forms/catalogs/tfrmedlector.h"

#include "data/datos.h"
#include "forms/catalogs/editorcampos.h"
#include "platform/db/dbwidgets.h"

#include <QFormLayout>
#include <QLabel>

namespace forms {

TfrmEdLector::TfrmEdLector(QWidget *parent, db::Dataset *ds) : TfrmBaseEdita(parent)
{
    catalogos::enlaza(this, QStringLiteral("frmEdLector"), QStringLiteral("Lectores Cobradores"),
                      ds ? ds : frmDatos->Lector);
    IdLector = catalogos::agregaCampo(this, QStringLiteral("Identificador:"), QStringLiteral("IdLector"));
    Nombre = catalogos::agregaCampo(this, QStringLiteral("Nombre Apellidos:"), QStringLiteral("Nombre"), true);
    CI = catalogos::agregaCampo(this, QStringLiteral("Carnet de Identidad:"), QStringLiteral("CI"));
    FechaContrato = catalogos::agregaCampo(this, QStringLiteral("Fecha de Contrato:"), QStringLiteral("FechaContrato"));
    // This call must come after agregaCampo, because it takes the date edit that agregaCampo has
    // just returned.
    bindDateEdit(FechaContrato);
    // The memo is built directly rather than through agregaCampo, which returns a single-line
    // edit. It binds through the same DataSource1 to the lowercase column localizaren.
    LocalizarEn = new db::DBMemo(FirstControl);
    LocalizarEn->setObjectName(QStringLiteral("LocalizarEn"));
    LocalizarEn->setFixedHeight(70);
    LocalizarEn->bind(DataSource1, QStringLiteral("localizaren"));
    catalogos::formulario(this)->addRow(new QLabel(QStringLiteral("Datos para ser\nLocalizado"), FirstControl),
                                        LocalizarEn);
}

} // namespace forms
