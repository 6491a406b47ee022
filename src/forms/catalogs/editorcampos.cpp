/*
 * Builds catalog edit forms in code. Each added field becomes a labelled, data-bound edit in a
 * form layout that is created once on the editor's FirstControl. enlaza names and titles the
 * editor and points its DataSource1 at a dataset.
 */
#include "forms/catalogs/editorcampos.h"

#include "forms/tfrmbaseedita.h"
#include "platform/db/dbwidgets.h"

#include <QFormLayout>
#include <QFrame>

namespace catalogos {

QFormLayout *formulario(forms::TfrmBaseEdita *editor)
{
    if (auto *f = qobject_cast<QFormLayout *>(editor->FirstControl->layout()))
        return f;
    auto *f = new QFormLayout(editor->FirstControl);
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Fields keep their size hint, so the 220-pixel minimum width set in agregaCampo decides how
    // wide each edit is.
    f->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return f;
}

db::DBEdit *agregaCampo(forms::TfrmBaseEdita *editor, const QString &etiqueta, const QString &campo, bool mayusculas)
{
    auto *e = new db::DBEdit(editor->FirstControl);
    e->setObjectName(campo);
    e->setUpperCase(mayusculas);
    e->setMinimumWidth(220);
    e->bind(editor->DataSource1, campo);
    formulario(editor)->addRow(etiqueta, e);
    return e;
}

void enlaza(forms::TfrmBaseEdita *editor, const QString &nombre, const QString &titulo, db::Dataset *ds)
{
    editor->setObjectName(nombre);
    editor->setWindowTitle(titulo);
    editor->DataSource1->setDataset(ds);
}

} // namespace catalogos
