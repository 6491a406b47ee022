#pragma once
// Editor of one director.

#include "forms/tfrmbaseedita.h"

namespace forms {

class TfrmEdDirectivo : public TfrmBaseEdita
{
    Q_OBJECT
public:
    // `ds`: the directors dataset (the data module's Directivo when none).
    explicit TfrmEdDirectivo(QWidget *parent = nullptr, db::Dataset *ds = nullptr);

    db::DBEdit *idDirectivo = nullptr, *Nombre = nullptr, *Cargo = nullptr;
};

} // namespace forms
