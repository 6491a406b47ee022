#pragma once
// "Datos Generales de la Oficina": the one Oficina row through the data module's Ofic, the work
// month, the first month while it is the only one, and the month initialisation.

#include "forms/tfrmbaseedita.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmDatos;

namespace db {
class DBEdit;
class DBLabel;
}

namespace billing {

class ProcessUi;
struct FirstMonthControls;

class TfrmEdOfic : public forms::TfrmBaseEdita
{
    Q_OBJECT
public:
    // Works on the data module's Ofic and months; `ui` answers the month initialisation's questions.
    TfrmEdOfic(TfrmDatos &datos, ProcessUi &ui, QWidget *parent = nullptr);

    // AccOfic: reopens Ofic, starts a new record when it has no row and edits it otherwise,
    // shows the editor modally and frees it.
    static void Abrir(TfrmDatos &datos, ProcessUi &ui, QWidget *parent = nullptr);

    db::DBEdit *edIdOficina, *edIdProvincia, *edProvincia, *edIdEmpresa, *edEmpresa, *edIdUEB, *edUEB,
        *edIdMunicipio, *edMunicipio, *edTarifaAcu, *edTarifaAlc, *edNormaConsumo, *edTarifaXNorma,
        *edMesesCalcPromedioConsumo, *edMesesMetroRoto;
    db::DBLabel *lblMesAno;  // the work month's text
    QLineEdit *dbCodigo;     // IdMesAno of the month being edited
    QLabel *lblMes, *lblAno;
    QComboBox *dbLkCbMes;    // month names
    QLineEdit *dbEAno;
    QPushButton *BitBtn3;    // "Inicializar Mes"

    // The month controls are being used (the first month, or the only one being edited).
    bool editandoMes() const { return modoMes_ != ModoMes::Ninguno; }

    void MuestraMesInicial();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void FormShow() override;

private:
    enum class ModoMes { Ninguno, Editar, Insertar };
    db::DBEdit *campo(const char *field, QWidget *parent, int width);
    QGroupBox *buildOfficeBox();
    QGroupBox *buildBelongsBox();
    QGroupBox *buildTariffBox();
    QGroupBox *buildBrokenMeterBox();
    void setTabOrders();
    void wireSignals();
    FirstMonthControls controlesMes() const;
    void reabreMeses();
    void cargaMesTrabajo();

    TfrmDatos &datos_;
    ProcessUi &ui_;
    ModoMes modoMes_ = ModoMes::Ninguno;
    int idEditado_ = 0;
};

} // namespace billing
