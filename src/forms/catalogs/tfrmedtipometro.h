#pragma once
// Editor of one meter type (its id is given by the data module when the record starts).

#include "forms/tfrmbaseedita.h"

namespace forms {

class TfrmEdTipoMetro : public TfrmBaseEdita
{
    Q_OBJECT
public:
    // `ds`: the meter-types dataset (the data module's TipoMetro when none).
    explicit TfrmEdTipoMetro(QWidget *parent = nullptr, db::Dataset *ds = nullptr);

    db::DBEdit *Modelo = nullptr, *Diametro = nullptr, *DigitosEnteros = nullptr, *MesesVidaUtil = nullptr;
};

} // namespace forms
