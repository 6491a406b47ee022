/*
 * Implements the zip and unzip work behind ZipEngine. LibzipEngine::zipExec adds or refreshes
 * files in an archive, and unzipExec tests or extracts members; both report through a ZipCallback,
 * whose answer of true stops the work. The engine in use is a global pointer that starts at
 * libzipEngine and is swapped by ScopedZipEngine, while ScopedFreeSpace pins freeSpace() to a
 * fixed figure in the same way. For writing, expand turns specs into candidates, which are then
 * filtered and wrapped in FileSource callbacks, so libzip reads them during zip_close and progress
 * is reported per block. For reading, all members are chosen, and their names, target collisions
 * and disk room checked, before anything is streamed through QSaveFile.
 */
#include "platform/sys/zipengine.h"

#include "platform/sys/spanish.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <zip.h>

#include <cmath>
#include <limits>
#include <memory>

#include <sys/statvfs.h>

namespace sys {

namespace {

// The default engine. currentEngine points here unless a ScopedZipEngine is alive, and that guard
// restores the previous pointer when it ends.
LibzipEngine libzipEngine;
ZipEngine *currentEngine = &libzipEngine;

// Indexed by byte value minus 128. fromOem850 passes bytes below 128 through unchanged and looks
// only the upper half up here.
const char16_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

// Only '*' and '?' count as wildcards here. A spec without them is treated as a literal name.
bool hasWildcard(const QString &s)
{
    return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
}

// Uses only libzip's own error code, ignoring any system error, so the text is always one of
// zipErrorText's messages.
QString errorText(zip_error_t *error)
{
    return zipErrorText(zip_error_code_zip(error));
}

// Negative: no figure of the tests in force.
qint64 fixedFreeSpace = -1;

// The room an extraction of `bytes` leaves free on its disk: 5 % of what it writes, at least 16 MB.
constexpr qint64 kExtractionMinMargin = qint64(16) * 1024 * 1024;
// For example, needing 1073741824 bytes gives 53687091 bytes, about 51.2 MB. Needing 100 MB gives
// 5 MB, which is raised to the 16 MB minimum.
qint64 extractionMargin(qint64 bytes)
{
    return qMax(bytes / 20, kExtractionMinMargin);
}

// Uses the traditional format (powers of 1024) with two decimals and the Spanish decimal comma.
QString dataSize(qint64 bytes)
{
    return QLocale(QLocale::Spanish).formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat);
}

// Megabytes with one decimal, rounded up or down, so that what is needed never reads as what is free.
QString megabytes(qint64 bytes, bool up)
{
    // Counted in tenths of a megabyte. For 1048577 bytes the value is just over 10 tenths:
    // rounding up gives "1,1 MB" and rounding down gives "1,0 MB". Exactly 16 MB gives "16,0 MB"
    // either way.
    const double tenths = double(bytes) / (1024.0 * 1024.0 / 10.0);
    return QLocale(QLocale::Spanish).toString((up ? std::ceil(tenths) : std::floor(tenths)) / 10.0, 'f', 1)
           + QStringLiteral(" MB");
}

// Without a callback this returns false, so a missing callback never cancels anything. Otherwise
// it returns the callback's answer, where true means stop.
bool report(const ZipCallback &cb, int action, qint64 size = 0, const QString &text = QString(),
            quint32 code = 0)
{
    if (!cb)
        return false;
    ZipEvent e;
    e.action = action;
    e.size = size;
    e.text = text;
    e.errorCode = code;
    return cb(e);
}

// Counts the bytes of one member and reports one progress event per block.
struct BlockCounter
{
    qint64 done = 0;
    qint64 reported = 0; // blocks reported
    // Reports the blocks completed; at the end also the last, partial one. True: stop.
    bool advance(const ZipCallback &cb, qint64 n, bool end)
    {
        done += n;
        // Mid-stream only whole blocks count; at the end the last partial block is rounded up.
        // With a block size of B and 2.5B read, two events of B are sent; at end of file one more
        // event of 0.5B follows. An empty file sends none.
        const qint64 blocks = end ? (done + kZipProgressBlock - 1) / kZipProgressBlock : done / kZipProgressBlock;
        while (reported < blocks) {
            // Each event covers at most one block, and the last one covers the remainder.
            const qint64 size = qMin(kZipProgressBlock, done - reported * kZipProgressBlock);
            ++reported;
            if (report(cb, ZipEvent::Progress, size))
                return true;
        }
        return false;
    }
};

// A file as a libzip source that reports its member as it is read.
struct FileSource
{
    QFile file;
    QString member;
    qint64 size = 0;
    time_t mtime = 0;
    const ZipCallback *cb = nullptr;
    bool announced = false;
    BlockCounter counter;
    zip_error_t error;

