/*
 * Wraps libzip to write an archive from a list of files, and to list or extract a single member of
 * an existing archive. Every failure becomes a ZipError with a Spanish message. openForReading
 * serves both members() and extract(): it checks the path, opens the archive read-only and returns
 * an Archive whose deleter discards the handle, so a throw at any later point still releases
 * libzip's state. create() checks all its inputs before opening anything and queues one file
 * source per input; the actual reading and writing happen inside zip_close, which reports progress
 * through onWriteProgress. extract() streams one member into a QSaveFile, which is committed only
 * after the member's size and checksum have been confirmed.
 */
#include "platform/sys/ziparchive.h"
#include "platform/sys/spanish.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <zip.h>

#include <memory>

namespace sys {

// what() holds the message as UTF-8 bytes, and m_message keeps the QString so that message()
// returns it without converting back.
ZipError::ZipError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

namespace {

// Paths in messages are shown with the platform's own separators.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The text is copied into a QString here, so the caller can finalise the error afterwards, as
// openErrorText does.
QString libzipText(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// zip_open reports a failure only as an int code. An error structure is built from that code just
// long enough to fetch libzip's text for it.
QString openErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = libzipText(&error);
    zip_error_fini(&error);
    return text;
}

// Deleter for Archive. It discards the archive, closing it without writing any changes, so only a
// path that deliberately writes (create) releases the pointer and calls zip_close itself.
struct ArchiveCloser
{
    void operator()(zip_t *z) const
    {
        if (z)
            zip_discard(z);
    }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// Closes a member handle when extract() throws early. On the success path extract() releases the
// handle instead, so that it can read zip_fclose's result.
struct FileCloser
{
    void operator()(zip_file_t *f) const
    {
        if (f)
            zip_fclose(f);
    }
};

// ZIP_CHECKCONS makes libzip run its stricter consistency checks while opening, so a damaged
// archive is caught here and not halfway through extracting. The codes for not-a-zip, inconsistent
// and multi-disk archives all produce the same "not valid or damaged" message; any other code
// carries libzip's reason.
Archive openForReading(const QString &archive)
{
    // Checked first so that a missing path, or a folder, gets a plain message instead of a libzip
    // code.
    if (!QFileInfo(archive).isFile())
        throw ZipError(QStringLiteral("No existe el fichero %1.").arg(native(archive)));
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z) {
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS || code == ZIP_ER_MULTIDISK)
            throw ZipError(QStringLiteral("El fichero %1 no es un archivo comprimido válido o está dañado.")
                               .arg(native(archive)));
        throw ZipError(QStringLiteral("No se pudo abrir el archivo comprimido %1: %2.")
                           .arg(native(archive), openErrorText(code)));
    }
    return Archive(z);
}

// Passed to libzip as the progress callback's user data. It lives on create()'s stack and is used
// only while zip_close runs. member is empty unless exactly one file is archived, and size is the
// total of all the files.
struct ProgressState
{
    const Zip::Progress *progress;
    QString member;
    qint64 size;
};

// libzip reports the fraction of the whole write that is done, and this turns it into bytes of the
// total: with a total of 200000 bytes and a fraction of 0.25 the callback receives done 50000 and
// size 200000.
void onWriteProgress(zip_t *, double fraction, void *state)
{
    auto *s = static_cast<ProgressState *>(state);
    if (s->progress && *s->progress)
        (*s->progress)(s->member, qint64(fraction * double(s->size)), s->size);
}

} // namespace

