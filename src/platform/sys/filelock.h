#pragma once
// An exclusive flock() on a file, taken without waiting. The kernel drops it when the holder's
// process ends in any way (also when it is killed); the descriptor is close-on-exec, so child
// processes such as the dump tools do not keep it alive.

#include <QString>

namespace sys {

class FileLock
{
public:
    enum class State { Held, Busy, Failed };

    // `mode`: permissions of the file when it is made (before the umask).
    explicit FileLock(const QString &path, int mode = 0600);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Held: the lock is ours until release() or the end of the process; Busy: another process
    // holds it; Failed: the file could not be made or locked (error() says why, in Spanish).
    State tryLock();
    void release();
    bool isHeld() const { return fd_ >= 0; }

    QString path() const { return path_; }
    QString error() const { return error_; }

private:
    QString path_;
    QString error_;
    int mode_;
    int fd_ = -1;
};

} // namespace sys
