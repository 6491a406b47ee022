#pragma once
// The browse-and-select window: lists the rows of a dataset in a grid with sort, incremental search,
// filters, printing as a list report, insert/edit/delete through a record editor (or in the grid)
// and, in pick mode, hands the first field of the chosen row to a control of the caller.

#include "platform/db/dbwidgets.h"
#include "platform/sys/scopedvalue.h"

#include <QColor>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolBar;
class QToolButton;

namespace forms {
class TfrmFiltro;
}
namespace forms {
class KeyPreview;
class ColumnColors;
}

namespace forms {

class TfrmBaseMostrar : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBaseMostrar(QWidget *parent = nullptr);
    ~TfrmBaseMostrar() override;

    // The usual entry: editor (or none), dataset, caption, pick target (or none), help context.
    static void Mostrar(TfrmBaseMostrar *Form, QDialog *EditForm, db::Dataset *DataSet, const QString &Caption,
                        QLineEdit *Target, int HelpContext);
    // A browse window kept for the run, from its menu entry (no pick target), through forms::showKeptModal:
    // `antes` runs before a new showing, `alCerrar` once the window is closed for good.
    void MostrarGuardada(QDialog *EditForm, db::Dataset *DataSet, const QString &Caption, int HelpContext,
                         const std::function<void()> &antes = {}, std::function<void()> alCerrar = {});
    int MostrarModal(db::Dataset *DataSet, const QString &Caption);
    void LlenarGrid(db::Dataset *DataSet);
    virtual bool ConfirmaEliminar();

    enum class Accion { Insertar, Editar, Eliminar };
    void NavigatorClick(Accion a);

    // State shared by every browse window.
    static int IndiceOrden;
    static QString ValorSeleccionado;
    static bool HaySeleccion;
    static TfrmFiltro *frmFiltro;     // the one filter dialog, made on first use

    // While it lives, `hook` is told when any browse window starts a new record (the main window's
    // Insertando); the former hook comes back afterwards.
    class ScopedInsertHook : sys::ScopedValue<std::function<void()>>
    {
    public:
        explicit ScopedInsertHook(std::function<void()> hook);
    };

    QPointer<QDialog> FormaEdicion;   // record editor; none: rows are edited in the grid

    // Components.
    QToolBar *ToolBar1 = nullptr;
    db::DBNavigator *DBNav = nullptr;
    QToolButton *btnImprimir = nullptr, *btnFiltroSelect = nullptr, *btnCreaFiltro = nullptr, *btnFiltra = nullptr,
                *btnNuevo = nullptr, *btnEliminar = nullptr, *btnEditar = nullptr, *btnOpciones = nullptr,
                *btnSeleccionar = nullptr;
    QComboBox *cbxIndex = nullptr;
    QLineEdit *edtSearch = nullptr;
    QStackedWidget *pages_ = nullptr;
    db::DBGrid *DBGrid1 = nullptr;
    QFrame *Panel2 = nullptr;
    QLineEdit *edTitulo = nullptr;
    QSpinBox *SpinEspacio = nullptr;
    QCheckBox *CheckJust = nullptr, *CheckOrientacion = nullptr, *CheckMultilinea = nullptr;
    QPushButton *BitBtn1 = nullptr, *Btayuda = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Ins1 = nullptr, *Eli1 = nullptr, *Edi1 = nullptr;
    db::DataSource *DataSource = nullptr;

    // Sort list entries (parallel to cbxIndex).
    struct EntradaOrden {
        int columna;          // logical grid column
        QString nombreCampo;
        db::Field *campo;
    };
    const std::vector<EntradaOrden> &listaOrden() const { return orden_; }
    QString campoBusqueda() const { return CampoBusqueda; }
    QColor colorColumna(int column) const;

    // Actions (also reached by their keys).
    void btnImprimirClick();
    void btnFiltroSelectClick();
    void btnCreaFiltroClick();
    void btnFiltraClick(bool fromButton);
    void btnOpcionesClick();
    void btnSeleccionarClick();
    void OrdenaColumna(int Anterior, int Nueva);
    void tituloClic(int column);
    void buscar(const QString &text);
    void editarEnGrid(bool on);

protected:
    virtual void FormShow();
    virtual void FormKeyDown(QKeyEvent *e, QWidget *focus);
    virtual void FormKeyUp(QKeyEvent *e, QWidget *focus);
    void done(int r) override;
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    QToolBar *buildToolBar();
    QHBoxLayout *buildSearchLine();
    db::DBGrid *buildGrid();
    QFrame *buildPrintOptions();
    QHBoxLayout *buildBottomLine();
    void buildPopupMenu();
    void wireButtons();
    void wireGrid();
    void prepara(QDialog *EditForm, db::Dataset *DataSet, const QString &Caption, bool seleccion, int HelpContext);
    // Shows `DataSet` in the grid under title `Caption`.
    void muestra(db::Dataset *DataSet, const QString &Caption);
    void pasoEditor(bool insertando);
    void eliminar();
    db::Dataset *dataset() const { return DataSource ? DataSource->dataset() : nullptr; }

    static std::function<void()> onInsertStarted;

    bool ModoSeleccion = false;
    QAction *accionSeleccionar_ = nullptr;   // btnSeleccionar's place in the tool bar
    QColor ColorColumna;
    std::vector<EntradaOrden> orden_;
    QString CampoBusqueda;
    bool ColumnaMovida = false;
    forms::ColumnColors *colors_ = nullptr;
    forms::KeyPreview *preview_ = nullptr;
};

} // namespace forms
