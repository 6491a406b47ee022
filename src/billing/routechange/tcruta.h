#pragma once
// "Cambia ruta del contrato": marks contracts of a source route and moves the marked ones to a
// target route.

#include "billing/routechange/routechange.h"

#include <QDialog>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace db {
class Connection;
class Dataset;
class DataSource;
class DBGrid;
}

namespace billing {

class TCRuta : public QDialog
{
    Q_OBJECT
public:
    explicit TCRuta(db::Connection &conn, QWidget *parent = nullptr);

    QComboBox *ComboRuta = nullptr;   // source route
    QComboBox *ComboRuta2 = nullptr;  // target route (editable)
    db::DBGrid *DBGrid1 = nullptr;    // unmarked contracts of the source route
    db::DBGrid *DBGrid2 = nullptr;    // marked contracts
    db::Dataset *ContratoNoSel = nullptr;
    db::Dataset *ContratoSel = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr,
                *Button5 = nullptr, *Button6 = nullptr, *Button7 = nullptr, *Button8 = nullptr,
                *Button9 = nullptr;

    void verContratos();   // Button1
    void agregar();        // Button4: marks the selected rows of the left grid
    void quitar();         // Button5: unmarks the selected rows of the right grid
    void aceptar();        // Button8: moves the marked contracts
    void cancelar();       // Button9: clears the marks and closes

protected:
    void showEvent(QShowEvent *e) override;

private:
    void makeLists();
    QLabel *buildHeadline();
    void buildRouteCombos();
    void buildGrids();
    void buildButtons();
    QGridLayout *buildGridLayout();
    void wireSignals();
    struct SortState {
        QString field = QStringLiteral("contrato");
        QString direction = QStringLiteral(" ASC");
    };
    void comboRutaChange();
    void titleClick(db::DBGrid *grid, SortState &state, bool left, int column);
    void readLists();
    QList<int> selectedContracts(db::DBGrid *grid) const;

    db::Connection &conn_;
    RouteChange process_;
    db::DataSource *srcNoSel_, *srcSel_;
    SortState sortLeft_, sortRight_;
};

} // namespace billing