    // Implements libzip's source protocol for one queued file. OPEN resets the counter, so a
    // source that is reopened reports its bytes from zero again, while NewFile is announced only
    // on the first open. Any failure stores a code in error, and libzip fetches it through
    // ZIP_SOURCE_ERROR.
    static zip_int64_t callback(void *state, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto *s = static_cast<FileSource *>(state);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            if (!s->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
                zip_error_set(&s->error, ZIP_ER_OPEN, 0);
                return -1;
            }
            s->counter = BlockCounter();
            if (!s->announced) {
                s->announced = true;
                // Cancelling at NewFile makes OPEN fail with ZIP_ER_CANCELLED, and that failure
                // reaches zipExec through zip_close.
                if (report(*s->cb, ZipEvent::NewFile, s->size, s->member)) {
                    zip_error_set(&s->error, ZIP_ER_CANCELLED, 0);
                    return -1;
                }
            }
            return 0;
        case ZIP_SOURCE_READ: {
            // An unbuffered read goes straight into libzip's buffer.
            const qint64 n = s->file.read(static_cast<char *>(data), qint64(len));
            if (n < 0) {
                zip_error_set(&s->error, ZIP_ER_READ, 0);
                return -1;
            }
            // A read of 0 bytes means end of file, which flushes the last partial block.
            if (s->counter.advance(*s->cb, n, n == 0)) {
                zip_error_set(&s->error, ZIP_ER_CANCELLED, 0);
                return -1;
            }
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            s->file.close();
            return 0;
        // Gives the size and modification time recorded when the file was queued; the file is not
        // examined again.
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->size = zip_uint64_t(s->size);
            st->mtime = s->mtime;
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->error, data, len);
        // libzip sends FREE when it drops the source, so the source owns the FileSource allocated
        // in zipExec from the moment it is created.
        case ZIP_SOURCE_FREE:
            zip_error_fini(&s->error);
            delete s;
            return 0;
        // Commands outside this list reach the default case and fail with ZIP_ER_OPNOTSUPP.
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

struct Candidate
{
    QString path;    // absolute
    QString member;  // name in the archive
};

// With dirNames the name is the path relative to the current folder: from /home/u,
// /home/u/docs/a.txt becomes "docs/a.txt". For /tmp/a.txt the relative path "../../tmp/a.txt" is
// rejected, so the absolute path is used with its leading slash stripped, giving "tmp/a.txt".
QString memberName(const QString &absolute, bool dirNames)
{
    if (!dirNames)
        return QFileInfo(absolute).fileName();
    QString rel = QDir::current().relativeFilePath(absolute);
    if (rel.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(rel))
        rel = absolute;
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return rel;
}

// A plain file is taken as it stands. A folder is taken only with recurse, as every file beneath
// it. A wildcard name is matched in its folder, and beneath it with recurse. Anything else, or a
// pattern that matches nothing, goes to missing. Duplicates are left for zipExec to skip.
QList<Candidate> expand(const ZipJob &job, QStringList &missing)
{
    QList<Candidate> out;
    for (const QString &spec : job.specs) {
        const QFileInfo info(spec);
        if (!hasWildcard(info.fileName()) && info.isFile()) {
            out.push_back({info.absoluteFilePath(), memberName(info.absoluteFilePath(), job.dirNames)});
            continue;
        }
        QString folder = info.absolutePath();
        QString pattern = info.fileName();
        if (!hasWildcard(pattern) && info.isDir() && job.recurse) {
            folder = info.absoluteFilePath();
            pattern = QStringLiteral("*");
        } else if (!hasWildcard(pattern)) {
            missing << spec;
            continue;
        }
        // Only files are listed; hidden and system files only when job.hidden is set.
        QDir::Filters filters = QDir::Files;
        if (job.hidden)
            filters |= QDir::Hidden | QDir::System;
        QDirIterator it(folder, {pattern}, filters,
                        job.recurse ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        bool any = false;
        while (it.hasNext()) {
            const QString path = QFileInfo(it.next()).absoluteFilePath();
            out.push_back({path, memberName(path, job.dirNames)});
            any = true;
        }
        if (!any)
            missing << spec;
    }
    return out;
}

struct ZipCloser
{
    void operator()(zip_t *z) const
    {
        if (z)
            zip_discard(z);
    }
};

// Returns 0 when the time is unknown. zipExec then treats any file as newer, and unzipExec treats
// the member as not newer and leaves the extracted file's own time alone.
time_t memberTime(zip_t *z, zip_int64_t index)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME))
        return st.mtime;
    return 0;
}

// An empty spec list matches everything. Backslashes in a spec become '/'. A spec without
// wildcards must equal the whole name, ignoring case. A wildcard spec is anchored so it must cover
// the whole name: "*.TXT" matches "notes.txt" but not "notes.txt.bak".
bool matches(const QString &name, const QStringList &specs)
{
    if (specs.isEmpty())
        return true;
    for (QString spec : specs) {
        spec.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!hasWildcard(spec)) {
            if (QString::compare(spec, name, Qt::CaseInsensitive) == 0)
                return true;
            continue;
        }
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                                        spec, QRegularExpression::UnanchoredWildcardConversion),
                                    QRegularExpression::CaseInsensitiveOption);
        const QRegularExpression whole(QRegularExpression::anchoredPattern(re.pattern()), re.patternOptions());
        if (whole.match(name).hasMatch())
            return true;
    }
    return false;
}

