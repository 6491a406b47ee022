/*
 * Wraps a FileLock on <folder>/<name>.lock. acquire maps the lock's three outcomes to start or
 * refuse, and keeps the reason when the lock could not be taken at all. The destructor releases
 * the lock.
 */
#include "platform/sys/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

SingleInstance::SingleInstance(const QString &name, const QString &folder)
    : m_lock(QDir(folder.isEmpty() ? defaultFolder() : folder).filePath(name + QStringLiteral(".lock")))
{
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::defaultFolder()
{
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty())
            return runtime;
    }
    // Without XDG_RUNTIME_DIR, a per-user folder under /tmp is used, created with mode 0700, for
    // example /tmp/tornak-1000 for uid 1000.
    const QString dir = QStringLiteral("/tmp/tornak-%1").arg(::getuid());
    const QByteArray encoded = QFile::encodeName(dir);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return dir; // acquire() reports the failure
    // A folder of that name owned by someone else is not ours to lock in.
    struct stat st;
    // lstat rather than stat, so a symbolic link at that path counts as not a folder. Then the
    // user's generic cache location is used instead.
    if (::lstat(encoded.constData(), &st) == 0 && (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()))
    {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        QDir().mkpath(cache);
        return cache;
    }
    return dir;
}

QString SingleInstance::alreadyRunningMessage()
{
    return QStringLiteral("El programa ya está corriendo ...");
}

bool SingleInstance::acquire()
{
    m_error.clear();
    switch (m_lock.tryLock()) {
    case FileLock::State::Held:
        return true;
    case FileLock::State::Busy:
        return false;
    case FileLock::State::Failed:
        break;
    }
    m_error = m_lock.error();
    // A failed lock, unlike a lock held by another copy, still lets the program start.
    return true;
}

void SingleInstance::release()
{
    m_lock.release();
}

} // namespace sys