// Works in two passes. The first checks every file before the archive is opened, so a bad input
// never creates or truncates it. The second only queues sources, and the files are read during
// zip_close.
void Zip::create(const QString &archive, const QStringList &files, int level, const Progress &progress)
{
    if (archive.isEmpty())
        throw ZipError(QStringLiteral("No se indicó el nombre del archivo comprimido."));
    if (files.isEmpty())
        throw ZipError(QStringLiteral("No se indicó ningún fichero para comprimir."));
    QSet<QString> names;
    qint64 total = 0;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (!info.isFile())
            throw ZipError(QStringLiteral("No existe el fichero %1.").arg(native(file)));
        if (!info.isReadable())
            throw ZipError(QStringLiteral("No se puede leer el fichero %1.").arg(native(file)));
        // Members keep only their bare file names, so two inputs from different folders with the
        // same name would collide. The comparison is exact, so "A.txt" and "a.txt" are both
        // accepted.
        if (names.contains(info.fileName()))
            throw ZipError(QStringLiteral("Hay dos ficheros con el nombre %1: el archivo comprimido "
                                          "no puede guardar los dos.").arg(info.fileName()));
        names.insert(info.fileName());
        // The sum of all file sizes is the denominator that progress is measured against.
        total += info.size();
    }

    // ZIP_TRUNCATE drops whatever members an existing archive held, so the result contains exactly
    // the given files.
    int code = 0;
    // libzip writes a temporary file beside the archive and renames it at close, so an
    // existing archive is replaced only by a complete one.
    Archive z(zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!z)
        throw ZipError(QStringLiteral("No se pudo crear el archivo comprimido %1: %2.")
                           .arg(native(archive), openErrorText(code)));

    // Always throws. Callers pass libzip's current error text as the reason.
    const auto fail = [&](const QString &what) {
        throw ZipError(QStringLiteral("No se pudo crear el archivo comprimido %1: %2.")
                           .arg(native(archive), what));
    };
    for (const QString &file : files) {
        const QFileInfo info(file);
        // A start of 0 and a length of -1 make the source cover the whole file.
        zip_source_t *source =
            zip_source_file(z.get(), QFile::encodeName(info.absoluteFilePath()).constData(), 0, -1);
        if (!source)
            fail(libzipText(zip_get_error(z.get())));
        const QByteArray name = info.fileName().toUtf8();
        const zip_int64_t index = zip_file_add(z.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
        // If zip_file_add fails, the source still belongs to the caller and must be freed here.
        // Once it succeeds, the archive owns the source.
        if (index < 0) {
            zip_source_free(source);
            fail(libzipText(zip_get_error(z.get())));
        }
        // A level of 0 or below stores the data; anything above 9 is clamped. For example, level
        // 12 deflates at 9 and level -3 stores with level 0.
        const zip_int32_t method = level <= 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(z.get(), zip_uint64_t(index), method,
                                     zip_uint32_t(qBound(0, level, 9))) != 0)
            fail(libzipText(zip_get_error(z.get())));
    }

    // With a single file, progress names that member; with several files the member is empty,
    // because the fraction covers the whole archive.
    ProgressState state{&progress, names.size() == 1 ? *names.cbegin() : QString(), total};
    // A precision of 0.01 makes libzip call back at every change of one percent.
    if (progress)
        zip_register_progress_callback_with_state(z.get(), 0.01, onWriteProgress, nullptr, &state);

    // Released before zip_close because a successful close frees the handle, and the deleter would
    // then discard a freed pointer. On failure the handle stays open, so its error text is read
    // first and only then is it discarded.
    zip_t *raw = z.release();
    if (zip_close(raw) != 0) {
        const QString what = libzipText(zip_get_error(raw));
        zip_discard(raw);
        fail(what);
    }
}

// Throws on a missing or invalid archive, and on any entry whose name cannot be read. The caller
// therefore gets either the complete list or nothing. ZIP_FL_ENC_GUESS has libzip return names
// converted to UTF-8.
QStringList Zip::members(const QString &archive)
{
    Archive z = openForReading(archive);
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name)
            throw ZipError(QStringLiteral("El fichero %1 no es un archivo comprimido válido o está dañado.")
                               .arg(native(archive)));
        names << QString::fromUtf8(name);
    }
    return names;
}

