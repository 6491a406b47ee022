/*
 * Produces per-route reading sheets and the names and paths that go with them. exportReadingSheet
 * takes the route's rows from COPY ... TO STDOUT and builds the ".csv" text from those rows with
 * the header in front. writeBoth then writes both texts so that either both files are replaced or
 * neither is. Every write failure turns into a db::Error through cannotWrite.
 */
#include "billing/readings/readingsheet.h"

#include "data/office.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/sys/spanish.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace billing {

namespace {

[[noreturn]] void cannotWrite(const QString &path, const QString &why)
{
    throw db::Error(QStringLiteral("No se puede escribir el fichero %1: %2").arg(path, why));
}

// A file written whole beside its place, put in place by commit().
std::unique_ptr<QSaveFile> prepared(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file, and path is replaced only on commit(). A short write
    // is treated as a failure.
    auto f = std::make_unique<QSaveFile>(path);
    if (!f->open(QIODevice::WriteOnly) || f->write(bytes) != bytes.size())
        cannotWrite(path, sys::fileErrorText(*f));
    return f;
}

// Writes both files or neither: a ".txt" put in place is taken back (the older one restored)
// when its ".csv" cannot follow.
void writeBoth(const QString &txtPath, const QByteArray &txt, const QString &csvPath, const QByteArray &csv)
{
    // Both files are written before either is committed. A failure here drops both temporary files
    // and leaves both targets untouched.
    const std::unique_ptr<QSaveFile> txtFile = prepared(txtPath, txt);
    const std::unique_ptr<QSaveFile> csvFile = prepared(csvPath, csv);
    QFile old(txtPath);
    // The existing ".txt" is read before the commit so it can be put back. Failing to read it
    // stops the process while nothing has been replaced yet.
    const bool hadOld = old.exists();
    QByteArray oldBytes;
    if (hadOld) {
        if (!old.open(QIODevice::ReadOnly))
            cannotWrite(txtPath, sys::fileErrorText(old));
        oldBytes = old.readAll();
        old.close();
    }
    if (!txtFile->commit())
        cannotWrite(txtPath, sys::fileErrorText(*txtFile));
    if (csvFile->commit())
        return;
    // The csv error text is taken before the rollback, which reuses the file system and could
    // change it.
    const QString why = sys::fileErrorText(*csvFile);
    if (hadOld) {
        // Writes the old bytes back through a new save file. When there was no older ".txt", the
        // new one is removed instead.
        QSaveFile back(txtPath);
        if (back.open(QIODevice::WriteOnly))
            back.write(oldBytes);
        back.commit();
    } else {
        QFile::remove(txtPath);
    }
    cannotWrite(csvPath, why);
}

} // namespace

QString readingSheetHeader() { return QStringLiteral("Contrato,Nombre,Direccion,Lectact,Lectant,npers"); }

QString readingSheetBaseName(const QString &officeId, int routeId)
{
    return QStringLiteral("Oficina_%1_Ruta_%2").arg(officeId).arg(routeId);
}

QString readingSheetCsvPath(const QString &txtPath)
{
    const QFileInfo fi(txtPath);
    // "a.b.TXT" gives "a.b.csv". Any other extension is kept, so "sheet.dat" gives
    // "sheet.dat.csv".
    const QString name = fi.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0
                             ? fi.completeBaseName()
                             : fi.fileName();
    return fi.dir().filePath(name + QStringLiteral(".csv"));
}

QString officeIdText(db::Connection &conn)
{
    const data::Office office = data::readOffice(conn);
    return office.exists ? QString::number(office.id) : QString();
}

QList<int> routeIds(db::Connection &conn)
{
    const db::Result r = conn.query(QStringLiteral("select idruta from ruta order by idruta"));
    QList<int> ids;
    for (int i = 0; i < r.rows(); ++i)
        ids << int(r.integer(i, 0));
    return ids;
}

ReadingSheet exportReadingSheet(db::Connection &conn, int routeId, const QString &txtPath)
{
    // COPY takes no parameters: the route goes in as an integer literal, the path never goes in.
    const QString copy =
        QStringLiteral("COPY (select metro.contrato,nombre,direccion,0 as lecturaactual,lecturaanterior,"
                       "npersonas from metro,contrato where (metro.contrato=contrato.contrato) and "
                       "(not cerrado) and (idmesanofin=0) and idruta=%1 order by metro.contrato) "
                       "TO STDOUT WITH DELIMITER ','")
            .arg(routeId);
    const QByteArray txt = conn.copyOutData(copy);

    ReadingSheet sheet;
    sheet.txtPath = txtPath;
    sheet.csvPath = readingSheetCsvPath(txtPath);

    // Escaped line ends stay inside their line in COPY text format: every "\n" ends a row.
    QByteArray csv = readingSheetHeader().toUtf8() + "\r\n";
    // Pieces left empty by the split, such as the one after the final LF, are skipped. contracts
    // therefore counts the data rows.
    for (const QByteArray &line : txt.split('\n')) {
        if (line.isEmpty())
            continue;
        csv += line;
        csv += "\r\n";
        ++sheet.contracts;
    }
    // The ".txt" is written exactly as COPY returned it, and the ".csv" is the version built from
    // it.
    writeBoth(sheet.txtPath, txt, sheet.csvPath, csv);
    return sheet;
}

} // namespace billing
