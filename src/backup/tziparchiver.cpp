/*
 * Reads and writes zip archives for the backup dialog. setZipFilename reads the archive's central
 * directory into ZipContents and keeps each entry's raw bytes. Add and Extract pass the packing
 * and unpacking to the shared zip engine, whose events return through callback to OnProgress and
 * OnMessage. Multi-volume sets and self-extracting archives are built around the engine: Add packs
 * one temporary archive, then writeSpanned cuts it into numbered volumes or writeSfx puts it
 * behind a stub, and Extract first joins a set with joinSet. These rewrites patch the disk and
 * offset fields of the raw directory entries, so they depend on the directory read last.
 */
#include "backup/tziparchiver.h"

#include "platform/sys/prompts.h"
#include "platform/sys/zipengine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtEndian>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>
#include <memory>

#include <new>

namespace backup {

namespace {

// Signatures of the zip format's records, compared as little-endian 32-bit words read from the
// file.
constexpr quint32 kEndSig = 0x06054b50;
constexpr quint32 kCentralSig = 0x02014b50;
constexpr quint32 kSpanSig = 0x08074b50;
constexpr quint32 kLocalSig = 0x04034b50;
constexpr quint32 kZip64EndSig = 0x06064b50;
constexpr quint32 kZip64LocatorSig = 0x07064b50;

// Little-endian readers over raw bytes; each caller first checks that the bytes are there.
quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint64 u64(const char *p) { return qFromLittleEndian<quint64>(p); }

// Takes the figures that did not fit in 32 bits (marked 0xFFFFFFFF, the disk 0xFFFF) from the
// zip64 extra field, in their fixed order. True when the entry has such a field.
bool readZip64Extra(const QByteArray &extra, ZipDirEntry &d)
{
    // The extra field is a run of blocks, each with a 16-bit id and a 16-bit length. A block whose
    // length runs past the field's end stops the walk, so a truncated field yields false.
    for (int at = 0; at + 4 <= extra.size();) {
        const quint16 id = u16(extra.constData() + at);
        const int length = u16(extra.constData() + at + 2);
        if (at + 4 + length > extra.size())
            break;
        if (id == 0x0001) {
            const char *p = extra.constData() + at + 4;
            int left = length;
            const auto take = [&](quint64 &field) {
                // A field is replaced only if it carries the marker and eight bytes remain. An
                // entry whose two sizes are marked, with a 16-byte block, gets both sizes and
                // keeps its 32-bit offset.
                if (field == 0xffffffffu && left >= 8) {
                    field = u64(p);
                    p += 8;
                    left -= 8;
                }
            };
            take(d.UncompressedSize);
            take(d.CompressedSize);
            take(d.RelOffLocalHdr);
            if (d.StartOnDisk == 0xffff && left >= 4)
                d.StartOnDisk = u32(p);
            // True as soon as a zip64 block is found, even when no field carried the marker.
            return true;
        }
        at += 4 + length;
    }
    return false;
}

// Hourglass while the directory is read.
struct WaitCursor
{
    // Only a GUI application has an override cursor, so a console run neither sets nor restores
    // one; the destructor undoes exactly what the constructor did.
    bool on = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    WaitCursor()
    {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (on)
            QGuiApplication::restoreOverrideCursor();
    }
};

// Another volume of the set that `volume` belongs to: the last three characters before the
// extension are the volume's number.
QString volumeOfSet(const QString &volume, int number)
{
    // The number replaces the last three characters of the base name, zero-padded to three digits:
    // "copia001.zip" with 2 gives "copia002.zip".
    const QFileInfo info(volume);
    const QString ext = info.suffix();
    QString base = info.completeBaseName();
    base.chop(qMin(3, int(base.size())));
    return info.dir().filePath(base + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'))
                               + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext));
}

// Reads on from a position, through the following volumes of a set when one ends.
struct VolumeStream
{
    QStringList volumes;
    int disk = 0;
    QFile file;
    bool open(int d, qint64 offset)
    {
        // d is an index into volumes: 0 opens the first numbered file. The previous volume is
        // closed first, so one QFile serves the whole set.
        if (d < 0 || d >= volumes.size())
            return false;
        file.close();
        file.setFileName(volumes.at(d));
        disk = d;
        return file.open(QIODevice::ReadOnly) && file.seek(offset);
    }
    QByteArray read(qint64 n)
    {
        QByteArray out = file.read(n);
        // A short read goes on from the start of each following volume until n bytes are gathered.
        // A volume that cannot be opened throws 11001, and a set that runs out returns fewer
        // bytes, which each caller checks.
        while (out.size() < n && disk + 1 < volumes.size()) {
            if (!open(disk + 1, 0))
                throw EZipArchiver(11001, true);
            out += file.read(n - out.size());
        }
        return out;
    }
};

// The Spanish text of each message id the component reports.
QString messageTable(int id)
{
    switch (id) {
    case 10101: return QStringLiteral("Falló la escritura del archivo comprimido.");
    case 10102: return QStringLiteral("No se indicó el archivo comprimido o no existe.");
    case 10103: return QStringLiteral("No hay memoria suficiente para leer el directorio del archivo comprimido.");
    case 10201: return QStringLiteral("No se pudo situar la lectura en el directorio del archivo comprimido.");
    case 10202: return QStringLiteral("No se pudo leer el directorio del archivo comprimido.");
    case 10203: return QStringLiteral("El archivo comprimido lleva datos delante de su directorio.");
    case 10204: return QStringLiteral("El archivo comprimido lleva datos detrás de su final.");
    case 10301: return QStringLiteral("No se indicaron ficheros que comprimir.");
    case 10302: return QStringLiteral("Falta la contraseña para cifrar el archivo comprimido.");
    case 10303: return QStringLiteral("Un archivo en varios volúmenes no se actualiza ni se refresca.");
    case 10501: return QStringLiteral("Falló la extracción del archivo comprimido.");
    case 10502: return QStringLiteral("Falta la contraseña para descifrar el archivo comprimido.");
    case 10601: return QStringLiteral("Biblioteca de compresión cargada.");
    case 10701: return QStringLiteral("Biblioteca de extracción cargada.");
    case 10602: case 10603: case 10604: return QStringLiteral("No se pudo cargar la biblioteca de compresión.");
    case 10702: case 10703: case 10704: return QStringLiteral("No se pudo cargar la biblioteca de extracción.");
    case 10801: return QStringLiteral("Los textos del archivo autoextraíble son demasiado largos.");
    case 10802: return QStringLiteral("No se encontró el fichero ZIPSFX.BIN.");
    case 10803: return QStringLiteral("Sólo un archivo .zip se convierte en autoextraíble.");
    case 11001: return QStringLiteral("No se pudo abrir el archivo comprimido.");
    case 11003: return QStringLiteral("La unidad del archivo comprimido no es válida.");
    case 11004: return QStringLiteral("La carpeta del archivo comprimido no existe o no se puede usar.");
    case 11007: return QStringLiteral("Operación cancelada.");
    case 11008: return QStringLiteral("No se pudo situar la lectura al final del archivo comprimido.");
    case 11009: return QStringLiteral("No se pudo crear un volumen del archivo comprimido.");
    case 11010: return QStringLiteral("No se pudo escribir un volumen del archivo comprimido.");
    case 11011: return QStringLiteral("No se pudo leer el final del archivo comprimido.");
    case 11013: return QStringLiteral("El directorio del archivo comprimido sigue tras su último volumen.");
    case 11015: return QStringLiteral("Una entrada del directorio del archivo comprimido está dañada.");
    case 11017: return QStringLiteral("El nombre de una entrada del directorio del archivo comprimido está incompleto.");
    case 11022: return QStringLiteral("El comentario de una entrada del directorio del archivo comprimido está incompleto.");
    case 11025: return QStringLiteral("Hace falta una respuesta del usuario y el componente trabaja sin preguntar.");
    case 11036: return QStringLiteral("El fichero no es un archivo comprimido.");
    case 11041: return QStringLiteral("Un archivo autoextraíble no se escribe en varios volúmenes.");
    // Ids not listed get a generic multi-volume text inside 11000–11099, and "Error <id>"
    // elsewhere.
    default:
        if (id >= 11000 && id < 11100)
            return QStringLiteral("No se pudo leer o escribir el archivo comprimido en varios volúmenes.");
        return QStringLiteral("Error %1 del componente zip.").arg(id);
    }
}

} // namespace

