#pragma once
// Backup and restore of the main database through the PostgreSQL tools, and the rules they share
// with the monthly export: folders, default archive names, the tool's command.

#include "platform/sys/filelock.h"
#include "platform/sys/process.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTemporaryDir;
class QWidget;

namespace db {
class Connection;
}

namespace backup {

// Modes of TfrmSalvar::Procesa.
enum Modo : quint8 { Salva = 1, Restaura = 2, ExportarTodo = 4, ExportarConsolidado = 8, ExportarFoliar = 16 };

// What the operations need from the program.
struct Entorno {
    db::Connection *conec = nullptr;    // main database
    db::Connection *conecIO = nullptr;  // export database
    QString idOficina;                  // text of the office id
    int idMesAno = 0;                   // work month
    QString carpeta;                    // office folder; empty: sys::officeFolder()
    QString herramientas;               // folder looked in first for pg_dump and pg_restore; empty: the program's
    QWidget *parent = nullptr;
    QString carpetaOficina() const;
    QString carpetaHerramientas() const;
};

QString CarpetaSalvas(const QString &programa);
QString CarpetaExportar(const QString &programa);
// The dump of the database `baseDatos` ("Tornak", "Exportar") in `carpeta`: "<carpeta>/<baseDatos>.backup".
// Each run dumps into a folder of its own, so the name is also the archive's member name.
QString FicheroDump(const QString &carpeta, const QString &baseDatos);
// The restore list written beside `dump`: "Tornak.backup" gives "Tornak.lista".
QString FicheroLista(const QString &dump);
// Both folders, with their parents; false when one cannot be made.
bool CreaCarpetas(const QString &programa);

// "Salva_Tornak_5_3_26_Oficina_3" (extension added by the dialog).
QString NombreSalva(const QString &baseDatos, const QDate &fecha, const QString &oficina);
// "Datos_paraFoliar_Oficina3_5_3_26" and its two siblings by mode.
QString NombreExportacion(quint8 modo, const QDate &fecha, const QString &oficina);
// The audit action of a mode.
QString AccionBitacora(quint8 modo);

// The dump or restore tool: the one in `carpeta` (the program's folder), else PostgreSQL 15's; empty
// when neither exists.
QString Herramienta(const QString &carpeta, bool restaura);

struct Ejecucion {
    bool herramienta = false;    // false: the tool was missing (its message was shown)
    QString comando;             // the command as written to salva.txt / restaura.txt
    sys::ProcessResult proceso;
    bool correcta() const { return herramienta && proceso.succeeded(); }
};

// Runs a program and waits for it, beeping at the end (no shell; input held meanwhile).
sys::ProcessResult EjecutaYEspera(const QString &programa, const QStringList &argumentos,
                                  const QMap<QString, QString> &entorno);

// Dumps the database of `conn` into `fichero`, or restores it from there. The command goes to
// salva.txt / restaura.txt in the working folder first; the password reaches the child only.
// A restore is one transaction of the tool: it drops and re-creates what the dump holds and
// nothing else, so whatever stops it leaves the database as it was, audit triggers included. A
// dump without the office's tables is not restored (proceso.errorText says why).
// The tool is looked for in `herramientas` first.
Ejecucion EjecutaSalvaRestaura(db::Connection &conn, const QString &herramientas, const QString &fichero,
                               bool restaura);

// Spanish text of a tool that failed: its error lines (asked for in Spanish), or its exit code, or
// why it was not run (a restore's dump of another database).
QString TextoError(const sys::ProcessResult &r);

// The dump of a backup or export: old dump deleted, tool run, its result checked. On failure the
// message "No existe el fichero ... No se ha realizado la salva." with the error was shown and
// false is returned.
bool HazDump(const Entorno &e, db::Connection &conn, const QString &dump);

// What a clerk reads when another backup or restore holds the office folder.
QString SalvaEnCurso();

// The office folder's turn of backups and restores: one at a time, across processes and users, from
// before the clean-up to the end (an flock() on Datos/Salvas/.salvas, which goes with the process).
// False, with the message shown, while another holds it or when it cannot be taken; once taken,
// what dead runs left is removed (BorraRestosSalvas).
bool TomaTurnoSalvas(const Entorno &e, sys::FileLock &turno);

// Removes what backups or restores stopped half-way (killed, a power cut) left in Datos/Salvas: the
// runs' own folders with their dumps and restore lists. Only under the turn of TomaTurnoSalvas.
void BorraRestosSalvas(const QString &programa);

// The folder of one run's dump, inside `carpeta`: "<prefijo>-XXXXXX", removed with the object. The
// run holds the lock of its ".en-uso" file meanwhile, so a clean-up whose own lock went with a lost
// connection still tells it from a dead run's (TurnoVivo).
class CarpetaTurno
{
public:
    CarpetaTurno(const QString &carpeta, const QString &prefijo);
    ~CarpetaTurno();
    bool isValid() const;
    QString path() const;
    QString errorString() const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<sys::FileLock> enUso_;
    QString error_;
};
// Made, or why not told to the clerk (in `parent`).
std::unique_ptr<CarpetaTurno> CarpetaDeTurno(const QString &carpeta, const QString &prefijo, QWidget *parent);
// True while the run that made the folder `carpeta` goes on.
bool TurnoVivo(const QString &carpeta);

// The audit row of a finished operation of mode `modo` on `archivo`, after the audit statement,
// on `conn`. A connection lost since the operation started (a server restarted while the clerk
// named the archive) is established again by the audit statement, which is then run once more; the
// row itself is written by one attempt only.
// Empty when the row was written, else why it was not.
QString AnotaOperacion(db::Connection &conn, quint8 modo, const QString &archivo);

// The main window's actions.
void AccSalvar(const Entorno &e);
// Both take the office folder's turn first (TomaTurnoSalvas).
// Confirms, closes the main connection, restores, and always reopens it and calls `refresca`
// (datasets and status bars) and sets the working folder back.
void AccRestaurar(const Entorno &e, const std::function<void()> &refresca);

} // namespace backup
