#pragma once
// Editor of one block of the metered tariff.

#include "forms/tfrmbaseedita.h"

namespace forms {

class TfrmEdMetro_Tarifas : public TfrmBaseEdita
{
    Q_OBJECT
public:
    // `ds`: the tariff-blocks dataset (the data module's Metro_Tarifas when none).
    explicit TfrmEdMetro_Tarifas(QWidget *parent = nullptr, db::Dataset *ds = nullptr);

    db::DBEdit *Id = nullptr, *Desde = nullptr, *Hasta = nullptr, *Tarifa = nullptr;
};

} // namespace forms