// The UTF-8 copy of the text is kept alongside the QString for the whole life of the exception.
EZipArchiver::EZipArchiver(int id, bool display)
    : Message(TZipArchiver::MessageText(id)), DisplayMsg(display), ResId(id), utf8_(Message.toUtf8())
{
}

EZipArchiver::EZipArchiver(int id, int value)
    : Message(TZipArchiver::MessageText(id)), DisplayMsg(true), ResId(id)
{
    // The texts are formats with one value; the fallback has none to fill.
    Q_UNUSED(value)
    utf8_ = Message.toUtf8();
}

EZipArchiver::EZipArchiver(int id, const QString &drive)
    : Message(TZipArchiver::MessageText(id)), DisplayMsg(true), ResId(id)
{
    // The drive is not placed in the text, as with the value above.
    Q_UNUSED(drive)
    utf8_ = Message.toUtf8();
}

TZipArchiver::TZipArchiver(QObject *owner) : QObject(owner) {}

TZipArchiver::~TZipArchiver() = default;

QString TZipArchiver::MessageText(int id) { return messageTable(id); }

// The text is stored as the last message with its id, shown unless Unattended, and passed to
// OnMessage with code 0. Handlers that keep only nonzero codes, like the restore's, therefore skip
// it.
void TZipArchiver::ShowZipMessage(int id, const QString &extra)
{
    const QString text = MessageText(id) + extra;
    message_ = text;
    errCode_ = id;
    if (!Unattended)
        sys::prompts().inform(nullptr, text, QString(), sys::Prompts::Kind::Warning);
    if (OnMessage)
        OnMessage(this, 0, text);
}

// As ShowZipMessage, but the exception decides whether it is shown, and the text and id come from
// it.
void TZipArchiver::reportException(const EZipArchiver &e)
{
    message_ = e.Message;
    errCode_ = e.ResId;
    if (e.DisplayMsg && !Unattended)
        sys::prompts().inform(nullptr, e.Message, QString(), sys::Prompts::Kind::Warning);
    if (OnMessage)
        OnMessage(this, 0, e.Message);
}

void TZipArchiver::setDLLDirectory(const QString &dir)
{
    dllDirectory_ = dir;
    // One trailing separator is dropped: "C:\dll\" becomes "C:\dll", so filePath does not double
    // it.
    if (dllDirectory_.endsWith(QLatin1Char('\\')) || dllDirectory_.endsWith(QLatin1Char('/')))
        dllDirectory_.chop(1);
}

int TZipArchiver::ZipVers() const { return sys::zipEngine().version(false); }
int TZipArchiver::UnzVers() const { return sys::zipEngine().version(true); }

void TZipArchiver::setZipFilename(const QString &name)
{
    zipFilename_ = name;
    // Naming an archive reads its directory at once. A missing file leaves the contents empty and
    // keeps the name; a damaged one clears the name.
    readDirectory();
}

