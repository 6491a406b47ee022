#pragma once
// Routes and their contracts: choose a route, see and change its flags, open the list of its
// contracts with the contract editor and list its meters still without reading. Stopping or
// resuming a service is saved with the route (one transaction) when the user accepts or moves to
// another route.

#include "forms/tfrmbaseedita.h"

#include <functional>

class TfrmDatos;

class QCheckBox;
class QComboBox;
class QPushButton;

namespace forms {

class TfrmRutaCont : public TfrmBaseEdita
{
    Q_OBJECT
public:
    // `datos`: the data module (the program's when none).
    explicit TfrmRutaCont(QWidget *parent = nullptr, TfrmDatos *datos = nullptr);
    ~TfrmRutaCont() override;

    // Makes the contract editor shown from "C&ontratos" (the caller owns what it returns' lifetime
    // through `parent`). Without one the button is disabled.
    using FabricaEditor = std::function<QDialog *(QWidget *parent)>;
    void setEditorContratos(FabricaEditor fabrica);

    QComboBox *CB2 = nullptr;            // the routes; each entry carries the route number
    QPushButton *BitBtn3 = nullptr;      // "C&ontratos"
    QPushButton *BitBtn4 = nullptr;      // "&Ver metros sin lectura"
    QCheckBox *Procesada = nullptr, *AcuParalizado = nullptr, *AlcParalizado = nullptr;
    db::Dataset *ADOQuery1 = nullptr;    // the meters without reading

    void BitBtn1Click();   // "&Aceptar": saves the route (with its contracts' services) and closes
    void BitBtn3Click();
    void BitBtn4Click();
    void CB2Change(int index);

protected:
    void FormShow() override;

private:
    void MuestraEstadoRuta();
    void marca(const QString &campo, bool activa);
    TfrmDatos *datos_;
    FabricaEditor fabrica_;
};

} // namespace forms