// A member name that would land outside the folder it is extracted to.
bool unsafeName(const QString &name)
{
    // Rejects a name starting with '/' or '\\', a drive form such as "C:x", and any name with a
    // path component that is exactly "..", like "a/../b". "a..b" passes, because only whole
    // components count.
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return true;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return true;
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

} // namespace

// Returns the engine currently installed, which is libzipEngine unless a ScopedZipEngine has
// swapped it.
ZipEngine &zipEngine() { return *currentEngine; }

// Gives a Spanish text for each libzip code. Codes not listed are shown by number.
QString zipErrorText(int code)
{
    switch (code) {
    case ZIP_ER_OK: return QStringLiteral("Sin error.");
    case ZIP_ER_MULTIDISK: return QStringLiteral("No se admiten archivos comprimidos en varios discos.");
    case ZIP_ER_RENAME: return QStringLiteral("No se pudo renombrar el fichero temporal.");
    case ZIP_ER_CLOSE: return QStringLiteral("No se pudo cerrar el fichero.");
    case ZIP_ER_SEEK: return QStringLiteral("No se pudo situar la lectura en el fichero.");
    case ZIP_ER_READ: return QStringLiteral("No se pudo leer el fichero.");
    case ZIP_ER_WRITE: return QStringLiteral("No se pudo escribir el fichero.");
    case ZIP_ER_CRC: return QStringLiteral("La suma de control (CRC) no coincide.");
    case ZIP_ER_ZIPCLOSED: return QStringLiteral("El archivo comprimido ya estaba cerrado.");
    case ZIP_ER_NOENT: return QStringLiteral("No existe el fichero.");
    case ZIP_ER_EXISTS: return QStringLiteral("El fichero ya existe.");
    case ZIP_ER_OPEN: return QStringLiteral("No se pudo abrir el fichero.");
    case ZIP_ER_TMPOPEN: return QStringLiteral("No se pudo crear el fichero temporal.");
    case ZIP_ER_ZLIB: return QStringLiteral("Los datos comprimidos están dañados.");
    case ZIP_ER_MEMORY: return QStringLiteral("No hay memoria suficiente.");
    case ZIP_ER_CHANGED: return QStringLiteral("El miembro fue cambiado.");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("Método de compresión no admitido.");
    case ZIP_ER_EOF: return QStringLiteral("El archivo comprimido termina antes de tiempo.");
    case ZIP_ER_INVAL: return QStringLiteral("Argumento no válido.");
    case ZIP_ER_NOZIP: return QStringLiteral("No es un archivo comprimido.");
    case ZIP_ER_INTERNAL: return QStringLiteral("Error interno de la biblioteca zip.");
    case ZIP_ER_INCONS: return QStringLiteral("El archivo comprimido es incoherente.");
    case ZIP_ER_REMOVE: return QStringLiteral("No se pudo borrar el fichero.");
    case ZIP_ER_DELETED: return QStringLiteral("El miembro fue borrado.");
    case ZIP_ER_ENCRNOTSUPP: return QStringLiteral("Método de cifrado no admitido.");
    case ZIP_ER_RDONLY: return QStringLiteral("El archivo comprimido es de sólo lectura.");
    case ZIP_ER_NOPASSWD: return QStringLiteral("Hace falta una contraseña.");
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("La contraseña no es correcta.");
    case ZIP_ER_OPNOTSUPP: return QStringLiteral("Operación no admitida.");
    case ZIP_ER_INUSE: return QStringLiteral("El recurso está en uso.");
    case ZIP_ER_TELL: return QStringLiteral("No se pudo averiguar la posición en el fichero.");
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("Los datos comprimidos no son válidos.");
    case ZIP_ER_CANCELLED: return QStringLiteral("Operación cancelada.");
    default: return QStringLiteral("Error %1 de la biblioteca zip.").arg(code);
    }
}