QString TZipArchiver::convertName(const QByteArray &bytes, quint16 madeBy, quint16 flag) const
{
    // The entry's "made by" field holds the host in its high byte and a version in its low byte;
    // together with CodePage they decide whether the OEM code page 850 is used.
    const int host = madeBy >> 8;
    const int hostVer = madeBy & 0xff;
    const bool oem = CodePage == CodePageOpts::cpOEM || (host == 0 && CodePage == CodePageOpts::cpAuto)
                     || host == 6 || (host == 11 && hostVer == 50);
    if (oem)
        return sys::fromOem850(bytes);
    // Other names: UTF-8 when marked or valid as such, else one character per byte.
    const QString utf8 = QString::fromUtf8(bytes);
    // Bit 0x0800 of the flags marks UTF-8. Unmarked bytes that decode with no replacement
    // character are taken as UTF-8 too; any other name maps one byte to one character.
    if ((flag & 0x0800) || !utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return QString::fromLatin1(bytes);
}

void TZipArchiver::readDirectory()
{
    // All directory state is reset first, so a missing or failed archive leaves no entries,
    // offsets or flags from the previous one.
    contents_.clear();
    rawEntries_.clear();
    comment_.clear();
    commentBytes_.clear();
    cdDisk_ = 0;
    cdOffset_ = cdSize_ = 0;
    fileSize_ = eocOffset_ = socOffset_ = 0;
    diskNr_ = 0;
    spanned_ = dataBefore_ = zip64_ = false;
    // A missing or unnamed archive is not an error: the name stays, the contents are empty and
    // OnDirUpdate still fires, which lets Add create a new archive under that name.
    if (zipFilename_.isEmpty() || !QFileInfo::exists(zipFilename_)) {
        if (OnDirUpdate)
            OnDirUpdate(this);
        return;
    }
    try {
        readDirectoryOrThrow();
    } catch (const EZipArchiver &e) {
        reportException(e);
        // Every failure clears the name, which is how setZipFilename's callers (Add's
        // self-extracting path, writeSpanned) tell a failed read from a good one.
        zipFilename_.clear();
        socOffset_ = 0;
        contents_.clear();
    } catch (const std::bad_alloc &) {
        ShowZipMessage(10103);
        zipFilename_.clear();
        socOffset_ = 0;
        contents_.clear();
    } catch (...) {
        ShowZipMessage(10202);
        zipFilename_.clear();
        socOffset_ = 0;
        contents_.clear();
    }
    if (OnDirUpdate)
        OnDirUpdate(this);
}

void TZipArchiver::readDirectoryOrThrow()
{
    WaitCursor cursor;
    const QFileInfo info(zipFilename_);
    const QString full = info.absoluteFilePath();
    // The archive's folder must be there to read from.
    if (!QFileInfo(info.absolutePath()).isDir())
        throw EZipArchiver(11004, info.absolutePath());

    QFile f(full);
    if (!f.open(QIODevice::ReadOnly))
        throw EZipArchiver(11001, true);
    qint64 size = f.size();
    fileSize_ = size;

    // The end-of-central-directory record.
    qint64 endPos = -1;
    QByteArray end;
    // The usual case is an archive without a comment, whose end record fills exactly the last 22
    // bytes.
    if (size >= 22) {
        if (!f.seek(size - 22))
            throw EZipArchiver(11008, true);
        end = f.read(22);
        if (end.size() != 22)
            throw EZipArchiver(11011, true);
        if (u32(end.constData()) == kEndSig)
            endPos = size - 22;
    }
    if (endPos < 0) {
        // Otherwise the search covers at most the record's 22 bytes plus the longest 16-bit
        // comment, 65535 bytes, which is 65557.
        const qint64 len = qMin<qint64>(size, 65557);
        if (!f.seek(size - len))
            throw EZipArchiver(11008, true);
        const QByteArray tail = f.read(len);
        if (tail.size() != len)
            throw EZipArchiver(11011, true);
        // The scan runs backwards from the position before the one already tried, so the last
        // record in the file wins. In a 100-byte file with a 10-byte comment, the fast path misses
        // and the scan finds the record at 68.
        for (qint64 i = len - 23; i >= 0; --i) {
            if (tail.at(i) == 'P' && tail.at(i + 1) == 'K' && tail.at(i + 2) == 5 && tail.at(i + 3) == 6
                && i + 22 <= len) {
                endPos = size - len + i;
                end = tail.mid(i, 22);
                break;
            }
        }
    }
    if (endPos < 0)
        throw EZipArchiver(11036, true);

    // A set's first volume starts with the spanning signature before its first local header.
    if (size >= 8 && f.seek(0)) {
        const QByteArray head = f.read(8);
        if (head.size() == 8 && u32(head.constData()) == kSpanSig && u32(head.constData() + 4) == kLocalSig)
            spanned_ = true;
    }

    const char *e = end.constData();
    // Fields of the end record at their fixed offsets: this disk, the directory's disk, the total
    // entries, the directory's size and its offset, and the comment length.
    int diskNumber = u16(e + 4);
    int cdDisk = u16(e + 6);
    qint64 totalEntries = u16(e + 10);
    qint64 cdSize = u32(e + 12);
    qint64 cdOffset = u32(e + 16);
    const int commentLen = u16(e + 20);
    eocOffset_ = endPos;

    // A zip64 end record, found through its locator just before the end record, holds the
    // directory's real figures. Only a record in this very file is read.
    qint64 directoryEnd = endPos;
    // The locator sits in the 20 bytes before the end record, and the zip64 record is 56 bytes
    // long. The stored position is tried first when it lies below the adjacent one, then the
    // position just before the locator.
    if (endPos >= 20 + 56 && f.seek(endPos - 20)) {
        const QByteArray locator = f.read(20);
        if (locator.size() == 20 && u32(locator.constData()) == kZip64LocatorSig) {
            const quint64 stored = u64(locator.constData() + 8);
            QList<qint64> candidates{endPos - 20 - 56};
            if (stored < quint64(endPos - 20 - 56))
                candidates.prepend(qint64(stored));
            for (const qint64 at : candidates) {
                QByteArray record;
                if (f.seek(at))
                    record = f.read(56);
                if (record.size() != 56 || u32(record.constData()) != kZip64EndSig)
                    continue;
                const char *r = record.constData();
                const quint64 entries = u64(r + 32), size64 = u64(r + 40), offset64 = u64(r + 48);
                const qint64 limit = std::numeric_limits<qint64>::max();
                // A directory larger than the bytes before its record cannot fit in the file: with
                // the record at 1000 and a size of 2000, the archive is refused as no zip.
                if (entries > quint64(limit) || size64 > quint64(at) || offset64 > quint64(limit))
                    throw EZipArchiver(11036, true);
                // Disk numbers above 16 bits are clamped to 0xFFFF, so they fit the 16-bit fields
                // of the raw entries.
                diskNumber = int(qMin<quint32>(u32(r + 16), 0xffff));
                cdDisk = int(qMin<quint32>(u32(r + 20), 0xffff));
                totalEntries = qint64(entries);
                cdSize = qint64(size64);
                cdOffset = qint64(offset64);
                directoryEnd = at;
                zip64_ = true;
                break;
            }
        }
    }
    diskNr_ = diskNumber;
    cdDisk_ = cdDisk;
    cdOffset_ = cdOffset;
    cdSize_ = cdSize;
    if (diskNumber != 0)
        spanned_ = true;

    // Bytes after the record and its comment pass silently only if the file size is a multiple of
    // 512 and the extra 1–511 bytes are all zero. A record ending at 1000 in a zero-padded
    // 1024-byte file is accepted. Either way the archive is taken to end at the record.
    const qint64 recordEnd = endPos + 22 + commentLen;
    if (recordEnd != size) {
        bool padding = false;
        const qint64 extra = size - recordEnd;
        if (size % 512 == 0 && extra > 0 && extra < 512 && f.seek(recordEnd)) {
            const QByteArray rest = f.read(extra);
            padding = rest.size() == extra && rest.count('\0') == extra;
        }
        size = recordEnd;
        fileSize_ = size;
        if (!padding)
            ShowZipMessage(10204);
    }
    if (commentLen > 0 && f.seek(endPos + 22)) {
        commentBytes_ = f.read(commentLen);
        // The comment is decoded as if made by host 11 with version 0 and no flags, so it is read
        // as OEM only when CodePage is cpOEM; otherwise it is UTF-8 or one character per byte.
        comment_ = convertName(commentBytes_, 0x0b00, 0);
    }

    // The directory: here, or from its volume on across the numbered files of a set.
    VolumeStream in;
    qint64 realStart = cdOffset;
    if (diskNumber == 0) {
        // In a single file, the directory is taken to end where the end record (or zip64 record)
        // starts. A stored offset of 500 with a 200-byte directory ending at 900 gives a real
        // start of 700, so 200 bytes stand in front of the archive.
        realStart = directoryEnd - cdSize;
        if (realStart != cdOffset) {
            dataBefore_ = true;
            ShowZipMessage(10203);
        }
        in.volumes << full;
    } else {
        // In a set, the volumes are named after this file, numbered 1 to diskNumber + 1. Directory
        // disk d opens the file numbered d + 1.
        for (int d = 1; d <= diskNumber + 1; ++d)
            in.volumes << volumeOfSet(full, d);
    }
    if (realStart < 0 || !in.open(cdDisk, realStart))
        throw EZipArchiver(realStart < 0 ? 10201 : 11001, true);
    // Each entry takes at least 46 bytes: a count beyond that is no directory.
    if (diskNumber == 0 && totalEntries > cdSize / 46)
        throw EZipArchiver(11013, true);

    qint64 smallest = -1;
    for (qint64 n = 0; n < totalEntries; ++n) {
        // Each entry is 46 fixed bytes, then its name, extra field and comment; the fixed fields
        // follow at their offsets in the zip format.
        const QByteArray h = in.read(46);
        if (h.size() != 46)
            throw EZipArchiver(11013, true);
        const char *p = h.constData();
        if (u32(p) != kCentralSig)
            throw EZipArchiver(11015, true);
        ZipDirEntry d;
        d.MadeBy = u16(p + 4);
        d.NeededVersion = u16(p + 6);
        d.Flag = u16(p + 8);
        d.CompressionMethod = u16(p + 10);
        d.DateTime_time = u16(p + 12);
        d.DateTime_date = u16(p + 14);
        d.CRC32 = u32(p + 16);
        d.CompressedSize = u32(p + 20);
        d.UncompressedSize = u32(p + 24);
        d.FileNameLength = u16(p + 28);
        d.ExtraFieldLength = u16(p + 30);
        d.FileCommentLen = u16(p + 32);
        d.StartOnDisk = u16(p + 34);
        d.IntFileAttrib = u16(p + 36);
        d.ExtFileAttrib = u32(p + 38);
        d.RelOffLocalHdr = u32(p + 42);
        const QByteArray name = in.read(d.FileNameLength);
        if (name.size() != d.FileNameLength)
            throw EZipArchiver(11017, true);
        // Names are kept with backslashes; the raw entry bytes keep the original separators.
        d.FileName = convertName(name, d.MadeBy, d.Flag).replace(QLatin1Char('/'), QLatin1Char('\\'));
        const QByteArray extra = in.read(d.ExtraFieldLength);
        if (extra.size() != d.ExtraFieldLength)
            throw EZipArchiver(11022, true);
        if (readZip64Extra(extra, d))
            zip64_ = true;
        QByteArray c;
        if (d.FileCommentLen) {
            c = in.read(d.FileCommentLen);
            if (c.size() != d.FileCommentLen)
                throw EZipArchiver(11022, true);
            d.FileComment = convertName(c, d.MadeBy, d.Flag);
        }
        // The smallest local header offset marks where the archive's data begins.
        if (smallest < 0 || qint64(d.RelOffLocalHdr) < smallest)
            smallest = qint64(d.RelOffLocalHdr);
        contents_.push_back(d);
        // The raw bytes are kept unchanged so that writeSfx, writeSpanned and joinSet can patch
        // the disk and offset fields in place.
        rawEntries_.push_back(h + name + extra + c);
    }
    // The start of the data moves with the bytes found in front: a smallest offset of 0 with 200
    // leading bytes gives 200.
    socOffset_ = qMax<qint64>(0, smallest) + (realStart - cdOffset);
}

bool TZipArchiver::callback(int action, quint32 errorCode, qint64 size, const QString &text, bool &engineError)
{
    switch (action) {
    // The engine's events become OnProgress calls with names in backslash form; a handler that is
    // not set just skips the call.
    case sys::ZipEvent::NewFile:
        if (OnProgress)
            OnProgress(this, ProgressType::NewFile, QString(text).replace(QLatin1Char('/'), QLatin1Char('\\')), size);
        break;
    case sys::ZipEvent::Progress:
        if (OnProgress)
            OnProgress(this, ProgressType::ProgressUpdate, QString(), size);
        break;
    case sys::ZipEvent::EndOfBatch:
        if (OnProgress)
            OnProgress(this, ProgressType::EndOfBatch, QString(), 0);
        break;
    case sys::ZipEvent::Message: {
        QString msg = text;
        // Trailing spaces and control characters are trimmed before the text is stored and passed
        // on.
        while (!msg.isEmpty() && (msg.back().isSpace() || msg.back().unicode() < 32))
            msg.chop(1);
        msg.replace(QLatin1Char('/'), QLatin1Char('\\'));
        message_ = msg;
        // A nonzero code keeps its low byte as the error id and the full code apart, and flags the
        // run as failed for Add or Extract.
        if (errorCode != 0) {
            errCode_ = int(errorCode & 0xff);
            fullErrCode_ = errorCode;
            engineError = true;
        }
        if (OnMessage)
            OnMessage(this, int(errorCode), msg);
        break;
    }
    case sys::ZipEvent::TotalFiles:
        if (OnProgress)
            OnProgress(this, ProgressType::TotalFiles2Process, QString(), size);
        break;
    case sys::ZipEvent::TotalSize:
        totalSize_ = size;
        if (OnProgress)
            OnProgress(this, ProgressType::TotalSize2Process, QString(), size);
        break;
    default:
        break;
    }
    // The flag is read before events are processed, so a cancel set while they run is returned at
    // the next event; a true result asks the engine to stop.
    const bool stop = cancel_;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return stop;
}

void TZipArchiver::Add()
{
    // Each refusal below shows its message and leaves the count at 0, which callers read as
    // nothing packed.
    successCnt_ = 0;
    if (FSpecArgs.isEmpty()) {
        ShowZipMessage(10301);
        return;
    }
    if (zipFilename_.isEmpty()) {
        ShowZipMessage(10102);
        return;
    }
    if (Unattended && (AddOptions & AddEncrypt) && Password.isEmpty()) {
        ShowZipMessage(10302);
        return;
    }
    if (AddOptions & (AddDiskSpan | AddDiskSpanErase)) {
        if (AddOptions & (AddFreshen | AddUpdate)) {
            ShowZipMessage(10303);
            return;
        }
        if (zipFilename_.toUpper().endsWith(QLatin1String(".EXE"))) {
            ShowZipMessage(11041);
            return;
        }
    }
    // A second Add while one runs returns at once; callback's event processing could otherwise
    // start one.
    if (zipBusy_)
        return;
    zipBusy_ = true;
    cancel_ = false;

    // A set is packed into a temporary archive first and then cut into numbered volumes; a
    // self-extracting archive is packed as a plain one beside it and then put behind the stub.
    const bool span = AddOptions & (AddDiskSpan | AddDiskSpanErase);
    const bool sfx = !span && zipFilename_.toUpper().endsWith(QLatin1String(".EXE"));
    QString archive = zipFilename_;
    std::unique_ptr<QTemporaryDir> sfxFolder;
    if (span) {
        // A set is packed first into a temporary archive named after the process id, in TempDir or
        // the system's temporary folder; an old file of that name is removed first.
        archive = QDir(TempDir.isEmpty() ? QDir::tempPath() : TempDir)
                      .filePath(QStringLiteral("zip%1.zip").arg(QCoreApplication::applicationPid()));
        QFile::remove(archive);
        if (Verbose && OnMessage)
            OnMessage(this, 0, QStringLiteral("Temporary zipfile: ") + archive);
    } else if (sfx) {
        // A self-extracting target is packed as a plain zip in a temporary folder beside it. An
        // existing target is copied in first, and the folder goes when sfxFolder does at the end
        // of Add.
        sfxFolder = std::make_unique<QTemporaryDir>(QFileInfo(zipFilename_).absolutePath() + QStringLiteral("/sfxXXXXXX"));
        archive = sfxFolder->filePath(QFileInfo(zipFilename_).completeBaseName() + QStringLiteral(".zip"));
        if (QFileInfo::exists(zipFilename_))
            QFile::copy(zipFilename_, archive);
    }

    sys::ZipEngine &engine = sys::zipEngine();
    // A nonzero result is the message id of the load failure.
    if (const int failure = engine.load(false)) {
        ShowZipMessage(failure);
        zipBusy_ = false;
        return;
    }
    if (Trace)
        ShowZipMessage(10601);

    sys::ZipJob job;
    job.archive = archive;
    job.specs = FSpecArgs;
    job.level = AddCompLevel;
    job.dirNames = AddOptions & AddDirNames;
    job.recurse = AddOptions & AddRecurseDirs;
    job.move = AddOptions & AddMove;
    job.update = AddOptions & AddUpdate;
    // Update wins over freshen when both are set.
    job.freshen = (AddOptions & AddFreshen) && !(AddOptions & AddUpdate);
    job.zipTime = AddOptions & AddZipTime;
    job.hidden = AddOptions & AddHiddenFiles;
    job.encrypt = AddOptions & AddEncrypt;
    job.separateDirs = AddOptions & AddSeparateDirs;
    job.verbose = Verbose || Trace;
    // The engine gets at most 80 characters of the password, in Latin-1.
    job.password = Password.left(80).toLatin1();
    job.tempDir = TempDir;

    bool engineError = false;
    try {
        successCnt_ = engine.zipExec(job, [&](const sys::ZipEvent &e) {
            return callback(e.action, e.errorCode, e.size, e.text, engineError);
        });
    } catch (...) {
        successCnt_ = 0;
        engineError = true;
    }
    // A failed archive is never silent.
    if (successCnt_ == 0 && engineError)
        ShowZipMessage(10101);
    // The volumes are cut only if something was packed, and the temporary archive is removed
    // either way. A successful cut leaves the name on the last volume, which holds the directory.
    if (span) {
        if (successCnt_ > 0 && !writeSpanned(archive))
            successCnt_ = 0;
        QFile::remove(archive);
    } else if (sfx && successCnt_ > 0) {
        // The temporary zip's directory is read before the stub is added, since writeSfx patches
        // its raw entries. On failure the name goes back to the target.
        const QString target = QFileInfo(zipFilename_).absoluteFilePath();
        zipFilename_ = archive;
        readDirectory();
        if (zipFilename_.isEmpty() || writeSfx(target, false) != 0) {
            successCnt_ = 0;
            zipFilename_ = target;
        }
    }

    FSpecArgs.clear();
    cancel_ = false;
    zipBusy_ = false;
    // On success the directory is read again, so Count and ZipContents describe the archive now on
    // disk.
    if (successCnt_ > 0)
        readDirectory();
}

void TZipArchiver::Extract()
{
    successCnt_ = 0;
    // Extraction needs an existing file under the current name; a name cleared by a failed
    // directory read ends here.
    if (zipFilename_.isEmpty() || !QFileInfo(zipFilename_).isFile()) {
        ShowZipMessage(10102);
        return;
    }
    if (unzBusy_)
        return;
    // In unattended mode, an archive marked for encryption with no password gets a password of 79
    // '~' characters, and message 10502 is reported before extraction goes on.
    if (Unattended && (AddOptions & AddEncrypt) && Password.isEmpty()) {
        Password = QString(79, QLatin1Char('~'));
        ShowZipMessage(10502);
    }
    unzBusy_ = true;
    cancel_ = false;

    sys::ZipEngine &engine = sys::zipEngine();
    if (const int failure = engine.load(true)) {
        ShowZipMessage(failure);
        unzBusy_ = false;
        return;
    }
    if (Trace)
        ShowZipMessage(10701);

    // The base folder becomes the working folder and stays so.
    if (!ExtrBaseDir.isEmpty() && QFileInfo(ExtrBaseDir).isDir())
        QDir::setCurrent(ExtrBaseDir);

    // A set is joined into one temporary archive first.
    QString joined;
    // spanned_ comes from the last directory read: a set is extracted from one joined temporary
    // file, which is removed afterwards.
    if (spanned_) {
        joined = joinSet();
        if (joined.isEmpty()) {
            unzBusy_ = false;
            return;
        }
    }

    sys::UnzipJob job;
    job.archive = joined.isEmpty() ? QFileInfo(zipFilename_).absoluteFilePath() : joined;
    job.specs = FSpecArgs;
    // Files land in the working folder, which is ExtrBaseDir when that folder exists.
    job.baseDir = QDir::currentPath();
    job.test = ExtrOptions & ExtrTest;
    job.update = ExtrOptions & ExtrUpdate;
    job.freshen = (ExtrOptions & ExtrFreshen) && !(ExtrOptions & ExtrUpdate);
    job.dirNames = ExtrOptions & ExtrDirNames;
    job.overwrite = ExtrOptions & ExtrOverWrite;
    job.verbose = Verbose || Trace;
    job.password = Password.left(80).toLatin1();

    bool engineError = false;
    try {
        successCnt_ = engine.unzipExec(job, [&](const sys::ZipEvent &e) {
            return callback(e.action, e.errorCode, e.size, e.text, engineError);
        });
    } catch (...) {
        successCnt_ = 0;
        engineError = true;
    }
    if (successCnt_ == 0 && engineError)
        ShowZipMessage(10501);
    if (!joined.isEmpty())
        QFile::remove(joined);

    FSpecArgs.clear();
    cancel_ = false;
    unzBusy_ = false;
}

} // namespace backup

