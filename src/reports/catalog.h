#pragma once
// The fixed reports of the catalogue, one row each: the class (the key), how it is made, the code its
// selection dialog is opened with, the logo of its launch, its period label and the parameters it
// takes from the choices. Adding a report is its class and its row. The report windows kept for the
// run are made by the program's report actions.

#include "reports/reportbase.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace reports {

// The selection dialog made for one use that asks for a report's choices; Ninguno: its menu entry
// runs it straight away.
enum class Dialogo { Ninguno, Ruta, MesAno, MesAnoDoc, Lector };

// What the user chose in the dialog (ids of the lists' entries; 0 for none).
struct Eleccion {
    int ruta = 0;
    int mes = 0;
    QString textoMes;    // the month as its list shows it
    QString documento;   // the document's text
    int lector = 0;
    int desde = 0, hasta = 0;
};

struct Despacho {
    QString clase;       // the report class: "TfrmRpt2Tm", ...
    std::function<std::unique_ptr<ReportBase>(db::Connection *)> crea;
    QString codigo;      // the code of its dialog: "Rpt2T", "Rpt3", ...; empty without a dialog
    Dialogo dialogo;
    Logo logo;
    bool etiquetaMes;    // the label MesAno takes the chosen month's text
    // Sets the report's parameters from the choices (the work month is IdMesAnoActual); may be unset.
    std::function<void(ReportBase &, const Eleccion &)> llena;
};

// Every report of the catalogue, in the order of the reports menu.
const std::vector<Despacho> &tablaDespacho();
// The row of a code or class name in `tabla`; nullptr when there is none.
const Despacho *despacho(const QString &clave, const std::vector<Despacho> &tabla = tablaDespacho());


} // namespace reports