qint64 freeSpace(const QString &folder)
{
    // A figure pinned by ScopedFreeSpace wins over the disk's.
    if (fixedFreeSpace >= 0)
        return fixedFreeSpace;
    // Asked of the folder itself (or, while it does not exist yet, of its nearest existing parent):
    // a file system the mount table does not list (a chroot, some containers) is measured too.
    QFileInfo at(QDir::cleanPath(QDir(folder).absolutePath()));
    // Walks up to the nearest folder that exists: for /data/new/sub, where only /data exists, the
    // disk of /data is measured.
    while (!at.isDir() && !at.isRoot())
        at.setFile(at.absolutePath());
    struct statvfs st;
    // A failed statvfs gives 0, which unzipExec then treats as having no room at all.
    if (::statvfs(QFile::encodeName(at.absoluteFilePath()).constData(), &st) != 0)
        return 0;
    // Blocks available to unprivileged users times the fragment size.
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

// Pins freeSpace() to bytes for as long as the guard lives, then restores the previous figure.
ScopedFreeSpace::ScopedFreeSpace(qint64 bytes) : ScopedValue(fixedFreeSpace, bytes) {}

ScopedZipEngine::ScopedZipEngine(ZipEngine &engine) : ScopedValue(currentEngine, &engine) {}

// Bytes below 128 map to the same code point; each upper byte maps through kCp850.
QString fromOem850(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += b < 128 ? QChar(b) : QChar(kCp850[b - 128]);
    }
    return out;
}