namespace backup {

namespace {

void put16(QByteArray &b, quint16 v)
{
    // Values are appended low byte first, as the zip format stores them.
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v & 0xffff));
    put16(b, quint16(v >> 16));
}

// The in-place writers need the position and its bytes to lie inside the buffer.
void patch16(QByteArray &b, int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }
void patch32(QByteArray &b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

// Builds the end record in the zip format's field order; each value is cut to its 16-bit or 32-bit
// field, then the comment follows.
QByteArray endRecord(int disk, int cdDisk, int entriesHere, int total, qint64 cdSize, qint64 cdOffset,
                     const QByteArray &comment)
{
    QByteArray e;
    put32(e, kEndSig);
    put16(e, quint16(disk));
    put16(e, quint16(cdDisk));
    put16(e, quint16(entriesHere));
    put16(e, quint16(total));
    put32(e, quint32(cdSize));
    put32(e, quint32(cdOffset));
    put16(e, quint16(comment.size()));
    return e + comment;
}

// Copies `n` bytes from `in` to `out` in blocks of 8192; false on a short read or write.
bool copyBytes(QFile &in, QFile &out, qint64 n)
{
    char buffer[8192];
    while (n > 0) {
        // A read of zero bytes before n is reached counts as failure, so a file shorter than n
        // cannot loop forever.
        const qint64 got = in.read(buffer, qMin<qint64>(n, sizeof buffer));
        if (got <= 0 || out.write(buffer, got) != got)
            return false;
        n -= got;
    }
    return true;
}

} // namespace

