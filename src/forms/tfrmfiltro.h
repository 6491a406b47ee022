#pragma once
// The filter dialog shared by every browse window: builds the client-side filter of a dataset by
// hand or by clicking fields, operators and values, applies it, steps through the filters applied in
// the session, goes back to the dataset's initial filter, and saves and loads "*.flt" files.

#include "forms/formrules.h"
#include "platform/db/dbwidgets.h"

#include <QDialog>
#include <QPointer>

#include <vector>

class QListWidget;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace forms {

class TfrmFiltro : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFiltro(QWidget *parent = nullptr);
    ~TfrmFiltro() override;

    // Remembers the dataset and shows the dialog modally.
    void FiltraDataset(db::Dataset *DataSet);
    // The dataset the next showing works on (FiltraDataset sets it too).
    void setDataset(db::Dataset *DataSet) { ds_ = DataSet; }
    db::Dataset *dataset() const { return ds_; }

    // Operators offered, in their order.
    static const QStringList &operadores();

    // Actions of the dialog's controls.
    void LBCamposClick(int row);
    void LBOperadoresClick(int row);
    void btnAgregarClick();
    void btnAplicaFilClick();
    void btnFilAntClick();
    void btnFilSigClick();
    void Button6Click();        // "Filtro &Inicial"
    void btnQuitaFilClick();
    void btnLimpiarClick();
    void btnSalvaFilClick();
    void btnCargaFilClick();
    void Edit1KeyUp();

    // The "*.flt" file: the memo's lines, CR LF after each.
    static void salvarFiltro(const QString &path, const QString &texto);
    static QString cargarFiltro(const QString &path);

    QString filtroInicial() const { return FiltroInicial; }
    QString valorActual() const { return ValorActual; }
    QString campoActual() const { return CampoActual; }
    const forms::FilterHistory &historial() const { return Historial; }
    const std::vector<db::Field *> &camposFiltro() const { return CamposFiltro; }

    QTabWidget *PageControl1 = nullptr;
    QListWidget *LBCampos = nullptr, *LBOperadores = nullptr;
    db::DBLabel *DBText1 = nullptr;
    QPushButton *btnAgregar = nullptr;
    QLineEdit *Edit1 = nullptr;
    QTabWidget *PageControl2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    db::DBGrid *DBGrid1 = nullptr;
    QPushButton *btnAplicaFil = nullptr, *btnSalvaFil = nullptr, *btnCargaFil = nullptr, *btnLimpiar = nullptr,
                *btnQuitaFil = nullptr, *Button6 = nullptr, *btnFilAnt = nullptr, *btnFilSig = nullptr,
                *btnCerrar = nullptr;
    QPlainTextEdit *MemoEjemplos = nullptr;
    db::DataSource *DataSource1 = nullptr;

protected:
    void FormShow();
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    bool aplica(const QString &texto, const QString &mensaje);
    void Autocompletar(QLineEdit *edit, const QString &fieldName, db::Dataset *ds);
    db::Field *campoElegido() const;

    QPointer<db::Dataset> ds_;
    std::vector<db::Field *> CamposFiltro;
    QString CampoActual, ValorActual, FiltroInicial;
    forms::FilterHistory Historial;
    bool SinCompletar = false;
};

} // namespace forms