// Returns the number of files written, and 0 when nothing is done or something fails. fail reports
// a Message whose code is at least 1, which sets errors apart from the informational messages sent
// with code 0.
int LibzipEngine::zipExec(const ZipJob &job, const ZipCallback &cb)
{
    const auto fail = [&](const QString &text, quint32 code) {
        report(cb, ZipEvent::Message, 0, text, code ? code : 1);
        return 0;
    };
    QStringList missing;
    const QList<Candidate> found = expand(job, missing);
    // Specs that match nothing are reported, but the rest of the job goes on.
    for (const QString &m : missing)
        report(cb, ZipEvent::Message, 0, QStringLiteral("No se encontró: ") + m, 0);

    int code = 0;
    // Without ZIP_TRUNCATE an existing archive keeps its members, and chosen files are added to it
    // or overwrite members with the same name.
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(QFile::encodeName(job.archive).constData(), ZIP_CREATE, &code));
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        const QString text = errorText(&e);
        zip_error_fini(&e);
        return fail(text, quint32(code));
    }

    // What actually goes in, after the freshen and update rules.
    QList<Candidate> chosen;
    QStringList names;
    qint64 total = 0;
    for (const Candidate &c : found) {
        // When two files give the same member name, the first one wins.
        if (names.contains(c.member))
            continue;
        const QFileInfo info(c.path);
        const zip_int64_t existing = zip_name_locate(z.get(), c.member.toUtf8().constData(), 0);
        // freshen replaces only members that already exist; update also adds new ones. In both
        // cases a member is replaced only if the file is strictly newer: with a member time of
        // 1000, a file from 1200 goes in, while one from 1000 or 900 is skipped.
        if (job.freshen || job.update) {
            if (existing < 0 && !job.update)
                continue;
            if (existing >= 0 && memberTime(z.get(), existing) >= info.lastModified().toSecsSinceEpoch())
                continue;
        }
        chosen.push_back(c);
        names << c.member;
        total += info.size();
    }
    if (chosen.isEmpty()) {
        report(cb, ZipEvent::Message, 0, QStringLiteral("Nada que hacer."), 0);
        return 0;
    }
    // The caller may cancel as soon as it sees the totals, before anything is read.
    if (report(cb, ZipEvent::TotalFiles, chosen.size()) || report(cb, ZipEvent::TotalSize, total))
        return fail(QStringLiteral("Cancelado."), ZIP_ER_CANCELLED);

    time_t newest = 0;
    for (const Candidate &c : chosen) {
        const QFileInfo info(c.path);
        // This FileSource is handed to the source created below, which frees it through
        // ZIP_SOURCE_FREE.
        auto *state = new FileSource;
        state->file.setFileName(c.path);
        state->member = c.member;
        state->size = info.size();
        state->mtime = time_t(info.lastModified().toSecsSinceEpoch());
        state->cb = &cb;
        zip_error_init(&state->error);
        newest = qMax(newest, state->mtime);
        zip_error_t e;
        zip_error_init(&e);
        zip_source_t *src = zip_source_function_create(&FileSource::callback, state, &e);
        // libzip never received the state, so it is finalised and freed here.
        if (!src) {
            zip_error_fini(&state->error);
            delete state;
            const QString text = errorText(&e);
            zip_error_fini(&e);
            return fail(text, ZIP_ER_MEMORY);
        }
        const zip_int64_t index =
            zip_file_add(z.get(), c.member.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // Freeing the unadded source sends ZIP_SOURCE_FREE, which also deletes state.
            zip_source_free(src);
            return fail(errorText(zip_get_error(z.get())), quint32(zip_error_code_zip(zip_get_error(z.get()))));
        }
        // Example: level 12 deflates at 9, and 0 or below stores.
        const int level = qBound(0, job.level, 9);
        zip_set_file_compression(z.get(), zip_uint64_t(index), level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 zip_uint32_t(level));
        // Gives the member the file's own modification time, the same time the freshen and update
        // rules compare against.
        zip_file_set_mtime(z.get(), zip_uint64_t(index), state->mtime, 0);
        if (job.encrypt
            && zip_file_set_encryption(z.get(), zip_uint64_t(index), ZIP_EM_TRAD_PKWARE,
                                       job.password.constData()) != 0)
            return fail(errorText(zip_get_error(z.get())), quint32(zip_error_code_zip(zip_get_error(z.get()))));
        // Adds a folder entry for the member's immediate folder if the archive lacks one:
        // "docs/a/x.txt" adds "docs/a/" but not "docs/".
        if (job.separateDirs && job.dirNames) {
            const QString dir = QFileInfo(c.member).path();
            if (dir != QLatin1String(".") && zip_name_locate(z.get(), (dir + QLatin1Char('/')).toUtf8().constData(), 0) < 0)
                zip_dir_add(z.get(), dir.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
        }
    }

    // The data are read and packed here; libzip writes a temporary file and renames it at the end,
    // so a failure leaves an existing archive as it was.
    zip_t *raw = z.release();
    // All files are read and packed during this call. The error text and code are taken before
    // discard frees the handle.
    if (zip_close(raw) != 0) {
        const QString text = errorText(zip_get_error(raw));
        const auto codeZip = quint32(zip_error_code_zip(zip_get_error(raw)));
        zip_discard(raw);
        return fail(text, codeZip);
    }
    // Source files are removed only after the archive has been written.
    if (job.move)
        for (const Candidate &c : chosen)
            QFile::remove(c.path);
    // The archive gets the newest modification time among the files written in this run, not among
    // its older members.
    if (job.zipTime) {
        QFile f(job.archive);
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(QDateTime::fromSecsSinceEpoch(newest), QFileDevice::FileModificationTime);
    }
    report(cb, ZipEvent::EndOfBatch);
    return int(chosen.size());
}