QString TZipArchiver::VolumeName(const QString &archive, int number)
{
    const QFileInfo info(archive);
    const QString ext = info.suffix();
    // Unlike volumeOfSet, the number is added to the whole base name: "copia.zip" with 1 gives
    // "copia001.zip", and volumeOfSet on that with 2 gives "copia002.zip".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'))
                               + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext));
}

QString TZipArchiver::setVolume(int number) const { return volumeOfSet(QFileInfo(zipFilename_).absoluteFilePath(), number); }

int TZipArchiver::RecycleDelete(const QString &path, bool undo)
{
    // Returns -1 when the file is missing, 0 once it was trashed or removed, and 1 when removal
    // failed; with undo the trash is tried first.
    if (!QFileInfo::exists(path))
        return -1;
    if (undo && QFile::moveToTrash(path))
        return 0;
    return QFile::remove(path) ? 0 : 1;
}

QString TZipArchiver::findStub() const
{
    const QString name = QStringLiteral("ZIPSFX.BIN");
    QStringList places;
    // The stub is looked for in SFXPath (a folder or the file itself), then the working folder,
    // the program's folder and the DLL folder, in that order.
    if (!SFXPath.isEmpty())
        places << (QFileInfo(SFXPath).isDir() ? QDir(SFXPath).filePath(name) : SFXPath);
    places << QDir::current().filePath(name) << QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (!dllDirectory_.isEmpty())
        places << QDir(dllDirectory_).filePath(name);
    for (const QString &p : places)
        if (QFileInfo(p).isFile())
            return p;
    return QString();
}

