#include "backup/exportar.h"

#include "backup/tfrmsalvar.h"
#include "data/office.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "platform/sys/prompts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <memory>
#include <optional>
#include <vector>

namespace backup {

namespace {

const QString kOficina = QStringLiteral("(select max(idoficina) from oficina)");

// The name of the export database's dump in Datos/Exportar.
const QString kBaseExportar = QStringLiteral("Exportar");


// The name of a run's own work file of `fichero` for the export database `dueno`, with six
// `comodin`s for the run's mark: 'X' for QTemporaryFile's template, '?' for the pattern that finds
// every run's.
QString nombreCopia(const QString &fichero, const QString &dueno, QChar comodin)
{
    return fichero + QLatin1Char('-') + dueno + QLatin1Char('-') + QString(6, comodin) + QStringLiteral(".copy");
}

void errorExportar(QWidget *parent, const QString &nombre)
{
    sys::prompts().inform(parent, QStringLiteral("Error al Exportar en la tabla ") + nombre);
}

QString importe() { return QStringLiteral("(coalesce(r.importeacu, 0) + coalesce(r.importealc, 0))"); }

QString foliar(bool metrado)
{
    QString sql = QStringLiteral("select %1, p.idmesano, c.idruta, c.consecutivo, c.contrato, c.nucleo, c.nombre, "
                                 "c.direccion, c.npersonas, ")
                      .arg(kOficina);
    if (metrado)
        sql += QStringLiteral("mt.lecturaactual, mt.lecturaanterior, mt.consumo, p.importeacu, p.importealc, null "
                              "from prefoliar p join contrato c on c.contrato = p.contrato "
                              "join metro mt on mt.contrato = c.contrato and mt.idmesanofin = 0 "
                              "where c.tipofacturado in ('1', '2')");
    else
        sql += QStringLiteral("0, 0, 0, p.importeacu, p.importealc, null "
                              "from prefoliar p join contrato c on c.contrato = p.contrato "
                              "where c.tipofacturado = '0'");
    return sql + QStringLiteral(" order by c.idruta, c.consecutivo, c.contrato");
}

QString cuentasXCobrar(int m)
{
    // Ages by month id: the offsets are left for the server, as m-1, m-2, m-3.
    const QString am = QString::number(m);
    const auto suma = [&](const QString &cond) {
        return QStringLiteral("round(sum(case when r.idmesano %1 then %2 else 0 end), 2)").arg(cond, importe());
    };
    const auto cuenta = [&](const QString &cond) {
        return QStringLiteral("count(*) filter (where r.idmesano %1)").arg(cond);
    };
    const QStringList conds{QStringLiteral("<= ") + am, QStringLiteral("= ") + am, QStringLiteral("= ") + am + QStringLiteral("-1"),
                            QStringLiteral("= ") + am + QStringLiteral("-2"), QStringLiteral("= ") + am + QStringLiteral("-3"),
                            QStringLiteral("< ") + am + QStringLiteral("-3")};
    QStringList cols{kOficina, QStringLiteral("c.idruta"), am};
    for (const QString &c : conds)
        cols << suma(c);
    for (const QString &c : conds)
        cols << cuenta(c);
    return QStringLiteral("select %1 from recibo r join contrato c on c.contrato = r.contrato "
                          "where r.idvalepagorec = 0 and r.idcancelacion = 0 "
                          "group by c.idruta having %2 > 0 order by c.idruta")
        .arg(cols.join(QStringLiteral(", ")), suma(conds.at(0)));
}

// True when contacures and npersacures are the last two columns of ex_oficinames, in this order.
bool columnasAlFinal(db::Connection &io)
{
    const db::Result r = io.query(QStringLiteral(
        "select attname from pg_attribute where attrelid = 'ex_oficinames'::regclass and attnum > 0 "
        "and not attisdropped order by attnum desc limit 2"));
    return r.rows() == 2 && r.text(1, 0) == QLatin1String("contacures") && r.text(0, 0) == QLatin1String("npersacures");
}

// The six ex_ tables, in the order they are emptied; their names in the messages.
const QStringList &tablasExportar()
{
    static const QStringList t{QStringLiteral("ex_foliar"), QStringLiteral("ex_oficinames"),
                               QStringLiteral("ex_cuenta_pagoanticipado"), QStringLiteral("ex_cuentasxcobrar"),
                               QStringLiteral("ex_folios"), QStringLiteral("ex_idoficinames")};
    return t;
}

// Key of the session lock on the export database that an export holds from before it empties
// anything to its end.
constexpr qint64 kCerrojoExportar = 0x4578706F72746172LL;

// An export's hold on the export database, taken without waiting: a second export is told to come
// back later.
class CerrojoExportar
{
public:
    explicit CerrojoExportar(db::Connection &io) : io_(io)
    {
        tomado_ = io_.query(QStringLiteral("SELECT pg_try_advisory_lock(:k)"), {{QStringLiteral("k"), kCerrojoExportar}})
                      .flag(0, 0);
    }
    ~CerrojoExportar()
    {
        if (!tomado_)
            return;
        try {
            io_.exec(QStringLiteral("SELECT pg_advisory_unlock(:k)"), {{QStringLiteral("k"), kCerrojoExportar}});
        } catch (const std::exception &) {
            // A lost connection took the lock with it.
        }
    }
    CerrojoExportar(const CerrojoExportar &) = delete;
    CerrojoExportar &operator=(const CerrojoExportar &) = delete;
    bool tomado() const { return tomado_; }

