#pragma once
// "Importar Lecturas de los Metros": imports a readings file, shows its refusals and recomputes
// every current meter's amount.

#include <QDialog>

class QPushButton;

namespace db {
class Connection;
}

namespace billing {

class TfrmErrorImporta;

class TfrmImportaLectura : public QDialog
{
    Q_OBJECT
public:
    // The report of refusals is the one given, or one of its own.
    explicit TfrmImportaLectura(db::Connection &conn, QWidget *parent = nullptr,
                                TfrmErrorImporta *errorReport = nullptr);

    QPushButton *Button1 = nullptr; // "Importar"
    QPushButton *Button2 = nullptr; // "Mostrar errores"
    QPushButton *Button3 = nullptr; // "Salir"
    QPushButton *Button4 = nullptr; // "Calcular todos los metros"

    void importar();
    void mostrarErrores();
    void calcularTodos();

private:
    db::Connection &conn_;
    TfrmErrorImporta *errors_;
};

} // namespace billing