int TZipArchiver::ConvertSFX()
{
    // Only a .zip name converts; its last four characters are replaced by ".exe" to make the
    // target.
    if (!zipFilename_.toUpper().endsWith(QLatin1String(".ZIP"))) {
        ShowZipMessage(10803);
        return -9;
    }
    QString target = zipFilename_;
    target.chop(4);
    target += QStringLiteral(".exe");
    return writeSfx(target, HowToDelete == DeleteOpts::htdAllowUndo);
}

int TZipArchiver::writeSfx(const QString &target, bool undoSource)
{
    const QString stub = findStub();
    if (stub.isEmpty()) {
        ShowZipMessage(10802);
        return -3;
    }
    const QByteArray caption = SFXCaption.toLatin1(), dir = SFXDefaultDir.toLatin1(), cmd = SFXCommandLine.toLatin1();
    const int total = caption.size() + dir.size() + cmd.size();
    // The 256-byte header holds 7 fixed bytes before the three texts, so together they may take at
    // most 249 bytes.
    if (total >= 250) {
        ShowZipMessage(10801, QStringLiteral("\nSFXCaption + SFXDefaultDir + SFXCommandLine = %1").arg(total));
        return -9;
    }
    // Only 32-bit offsets are moved behind the stub.
    if ((contents_.isEmpty() && !QFileInfo(zipFilename_).isFile()) || zip64_)
        return -9;
    QFile in(stub), archive(zipFilename_);
    if (!in.open(QIODevice::ReadOnly))
        return -3;
    if (!archive.open(QIODevice::ReadOnly))
        return -9;
    const QString source = QFileInfo(zipFilename_).absoluteFilePath();
    RecycleDelete(target, HowToDelete == DeleteOpts::htdAllowUndo);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return -1;

    // Header layout: three marker bytes, one byte of option bits, the three text lengths, then the
    // texts; the rest stays zero.
    QByteArray header(256, '\0');
    header[0] = 'M';
    header[1] = 'P';
    header[2] = 'U';
    quint8 bits = 0;
    if (SFXOptions & SFXAskCmdLine)
        bits |= 1;
    if (SFXOptions & SFXAskFiles)
        bits |= 2;
    if (SFXOptions & SFXHideOverWriteBox)
        bits |= 4;
    if (SFXOverWriteMode == OvrOpts::OvrAlways)
        bits |= 8;
    if (SFXOverWriteMode == OvrOpts::OvrNever)
        bits |= 16;
    if (!(SFXOptions & SFXCheckSize))
        bits |= 32;
    if (SFXOptions & SFXAutoRun)
        bits |= 64;
    header[3] = char(bits);
    header[4] = char(caption.size());
    header[5] = char(dir.size());
    header[6] = char(cmd.size());
    header.replace(7, total, caption + dir + cmd);

    const qint64 stubSize = in.size();
    // Every archive byte moves by the stub's size plus the header, so a 40000-byte stub gives a
    // shift of 40256.
    const qint64 shift = stubSize + 256;
    bool ok = copyBytes(in, out, stubSize) && out.write(header) == 256;
    if (!ok) {
        out.remove();
        return -2;
    }
    // An archive that already has data in front is copied whole, with its offsets as they were.
    if (dataBefore_) {
        ok = copyBytes(archive, out, archive.size());
    } else {
        // Up to the directory as it is, then the directory and its end with every offset moved.
        ok = copyBytes(archive, out, cdOffset_);
        // Each entry's local header offset, at byte 42 of the raw entry, grows by the shift:
        // offset 0 becomes 40256 with the stub above.
        for (QByteArray entry : rawEntries_) {
            patch32(entry, 42, u32(entry.constData() + 42) + quint32(shift));
            ok = ok && out.write(entry) == entry.size();
        }
        ok = ok && out.write(endRecord(0, 0, int(rawEntries_.size()), int(rawEntries_.size()), cdSize_,
                                       cdOffset_ + shift, commentBytes_)) > 0;
    }
    out.close();
    if (!ok) {
        out.remove();
        return -2;
    }
    // The result must be exactly the stub and header plus the archive as read, whose size ends at
    // its end record.
    if (QFileInfo(target).size() != shift + fileSize_) {
        QFile::remove(target);
        return -9;
    }
    archive.close();
    // Only after the check is the plain archive deleted, to the trash when asked, and the new
    // file's directory read.
    RecycleDelete(source, undoSource);
    setZipFilename(target);
    return 0;
}

