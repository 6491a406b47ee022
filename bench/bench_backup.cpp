// Speed of the monthly export and of packing a dump, each beside a floor measured in the same run:
// - "Exportar Todo" (work files out of the main database and loaded into the export database) beside
//   PostgreSQL copying the same rows out and into plain tables;
// - the zip component packing a dump beside libzip packing the same file directly.
// Settings: TORNAK_BENCH_HOST / TORNAK_BENCH_PORT / TORNAK_BENCH_DB (a generated large office,
// bench/gen_office.sql) and TORNAK_BENCH_IODB (an export database, db/exportar.sql).
// When the office has no pre-folio rows, every contract gets one first (the database changes).

#include "backup/exportar.h"
#include "backup/salvar.h"
#include "backup/tziparchiver.h"
#include "benchtime.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <functional>

namespace {

void configure(db::Connection &c, const QString &database)
{
    c.setHost(qEnvironmentVariable("TORNAK_BENCH_HOST", QStringLiteral("localhost")));
    c.setPort(qEnvironmentVariableIntValue("TORNAK_BENCH_PORT"));
    c.setDatabaseName(database);
    c.setUser(QStringLiteral("Vestu"));
    c.setPassword(QStringLiteral("tq618#+="));
}

// The same rows out of the main database and into plain tables shaped like the ex_ tables.
double exportFloor(db::Connection &conn, db::Connection &io, const QList<backup::FicheroExportar> &files)
{
    double ms = 0;
    for (const backup::FicheroExportar &f : files) {
        io.exec(QStringLiteral("DROP TABLE IF EXISTS bench_floor; CREATE TABLE bench_floor (LIKE %1)").arg(f.tabla));
        ms += timed([&] {
            const QByteArray rows = conn.copyOutData(QStringLiteral("COPY (%1) TO STDOUT").arg(f.consulta));
            io.copyInData(QStringLiteral("COPY bench_floor FROM STDIN"), rows);
        });
    }
    io.exec(QStringLiteral("DROP TABLE IF EXISTS bench_floor"));
    return ms;
}

// libzip alone: one member, deflate 9, no folder.
void libzipPack(const QString &archive, const QString &file)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        throw db::Error(QStringLiteral("zip_open"));
    zip_source_t *src = zip_source_file(z, QFile::encodeName(file).constData(), 0, -1);
    const zip_int64_t i = zip_file_add(z, QFileInfo(file).fileName().toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 9);
    if (zip_close(z) != 0)
        throw db::Error(QStringLiteral("zip_close"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    // The tools' command files (salva.txt) go to the working folder: keep them out of the caller's.
    QDir::setCurrent(folder.path());
    try {
        db::Connection conn, io;
        configure(conn, qEnvironmentVariable("TORNAK_BENCH_DB", QStringLiteral("Tornak")));
        configure(io, qEnvironmentVariable("TORNAK_BENCH_IODB", QStringLiteral("Exportar")));
        const int m = conn.value(QStringLiteral("SELECT max(idmesano) FROM mesano")).toInt();
        if (conn.value(QStringLiteral("SELECT count(*) FROM prefoliar")).toInt() == 0)
            conn.exec(QStringLiteral("INSERT INTO prefoliar (idmesano, contrato, importeacu, importealc, tipofacturado, "
                                     "idruta, consecutivo) SELECT %1, contrato, 10.25, 3.5, tipofacturado, idruta, "
                                     "consecutivo FROM contrato WHERE NOT cerrado; ANALYZE prefoliar")
                         .arg(m));

        backup::Entorno e;
        e.conec = &conn;
        e.conecIO = &io;
        e.idOficina = conn.value(QStringLiteral("SELECT max(idoficina) FROM oficina"));
        e.idMesAno = m;
        e.carpeta = folder.path();

        std::printf("%-28s %10s %10s %8s\n", "step", "ms", "floor ms", "ratio");
        const double exportMs = timed([&] { backup::LlenaExportar(e, QStringLiteral("Todo")); });
        const double exportFloorMs = exportFloor(conn, io, backup::FicherosExportar(QStringLiteral("Todo"), e.idOficina.toInt(), m));
        std::printf("%-28s %10.1f %10.1f %7.2fx   %s rows in ex_foliar\n", "Exportar Todo (fill)", exportMs,
                    exportFloorMs, exportMs / exportFloorMs,
                    qPrintable(io.value(QStringLiteral("SELECT count(*) FROM ex_foliar"))));

        // A dump of the office to pack.
        const QString dump = folder.filePath(QStringLiteral("Tornak.backup"));
        const backup::Ejecucion r = backup::EjecutaSalvaRestaura(conn, folder.path(), dump, false);
        if (!r.correcta())
            throw db::Error(QStringLiteral("pg_dump: ") + backup::TextoError(r.proceso));
        const QString direct = folder.filePath(QStringLiteral("directo.zip"));
        const QString ours = folder.filePath(QStringLiteral("componente.slv"));
        // Best of three of each, taken in turns.
        double libzipMs = 1e300, zipMs = 1e300;
        int steps = 0;
        for (int round = 0; round < 3; ++round) {
            QFile::remove(direct);
            QFile::remove(ours);
            libzipMs = qMin(libzipMs, timed([&] { libzipPack(direct, dump); }));
            backup::TZipArchiver zip;
            zip.Unattended = true;
            steps = 0;
            zip.OnProgress = [&](backup::TZipArchiver *, backup::ProgressType t, const QString &, qint64) {
                steps += t == backup::ProgressType::ProgressUpdate;
            };
            zipMs = qMin(zipMs, timed([&] {
                zip.setZipFilename(ours);
                zip.FSpecArgs << dump;
                zip.Add();
            }));
        }
        std::printf("%-28s %10.1f %10.1f %7.2fx   %lld bytes, %d progress steps\n", "packing the dump", zipMs, libzipMs,
                    zipMs / libzipMs, QFileInfo(dump).size(), steps);
    } catch (const db::Error &err) {
        std::fprintf(stderr, "%s\n", qPrintable(err.message()));
        return 1;
    }
    return 0;
}
