/*
 * Drives one backup, export or restore through this dialog. Procesa sends the four packing modes
 * to salva and Restaura to restaura. Each first calls borraBitacora, which runs NuevaBitacora on
 * the main connection, and makes the folders. salva asks for an archive name, packs the caller's
 * dump into it with ZipData and then deletes the dump. restaura asks for an archive, unpacks its
 * dump member to the dump's path and runs the PostgreSQL restore on it. Both end in termina, which
 * writes the audit row. The dialog is visible only while Add or Extract runs, and ZipDataProgress
 * moves its bar.
 */
#include "backup/tfrmsalvar.h"

#include "data/datos.h"
#include "forms/messages.h"
#include "platform/db/connection.h"
#include "platform/sys/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cstdio>

namespace backup {

namespace {

QString nativo(const QString &path) { return QDir::toNativeSeparators(path); }

} // namespace

TfrmSalvar::TfrmSalvar(const Entorno &entorno, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      entorno_(entorno)
{
    setObjectName(QStringLiteral("frmSalvar"));
    // Modal for the whole program: no second operation starts while this one packs or unpacks.
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Indicador = new QProgressBar(this);
    Indicador->setObjectName(QStringLiteral("Indicador"));
    Indicador->setMinimumWidth(420);
    Indicador->setTextVisible(false);
    layout->addWidget(Indicador);
    setFixedHeight(Indicador->sizeHint().height());

    ZipData = new TZipArchiver(this);
    ZipData->setObjectName(QStringLiteral("ZipData"));
    // Unattended false makes the component show its own warnings (ShowZipMessage, reportException)
    // to the clerk, besides reporting them through OnMessage.
    ZipData->AddCompLevel = 9;
    ZipData->AddOptions = 0;
    ZipData->ExtrOptions = ExtrOverWrite;
    ZipData->Unattended = false;
    // The lambda forwards every progress event of the component to ZipDataProgress, so this
    // dialog's bar follows the packing or unpacking.
    ZipData->OnProgress = [this](TZipArchiver *z, ProgressType t, const QString &f, qint64 s) {
        ZipDataProgress(z, t, f, s);
    };
}

TfrmSalvar::~TfrmSalvar() = default;

void TfrmSalvar::paso()
{
    Indicador->setValue(Indicador->value() + 1);
}

void TfrmSalvar::ZipDataProgress(TZipArchiver *, ProgressType tipo, const QString &, qint64 tamano)
{
    switch (tipo) {
    case ProgressType::NewFile:
        // The range is set before the value so that 1 is inside it; the real maximum is one step
        // per 32768 bytes and never below 2. A 1048576-byte member gives a maximum of 32. A
        // 10000-byte member gives 2 and one step at once, so the bar is already full.
        Indicador->setRange(1, 10);
        Indicador->setValue(1);
        Indicador->setMaximum(int(qMax<qint64>(tamano / 32768, 2)));
        if (tamano < 32768)
            paso();
        break;
    case ProgressType::ProgressUpdate:
        // Steps stop at the maximum, so a member that reports more updates than it has blocks
        // leaves the bar full instead of pushing past it.
        if (Indicador->value() < Indicador->maximum())
            paso();
        break;
    default:
        break;
    }
}

void TfrmSalvar::borraBitacora()
{
    NuevaBitacora(*entorno_.conec);
}

void TfrmSalvar::termina(quint8 modo, const QString &archivo)
{
    // AnotaOperacion returns an empty text when the audit row was written; otherwise the operation
    // itself still stands and only the clerk's message changes.
    const QString motivo = AnotaOperacion(*entorno_.conec, modo, archivo);
    if (motivo.isEmpty()) {
        forms::informDone(QStringLiteral("Proceso terminado."), parentWidget());
        return;
    }
    // The message names what did happen (restored, or archive written) before saying the audit row
    // is missing, so the clerk does not repeat a finished operation.
    const QString hecho = modo == Restaura
                              ? QStringLiteral("La base de datos quedó restaurada desde el archivo %1")
                              : QStringLiteral("El archivo %1 quedó escrito");
    sys::prompts().inform(parentWidget(), hecho.arg(nativo(archivo))
                                              + QStringLiteral(", pero no se pudo anotar la operación en la bitácora.\n")
                                              + motivo);
}

void TfrmSalvar::Procesa(quint8 modo, const QString &baseDatos, const QString &dump)
{
    // Any other value, such as 0 or a combination like 3, only resets the audit log and makes the
    // folders; nothing is asked or written.
    switch (modo) {
    case Salva:
    case ExportarFoliar:
    case ExportarConsolidado:
    case ExportarTodo:
        salva(modo, baseDatos, dump);
        break;
    case Restaura:
        restaura(dump);
        break;
    default:
        borraBitacora();
        CreaCarpetas(entorno_.carpetaOficina());
        break;
    }
}

void TfrmSalvar::salva(quint8 modo, const QString &baseDatos, const QString &dump)
{
    borraBitacora();
    const QString programa = entorno_.carpetaOficina();
    CreaCarpetas(programa);
    // Only Salva uses the backups folder, the .slv extension and NombreSalva; the three export
    // modes share the export folder, .exp and NombreExportacion.
    const bool esSalva = modo == Salva;
    setWindowTitle(esSalva ? QStringLiteral("Salvando información...") : QStringLiteral("Exportando información..."));
    const QDate hoy = QDate::currentDate();
    const QString carpeta = esSalva ? CarpetaSalvas(programa) : CarpetaExportar(programa);
    const QString extension = esSalva ? QStringLiteral("slv") : QStringLiteral("exp");

    sys::FileRequest pide;
    pide.save = true;
    pide.caption = windowTitle();
    pide.folder = carpeta;
    pide.fileName = esSalva ? NombreSalva(baseDatos, hoy, entorno_.idOficina)
                            : NombreExportacion(modo, hoy, entorno_.idOficina);
    pide.filters = {esSalva ? QStringLiteral("Ficheros de salvas (*.slv)")
                            : QStringLiteral("Ficheros de exportacion (*.exp)")};
    pide.defaultSuffix = extension;
    // An empty name means the clerk cancelled; the method returns before touching the dump or any
    // archive.
    QString archivo = sys::prompts().chooseFile(parentWidget(), pide);
    if (archivo.isEmpty())
        return;
    // A name typed without an extension gets one here, so "Salva_x" becomes "Salva_x.slv" even if
    // the dialog did not apply defaultSuffix.
    if (QFileInfo(archivo).suffix().isEmpty())
        archivo += QLatin1Char('.') + extension;
    const bool existia = QFileInfo::exists(archivo);
    if (existia
        && !sys::prompts().ask(parentWidget(), QStringLiteral("El fichero %1 ya existe. ¿Desea reemplazarlo?")
                                                   .arg(nativo(archivo))))
        return;
    // The hook runs only after the name and the overwrite question, and before anything is
    // written; it reports its own reason when it refuses.
    if (AntesDeEscribir && !AntesDeEscribir())
        return;

    // The dump is checked only after the clerk has chosen the name, and its absence ends the
    // operation with nothing written.
    if (!QFileInfo(dump).isFile()) {
        sys::prompts().inform(parentWidget(), QStringLiteral("No existe el fichero ") + nativo(dump)
                                                  + QStringLiteral(". No se ha realizado la salva."));
        return;
    }

    // An archive that exists is replaced only by a complete new one, written beside it.
    const QString nuevo = existia ? archivo + QStringLiteral(".nuevo") : archivo;
    // A leftover file under the new name is removed first, so packing starts from no file.
    // setZipFilename then reads that name's directory, which for a missing file just leaves the
    // contents empty.
    QFile::remove(nuevo);
    ZipData->setZipFilename(nuevo);
    ZipData->FSpecArgs.clear();
    ZipData->FSpecArgs << dump;
    // The dialog is shown and painted, without letting user input through, before the blocking Add
    // starts.
    show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Add clears FSpecArgs and, when something was packed, reads the new archive's directory
    // again, which the check below relies on.
    ZipData->Add();
    hide();
    // The dump goes whatever the packing did.
    QFile::remove(dump);

    const QString miembro = baseDatos + QStringLiteral(".backup");
    // The archive counts as written only if exactly one file was packed, the component still names
    // the same file, and that file holds one entry named "<baseDatos>.backup", the dump's own
    // name.
    bool escrito = ZipData->SuccessCnt() == 1 && ZipData->ZipFilename() == nuevo && ZipData->Count() == 1
                   && ZipData->ZipContents().at(0).FileName == miembro;
    if (escrito && existia)
        escrito = std::rename(QFile::encodeName(nuevo).constData(), QFile::encodeName(archivo).constData()) == 0;
    if (!escrito) {
        // When no archive existed, nuevo is the chosen name itself, so a half-written archive is
        // removed here too.
        QFile::remove(nuevo);
        sys::prompts().inform(parentWidget(), QStringLiteral("No se pudo escribir el archivo ") + nativo(archivo)
                                                  + QStringLiteral(". No se ha realizado la salva."));
        return;
    }

    termina(modo, archivo);
}

void TfrmSalvar::restaura(const QString &dump)
{
    db::Connection &conec = *entorno_.conec;
    borraBitacora();
    const QString programa = entorno_.carpetaOficina();
    CreaCarpetas(programa);
    setWindowTitle(QStringLiteral("Restaurando información..."));
    const QString carpeta = CarpetaSalvas(programa);

    sys::FileRequest pide;
    pide.save = false;
    pide.caption = windowTitle();
    pide.folder = carpeta;
    pide.filters = {QStringLiteral("Ficheros de salvas (*.slv)")};
    pide.defaultSuffix = QStringLiteral("slv");
    // An open dialog: the clerk picks an existing backup archive, starting in the backups folder.
    const QString archivo = sys::prompts().chooseFile(parentWidget(), pide);
    if (archivo.isEmpty()) {
        sys::prompts().inform(parentWidget(), QStringLiteral("Proceso abortado por el usuario."));
        return;
    }

    // Only the dump unpacked now may be restored: a leftover one goes first. The unpacked dump
    // goes whatever ends the restore. The member has the dump's name, whatever folder it goes to.
    QFile::remove(dump);
    // From here every return removes the unpacked dump, whether the restore ran, failed or never
    // started.
    const auto borraDump = qScopeGuard([&] { QFile::remove(dump); });
    ZipData->setZipFilename(archivo);
    ZipData->FSpecArgs.clear();
    // Only the member with the dump's file name is asked for. Extract makes ExtrBaseDir the
    // working folder, so the member lands at the dump's path.
    ZipData->FSpecArgs << QFileInfo(dump).fileName();
    ZipData->ExtrBaseDir = QFileInfo(dump).absolutePath();
    // Why the unpacking failed, in the engine's words.
    QString motivo;
    // Only messages with a nonzero engine code are kept; the component's own warnings arrive with
    // code 0 and are shown by it already.
    ZipData->OnMessage = [&motivo](TZipArchiver *, int codigo, const QString &texto) {
        if (codigo != 0)
            motivo = texto;
    };
    show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ZipData->Extract();
    hide();
    // The handler refers to the local motivo, so it is detached before this method can return.
    ZipData->OnMessage = nullptr;
    // The restore's command goes to Datos/Salvas, not to the run's folder, which goes with the run.
    QDir::setCurrent(carpeta);
    // Both one extracted file and the dump on disk are required; a wrong member name extracts
    // nothing and ends here with the engine's reason, if any.
    if (ZipData->SuccessCnt() != 1 || !QFileInfo(dump).isFile()) {
        sys::prompts().inform(parentWidget(), QStringLiteral("No existe el fichero de datos correspondiente para restaurar")
                                                  + (motivo.isEmpty() ? QString() : QLatin1Char('\n') + motivo));
        return;
    }

    // The tool is looked for first in the configured tools folder; a missing tool has already been
    // reported to the clerk, so nothing more is said.
    const Ejecucion r = EjecutaSalvaRestaura(conec, entorno_.carpetaHerramientas(), dump, true);
    if (!r.herramienta)
        return;
    // A failed or refused restore rolled back whole, or never ran: there is nothing to mend.
    if (!r.proceso.succeeded()) {
        sys::prompts().inform(parentWidget(), QStringLiteral("No se pudo restaurar la base de datos. No se ha cambiado "
                                                             "ningún dato.\n")
                                                  + TextoError(r.proceso));
        return;
    }
    // The audit row names the archive that was unpacked, as ZipData still holds it.
    termina(Restaura, ZipData->ZipFilename());
}

} // namespace backup
