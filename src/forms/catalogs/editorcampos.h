#pragma once
// Building blocks of the catalog editors: a form of labelled data-aware edits inside FirstControl.

#include <QString>

class QFormLayout;
namespace forms {
class TfrmBaseEdita;
}
namespace db {
class DBEdit;
class Dataset;
}

namespace catalogos {

// The form layout of an editor's FirstControl (made on first use).
QFormLayout *formulario(forms::TfrmBaseEdita *editor);
// Adds the row `etiqueta` + an edit bound to `campo` (named after it); `mayusculas` types capitals.
db::DBEdit *agregaCampo(forms::TfrmBaseEdita *editor, const QString &etiqueta, const QString &campo,
                        bool mayusculas = false);
// Names and titles the editor and binds its DataSource1 to `ds`.
void enlaza(forms::TfrmBaseEdita *editor, const QString &nombre, const QString &titulo, db::Dataset *ds);

} // namespace catalogos
