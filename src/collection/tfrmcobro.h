#pragma once
// Base of the two cash-desk windows: the receipts of the chosen month on the left, the lines of the
// payment voucher current in the data module on the right, three searches and the closing. The
// cashier's window also puts each receipt on the current delivery act and closes with the totals
// test; the cash desk's offers delivered receipts only and closes without it.

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmDatos;

namespace db {
class DBGrid;
class DataSource;
class Dataset;
}

namespace data {
class NoEnProceso;
}

namespace collection {

class TfrmCobro : public QDialog
{
    Q_OBJECT
public:
    ~TfrmCobro() override;

    QComboBox *CB1 = nullptr;
    QPushButton *Filtrar = nullptr, *btAgregar = nullptr, *btEliminar = nullptr, *btArchivar = nullptr,
                *BitBtn2 = nullptr;
    db::DBGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr;
    QLabel *LCantidad = nullptr, *LImporte = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;   // contract, name, folio
    db::Dataset *Filtro = nullptr, *Detalles = nullptr;

    int exec() override;
    // Prepares the showing: the candidates closed, the current voucher's lines and totals.
    void FormShow();
    // The window's own documents: the payment voucher and the delivery act current in the data module
    // when it was shown (0: none). It works on them only, until it is shown again.
    int idVale() const { return vale_; }
    int idActa() const { return acta_; }

    void FiltrarClick();
    void btAgregarClick();
    void btEliminarClick();
    void btArchivarClick();
    void BuscaContrato();
    void BuscaNombre();
    void BuscaFolio();

protected:
    TfrmCobro(TfrmDatos &datos, bool cajero, QWidget *parent);
    void done(int r) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    // The voucher or the act left process meanwhile: its reason. The window stays on its documents,
    // where nothing more is written; another one is worked once the clerk chooses it in its list.
    void yaNoEnProceso(const data::NoEnProceso &e);
    void ActualizaDetalles(bool alFinal, int fila);
    void RefrescaFiltro();
    // Runs a search of the candidates on Enter; `fn` answers whether the row was found.
    void busca(QLineEdit *edit, const QString &error, const std::function<bool()> &fn);

    TfrmDatos &datos_;
    bool cajero_;
    int vale_ = 0, acta_ = 0;
};

} // namespace collection
