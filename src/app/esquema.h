#pragma once
// Database reset and the schema scripts carried by the main window.

#include <QString>
#include <QStringList>

class TfrmDatos;

namespace db {
class Connection;
}

namespace app {

// Tables the reset empties, in the order their rows are deleted (document lines before their
// headers).
QStringList TablasInicializaBD();

// Empties the month's data: writes the "Inicializa BD" audit row, then deletes every table of
// TablasInicializaBD() and clears the office's pre-folio and folio flags in one transaction,
// refreshes the shared datasets and says "Proceso Terminado.". A failure after the audit row
// rolls everything back, says "Ocurrió error al eliminar datos de la base de datos." and
// passes the error on.
void InicializaBD(TfrmDatos &datos);

// The three schema scripts of the hidden "Ejecutar Script" entries.
QString TextoScript();
QString TextoScript2();
QString TextoScript3();
// Runs one of them on the connection: all of its statements or none.
void EjecutaScript(db::Connection &conec, const QString &texto);

} // namespace app