QString Zip::extract(const QString &archive, const QString &member, const QString &folder,
                     const Progress &progress)
{
    // Only the base name decides the target: member "a/b/c.txt" is written to folder/c.txt. A
    // folder entry such as "dir/" has an empty base name and is refused, as are "." and "..".
    const QString baseName = QFileInfo(member).fileName();
    if (member.isEmpty() || baseName.isEmpty() || baseName == QLatin1String(".")
        || baseName == QLatin1String(".."))
        throw ZipError(QStringLiteral("El nombre «%1» no es válido para extraer.").arg(member));
    if (!QFileInfo(folder).isDir())
        throw ZipError(QStringLiteral("No existe la carpeta %1.").arg(native(folder)));

    Archive z = openForReading(archive);
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    zip_int64_t index = -1;
    // Stops at the first entry whose whole name equals member exactly, including case.
    for (zip_int64_t i = 0; i < count && index < 0; ++i) {
        const char *name = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (name && QString::fromUtf8(name) == member)
            index = i;
    }
    if (index < 0)
        throw ZipError(QStringLiteral("El archivo comprimido %1 no contiene el fichero %2.")
                           .arg(native(archive), member));

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), zip_uint64_t(index), 0, &st) != 0)
        throw ZipError(QStringLiteral("El fichero %1 no es un archivo comprimido válido o está dañado.")
                           .arg(native(archive)));
    // The size is -1 when libzip does not know it. The size check below is then skipped, and
    // progress receives -1 as the size.
    const qint64 size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;

    const auto damaged = [&](const QString &what) {
        return ZipError(QStringLiteral("El archivo comprimido %1 está dañado: no se pudo extraer %2 (%3).")
                            .arg(native(archive), member, what));
    };

    // Closes the member handle if anything below throws.
    std::unique_ptr<zip_file_t, FileCloser> in(zip_fopen_index(z.get(), zip_uint64_t(index), 0));
    if (!in)
        throw damaged(libzipText(zip_get_error(z.get())));

    const QString target = QDir(folder).filePath(baseName);
    QSaveFile out(target);
    // Without the direct-write fallback, a temporary file that cannot be created makes open fail
    // instead of writing over the target in place. An existing file is therefore never half
    // overwritten.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        throw ZipError(QStringLiteral("No se pudo escribir el fichero %1: %2.")
                           .arg(native(target), sys::fileErrorText(out)));

    // Data are copied in blocks of 32 KiB.
    QByteArray buffer(32768, Qt::Uninitialized);
    qint64 done = 0;
    if (progress)
        progress(member, 0, size);
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            const QString what = libzipText(zip_file_get_error(in.get()));
            out.cancelWriting();
            throw damaged(what);
        }
        if (n == 0)
            break;
        // A short write counts as a failure. cancelWriting removes the temporary file and leaves
        // the target as it was.
        if (out.write(buffer.constData(), n) != n) {
            const QString what = sys::fileErrorText(out);
            out.cancelWriting();
            throw ZipError(QStringLiteral("No se pudo escribir el fichero %1: %2.").arg(native(target), what));
        }
        done += n;
        if (progress)
            progress(member, done, size);
    }
    // Catches data that came out shorter or longer than the size the archive declares.
    if (size >= 0 && done != size) {
        out.cancelWriting();
        throw damaged(QStringLiteral("tamaño incorrecto"));
    }
    // zip_fclose is where libzip reports a checksum mismatch. It runs before commit, so a bad
    // checksum leaves any existing file untouched, and the handle is released first so the deleter
    // does not close it a second time.
    if (zip_fclose(in.release()) != 0) {
        out.cancelWriting();
        throw damaged(QStringLiteral("suma de control incorrecta"));
    }
    // commit renames the temporary file over the target. If it fails, the old file stays.
    if (!out.commit())
        throw ZipError(QStringLiteral("No se pudo escribir el fichero %1: %2.")
                           .arg(native(target), sys::fileErrorText(out)));
    return target;
}

} // namespace sys
