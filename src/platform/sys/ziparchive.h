#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace sys {

// A zip failure, with its Spanish message for the user.
class ZipError : public std::runtime_error
{
public:
    explicit ZipError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Small layer over libzip for the backup and export archives.
class Zip
{
public:
    // Progress of the member under way: bytes handled so far and the member's size.
    using Progress = std::function<void(const QString &member, qint64 done, qint64 size)>;

    // Writes the archive holding exactly the given files, each stored under its bare file
    // name (no folder), compressed at `level` (0 stores). An existing file of that name is
    // replaced only once the new archive is complete; on failure it is left as it was.
    static void create(const QString &archive, const QStringList &files, int level = 9,
                       const Progress &progress = Progress());

    // Names of the archive's members, in archive order.
    static QStringList members(const QString &archive);

    // Extracts one member into `folder`, under the member's bare file name, and returns the
    // path written. The data are written to a temporary file in that folder and renamed over
    // the target only after they were read whole and their checksum matched: a damaged
    // archive leaves any existing file untouched and leaves nothing behind.
    static QString extract(const QString &archive, const QString &member, const QString &folder,
                           const Progress &progress = Progress());
};

} // namespace sys
