#pragma once

#include "platform/sys/filelock.h"

#include <QString>

namespace sys {

// Guard against a second copy of the program run by the same user.
//
// The guard is an exclusive flock() on a file in the user's runtime folder. The kernel drops
// the lock when the holding process ends in any way (also when it is killed), so a crashed
// copy never locks the user out. The descriptor is close-on-exec: child processes such as
// the dump tools do not keep the lock alive.
class SingleInstance
{
public:
    // name: base name of the lock file; folder: where it lives (empty: defaultFolder()).
    explicit SingleInstance(const QString &name = QStringLiteral("Tornak"),
                            const QString &folder = QString());
    ~SingleInstance();

    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this is the first copy: the lock is now held until release() or the
    // end of the process. False when another copy holds it.
    // When the lock file cannot be created at all the program still starts (true) and
    // lockError() says why; only a running copy refuses a start.
    bool acquire();
    void release();
    bool isHeld() const { return m_lock.isHeld(); }

    QString lockFilePath() const { return m_lock.path(); }
    QString lockError() const { return m_error; }

    // $XDG_RUNTIME_DIR when set, else /tmp/tornak-<uid> (created private to the user).
    static QString defaultFolder();

    // The text of the refusal shown to a second copy.
    static QString alreadyRunningMessage();

private:
    FileLock m_lock;
    QString m_error;
};

} // namespace sys
