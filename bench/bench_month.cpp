// Speed of the month's processes on a large office (bench/gen_office.sql), each step beside its
// floor measured in the same run: PostgreSQL copying out the rows and columns the step reads and
// copying in the rows it writes, into plain tables (no keys, no indexes).
//
//   bench_month [--contracts N] [--runs R]       (defaults 100000 contracts, 7 runs)
//
// Server: TORNAK_BENCH_HOST / TORNAK_BENCH_PORT, as the program's role (it creates databases;
// TORNAK_BENCH_DB is not used).
// The generated office is kept as the database bench_office_N and made once; every run works on
// a copy of it (CREATE DATABASE ... TEMPLATE), bench_month_run, dropped at the end. A run is a
// whole month: readings import, pre-folio, folio, month initialisation.

#include "benchconn.h"
#include "benchtime.h"
#include "billing/month/folioprocess.h"
#include "billing/month/monthinit.h"
#include "billing/month/prefolio.h"
#include "billing/month/processui.h"
#include "billing/readings/readingsimport.h"
#include "billing/rules/folio.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const char *const kRunDb = "bench_month_run";

class QuietUi : public billing::ProcessUi
{
public:
    bool confirm(const QString &) override { return true; }
    void inform(const QString &m, sys::Prompts::Kind) override { last = m; }
    void showList(db::Dataset &, const QString &title, int) override { last = title; }
    void audit(const QString &, const QString &) override {}
    void showWait() override {}
    void hideWait() override {}
    QString last;
};

// The benchmark server, another database than TORNAK_BENCH_DB.
void configure(db::Connection &c, const QString &database)
{
    configureBench(c);
    c.setDatabaseName(database);
}

// A floor: the rows a step reads, copied out, and the rows it writes, copied into plain tables.
// The written rows are taken out beforehand (not timed): only their load counts.
class Floor
{
public:
    explicit Floor(db::Connection &c) : c_(c) {}
    Floor &reads(const QString &select)
    {
        reads_ << select;
        return *this;
    }
    // Rows of `select` (a SELECT of the whole rows of `table`) as the step wrote them.
    Floor &writes(const QString &table, const QString &select)
    {
        writes_.push_back({table, c_.copyOutData(QStringLiteral("COPY (%1) TO STDOUT").arg(select))});
        return *this;
    }
    // A file the step reads, loaded into a plain table like `table`.
    Floor &file(const QString &table, const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw db::Error(QStringLiteral("No se puede leer el fichero %1").arg(path));
        files_.push_back({table, f.readAll()});
        return *this;
    }
    double measure()
    {
        QStringList tables;
        const auto plain = [&](const QString &like) {
            const QString name = QStringLiteral("bench_floor_%1").arg(tables.size());
            c_.exec(QStringLiteral("CREATE TABLE %1 (LIKE %2)").arg(name, like));
            tables << name;
            return name;
        };
        std::vector<QString> fileTables, writeTables;
        for (const auto &f : files_)
            fileTables.push_back(plain(f.first));
        for (const auto &w : writes_)
            writeTables.push_back(plain(w.first));
        const double ms = timed([&] {
            for (size_t i = 0; i < files_.size(); ++i)
                c_.copyInData(QStringLiteral("COPY %1 FROM STDIN WITH (FORMAT csv)").arg(fileTables[i]),
                              files_[i].second);
            for (const QString &r : reads_)
                c_.copyOutData(QStringLiteral("COPY (%1) TO STDOUT").arg(r));
            for (size_t i = 0; i < writes_.size(); ++i)
                c_.copyInData(QStringLiteral("COPY %1 FROM STDIN").arg(writeTables[i]), writes_[i].second);
        });
        for (const QString &t : tables)
            c_.exec(QStringLiteral("DROP TABLE %1").arg(t));
        return ms;
    }

private:
    db::Connection &c_;
    QStringList reads_;
    std::vector<std::pair<QString, QByteArray>> writes_, files_;
};

