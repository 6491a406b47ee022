#pragma once
// The reports run from the selection dialogs created for one use, by report code: which report
// class each code creates, how its queries are filled and what it prints as its title.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace db {
class Connection;
}

namespace reports {

class TfrmQR;

// The dialog that asks for a report's choices.
enum class Dialogo { Ruta, MesAno, MesAnoDoc, Lector };

// What the user chose in the dialog (ids of the lists' entries; 0 for none).
struct Eleccion {
    int ruta = 0;
    int mes = 0;
    QString textoMes;    // the month as its list shows it
    QString documento;   // the document's text
    int lector = 0;
    int desde = 0, hasta = 0;
};

// Where the report's picture QRImage1 comes from.
enum class Logo {
    Ninguno,     // left as the layout has it
    Principal,   // the main window's logo
    Archivo,     // "Logo.bmp" of the working folder; a missing or unreadable file is ignored
};

struct Despacho {
    Dialogo dialogo;
    QString codigo;      // "Rpt2T", "Rpt3", ...
    QString clase;       // the report class: "TfrmRpt2Tm", ...
    QString titulo;      // the title it prints
    Logo logo;
    bool etiquetaMes;    // the label MesAno takes the chosen month's text
    // Sets the report's parameters from the choices (the work month is IdMesAnoActual).
    std::function<void(TfrmQR &, const Eleccion &)> llena;
};

// Every code of the four dialogs, in the order of the reports menu.
const std::vector<Despacho> &tablaDespacho();
// The row of a code; nullptr for an unknown code.
const Despacho *despacho(const QString &codigo);
// The program has the report of the code.
bool reporteDisponible(const QString &codigo);

// Creates the code's report, fills it (picture, period label, parameters) and opens its queries,
// without showing it; nullptr when the code or its report is unknown. Database errors propagate
// (the report is freed).
std::unique_ptr<TfrmQR> preparaReporte(const QString &codigo, const Eleccion &e, db::Connection *conec);

// preparaReporte, then the preview; returns once the preview is closed and frees the report.
// False when nothing was shown.
bool ejecutaReporte(const QString &codigo, const Eleccion &e, db::Connection *conec, QWidget *parent = nullptr);

} // namespace reports
