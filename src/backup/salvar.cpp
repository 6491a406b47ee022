#include "backup/salvar.h"

#include "backup/tfrmsalvar.h"
#include "forms/messages.h"
#include "platform/db/connection.h"
#include "platform/sys/prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace backup {

namespace {

const QString kPostgresBin = QStringLiteral("/usr/lib/postgresql/15/bin");

QString nativo(const QString &path) { return QDir::toNativeSeparators(path); }

QString entreComillas(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

} // namespace

QString Entorno::carpetaPrograma() const
{
    return carpeta.isEmpty() ? QCoreApplication::applicationDirPath() : carpeta;
}

QString CarpetaSalvas(const QString &programa) { return programa + QStringLiteral("/Datos/Salvas"); }

QString CarpetaExportar(const QString &programa) { return programa + QStringLiteral("/Datos/Exportar"); }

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

    const QString host = conn.host().trimmed();
    const QString puerto = QString::number(conn.port());
    const QString base = conn.databaseName();
    QStringList args{QStringLiteral("-h"), host, QStringLiteral("-p"), puerto, QStringLiteral("-U"), conn.user()};
    QStringList mostrados = args;
    if (restaura) {
        const QStringList resto{QStringLiteral("-c"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                                QStringLiteral("-v")};
        args << QStringLiteral("-d") << base << resto << fichero;
        mostrados << QStringLiteral("-d") << entreComillas(base) << resto << entreComillas(fichero);
    } else {
        const QStringList resto{QStringLiteral("-T"), QStringLiteral("*usuario*"), QStringLiteral("-F"),
                                QStringLiteral("c"),  QStringLiteral("-b"),         QStringLiteral("-v"),
                                QStringLiteral("-f")};
        args << resto << fichero << base;
        mostrados << resto << entreComillas(fichero) << entreComillas(base);
    }
    r.comando = entreComillas(herramienta) + QLatin1Char(' ') + mostrados.join(QLatin1Char(' '));

    // The command as run, in the working folder, replacing the last one.
    QFile texto(QDir::current().filePath(restaura ? QStringLiteral("restaura.txt") : QStringLiteral("salva.txt")));
    if (texto.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        texto.write((r.comando + QLatin1Char('\n')).toUtf8());

    // The tool's messages in Spanish; the password for the child only.
    const QMap<QString, QString> entorno{{QStringLiteral("PGPASSWORD"), conn.password()},
                                         {QStringLiteral("LANGUAGE"), QStringLiteral("es")},
                                         {QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")}};
    r.proceso = EjecutaYEspera(herramienta, args, entorno);
    return r;
}

QString TextoError(const sys::ProcessResult &r)
{
    if (!r.started || r.crashed)
        return r.errorText;
    QStringList lineas;
    const QStringList todas = QString::fromUtf8(r.standardError).split(QLatin1Char('\n'));
    bool enError = false;
    for (const QString &l : todas) {
        if (l.contains(QLatin1String("error"), Qt::CaseInsensitive)) {
            enError = true;
            lineas << l.trimmed();
        } else if (enError && (l.startsWith(QLatin1Char('\t')) || l.startsWith(QLatin1Char(' ')))) {
            lineas << l.trimmed();
        } else {
            enError = false;
        }
    }
    if (lineas.size() > 8)
        lineas = lineas.mid(0, 8);
    if (lineas.isEmpty())
        lineas << QStringLiteral("El programa terminó con el código %1.").arg(r.exitCode);
    return lineas.join(QLatin1Char('\n'));
}

bool HazDump(const Entorno &e, db::Connection &conn, const QString &dump)
{
    const QString programa = e.carpetaPrograma();
    CreaCarpetas(programa);
    QFile::remove(dump);
    const Ejecucion r = EjecutaSalvaRestaura(conn, programa, dump, false);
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

void AccSalvar(const Entorno &e)
{
    const QString dump = CarpetaSalvas(e.carpetaPrograma()) + QStringLiteral("/Tornak.backup");
    if (!HazDump(e, *e.conec, dump))
        return;
    TfrmSalvar ventana(e, e.parent);
    ventana.Procesa(Salva, QStringLiteral("Tornak"));
}

void AccRestaurar(const Entorno &e, const std::function<void()> &refresca)
{
    if (!forms::ask(QStringLiteral("Con esta operación perderá toda la información desde la última Salva.\r\n"
                                   "Se le recomienda hacer una copia de seguridad. ¿Desea continuar?"),
                    QString(), e.parent))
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
        TfrmSalvar ventana(e, e.parent);
        ventana.Procesa(Restaura, QStringLiteral("Tornak"));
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