    // Still held by this session, or, when the session went with the server (a restart) and the
    // connection was made again, taken again without waiting. False when another export holds it.
    bool retoma()
    {
        const db::Params k{{QStringLiteral("k"), kCerrojoExportar}};
        const bool propio = io_.query(QStringLiteral("SELECT exists (SELECT 1 FROM pg_locks WHERE locktype = 'advisory' "
                                                     "AND pid = pg_backend_pid() AND granted AND objsubid = 1 "
                                                     "AND classid::bigint = (:k >> 32) "
                                                     "AND objid::bigint = (:k & 4294967295))"),
                                      k)
                                .flag(0, 0);
        tomado_ = propio || io_.query(QStringLiteral("SELECT pg_try_advisory_lock(:k)"), k).flag(0, 0);
        return tomado_;
    }

private:
    db::Connection &io_;
    bool tomado_ = false;
};

// Takes the lock into `cerrojo`; false, with the message shown, while another export runs. An
// export database that cannot be reached is reported as a failure on its first table.
bool tomaCerrojo(const Entorno &e, std::optional<CerrojoExportar> &cerrojo)
{
    try {
        cerrojo.emplace(*e.conecIO);
    } catch (const std::exception &) {
        errorExportar(e.parent, tablasExportar().first());
        throw;
    }
    if (cerrojo->tomado())
        return true;
    sys::prompts().inform(e.parent, ExportacionEnCurso());
    return false;
}

} // namespace

QString DuenoExportar(const db::Connection &io)
{
    QString nombre = io.databaseName();
    for (QChar &c : nombre)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    const QByteArray servidor = QStringLiteral("%1:%2/%3").arg(io.host().trimmed()).arg(io.port()).arg(io.databaseName()).toUtf8();
    return nombre + QLatin1Char('-')
           + QString::fromLatin1(QCryptographicHash::hash(servidor, QCryptographicHash::Sha1).toHex().left(8));
}

QString ExportacionInterrumpida()
{
    return QStringLiteral("Se perdió la conexión con la base de datos de exportación y otro usuario está exportando "
                          "los datos. No se ha realizado la exportación.");
}

QString ExportacionEnCurso()
{
    return QStringLiteral("Otro usuario está exportando los datos; inténtelo de nuevo cuando termine.");
}

QString CarpetaTrabajo(const QString &programa) { return programa + QStringLiteral("/Datos"); }

quint8 ModoProcesa(const QString &modo)
{
    if (modo == QLatin1String("Foliar"))
        return ExportarFoliar;
    if (modo == QLatin1String("Consolidado"))
        return ExportarConsolidado;
    return ExportarTodo;
}

QList<FicheroExportar> FicherosExportar(const QString &modo, int oficina, int m)
{
    const QString am = QString::number(m);
    QList<FicheroExportar> f;
    f.push_back({QStringLiteral("IdOficinaMes"), QStringLiteral("ex_IdOficinaMes"), QStringLiteral("ex_idoficinames"),
                 QStringLiteral("values (%1, %2)").arg(oficina).arg(m)});
    if (modo == QLatin1String("Foliar") || modo == QLatin1String("Todo")) {
        f.push_back({QStringLiteral("Foliar"), QStringLiteral("ex_FoliarT"), QStringLiteral("ex_foliar"), foliar(false)});
        f.push_back({QStringLiteral("Foliar"), QStringLiteral("ex_FoliarM"), QStringLiteral("ex_foliar"), foliar(true)});
    }
    if (modo == QLatin1String("Consolidado") || modo == QLatin1String("Todo")) {
        f.push_back({QStringLiteral("OficinaMes"), QStringLiteral("ex_OficinaMes"), QStringLiteral("ex_oficinames"),
                     QStringLiteral("select o.idoficina, rm.* from ruta_mes rm cross join oficina o "
                                    "where rm.idmesano = %1 order by o.idoficina, rm.idruta").arg(am)});
        f.push_back({QStringLiteral("Cuenta_PagoAnticipado"), QStringLiteral("ex_Cuenta_PagoAnticipado"),
                     QStringLiteral("ex_cuenta_pagoanticipado"),
                     QStringLiteral("select %1, cr.idruta, %2, case when d.descontado > 0 then d.descontado else 0 end, cr.saldo "
                                    "from (select c.idruta, round(sum(p.credito), 2) as saldo from pagoadel_credito p "
                                    "join contrato c on c.contrato = p.contrato where not c.cerrado group by c.idruta) cr "
                                    "left join (select c.idruta, round(sum(d.descontado), 2) as descontado "
                                    "from pagoadel_descuentos d join contrato c on c.contrato = d.contrato "
                                    "where d.idmesano = %2 group by c.idruta) d on d.idruta = cr.idruta "
                                    "where d.idruta is not null or cr.saldo > 0 order by cr.idruta")
                         .arg(kOficina, am)});
        f.push_back({QStringLiteral("CuentasXCobrar"), QStringLiteral("ex_CuentasXCobrar"),
                     QStringLiteral("ex_cuentasxcobrar"), cuentasXCobrar(m)});
        f.push_back({QStringLiteral("Folios"), QStringLiteral("ex_Folios"), QStringLiteral("ex_folios"),
                     QStringLiteral("select c.idruta, min(r.folio), max(r.folio), count(*), round(sum(%1), 2), "
                                    "count(*) filter (where r.importeacu > 0), round(sum(coalesce(r.importeacu, 0)), 2), "
                                    "count(*) filter (where r.importealc > 0), round(sum(coalesce(r.importealc, 0)), 2) "
                                    "from recibo r join contrato c on c.contrato = r.contrato where r.idmesano = %2 "
                                    "group by c.idruta order by c.idruta")
                         .arg(importe(), am)});
    }
    return f;
}

namespace {

// Removes what runs for this export database stopped half-way (killed, a power cut) left: their
// work files and dump folders, which carry its name. Called with its lock held, so no other export
// to it runs: every such file is a dead run's. Those of other export databases (their runs may go
// on in this folder meanwhile) and files of other names are left alone.
void borraRestos(const Entorno &e)
{
    const QString dueno = DuenoExportar(*e.conecIO);
    const QDir trabajo(CarpetaTrabajo(e.carpetaOficina()));
    QStringList patrones;
    for (const FicheroExportar &f : FicherosExportar(QStringLiteral("Todo"), 0, 0))
        patrones << nombreCopia(f.fichero, dueno, QLatin1Char('?'));
    for (const QString &nombre : trabajo.entryList(patrones, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive))
        QFile::remove(trabajo.filePath(nombre));
    const QDir volcados(CarpetaExportar(e.carpetaOficina()));
    for (const QString &nombre :
         volcados.entryList({dueno + QStringLiteral("-??????")}, QDir::Dirs | QDir::Hidden | QDir::CaseSensitive))
        if (!TurnoVivo(volcados.filePath(nombre)))   // a run whose lock went with a lost connection lives on
            QDir(volcados.filePath(nombre)).removeRecursively();
}

// LlenaExportar with the export database's lock already held by the caller.
bool llena(const Entorno &e, const QString &modo)
{
    borraRestos(e);
    const QDir trabajo(CarpetaTrabajo(e.carpetaOficina()));
    QDir().mkpath(trabajo.path());
    const QString dueno = DuenoExportar(*e.conecIO);

    // Every file shows the same moment of the main database. The files are this run's own and go
    // with it, whatever the outcome.
    const QList<FicheroExportar> ficheros = FicherosExportar(modo, e.idOficina.toInt(), e.idMesAno);
    std::vector<std::unique_ptr<QTemporaryFile>> copias;
    {
        db::Transaction lectura(*e.conec, db::Transaction::Isolation::RepeatableRead, db::Transaction::Access::ReadOnly);
        for (const FicheroExportar &f : ficheros) {
            copias.push_back(
                std::make_unique<QTemporaryFile>(trabajo.filePath(nombreCopia(f.fichero, dueno, QLatin1Char('X')))));
            QTemporaryFile &copia = *copias.back();
            try {
                if (!copia.open())
                    throw db::Error(copia.errorString());
                copia.close();
                e.conec->copyOut(QStringLiteral("COPY (%1) TO STDOUT").arg(f.consulta), copia.fileName());
            } catch (const std::exception &) {
                errorExportar(e.parent, f.grupo);
                return false;
            }
        }
        lectura.commit();
    }

    // The export database holds the old export or the new one, whole.
    db::Connection &io = *e.conecIO;
    db::Transaction carga(io);
    for (const QString &t : tablasExportar()) {
        try {
            io.exec(QStringLiteral("delete from ") + t);
        } catch (const std::exception &) {
            errorExportar(e.parent, t);
            throw;
        }
    }
    // The two columns stay the last ones of ex_oficinames (a table holds at most 1600 columns, dropped
    // ones included: they are moved only when they are not already there).
    try {
        if (!columnasAlFinal(io))
            io.exec(QStringLiteral("ALTER TABLE EX_OFICINAMES DROP COLUMN IF EXISTS contacures,DROP COLUMN IF EXISTS "
                                   "npersacures,ADD COLUMN contacures integer NOT NULL DEFAULT 0,ADD COLUMN npersacures "
                                   "integer NOT NULL DEFAULT 0"));
    } catch (const std::exception &) {
        errorExportar(e.parent, QStringLiteral("ex_oficinames"));
        throw;
    }
    for (int i = 0; i < ficheros.size(); ++i) {
        try {
            io.copyIn(QStringLiteral("COPY %1 FROM STDIN").arg(ficheros.at(i).tabla), copias.at(size_t(i))->fileName());
        } catch (const std::exception &) {
            errorExportar(e.parent, ficheros.at(i).tabla);
            throw;
        }
    }
    carga.commit();
    return true;
}

} // namespace

bool LlenaExportar(const Entorno &e, const QString &modo)
{
    std::optional<CerrojoExportar> cerrojo;
    return tomaCerrojo(e, cerrojo) && llena(e, modo);
}

void ExportaDatos(const Entorno &e, const QString &modo)
{
    // Held to the end: the dump and the archive carry this export, not one started meanwhile.
    std::optional<CerrojoExportar> cerrojo;
    if (!tomaCerrojo(e, cerrojo) || !llena(e, modo))
        return;
    const auto propia = CarpetaDeTurno(CarpetaExportar(e.carpetaOficina()), DuenoExportar(*e.conecIO), e.parent);
    if (!propia->isValid())
        return;
    const QString dump = FicheroDump(propia->path(), kBaseExportar);
    if (!HazDump(e, *e.conecIO, dump))
        return;
    TfrmSalvar ventana(e, e.parent);
    // The lock is a session's: one lost while the clerk named the archive is taken again, or the
    // export ends there.
    ventana.AntesDeEscribir = [&] {
        if (cerrojo->retoma())
            return true;
        sys::prompts().inform(e.parent, ExportacionInterrumpida());
        return false;
    };
    ventana.Procesa(ModoProcesa(modo), kBaseExportar, dump);
}

void AccExportar(const Entorno &e, const QString &modo)
{
    if (modo != QLatin1String("Consolidado")) {
        if (!data::readOffice(*e.conec).preFoliada) {
            sys::prompts().inform(e.parent, QStringLiteral("La Oficina aún no ha sido PreFoliada."));
            return;
        }
    }
    ExportaDatos(e, modo);
}

} // namespace backup
