#pragma once
// The monthly export: the month's figures of the main database copied into the ex_ tables of the
// export database through work files, then dumped and packed into an export archive.

#include "backup/salvar.h"

#include <QString>
#include <QStringList>

namespace backup {

// Work folder of the export: the office folder's "Datos".
QString CarpetaTrabajo(const QString &programa);
// Which export database a run's files belong to: its name (letters, digits and '_' only) and a
// mark of its server, port and name, "Exportar-1f3a09c2".
QString DuenoExportar(const db::Connection &io);

// One work file: written from the main database, loaded into its table of the export database.
struct FicheroExportar {
    QString grupo;    // name in "Error al Exportar en la tabla ..." when the writing fails
    QString fichero;  // start of the name of each run's own file, "<fichero>-<export database>-XXXXXX.copy"
    QString tabla;    // ex_ table it is loaded into
    QString consulta; // the query whose rows it holds
};

// The files of a mode ("Foliar", "Consolidado", "Todo") for office `oficina` and month `m`, in order.
QList<FicheroExportar> FicherosExportar(const QString &modo, int oficina, int m);

// Fills the export database for the mode, all or nothing: false (with its message shown) when a
// file could not be written or another export runs (ExportacionEnCurso); a failed emptying or load
// shows its message and raises its database error for the general error handler. The work files
// are the run's own and are deleted whatever the outcome.
bool LlenaExportar(const Entorno &e, const QString &modo);

// The whole export: the filling, the dump and the archive with its audit row, holding the export
// database's lock from start to end, so a second export meanwhile is refused, changing nothing.
void ExportaDatos(const Entorno &e, const QString &modo);

// What a clerk reads when another export holds the export database.
QString ExportacionEnCurso();
// What a clerk reads when the export database's lock went with a lost connection and another
// export took it before this one could take it again.
QString ExportacionInterrumpida();

// Procesa mode of an export mode.
quint8 ModoProcesa(const QString &modo);

// The three actions: the guard ("Foliar" and "Todo" refuse until the office is pre-folio'd), then
// ExportaDatos.
void AccExportar(const Entorno &e, const QString &modo);

} // namespace backup
