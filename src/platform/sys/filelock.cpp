#include "platform/sys/filelock.h"

#include "platform/sys/spanish.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

FileLock::FileLock(const QString &path, int mode) : path_(path), mode_(mode) {}

FileLock::~FileLock() { release(); }

FileLock::State FileLock::tryLock()
{
    if (fd_ >= 0)
        return State::Held;
    error_.clear();
    const QByteArray encoded = QFile::encodeName(path_);
    int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode_t(mode_));
    // Another user's file that we may only read locks as well.
    if (fd < 0 && errno == EACCES)
        fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error_ = QStringLiteral("No se pudo crear el fichero de bloqueo %1: %2")
                     .arg(path_, reasonText(QString::fromLocal8Bit(std::strerror(errno))));
        return State::Failed;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return State::Busy;
        error_ = QStringLiteral("No se pudo bloquear el fichero %1: %2")
                     .arg(path_, reasonText(QString::fromLocal8Bit(std::strerror(err))));
        return State::Failed;
    }
    // The holder's process id, for whoever looks at the file; the lock is what counts.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        const ssize_t written = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
        Q_UNUSED(written);
    }
    fd_ = fd;
    return State::Held;
}

void FileLock::release()
{
    if (fd_ < 0)
        return;
    ::close(fd_); // drops the lock; the file stays for the next one
    fd_ = -1;
}

} // namespace sys
