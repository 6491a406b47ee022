#pragma once
// Editor of one route: its number and its three flags.

#include "forms/tfrmbaseedita.h"

class QCheckBox;

namespace forms {

class TfrmEdRuta : public TfrmBaseEdita
{
    Q_OBJECT
public:
    // `ds`: the routes dataset (the data module's Ruta when none).
    explicit TfrmEdRuta(QWidget *parent = nullptr, db::Dataset *ds = nullptr);

    db::DBEdit *idRuta = nullptr;
    QCheckBox *Procesada = nullptr, *Paralizada = nullptr, *Paralizadoalc = nullptr;

protected:
    void FormShow() override;

private:
    void MuestraEstadoRuta();
    void marca(const QString &campo, bool activa);
};

} // namespace forms
