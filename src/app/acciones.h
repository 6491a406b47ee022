#pragma once
// Gives the main window's actions the windows of the other rooms.

#include <QObject>

#include <memory>

class QDialog;
class TfrmBaseMostrar;

class TfrmDatos;

namespace billing {
class ProcessUi;
class TfrmErrorImporta;
class TfrmImportaLectura;
}

namespace reports {
class TfrmBit;
}

namespace app {

class TfrmMain;

// Owned by the main window. The catalog browse windows and their editors stay allocated for the run;
// every other window is made for its action and freed when it closes.
class Acciones : public QObject
{
    Q_OBJECT
public:
    Acciones(TfrmMain &principal, TfrmDatos &datos);
    ~Acciones() override;

private:
    struct Catalogo {
        std::unique_ptr<TfrmBaseMostrar> browse;
        std::unique_ptr<QDialog> editor;
    };

    TfrmMain &principal_;
    TfrmDatos &datos_;
    Catalogo rutas_, lectores_, tiposMetro_, directivos_, tarifas_;
    std::unique_ptr<billing::ProcessUi> ui_;
    std::unique_ptr<billing::TfrmErrorImporta> errores_;
    std::unique_ptr<billing::TfrmImportaLectura> importa_;
    std::unique_ptr<reports::TfrmBit> bitacora_;
};

} // namespace app
