#pragma once
// Start-up of the program.

#include <QString>

class QApplication;

namespace app {

struct OpcionesInicio {
    QString baseDatos = QStringLiteral("Tornak");
    QString carpetaBloqueo;   // folder of the single-instance lock (empty: the user's default)
};

// Refuses a second copy of the same user, sets the Spanish conventions, shows the splash, creates
// the main window and the data module, runs the login and, once it accepts, the message loop.
// Returns the exit code.
int Inicia(QApplication &aplicacion, const OpcionesInicio &opciones = OpcionesInicio());

} // namespace app