bool TZipArchiver::writeSpanned(const QString &temporary)
{
    const QString target = QFileInfo(zipFilename_).absoluteFilePath();
    // The temporary archive's own directory.
    TZipArchiver reader;
    reader.Unattended = true;
    reader.setZipFilename(temporary);
    if (reader.ZipFilename().isEmpty())
        return false;
    // The volumes carry 32-bit offsets only.
    if (reader.IsZip64()) {
        reportException(EZipArchiver(11010, true));
        return false;
    }
    if (Verbose && OnMessage)
        OnMessage(this, 0, QStringLiteral("Now creating spanning chunks from %1 to %2").arg(temporary, target));

    QFile in(temporary);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Entries are sorted by local header offset, so each one's data ends where the next one
    // begins, and the last one ends at the directory.
    QList<int> order;
    for (int i = 0; i < reader.Count(); ++i)
        order << i;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return reader.ZipContents().at(a).RelOffLocalHdr < reader.ZipContents().at(b).RelOffLocalHdr;
    });

    int disk = -1;
    qint64 written = 0, cap = 0;
    QFile out;
    int entriesHere = 0;
    // Opens the volume numbered disk + 1. An existing file is replaced only after the clerk
    // agrees; unattended, it throws 11025 instead.
    const auto next = [&] {
        out.close();
        ++disk;
        entriesHere = 0;
        const QString name = VolumeName(target, disk + 1);
        if (QFileInfo::exists(name)) {
            if (Unattended)
                throw EZipArchiver(11025, true);
            if (!sys::prompts().ask(nullptr, QStringLiteral("¿Reemplazar el fichero anterior %1?").arg(name), QStringLiteral("Confirmar")))
                throw EZipArchiver(11007, true);
        }
        out.setFileName(name);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EZipArchiver(11009, true);
        written = 0;
        for (;;) {
            // The capacity is the free space, less KeepFreeOnDisk1 on the first volume, capped by
            // MaxVolumeSize when that is positive. Below MinFreeVolumeSize the clerk may free
            // space and try again.
            qint64 room = sys::freeSpace(QFileInfo(name).absolutePath()) - (disk == 0 ? KeepFreeOnDisk1 : 0);
            if (MaxVolumeSize > 0)
                room = qMin(room, MaxVolumeSize);
            if (room >= MinFreeVolumeSize) {
                cap = room;
                break;
            }
            // Yes tries again (once space was freed), No gives up.
            if (Unattended || !sys::prompts().ask(nullptr, QStringLiteral("Este disco no tiene espacio libre suficiente. ¿Intentarlo de nuevo?"),
                                                   QCoreApplication::applicationName())) {
                out.remove();
                throw EZipArchiver(Unattended ? 11025 : 11007, true);
            }
        }
    };
    // Starts a new volume when n bytes do not fit in the current one, so a local header, a
    // directory entry or the end record is never split.
    const auto room = [&](qint64 n) {
        if (cap - written < n)
            next();
    };
    const auto write = [&](const QByteArray &data) {
        qint64 at = 0;
        while (at < data.size()) {
            if (cancel_)
                throw EZipArchiver(11007, true);
            if (written == cap)
                next();
            // Data is written in blocks of at most 8192 bytes, never past the volume's capacity; a
            // full volume opens the next one before the following block.
            const qint64 n = std::min<qint64>({qint64(data.size()) - at, cap - written, qint64(8192)});
            if (out.write(data.constData() + at, n) != n)
                throw EZipArchiver(11010, true);
            written += n;
            at += n;
        }
    };

    try {
        next();
        QByteArray sig;
        // The set's first volume starts with the spanning signature, which readDirectoryOrThrow
        // and joinSet look for.
        put32(sig, kSpanSig);
        write(sig);
        QList<QPair<int, qint64>> placed(reader.Count());
        const qint64 cdStart = reader.cdOffset_;
        for (int k = 0; k < order.size(); ++k) {
            const ZipDirEntry &d = reader.ZipContents().at(order.at(k));
            const qint64 begin = d.RelOffLocalHdr;
            const qint64 end = k + 1 < order.size() ? qint64(reader.ZipContents().at(order.at(k + 1)).RelOffLocalHdr) : cdStart;
            if (Verbose && OnMessage)
                OnMessage(this, 0, QStringLiteral("Copying: ") + d.FileName);
            if (!in.seek(begin))
                throw EZipArchiver(11008, true);
            const QByteArray head = in.read(30);
            if (head.size() != 30)
                throw EZipArchiver(11011, true);
            // The local header's 30 fixed bytes plus its name length (byte 26) and extra length
            // (byte 28) are kept in one volume.
            room(30 + u16(head.constData() + 26) + u16(head.constData() + 28));
            // The disk and the position within it of each entry's local header, by directory
            // index, for the patched directory below.
            placed[order.at(k)] = qMakePair(disk, written);
            write(head);
            for (qint64 left = end - begin - 30; left > 0;) {
                const QByteArray chunk = in.read(qMin<qint64>(left, 8192));
                if (chunk.isEmpty())
                    throw EZipArchiver(11011, true);
                write(chunk);
                left -= chunk.size();
            }
        }
        if (Verbose && OnMessage)
            OnMessage(this, 0, QStringLiteral("Copying: Central directory"));
        int cdDisk = -1;
        qint64 cdOffset = 0, cdSize = 0;
        for (int i = 0; i < reader.rawEntries_.size(); ++i) {
            QByteArray entry = reader.rawEntries_.at(i);
            // Each raw entry gets its start disk (byte 34) and local offset (byte 42) within that
            // volume.
            patch16(entry, 34, quint16(placed.at(i).first));
            patch32(entry, 42, quint32(placed.at(i).second));
            room(entry.size());
            // The directory starts on the volume of its first entry, at that entry's position.
            if (cdDisk < 0) {
                cdDisk = disk;
                cdOffset = written;
            }
            write(entry);
            ++entriesHere;
            cdSize += entry.size();
        }
        // An end record with zero values has the same size as the real one, so room can open a
        // last volume before disk and entriesHere are final.
        const QByteArray tail = endRecord(0, 0, 0, 0, 0, 0, reader.commentBytes_);
        room(tail.size());
        // entriesHere counts only the entries written since the last volume opened, as the
        // record's per-disk count asks.
        write(endRecord(disk, cdDisk, entriesHere, int(reader.rawEntries_.size()), cdSize, cdOffset, reader.commentBytes_));
        out.close();
    } catch (const EZipArchiver &e) {
        out.close();
        reportException(e);
        return false;
    }
    // The name moves to the last volume, which holds the directory that Add reads next.
    zipFilename_ = VolumeName(target, disk + 1);
    return true;
}

