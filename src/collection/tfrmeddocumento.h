#pragma once
// Base of the header editors of the collection documents: labelled data-aware edits in a grid, a
// picker button with the picked name beside it, the number and date checks before saving, and a
// saved header changed only while its document is in process.

#include "collection/documentos.h"
#include "forms/tfrmbaseedita.h"

#include <functional>

class QGridLayout;
class QToolButton;

namespace db {
class DBEdit;
class DBLabel;
class Dataset;
}

namespace collection {

class TfrmEdDocumento : public forms::TfrmBaseEdita
{
    Q_OBJECT
public:
    QToolButton *SpeedButton1 = nullptr;   // the picker
    db::DBLabel *NombreSeleccionado = nullptr;

    collection::Clase clase() const { return clase_; }

    // "&Aceptar": the checks in order; the first that fails shows its message and keeps the focus on
    // its edit; when all pass the base editor saves. A header already saved is written under its
    // lock; when its document has left process meanwhile, the clerk reads why, nothing is written,
    // the list reads its headers again and the editor closes.
    void Aceptar();

protected:
    TfrmEdDocumento(collection::Clase clase, db::Dataset *ds, const QString &caption, QWidget *parent);
    db::DBEdit *campo(const QString &etiqueta, const QString &nombre);
    // The date edit: four-digit years, shown "dd/mm/yyyy".
    db::DBEdit *campoFecha(const QString &etiqueta, const QString &nombre);
    // An id edit with the picker button (hint `pista`) and the calculated name `campoNombre`; the
    // picker lists `lista` with `editor` under `titulo`.
    db::DBEdit *campoSelector(const QString &etiqueta, const QString &nombre, const QString &pista,
                              const QString &campoNombre, db::Dataset *lista,
                              std::function<QDialog *()> editor, const QString &titulo);
    // The voucher or act number edit and the name used in its message ("Vale", "Acta").
    void numero(db::DBEdit *edit, const QString &nombreCampo);
    void fecha(db::DBEdit *edit) { fecha_ = edit; }

private:
    bool rechaza(const QString &campo, db::DBEdit *edit);
    collection::Clase clase_;
    QGridLayout *grid_ = nullptr;
    db::DBEdit *numero_ = nullptr, *fecha_ = nullptr;
    QString nombreNumero_;
};

} // namespace collection
