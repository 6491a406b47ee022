#include "backup/salvar.h"

#include "backup/tfrmsalvar.h"
#include "data/datos.h"
#include "forms/messages.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/sys/officefolder.h"
#include "platform/sys/prompts.h"
#include "platform/sys/spanish.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

namespace backup {

namespace {

const QString kPostgresBin = QStringLiteral("/usr/lib/postgresql/15/bin");

// The name of the main database's dump in Datos/Salvas.
const QString kBaseSalvas = QStringLiteral("Tornak");

// The start of the name of each backup's or restore's own folder in Datos/Salvas, and the file of
// their turn there.
const QString kTurnoSalva = QStringLiteral("salva");
const QString kFicheroTurno = QStringLiteral(".salvas");
// In each run's own folder: held while the run lives.
const QString kEnUso = QStringLiteral(".en-uso");

// The tables every dump leaves out (users, their passwords and types, the audit log): the dump's
// pattern and the same as an SQL pattern.
const QString kFueraDeLaSalva = QStringLiteral("*usuario*");
const QString kFueraDeLaSalvaSql = QStringLiteral("%usuario%");

QString nativo(const QString &path) { return QDir::toNativeSeparators(path); }

QString entreComillas(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// The functions ("public bit_user_ins()") called by triggers of the tables that dumps leave out
// (the users' audit, the audit log's feed). A restore that replaced them would first have to drop
// those triggers, outside its own transaction: it leaves them as they are.
QStringList FuncionesRetenidas(db::Connection &conn)
{
    const db::Result r = conn.query(
        QStringLiteral("select distinct n.nspname || ' ' || p.proname || '(' || oidvectortypes(p.proargtypes) || ')' "
                       "from pg_trigger t join pg_class c on c.oid = t.tgrelid "
                       "join pg_proc p on p.oid = t.tgfoid join pg_namespace n on n.oid = p.pronamespace "
                       "where not t.tgisinternal and c.relname like :fuera order by 1"),
        {{QStringLiteral("fuera"), kFueraDeLaSalvaSql}});
    QStringList funciones;
    for (int i = 0; i < r.rows(); ++i)
        funciones << r.text(i, 0);
    return funciones;
}

// The restore list (as "pg_restore -l" writes it) without the definitions of those functions.
QString ListaRestaura(const QString &contenido, const QStringList &retenidas)
{
    QStringList lineas = contenido.split(QLatin1Char('\n'));
    for (QString &l : lineas) {
        if (l.startsWith(QLatin1Char(';')))
            continue;
        for (const QString &f : retenidas)
            if ((l + QLatin1Char(' ')).contains(QStringLiteral(" FUNCTION ") + f + QLatin1Char(' '))) {
                l.prepend(QLatin1Char(';'));
                break;
            }
    }
    return lineas.join(QLatin1Char('\n'));
}

// Tables every dump of the office's database holds: a dump without them is of another database.
const QStringList &TablasPropias()
{
    static const QStringList t{QStringLiteral("oficina"), QStringLiteral("mesano"), QStringLiteral("ruta"),
                               QStringLiteral("contrato"), QStringLiteral("recibo")};
    return t;
}

// Why the dump whose list (as "pg_restore -l" writes it) is `contenido` may not be restored over
// the office's database; empty when it may.
QString RechazoLista(const QString &contenido)
{
    // "215; 1259 16412 TABLE public contrato Vestu"
    static const QRegularExpression tabla(QStringLiteral("^\\d+; \\d+ \\d+ TABLE public (\\S+) "),
                                          QRegularExpression::MultilineOption);
    QSet<QString> tablas;
    for (auto it = tabla.globalMatch(contenido); it.hasNext();)
        tablas.insert(it.next().captured(1));
    QStringList faltan;
    for (const QString &t : TablasPropias())
        if (!tablas.contains(t))
            faltan << t;
    if (faltan.isEmpty())
        return QString();
    return QStringLiteral("El archivo no tiene una salva de los datos de la oficina: al volcado le faltan las tablas %1.")
        .arg(faltan.join(QStringLiteral(", ")));
}

// A line of the tool in our words: the few texts its Spanish catalog leaves in English.
QString EnNuestrasPalabras(QString linea)
{
    static const QList<QPair<QString, QString>> textos{
        {QStringLiteral("could not execute query: "), QStringLiteral("el servidor no ejecutó la orden: ")},
        {QStringLiteral("could not execute query"), QStringLiteral("el servidor no ejecutó la orden")},
    };
    for (const auto &t : textos)
        linea.replace(t.first, t.second);
    return linea;
}

} // namespace

QString Entorno::carpetaOficina() const
{
    return carpeta.isEmpty() ? sys::officeFolder() : carpeta;
}

// The tools are the program's, not the office's: a clerk's shared folder never supplies them.
QString Entorno::carpetaHerramientas() const
{
    return herramientas.isEmpty() ? QCoreApplication::applicationDirPath() : herramientas;
}

QString CarpetaSalvas(const QString &programa) { return programa + QStringLiteral("/Datos/Salvas"); }

QString CarpetaExportar(const QString &programa) { return programa + QStringLiteral("/Datos/Exportar"); }

QString FicheroDump(const QString &carpeta, const QString &baseDatos)
{
    return carpeta + QLatin1Char('/') + baseDatos + QStringLiteral(".backup");
}

QString FicheroLista(const QString &dump)
{
    const QFileInfo info(dump);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".lista");
}

bool CreaCarpetas(const QString &programa)
{
    return QDir().mkpath(CarpetaSalvas(programa)) && QDir().mkpath(CarpetaExportar(programa));
}

QString NombreSalva(const QString &baseDatos, const QDate &fecha, const QString &oficina)
{
    return QStringLiteral("Salva_%1_%2_%3_%4_Oficina_%5")
        .arg(baseDatos)
        .arg(fecha.day())
        .arg(fecha.month())
        .arg(fecha.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(oficina);
}

QString NombreExportacion(quint8 modo, const QDate &fecha, const QString &oficina)
{
    QString prefijo;
    switch (modo) {
    case ExportarFoliar:
        prefijo = QStringLiteral("Datos_paraFoliar_Oficina");
        break;
    case ExportarConsolidado:
        prefijo = QStringLiteral("Datos_Consolidados_Oficina");
        break;
    default:
        prefijo = QStringLiteral("Datos_paraFoliarYConsolidados_Oficina");
        break;
    }
    return QStringLiteral("%1%2_%3_%4_%5")
        .arg(prefijo, oficina)
        .arg(fecha.day())
        .arg(fecha.month())
        .arg(fecha.year() % 100, 2, 10, QLatin1Char('0'));
}

QString AccionBitacora(quint8 modo)
{
    switch (modo) {
    case Salva:
        return QStringLiteral("Salva");
    case Restaura:
        return QStringLiteral("Restaura");
    case ExportarFoliar:
        return QStringLiteral("ExportarParaFoliar");
    case ExportarConsolidado:
        return QStringLiteral("ExportarParaConsol");
    case ExportarTodo:
        return QStringLiteral("ExportarTodo");
    default:
        return QString();
    }
}

QString Herramienta(const QString &programa, bool restaura)
{
    const QString nombre = restaura ? QStringLiteral("pg_restore") : QStringLiteral("pg_dump");
    for (const QString &carpeta : {programa, kPostgresBin}) {
        const QFileInfo f(carpeta + QLatin1Char('/') + nombre);
        if (f.isFile() && f.isExecutable())
            return f.absoluteFilePath();
    }
    return QString();
}

sys::ProcessResult EjecutaYEspera(const QString &programa, const QStringList &argumentos,
                                  const QMap<QString, QString> &entorno)
{
    sys::Process::Options o;
    o.environment = entorno;
    o.pollInterval = 1000;
    o.excludeUserInput = true;
    o.beepWhenDone = true;
    return sys::Process::run(programa, argumentos, o);
}

Ejecucion EjecutaSalvaRestaura(db::Connection &conn, const QString &programa, const QString &fichero, bool restaura)
{
    Ejecucion r;
    const QString herramienta = Herramienta(programa, restaura);
    if (herramienta.isEmpty()) {
        const QString esperada = programa + (restaura ? QStringLiteral("/pg_restore") : QStringLiteral("/pg_dump"));
        sys::prompts().inform(nullptr, QStringLiteral("La operación no se pudo realizar ya que no existe el fichero:")
                                           + nativo(esperada));
        return r;
    }
    r.herramienta = true;

    // The tool's messages in Spanish; the password for the child only.
    const QMap<QString, QString> entorno{{QStringLiteral("PGPASSWORD"), conn.password()},
                                         {QStringLiteral("LANGUAGE"), QStringLiteral("es")},
                                         {QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")}};

    // A restore reads the dump's list first: a dump of another database is refused before anything
    // runs. It keeps the functions that the triggers of the tables outside the dump call: it
    // restores from a list of the dump's contents without them.
    QString lista;
    const auto borraLista = qScopeGuard([&] {
        if (!lista.isEmpty())
            QFile::remove(lista);
    });
    if (restaura) {
        sys::Process::Options o;
        o.environment = entorno;
        const sys::ProcessResult contenido = sys::Process::run(herramienta, {QStringLiteral("-l"), fichero}, o);
        if (!contenido.succeeded()) {
            r.proceso = contenido;
            return r;
        }
        const QString listado = QString::fromUtf8(contenido.standardOutput);
        const QString rechazo = RechazoLista(listado);
        if (!rechazo.isEmpty()) {
            r.proceso.errorText = rechazo;
            return r;
        }
        const QStringList retenidas = FuncionesRetenidas(conn);
        if (!retenidas.isEmpty()) {
            lista = FicheroLista(fichero);
            QFile f(lista);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)
                || f.write(ListaRestaura(listado, retenidas).toUtf8()) < 0
                || !f.flush()) {
                r.proceso.errorText = QStringLiteral("No se pudo escribir el fichero %1: %2")
                                          .arg(nativo(lista), sys::fileErrorText(f));
                return r;
            }
        }
    }

    const QString host = conn.host().trimmed();
    const QString puerto = QString::number(conn.port());
    const QString base = conn.databaseName();
    QStringList args{QStringLiteral("-h"), host, QStringLiteral("-p"), puerto, QStringLiteral("-U"), conn.user()};
    QStringList mostrados = args;
    if (restaura) {
        const QStringList resto{QStringLiteral("-c"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                                QStringLiteral("-v")};
        args << QStringLiteral("-d") << base << resto;
        mostrados << QStringLiteral("-d") << entreComillas(base) << resto;
        if (!lista.isEmpty()) {
            args << QStringLiteral("-L") << lista;
            mostrados << QStringLiteral("-L") << entreComillas(lista);
        }
        args << fichero;
        mostrados << entreComillas(fichero);
    } else {
        const QStringList resto{QStringLiteral("-T"), kFueraDeLaSalva, QStringLiteral("-F"),
                                QStringLiteral("c"),  QStringLiteral("-b"),  QStringLiteral("-v"),
                                QStringLiteral("-f")};
        args << resto << fichero << base;
        mostrados << resto << entreComillas(fichero) << entreComillas(base);
    }
    r.comando = entreComillas(herramienta) + QLatin1Char(' ') + mostrados.join(QLatin1Char(' '));

    // The command as run, in the working folder, replacing the last one.
    QFile texto(QDir::current().filePath(restaura ? QStringLiteral("restaura.txt") : QStringLiteral("salva.txt")));
    if (texto.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        texto.write((r.comando + QLatin1Char('\n')).toUtf8());

    r.proceso = EjecutaYEspera(herramienta, args, entorno);
    return r;
}

QString TextoError(const sys::ProcessResult &r)
{
    if (!r.started || r.crashed)
        return r.errorText;
    // The tool's error lines ("pg_dump: error: ...") with their details and the lines that go on
    // with them (the server's "DETALLE:", "La orden era: ..."); the tool's progress lines
    // ("pg_dump: extrayendo el contenido de la tabla «public.metro_lectura_error»") are not
    // errors, whatever they name.
    static const QRegularExpression linea(QStringLiteral("^pg_\\w+: "));
    static const QRegularExpression error(QStringLiteral("^pg_\\w+: (error|fatal): "),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression detalle(QStringLiteral("^pg_\\w+: (detalle|detail|consejo|hint): "),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList lineas;
    bool enError = false;
    for (const QString &l : QString::fromUtf8(r.standardError).split(QLatin1Char('\n'))) {
        if (error.match(l).hasMatch())
            enError = true;
        else if (linea.match(l).hasMatch() && !detalle.match(l).hasMatch())
            enError = false;
        if (enError && !l.trimmed().isEmpty())
            lineas << EnNuestrasPalabras(l.trimmed());
    }
    if (lineas.size() > 8)
        lineas = lineas.mid(0, 8);
    if (lineas.isEmpty())
        lineas << QStringLiteral("El programa terminó con el código %1.").arg(r.exitCode);
    return lineas.join(QLatin1Char('\n'));
}

bool HazDump(const Entorno &e, db::Connection &conn, const QString &dump)
{
    QFile::remove(dump);
    const Ejecucion r = EjecutaSalvaRestaura(conn, e.carpetaHerramientas(), dump, false);
    if (!r.herramienta)
        return false;
    if (r.correcta() && QFileInfo(dump).size() > 0)
        return true;
    QFile::remove(dump);
    QString sinExtension = dump;
    sinExtension.chop(QStringLiteral(".backup").size());
    QString texto = QStringLiteral("No existe el fichero ") + nativo(sinExtension)
                    + QStringLiteral(".backup. No se ha realizado la salva.");
    texto += QLatin1Char('\n') + (r.proceso.succeeded() ? QStringLiteral("La salva quedó vacía.") : TextoError(r.proceso));
    sys::prompts().inform(e.parent, texto);
    return false;
}

QString SalvaEnCurso()
{
    return QStringLiteral("Otro usuario está salvando o restaurando la base de datos en esta carpeta; inténtelo "
                          "de nuevo cuando termine.");
}

bool TomaTurnoSalvas(const Entorno &e, sys::FileLock &turno)
{
    CreaCarpetas(e.carpetaOficina());
    switch (turno.tryLock()) {
    case sys::FileLock::State::Held:
        BorraRestosSalvas(e.carpetaOficina());
        return true;
    case sys::FileLock::State::Busy:
        sys::prompts().inform(e.parent, SalvaEnCurso());
        return false;
    case sys::FileLock::State::Failed:
        break;
    }
    sys::prompts().inform(e.parent, turno.error() + QStringLiteral("\nNo se ha realizado la operación."));
    return false;
}

void BorraRestosSalvas(const QString &programa)
{
    const QDir salvas(CarpetaSalvas(programa));
    for (const QString &resto :
         salvas.entryList({kTurnoSalva + QStringLiteral("-??????")}, QDir::Dirs | QDir::Hidden | QDir::CaseSensitive))
        QDir(salvas.filePath(resto)).removeRecursively();
    // The one dump of every run, as older versions of the program left it.
    const QString dump = FicheroDump(salvas.path(), kBaseSalvas);
    QFile::remove(dump);
    QFile::remove(FicheroLista(dump));
}

CarpetaTurno::CarpetaTurno(const QString &carpeta, const QString &prefijo)
{
    QDir().mkpath(carpeta);
    dir_ = std::make_unique<QTemporaryDir>(QDir(carpeta).filePath(prefijo + QStringLiteral("-XXXXXX")));
    if (!dir_->isValid()) {
        error_ = sys::reasonText(dir_->errorString());
        return;
    }
    enUso_ = std::make_unique<sys::FileLock>(dir_->filePath(kEnUso));
    if (enUso_->tryLock() != sys::FileLock::State::Held) {
        error_ = enUso_->error();
        enUso_.reset();
    }
}

CarpetaTurno::~CarpetaTurno() = default;

bool CarpetaTurno::isValid() const { return dir_->isValid() && enUso_; }

QString CarpetaTurno::path() const { return dir_->path(); }

QString CarpetaTurno::errorString() const { return error_; }

std::unique_ptr<CarpetaTurno> CarpetaDeTurno(const QString &carpeta, const QString &prefijo, QWidget *parent)
{
    auto turno = std::make_unique<CarpetaTurno>(carpeta, prefijo);
    if (!turno->isValid())
        sys::prompts().inform(parent, QStringLiteral("No se pudo crear una carpeta en %1: %2. No se ha realizado la "
                                                     "operación.")
                                          .arg(nativo(carpeta), turno->errorString()));
    return turno;
}

bool TurnoVivo(const QString &carpeta)
{
    sys::FileLock enUso(QDir(carpeta).filePath(kEnUso));
    return enUso.tryLock() == sys::FileLock::State::Busy;
}

QString AnotaOperacion(db::Connection &conn, quint8 modo, const QString &archivo)
{
    try {
        // The audit statement only (re)defines: it may run again on the new connection. The row is
        // written once, never repeated.
        try {
            NuevaBitacora(conn);
        } catch (const db::Error &x) {
            if (!db::errors::isConnectionLost(x.sqlState()))
                throw;
            NuevaBitacora(conn);
        }
        InsertaBitacora(conn, AccionBitacora(modo), archivo);
        return QString();
    } catch (const db::Error &x) {
        return x.message();
    }
}

void AccSalvar(const Entorno &e)
{
    sys::FileLock turno(CarpetaSalvas(e.carpetaOficina()) + QLatin1Char('/') + kFicheroTurno, 0666);
    if (!TomaTurnoSalvas(e, turno))
        return;
    const auto propia = CarpetaDeTurno(CarpetaSalvas(e.carpetaOficina()), kTurnoSalva, e.parent);
    if (!propia->isValid())
        return;
    const QString dump = FicheroDump(propia->path(), kBaseSalvas);
    if (!HazDump(e, *e.conec, dump))
        return;
    TfrmSalvar ventana(e, e.parent);
    ventana.Procesa(Salva, kBaseSalvas, dump);
}

void AccRestaurar(const Entorno &e, const std::function<void()> &refresca)
{
    if (!forms::ask(QStringLiteral("Con esta operación perderá toda la información desde la última Salva.\r\n"
                                   "Se le recomienda hacer una copia de seguridad. ¿Desea continuar?"),
                    QString(), e.parent))
        return;
    sys::FileLock turno(CarpetaSalvas(e.carpetaOficina()) + QLatin1Char('/') + kFicheroTurno, 0666);
    if (!TomaTurnoSalvas(e, turno))
        return;
    const QString carpeta = QDir::currentPath();
    e.conec->close();
    // Whatever happens, the program goes on with its connection, fresh data and its working folder.
    const auto despues = [&] {
        QDir::setCurrent(carpeta);
        e.conec->open();
        if (refresca)
            refresca();
    };
    try {
        const auto propia = CarpetaDeTurno(CarpetaSalvas(e.carpetaOficina()), kTurnoSalva, e.parent);
        if (!propia->isValid()) {
            despues();
            return;
        }
        TfrmSalvar ventana(e, e.parent);
        ventana.Procesa(Restaura, kBaseSalvas, FicheroDump(propia->path(), kBaseSalvas));
    } catch (...) {
        try {
            despues();
        } catch (...) {
        }
        throw;
    }
    despues();
}

} // namespace backup