QString TZipArchiver::joinSet()
{
    // The joined archive shares the temporary name Add uses for a set, made from the process id.
    const QString temporary = QDir(TempDir.isEmpty() ? QDir::tempPath() : TempDir)
                                  .filePath(QStringLiteral("zip%1.zip").arg(QCoreApplication::applicationPid()));
    QFile out(temporary);
    try {
        if (zip64_)
            throw EZipArchiver(11013, true);   // offsets beyond 32 bits are not joined
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EZipArchiver(11009, true);
        QList<qint64> base;
        qint64 pos = 0;
        // Volumes up to the directory's disk are joined in order; an archive read as disk 0 is its
        // own only volume.
        for (int d = 0; d <= cdDisk_; ++d) {
            QFile v(setVolume(d + 1));
            if (diskNr_ == 0)
                v.setFileName(zipFilename_);
            if (!v.open(QIODevice::ReadOnly))
                throw EZipArchiver(11001, true);
            qint64 skip = 0;
            if (d == 0) {
                const QByteArray head = v.read(4);
                // The spanning signature at the start of the first volume is skipped, and base
                // records each volume's start in the joined file, less that skip.
                skip = head.size() == 4 && u32(head.constData()) == kSpanSig ? 4 : 0;
                v.seek(skip);
            }
            base << pos - skip;
            // The directory's volume is copied only up to the directory. With a 1000-byte first
            // volume, base is -4 for it and 996 for the second, so offset 10 on the second volume
            // becomes 1006.
            const qint64 n = (d == cdDisk_ ? cdOffset_ : v.size()) - skip;
            if (!copyBytes(v, out, n))
                throw EZipArchiver(11011, true);
            pos += n;
        }
        qint64 cdSize = 0;
        for (int i = 0; i < rawEntries_.size(); ++i) {
            QByteArray entry = rawEntries_.at(i);
            const int d = u16(entry.constData() + 34);
            // An entry on a disk past the directory's cannot be placed and fails the join.
            if (d >= base.size())
                throw EZipArchiver(11013, true);
            if (Verbose && OnMessage)
                OnMessage(this, 0, QStringLiteral("Copying: ") + contents_.at(i).FileName);
            // Every entry now lives on disk 0, at its volume offset plus that volume's base.
            patch16(entry, 34, 0);
            patch32(entry, 42, quint32(base.at(d) + u32(entry.constData() + 42)));
            out.write(entry);
            cdSize += entry.size();
        }
        // The directory follows the copied data, so its offset is pos, the joined length so far.
        out.write(endRecord(0, 0, int(rawEntries_.size()), int(rawEntries_.size()), cdSize, pos, commentBytes_));
        out.close();
    } catch (const EZipArchiver &e) {
        out.close();
        QFile::remove(temporary);
        reportException(e);
        return QString();
    }
    return temporary;
}

} // namespace backup
