#pragma once
// The packing and unpacking engine behind the zip component: jobs in, a success count and a stream
// of events out. The program's engine works over libzip; tests put their own in place.

#include "platform/sys/scopedvalue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace sys {

// One report of the engine. Actions: 1 new member (text = name, size = its size), 2 progress
// (size = bytes of the block), 3 end of batch, 4 message (errorCode, text), 5 files to process
// (size = count), 6 bytes to process (size = total).
struct ZipEvent
{
    enum Action { NewFile = 1, Progress = 2, EndOfBatch = 3, Message = 4, TotalFiles = 5, TotalSize = 6 };
    int action = 0;
    quint32 errorCode = 0;
    qint64 size = 0;
    QString text;
};
// Returns true to ask the engine to stop.
using ZipCallback = std::function<bool(const ZipEvent &)>;

// Progress is reported once per block of this many bytes of a member.
constexpr qint64 kZipProgressBlock = 32768;

struct ZipJob
{
    QString archive;
    QStringList specs;       // files, wildcards in the last component allowed
    int level = 9;           // 0 stores
    bool dirNames = false;   // keep the folders in member names
    bool recurse = false;    // wildcards also match in sub-folders
    bool move = false;       // delete each source once the archive is written
    bool freshen = false;    // only replace members that are older than their file
    bool update = false;     // add new files and replace older members
    bool zipTime = false;    // the archive takes the time of its newest member
    bool hidden = false;     // wildcards also match hidden files
    bool encrypt = false;
    bool separateDirs = false; // folders get entries of their own
    bool verbose = false;
    QByteArray password;
    QString tempDir;
};

struct UnzipJob
{
    QString archive;
    QStringList specs;       // member names, wildcards allowed; empty: every member
    QString baseDir;
    bool test = false;       // read and check only
    bool update = false;     // extract new members and ones newer than their file
    bool freshen = false;    // only replace files older than their member
    bool dirNames = false;   // recreate the members' folders
    bool overwrite = false;
    bool verbose = false;
    QByteArray password;
};

class ZipEngine
{
public:
    virtual ~ZipEngine() = default;
    // Makes the engine ready for packing (unzip false) or unpacking: 0, or the id of the failure
    // (10602..10604 packing, 10702..10704 unpacking).
    virtual int load(bool unzip) { Q_UNUSED(unzip) return 0; }
    virtual int version(bool unzip) const { Q_UNUSED(unzip) return 152; }
    // Number of members written or extracted.
    virtual int zipExec(const ZipJob &job, const ZipCallback &callback) = 0;
    virtual int unzipExec(const UnzipJob &job, const ZipCallback &callback) = 0;
};

// The engine over libzip.
class LibzipEngine : public ZipEngine
{
public:
    int zipExec(const ZipJob &job, const ZipCallback &callback) override;
    int unzipExec(const UnzipJob &job, const ZipCallback &callback) override;
};

// The engine in force (libzip unless a guard replaced it).
ZipEngine &zipEngine();

// While it lives, `engine` does the packing and unpacking.
class ScopedZipEngine : ScopedValue<ZipEngine *>
{
public:
    explicit ScopedZipEngine(ZipEngine &engine);
};

// The text of an OEM (code page 850) name; bytes below 128 stay as they are.
QString fromOem850(const QByteArray &bytes);

// Spanish text of a libzip error code.
QString zipErrorText(int code);

// Bytes free for new files in `folder` (the file system it is on, as its statvfs() says; 0 when
// not even that answers). One folder yet to be made is measured at its nearest existing parent.
qint64 freeSpace(const QString &folder);

// While it lives, freeSpace() answers `bytes` for every folder (a disk that is nearly full).
class ScopedFreeSpace : ScopedValue<qint64>
{
public:
    explicit ScopedFreeSpace(qint64 bytes);
};

} // namespace sys