// The readers' file for every contract of the office (header line, eleven CSV values); closed ones
// and those without a current meter are read and passed over, as in a real file.
void writeReadingsFile(db::Connection &conn, const QString &path)
{
    QByteArray data = "contrato,roto,nombre,direccion,consumo,sector,DH2,barra,lecturaactual,lecturaanterior,"
                      "npersonas\r\n";
    data += conn.copyOutData(QStringLiteral(
        "COPY (SELECT c.contrato, CASE WHEN m.roto THEN '1' ELSE '0' END, c.nombre, c.direccion, m.consumo, "
        "c.idruta, '', '', coalesce(m.lecturaanterior, 0) + 1 + c.contrato % 23, m.lecturaanterior, c.npersonas "
        "FROM contrato c LEFT JOIN metro m ON m.contrato = c.contrato AND m.idmesanofin = 0 "
        "ORDER BY c.idruta, c.consecutivo) TO STDOUT WITH (FORMAT csv)"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        throw db::Error(QStringLiteral("No se puede escribir el fichero %1").arg(path));
}

struct Step {
    const char *name;
    std::function<void(db::Connection &)> prepare; // not timed
    std::function<void(db::Connection &)> run;
    std::function<double(db::Connection &)> floor;
};

// `command` (VACUUM, VACUUM ANALYZE) on every table of the database of `conn` but the catalogs the
// cluster shares, which only a superuser may vacuum.
void vacuum(db::Connection &conn, const QString &command)
{
    conn.exec(command + QLatin1Char(' ')
              + conn.value(QStringLiteral("SELECT string_agg(oid::regclass::text, ', ') FROM pg_class "
                                          "WHERE relkind IN ('r', 'm') AND NOT relisshared")));
}

// The generated office of `contracts` contracts as the database bench_office_N, made when missing.
QString office(db::Connection &admin, int contracts)
{
    const QString name = QStringLiteral("bench_office_%1").arg(contracts);
    if (!admin.value(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :n"), {{QStringLiteral("n"), name}})
             .isEmpty())
        return name;
    std::fprintf(stderr, "generating %s ...\n", qPrintable(name));
    admin.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
    const QString source = QStringLiteral(TORNAK_SOURCE_DIR);
    const int routes = std::max(5, contracts / 2000);
    for (const QStringList &args :
         {QStringList{QStringLiteral("-f"), source + QStringLiteral("/db/tornak.sql")},
          QStringList{QStringLiteral("-v"), QStringLiteral("contracts=%1").arg(contracts), QStringLiteral("-v"),
                      QStringLiteral("routes=%1").arg(routes), QStringLiteral("-f"),
                      source + QStringLiteral("/bench/gen_office.sql")}}) {
        QProcess psql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), admin.password());
        psql.setProcessEnvironment(env);
        psql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        psql.setStandardOutputFile(QProcess::nullDevice());
        psql.start(QStringLiteral("psql"),
                   QStringList{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                               QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), admin.host(),
                               QStringLiteral("-p"), QString::number(admin.port()), QStringLiteral("-U"),
                               admin.user(), QStringLiteral("-d"), name}
                       + args);
        if (!psql.waitForFinished(-1) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0) {
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
            throw db::Error(QStringLiteral("No se pudo generar la oficina %1").arg(name));
        }
    }
    db::Connection conn;
    configure(conn, name);
    vacuum(conn, QStringLiteral("VACUUM"));
    return name;
}

