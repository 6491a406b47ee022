#pragma once
// The line window of a delivery act, payment voucher or cancellation act: candidates of the chosen
// month and route on the left, the lines of the current header on the right, written at once; the
// closing button closes the document.

#include "collection/documentos.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class TfrmDatos;

namespace db {
class DBGrid;
class DBLabel;
class DataSource;
class Dataset;
}

namespace collection {

class TfrmDocumentoDet : public QDialog
{
    Q_OBJECT
public:
    TfrmDocumentoDet(collection::Clase clase, TfrmDatos &datos, QWidget *parent = nullptr);
    ~TfrmDocumentoDet() override;

    collection::Clase clase() const { return clase_; }

    // Components.
    QSplitter *Splitter1 = nullptr;
    QWidget *PanelIzquierdo = nullptr;
    QComboBox *CB1 = nullptr, *CB2 = nullptr;
    QPushButton *Filtrar = nullptr;
    db::DBGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr;
    QPushButton *BitBtn3 = nullptr;      // "Agregar &Todos" (none for cancellations)
    QPushButton *btAgregar = nullptr;    // "&Agregar elemento activo"
    QPushButton *btEliminar = nullptr;   // "&Eliminar elemento activo"
    QPushButton *BitBtn5 = nullptr;      // "Eliminar &todos"
    QLabel *LCantidad = nullptr, *LImporte = nullptr;   // totals of the lines
    QLineEdit *Edit1 = nullptr;          // contract search
    QPushButton *BitBtn4 = nullptr;      // "C&ulminar"
    QPushButton *BitBtn2 = nullptr;      // "&Cerrar"
    QGroupBox *RadioGroup1 = nullptr;    // payment: "Ordenar por"
    QRadioButton *PorFolio = nullptr, *PorContrato = nullptr;
    db::Dataset *Filtro = nullptr, *Detalles = nullptr;

    // Shows the window for the current header (opening its lines may raise before anything shows).
    int exec() override;
    // Prepares the showing: the candidate list closed, the lines and totals of the current header.
    void FormShow();

    void FiltrarClick();
    void AgregarClick();
    void AgregarTodosClick();
    void EliminarClick();
    void EliminarTodosClick();
    void CulminarClick();
    void CerrarClick();
    void Buscar();
    void OrdenarPor(collection::Orden o);

protected:
    void done(int r) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    int idDocumento() const;
    // The document left process meanwhile: its reason, and the window closes.
    void yaNoEnProceso(const collection::NoEnProceso &e);
    void RefrescaFiltro();
    void RefrescaDetalles();
    void ActualizaTotales();
    db::Params parametrosFiltro() const;

    collection::Clase clase_;
    TfrmDatos &datos_;
    db::Dataset *cabecera_;
    db::DataSource *dsFiltro_, *dsDetalles_;
    collection::Orden orden_ = collection::Orden::Folio;
    // The search target: a list and its grid.
    db::Dataset *objetivo_ = nullptr;
    db::DBGrid *gridObjetivo_ = nullptr;
};

} // namespace collection
