#pragma once
// Gives the main window's actions the windows of the other rooms.

#include "platform/report/printer.h"
#include "reports/reportbase.h"

#include <QObject>

#include <memory>
#include <vector>

class QDialog;
namespace forms {
class TfrmBaseMostrar;
}
namespace collection {
class TfrmBaseMostrar1;
}
namespace collection {
class TfrmEdPagoAdelCont;
}
namespace collection {
class TfrmEdPagoAdelM;
}
namespace collection {
class TfrmPagoCaja;
}
namespace collection {
class TfrmPagoCajero;
}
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
        std::unique_ptr<forms::TfrmBaseMostrar> browse;
        std::unique_ptr<QDialog> editor;
    };

    // A collection document list and its header editor; the line window lives while the list shows.
    struct Documentos {
        std::unique_ptr<collection::TfrmBaseMostrar1> lista;
        std::unique_ptr<QDialog> editor;
    };

    TfrmMain &principal_;
    TfrmDatos &datos_;
    // What the reports run with (header, logo, preview window); the same window for the other
    // previews while the actions live.
    reports::ReportContext informes_;
    std::unique_ptr<rpt::ScopedPreview> vistaPrevia_;
    Catalogo rutas_, lectores_, tiposMetro_, directivos_, tarifas_;
    Documentos entregas_, pagos_, cancelaciones_;
    std::unique_ptr<collection::TfrmEdPagoAdelM> edPagoAdel_;
    std::unique_ptr<collection::TfrmEdPagoAdelCont> edPagoAdelCont_;
    std::unique_ptr<collection::TfrmPagoCajero> cajero_;
    std::unique_ptr<collection::TfrmPagoCaja> caja_;
    std::unique_ptr<billing::ProcessUi> ui_;
    std::unique_ptr<billing::TfrmErrorImporta> errores_;
    std::unique_ptr<billing::TfrmImportaLectura> importa_;
    // The report windows and their dialogs, made at first use and kept for the run.
    struct VentanaReporte {
        std::unique_ptr<reports::ReportBase> reporte;
        std::unique_ptr<QDialog> dialogo;
    };
    std::vector<std::unique_ptr<VentanaReporte>> ventanasReporte_;
    void reportes();
    std::unique_ptr<reports::TfrmBit> bitacora_;
};

} // namespace app
