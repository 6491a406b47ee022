#pragma once
// "Modificación de Contratos": one route's contracts and the current meter of each, over the data
// module's Cont and Metro. The work is ContractMeterLogic's; this window shows and routes.

#include "billing/contracts/contractmeter.h"
#include "reports/reportbase.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TfrmDatos;
namespace forms {
class TfrmBaseMostrar;
}
namespace db {
class DataSource;
class DBEdit;
class DBLabel;
class DBNavigator;
}

namespace billing {

class TfrmSelecMesesAnosCont1;

class TfrmEdContratos : public QDialog
{
    Q_OBJECT
public:
    // Works on the data module's Cont and Metro.
    explicit TfrmEdContratos(TfrmDatos &datos, QWidget *parent = nullptr);
    ~TfrmEdContratos() override;

    // Told when a new contract is started and when the save ends it (the main window's Insertando).
    std::function<void(bool)> onInsertando;
    // What the reading history runs with: the office header and the preview window.
    reports::ReportContext informes;
    // The meter-model editor handed to the picker (none: the picker edits in its grid).
    QPointer<QDialog> EdTipoMetro;
    // Picks the meter model into the meter row; true when one was chosen. Default: the browse window.
    std::function<bool()> pickModel;

    ContractMeterLogic &logic() { return *logic_; }

    // Controls (names of the form).
    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    QFrame *Panel5, *Panel3;
    db::DBEdit *edRuta, *edConsecutivo, *edNucleo, *edPersonas, *edNombre, *edDireccion, *ServAcu, *ServAlc;
    db::DBLabel *lblContrato, *lblNombre, *lblTipoFacturado, *DBTextMetrado;
    QLabel *LabelImpTar, *LabelImpAlc, *LabelImpTotal;
    QLineEdit *buscaUsuario, *buscaNombre;
    QPushButton *Nuevo, *Eliminar, *CerrarContrato;
    db::DBNavigator *Navegador;
    QPushButton *Editar, *Aceptar, *Cancelar, *Cerrar;
    QGroupBox *GB5;
    db::DBEdit *DBEidTipoMetro, *DBEdit8, *DBEdit9, *LecturaActual, *LecturaAnterior;
    QPushButton *SpeedButton1;
    QCheckBox *Roto;
    QLabel *LabelCausa;
    QComboBox *ComboCausa;
    db::DBLabel *DBEdit1, *MesesRoto, *DBText2, *DBText3, *DBTextImporte;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;
    QPlainTextEdit *Memo1;

    // Handlers.
    void EditarClick();
    void NuevoClick();
    void AceptarClick();
    void CancelarClick();
    void CerrarClick();
    void EliminarClick();
    void CerrarContratoClick();
    void SpeedButton1Click();
    void RotoClick();
    void ComboCausaChange();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void buscar(QLineEdit *edit);
    void EstadoNavegacion();
    void refrescaImportes();

protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    QFrame *buildSearchLine();
    QFrame *buildRouteLine();
    void buildContractPage();
    QGroupBox *buildHouseholdBox();
    QGroupBox *buildAmountsBox();
    QGroupBox *buildServicesBox();
    void buildMeterPage();
    QGroupBox *buildMeterBox();
    QHBoxLayout *buildBottomLine();
    void setTabOrders();
    void wireSignals();
    void FormShow();
    void FormActivate();
    void estadoEdicion(bool nuevo);
    void datosCambiaron();
    void llenaCausas();
    void enfoca(ContractField f);
    void muestraLecturaAnterior(bool editable);
    // Tells onInsertando, when set.
    void avisaInsertando(bool insertando);
    void cierra();

    TfrmDatos &datos_;
    std::unique_ptr<ContractMeterLogic> logic_;
    db::DataSource *dsCont_, *dsMetro_;
    bool ContratoNuevo = false;
    bool cerrando_ = false;
    QPointer<forms::TfrmBaseMostrar> picker_;
    QPointer<TfrmSelecMesesAnosCont1> historico_;
};

} // namespace billing