struct Stats {
    double min, median, max;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

int intArg(const QStringList &args, const QString &flag, int fallback)
{
    const int i = args.indexOf(flag);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int contracts = intArg(args, QStringLiteral("--contracts"), 100000);
    const int runs = intArg(args, QStringLiteral("--runs"), 7);
    if (contracts < 1 || runs < 1) {
        std::fprintf(stderr, "usage: bench_month [--contracts N] [--runs R]\n");
        return 2;
    }
    QTemporaryDir folder;
    QuietUi ui;
    try {
        db::Connection admin;
        configure(admin, QStringLiteral("postgres"));
        const QString templ = office(admin, contracts);

        const QString readings = folder.filePath(QStringLiteral("lecturas.csv"));
        const QString month = QStringLiteral("(SELECT max(idmesano) FROM mesano)");
        const QString closed = QStringLiteral("(SELECT max(idmesano) - 1 FROM mesano)");
        const std::vector<Step> steps = {
            {"readings import",
             [&readings](db::Connection &c) { writeReadingsFile(c, readings); },
             [&readings, &ui](db::Connection &c) {
                 const billing::ReadingsImportResult r = billing::importReadings(c, readings);
                 ui.last = QStringLiteral("%1 lines, %2 accepted, %3 refused").arg(r.lines).arg(r.accepted).arg(r.refused);
             },
             [&readings](db::Connection &c) {
                 return Floor(c)
                     .file(QStringLiteral("metro_lectura"), readings + QStringLiteral(".txt"))
                     .reads(QStringLiteral("SELECT c.contrato, c.servacu, c.npersonas, r.paralizada, m.roto, "
                                           "m.lecturaanterior, t.digitosenteros FROM contrato c "
                                           "JOIN metro m ON m.contrato = c.contrato AND m.idmesanofin = 0 "
                                           "JOIN ruta r ON r.idruta = c.idruta "
                                           "LEFT JOIN tipometro t ON t.idtipometro = m.idtipometro "
                                           "WHERE NOT c.cerrado"))
                     .writes(QStringLiteral("metro_lectura_error"), QStringLiteral("SELECT * FROM metro_lectura_error"))
                     .writes(QStringLiteral("metro_lectura_ok"), QStringLiteral("SELECT * FROM metro_lectura_ok"))
                     .writes(QStringLiteral("metro"),
                             QStringLiteral("SELECT m.* FROM metro m JOIN metro_lectura_ok o "
                                            "ON o.contrato = m.contrato AND m.idmesanofin = 0"))
                     .measure();
             }},
            {"pre-folio with statistics",
             [](db::Connection &c) {
                 // The month ready for it: every route processed, every reading in, no voucher open.
                 c.exec(QStringLiteral(
                     "UPDATE ruta SET procesado = true;"
                     "UPDATE metro SET lecturaactual = coalesce(lecturaanterior, 0) + 7 "
                     "WHERE idmesanofin = 0 AND NOT roto AND lecturaactual IS NULL;"
                     "UPDATE pagoadel SET enproceso = false;"
                     "UPDATE oficina SET prefoliada = false, foliada = false;"
                     "DELETE FROM prefoliar;"
                     "DELETE FROM ruta_mes WHERE idmesano = (SELECT max(idmesano) FROM mesano);"
                     "DELETE FROM pagoadel_descuentos WHERE idmesano = (SELECT max(idmesano) FROM mesano);"
                     "DELETE FROM recibo WHERE idmesano = (SELECT max(idmesano) FROM mesano)"));
             },
             [&ui](db::Connection &c) { billing::PreFolio::run(c, ui); },
             [&month](db::Connection &c) {
                 return Floor(c)
                     .reads(QStringLiteral("SELECT c.contrato, c.idruta, c.npersonas, c.servacu, c.servalc, "
                                           "c.tipofacturado, c.cerrado, r.paralizada, m.idmetro, m.consumo, m.importe "
                                           "FROM contrato c LEFT JOIN ruta r ON r.idruta = c.idruta "
                                           "LEFT JOIN metro m ON m.contrato = c.contrato AND m.idmesanofin = 0"))
                     .reads(QStringLiteral("SELECT * FROM pagoadel_credito WHERE credito > 0"))
                     .writes(QStringLiteral("prefoliar"), QStringLiteral("SELECT * FROM prefoliar"))
                     .writes(QStringLiteral("pagoadel_descuentos"),
                             QStringLiteral("SELECT * FROM pagoadel_descuentos WHERE idmesano = %1").arg(month))
                     .writes(QStringLiteral("pagoadel_credito"),
                             QStringLiteral("SELECT k.* FROM pagoadel_credito k JOIN pagoadel_descuentos d "
                                            "ON d.contrato = k.contrato AND d.idmesano = %1").arg(month))
                     .writes(QStringLiteral("ruta_mes"),
                             QStringLiteral("SELECT * FROM ruta_mes WHERE idmesano = %1").arg(month))
                     .measure();
             }},
            {"folio",
             [](db::Connection &) {},
             [&ui, &folder](db::Connection &c) {
                 const qint64 n = c.value(QStringLiteral("SELECT count(*) FROM prefoliar")).toLongLong();
                 const QString first = QStringLiteral("KM000001");
                 billing::FolioProcess::run(c, ui, first, billing::lastFolioForCount(first, n), folder.path());
             },
             [&month](db::Connection &c) {
                 // The bills it read are gone: the receipts it made are the same rows.
                 return Floor(c)
                     .reads(QStringLiteral("SELECT c.idruta, r.idmesano, c.consecutivo, c.tipofacturado, r.contrato, "
                                           "r.folio, r.importeacu, r.importealc FROM contrato c "
                                           "JOIN recibo r ON r.contrato = c.contrato WHERE r.idmesano = %1")
                                .arg(month))
                     .writes(QStringLiteral("recibo"), QStringLiteral("SELECT * FROM recibo WHERE idmesano = %1").arg(month))
                     .measure();
             }},
            {"month initialisation",
             [](db::Connection &c) {
                 c.exec(QStringLiteral("UPDATE recibo_entrega SET enproceso = false; UPDATE recibo_pago SET enproceso = false;"
                                       "UPDATE recibo_cancelacion SET enproceso = false; UPDATE pagoadel SET enproceso = false"));
             },
             [&ui](db::Connection &c) {
                 billing::MonthInit::run(c, ui, billing::MonthInit::Origin::WorkMonthDialog);
             },
             [&closed](db::Connection &c) {
                 // Both streams it writes: the history of the month and the meters moved on.
                 const QString meters = QStringLiteral("SELECT m.* FROM metro m JOIN contrato c ON c.contrato = m.contrato "
                                                       "WHERE m.idmesanofin IN (0, %1) AND NOT c.cerrado").arg(closed);
                 return Floor(c)
                     .reads(QStringLiteral("SELECT m.*, c.npersonas, c.cerrado, c.servacu, r.paralizada FROM metro m "
                                           "JOIN contrato c ON c.contrato = m.contrato "
                                           "LEFT JOIN ruta r ON r.idruta = c.idruta "
                                           "WHERE m.idmesanofin IN (0, %1)").arg(closed))
                     .writes(QStringLiteral("metro_consumo"),
                             QStringLiteral("SELECT * FROM metro_consumo WHERE idmesano = %1").arg(closed))
                     .writes(QStringLiteral("metro"), meters)
                     .measure();
             }},
        };

        const size_t n = steps.size();
        std::vector<std::vector<double>> ours(n + 1), floors(n + 1);
        std::vector<QString> notes(n);
        for (int run = 0; run < runs; ++run) {
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QLatin1String(kRunDb)));
            // Copied as files, not through the write-ahead log: the log of a whole office would set off
            // checkpoints in the middle of the steps measured.
            admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY = FILE_COPY").arg(QLatin1String(kRunDb), templ));
            double total = 0, totalFloor = 0;
            {
                db::Connection conn;
                configure(conn, QString::fromLatin1(kRunDb));
                conn.exec(QStringLiteral("SET client_min_messages = error"));
                // The floors' reads get the memory the processes give themselves.
                conn.exec(QStringLiteral("SET work_mem = '128MB'"));
                for (size_t i = 0; i < n; ++i) {
                    steps[i].prepare(conn);
                    // Days pass between the steps of a month: the tables come vacuumed and analysed.
                    vacuum(conn, QStringLiteral("VACUUM ANALYZE"));
                    ui.last.clear();
                    const double ms = timed([&] { steps[i].run(conn); });
                    const double floor = steps[i].floor(conn);
                    ours[i].push_back(ms);
                    floors[i].push_back(floor);
                    notes[i] = ui.last;
                    total += ms;
                    totalFloor += floor;
                }
            }
            ours[n].push_back(total);
            floors[n].push_back(totalFloor);
            std::fprintf(stderr, "run %d: %.0f ms (floor %.0f ms)\n", run + 1, total, totalFloor);
        }
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QLatin1String(kRunDb)));

        std::printf("%d contracts, %d runs (ms)\n", contracts, runs);
        std::printf("%-28s %9s %9s %9s %9s %7s\n", "step", "min", "median", "max", "floor", "ratio");
        for (size_t i = 0; i <= n; ++i) {
            const Stats o = stats(ours[i]);
            const Stats f = stats(floors[i]);
            std::printf("%-28s %9.1f %9.1f %9.1f %9.1f %6.2fx   %s\n", i < n ? steps[i].name : "whole month", o.min,
                        o.median, o.max, f.median, o.median / f.median, i < n ? qPrintable(notes[i]) : "");
        }
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
