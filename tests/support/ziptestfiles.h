#pragma once
// Archives the program meets but does not write itself: bombs, lying headers, zip64 records, and
// the ones the zip command writes into a pipe.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <zip.h>

#include <cstring>
#include <initializer_list>

namespace testzip {

// Names of the archive's members as libzip reads them; empty when it is no readable archive.
inline QStringList members(const QString &archive)
{
    QStringList names;
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!z)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        names << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
    zip_discard(z);
    return names;
}

// An archive of one member of `size` zero bytes, packed at level 9: 1 GiB takes 1 MB.
inline bool zeros(const QString &archive, const char *member, qint64 size)
{
    struct Zeros
    {
        qint64 left;
        qint64 size;
    };
    static const auto callback = [](void *state, void *data, zip_uint64_t len, zip_source_cmd_t cmd) -> zip_int64_t {
        auto *z = static_cast<Zeros *>(state);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            z->left = z->size;
            return 0;
        case ZIP_SOURCE_READ: {
            const qint64 n = qMin<qint64>(z->left, qint64(len));
            std::memset(data, 0, size_t(n));
            z->left -= n;
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->size = zip_uint64_t(z->size);
            st->valid = ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_FREE:
            delete z;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_FREE, -1);
        default:
            return -1;
        }
    };
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *src = zip_source_function_create(callback, new Zeros{size, size}, &error);
    zip_error_fini(&error);
    const zip_int64_t index = src ? zip_file_add(z, member, src, 0) : -1;
    if (index < 0 || zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0) {
        zip_discard(z);
        return false;
    }
    return zip_close(z) == 0;
}

// An archive of two stored members. Two of the same name (which libzip does not write) are
// written under names of the same length, then renamed in their headers.
inline bool twoMembers(const QString &archive, const QByteArray &firstName, const QByteArray &first,
                       const QByteArray &secondName, const QByteArray &second)
{
    const bool same = firstName == secondName;
    QByteArray placeholder = secondName;
    if (same)
        placeholder[placeholder.size() - 1] = '~';
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    const QList<QPair<QByteArray, QByteArray>> members{{firstName, first}, {placeholder, second}};
    for (const auto &m : members) {
        zip_source_t *src = zip_source_buffer(z, m.second.constData(), zip_uint64_t(m.second.size()), 0);
        const zip_int64_t index = src ? zip_file_add(z, m.first.constData(), src, 0) : -1;
        // Once added, the source is the archive's: zip_discard frees it.
        if (index < 0)
            zip_source_free(src);
        if (index < 0 || zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0) {
            zip_discard(z);
            return false;
        }
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        return false;
    }
    if (!same)
        return true;
    QFile f(archive);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    f.close();
    if (bytes.count(placeholder) != 2)
        return false;
    bytes.replace(placeholder, secondName);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Positions of the records of an archive of one member without data descriptor.
struct OneMember
{
    int central = -1;   // its directory entry
    int end = -1;       // the end record
    bool valid() const { return central > 0 && end > central; }
};

inline OneMember locate(const QByteArray &bytes)
{
    OneMember m;
    m.end = int(bytes.lastIndexOf(QByteArray("PK\x05\x06", 4)));
    if (m.end > 0)
        m.central = int(qFromLittleEndian<quint32>(bytes.constData() + m.end + 16));
    if (m.central <= 0 || bytes.mid(m.central, 4) != QByteArray("PK\x01\x02", 4))
        m.central = -1;
    return m;
}

// The one-member archive with `size` as the member's size in both of its headers.
inline QByteArray understated(QByteArray bytes, quint32 size)
{
    const OneMember m = locate(bytes);
    if (!m.valid())
        return QByteArray();
    qToLittleEndian<quint32>(size, bytes.data() + 22);
    qToLittleEndian<quint32>(size, bytes.data() + m.central + 24);
    return bytes;
}

// The one-member archive rewritten with every zip64 record: sizes and offset in zip64 extra
// fields (the 32-bit ones all ones), the zip64 end record and its locator, an end record that
// points to them.
inline QByteArray zip64(const QByteArray &bytes)
{
    const OneMember m = locate(bytes);
    if (!m.valid() || qFromLittleEndian<quint32>(bytes.constData() + 42 + m.central) != 0)
        return QByteArray();
    const auto put16 = [](QByteArray &b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto put32 = [&](QByteArray &b, quint32 v) {
        put16(b, quint16(v));
        put16(b, quint16(v >> 16));
    };
    const auto put64 = [&](QByteArray &b, quint64 v) {
        put32(b, quint32(v));
        put32(b, quint32(v >> 32));
    };
    const char *c = bytes.constData() + m.central;
    if (qFromLittleEndian<quint16>(c + 32) != 0)   // no member comment
        return QByteArray();
    const quint64 packed = qFromLittleEndian<quint32>(c + 20), size = qFromLittleEndian<quint32>(c + 24);
    const int nameLength = qFromLittleEndian<quint16>(bytes.constData() + 26);
    const int localExtra = qFromLittleEndian<quint16>(bytes.constData() + 28);
    const int centralExtra = qFromLittleEndian<quint16>(c + 30);

    // A header with its 32-bit figures all ones and the real ones in a zip64 extra field at its end.
    const auto widen = [&](QByteArray header, int version, std::initializer_list<int> marked, int extraLength,
                           std::initializer_list<quint64> values) {
        qToLittleEndian<quint16>(45, header.data() + version);
        for (const int at : marked)
            qToLittleEndian<quint32>(0xffffffffu, header.data() + at);
        const int added = 4 + 8 * int(values.size());
        qToLittleEndian<quint16>(quint16(qFromLittleEndian<quint16>(header.constData() + extraLength) + added),
                                 header.data() + extraLength);
        put16(header, 0x0001);
        put16(header, quint16(added - 4));
        for (const quint64 v : values)
            put64(header, v);
        return header;
    };
    const QByteArray local = widen(bytes.left(30 + nameLength + localExtra), 4, {18, 22}, 28, {size, packed});
    const QByteArray data = bytes.mid(30 + nameLength + localExtra, int(packed));
    const QByteArray central =
        widen(bytes.mid(m.central, 46 + nameLength + centralExtra), 6, {20, 24, 42}, 30, {size, packed, 0});

    QByteArray out = local + data;
    const quint64 directory = quint64(out.size());
    out += central;
    const quint64 record = quint64(out.size());
    put32(out, 0x06064b50);
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, 1);
    put64(out, 1);
    put64(out, quint64(central.size()));
    put64(out, directory);
    put32(out, 0x07064b50);
    put32(out, 0);
    put64(out, record);
    put32(out, 1);
    put32(out, 0x06054b50);
    put16(out, 0xffff);
    put16(out, 0xffff);
    put16(out, 0xffff);
    put16(out, 0xffff);
    put32(out, 0xffffffffu);
    put32(out, 0xffffffffu);
    put16(out, 0);
    return out;
}

// Runs the zip command in `folder`; what it writes to its standard output, a pipe, goes to
// `output` (the archive itself when it is named "-"). False when it failed or is missing.
inline bool zipCommand(const QString &folder, const QStringList &arguments, QByteArray *output = nullptr)
{
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty())
        return false;
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(zip, QStringList{QStringLiteral("-q")} + arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (output)
        *output = p.readAllStandardOutput();
    return true;
}

} // namespace testzip