// Returns the number of members extracted, or in test mode the number that passed. Every member is
// checked first for its name, its size, collisions between targets and disk room, and only then is
// anything written. Cancelling returns the count reached so far.
int LibzipEngine::unzipExec(const UnzipJob &job, const ZipCallback &cb)
{
    const auto message = [&](const QString &text, quint32 code) {
        report(cb, ZipEvent::Message, 0, text, code);
    };
    // No ZIP_CHECKCONS: archives written into a pipe leave sizes and checksums out of their local
    // headers (kept in data descriptors), which that check takes for damage. Each member's
    // checksum and size are checked below instead.
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(QFile::encodeName(job.archive).constData(), ZIP_RDONLY, &code));
    if (!z) {
        message(zipErrorText(code), quint32(code ? code : 1));
        return 0;
    }
    // The password is set as the default for every member.
    if (!job.password.isEmpty())
        zip_set_default_password(z.get(), job.password.constData());

    const QDir base(job.baseDir.isEmpty() ? QDir::currentPath() : job.baseDir);

    // Everything to extract is chosen, and the room for it checked, before anything is written.
    struct Member
    {
        zip_uint64_t index;
        QString name;
        QString target;
        qint64 size;
        time_t mtime;
    };
    QList<Member> members;
    QStringList folders;
    qint64 needed = 0;
    const zip_int64_t entries = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char *raw = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // Entries whose name cannot be read are skipped without a message.
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        if (!matches(name, job.specs))
            continue;
        if (unsafeName(name)) {
            message(QStringLiteral("Nombre rechazado: ") + name, ZIP_ER_INVAL);
            continue;
        }
        // A folder entry is never extracted as a file. Its path is created later, and only when
        // folders are kept and this is not a test.
        if (name.endsWith(QLatin1Char('/'))) {
            if (job.dirNames && !job.test)
                folders << name;
            continue;
        }
        // With dirNames the member keeps its relative path under base; otherwise only its bare
        // name.
        const QString target = base.filePath(job.dirNames ? name : QFileInfo(name).fileName());
        const QFileInfo existing(target);
        const time_t mtime = memberTime(z.get(), i);
        // An existing target is replaced under freshen or update only if the member is newer, and
        // otherwise only with overwrite. A missing target is skipped under freshen without update.
        // Test mode takes every matching member.
        if (!job.test && existing.exists()) {
            const bool newer = mtime > existing.lastModified().toSecsSinceEpoch();
            if ((job.freshen || job.update) ? !newer : !job.overwrite)
                continue;
        } else if (!job.test && job.freshen && !job.update) {
            continue;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        // The size must be known and must fit in a qint64 before the member can be counted.
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
            || st.size > zip_uint64_t(std::numeric_limits<qint64>::max())) {
            message(QStringLiteral("Tamaño incorrecto: ") + name, ZIP_ER_INCONS);
            continue;
        }
        members.push_back({zip_uint64_t(i), name, target, qint64(st.size), mtime});
        // The total saturates at the largest qint64 instead of wrapping.
        if (needed <= std::numeric_limits<qint64>::max() - qint64(st.size))
            needed += qint64(st.size);
        else
            needed = std::numeric_limits<qint64>::max();
    }
    if (!job.test) {
        // Two members that would land in one file (names are matched without regard to case):
        // which of them is meant cannot be told.
        QSet<QString> targets;
        for (const Member &m : members) {
            // Targets are compared case-folded, so "Doc.txt" and "doc.TXT" would collide, and in
            // that case nothing at all is extracted.
            if (targets.contains(m.target.toCaseFolded())) {
                message(QStringLiteral("El archivo comprimido tiene más de un miembro que se extrae como %1: no se "
                                       "extrae nada.")
                            .arg(QFileInfo(m.target).fileName()),
                        ZIP_ER_INCONS);
                return 0;
            }
            targets.insert(m.target.toCaseFolded());
        }
    }
    if (!job.test && !members.isEmpty()) {
        const qint64 free = freeSpace(base.absolutePath());
        const qint64 margin = extractionMargin(needed);
        // Neither is negative, so the difference cannot overflow; a lack of room is below any margin.
        if (free - needed < margin) {
            message(QStringLiteral("No hay espacio en el disco para extraer %1: hacen falta %2 y %3 de margen, y "
                                   "quedan %4 libres.")
                        .arg(members.size() == 1 ? members.at(0).name : QStringLiteral("%1 ficheros").arg(members.size()),
                             megabytes(needed, true), megabytes(margin, true), megabytes(free, false)),
                    ZIP_ER_WRITE);
            return 0;
        }
    }
    // Folders are created only after every check has passed.
    for (const QString &folder : folders)
        base.mkpath(folder);

    int count = 0;
    // The buffer is one block long, so each Progress event covers at most kZipProgressBlock bytes.
    QByteArray buffer(int(kZipProgressBlock), Qt::Uninitialized);
    for (const Member &m : members) {
        // Cancelling at NewFile stops before this member's file is opened.
        if (report(cb, ZipEvent::NewFile, m.size, m.name))
            return count;
        zip_file_t *in = zip_fopen_index(z.get(), m.index, 0);
        if (!in) {
            message(m.name + QStringLiteral(": ") + errorText(zip_get_error(z.get())),
                    quint32(zip_error_code_zip(zip_get_error(z.get()))));
            continue;
        }
        if (job.dirNames && !job.test)
            QDir().mkpath(QFileInfo(m.target).absolutePath());
        QSaveFile out(m.target);
        out.setDirectWriteFallback(false);
        // In test mode the output is never opened and every write is skipped, so members are only
        // read and checked.
        if (!job.test && !out.open(QIODevice::WriteOnly)) {
            zip_fclose(in);
            message(sys::fileErrorText(out), ZIP_ER_WRITE);
            continue;
        }
        bool ok = true, stop = false;
        qint64 done = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(in, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                message(m.name + QStringLiteral(": ") + errorText(zip_file_get_error(in)),
                        quint32(zip_error_code_zip(zip_file_get_error(in))));
                ok = false;
                break;
            }
            if (n == 0)
                break;
            // Never more than the member declares: a lying header cannot fill the disk.
            if (n > m.size - done) {
                message(QStringLiteral("%1 es mayor de lo que declara el archivo comprimido (%2): no se extrae.")
                            .arg(m.name, dataSize(m.size)),
                        ZIP_ER_INCONS);
                ok = false;
                break;
            }
            if (!job.test && out.write(buffer.constData(), n) != n) {
                message(sys::fileErrorText(out), ZIP_ER_WRITE);
                ok = false;
                break;
            }
            done += n;
            // One Progress event is sent per read, with the number of bytes just read.
            if (report(cb, ZipEvent::Progress, n)) {
                stop = true;
                ok = false;
                break;
            }
        }
        // Closing checks the CRC.
        if (zip_fclose(in) != 0 && ok) {
            message(QStringLiteral("Error de CRC: ") + m.name, ZIP_ER_CRC);
            ok = false;
        }
        // Checked after closing, so a member that ends short is rejected even when its CRC
        // matched.
        if (ok && done != m.size) {
            message(QStringLiteral("Tamaño incorrecto: ") + m.name, ZIP_ER_INCONS);
            ok = false;
        }
        // In a test a member counts when it read cleanly. When extracting, a failed member's
        // temporary file is dropped, and the target is replaced only by a successful commit.
        if (job.test) {
            count += ok ? 1 : 0;
        } else if (!ok) {
            out.cancelWriting();
        } else if (!out.commit()) {
            message(sys::fileErrorText(out), ZIP_ER_WRITE);
        } else {
            ++count;
            // A time of 0 means the member's time is unknown, and the file keeps the time it was
            // written.
            if (m.mtime) {
                QFile f(m.target);
                if (f.open(QIODevice::ReadWrite))
                    f.setFileTime(QDateTime::fromSecsSinceEpoch(m.mtime), QFileDevice::FileModificationTime);
            }
        }
        // After a cancel, members already committed stay on disk; only the current one was
        // dropped.
        if (stop)
            return count;
    }
    // EndOfBatch is sent only when the loop completes without a cancel.
    report(cb, ZipEvent::EndOfBatch);
    return count;
}

} // namespace sys
