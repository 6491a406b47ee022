#pragma once
// "Exportar Contratos para leer Metros": writes the reading sheets of one route.

#include <QDialog>

class QComboBox;
class QPushButton;

namespace db {
class Connection;
}

namespace billing {

class TfrmExportaLectura : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmExportaLectura(db::Connection &conn, QWidget *parent = nullptr);

    QComboBox *CB1 = nullptr;
    QPushButton *Button1 = nullptr; // "Exportar"
    QPushButton *Button3 = nullptr; // "Salir"

    // The export of the selected route (Button1).
    void exportar();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillRoutes();
    db::Connection &conn_;
};

} // namespace billing
