#pragma once
// Editor of one reader-collector.

#include "forms/tfrmbaseedita.h"

namespace db {
class DBMemo;
}

namespace forms {

class TfrmEdLector : public TfrmBaseEdita
{
    Q_OBJECT
public:
    // `ds`: the reader-collectors dataset (the data module's Lector when none).
    explicit TfrmEdLector(QWidget *parent = nullptr, db::Dataset *ds = nullptr);

    db::DBEdit *IdLector = nullptr, *Nombre = nullptr, *CI = nullptr, *FechaContrato = nullptr;
    db::DBMemo *LocalizarEn = nullptr;
};

} // namespace forms
