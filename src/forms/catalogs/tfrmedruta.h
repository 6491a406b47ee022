#pragma once
// Editor of one route: its number and its three flags.

#include "forms/tfrmbaseedita.h"

namespace db {
class DBCheckBox;
}

namespace forms {

class TfrmEdRuta : public TfrmBaseEdita
{
    Q_OBJECT
public:
    // `ds`: the routes dataset (the data module's Ruta when none).
    explicit TfrmEdRuta(QWidget *parent = nullptr, db::Dataset *ds = nullptr);

    db::DBEdit *idRuta = nullptr;
    // Checked when the route's flag is "1"; a click writes "1" or "0" into the record ("&Aceptar"
    // posts it). The flags concern the route row only.
    db::DBCheckBox *Procesada = nullptr, *Paralizada = nullptr, *Paralizadoalc = nullptr;
};

} // namespace forms
