#include "backup/tziparchiver.h"

#include "platform/sys/prompts.h"
#include "platform/sys/zipengine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStorageInfo>
#include <QtEndian>

#include <new>

namespace backup {

namespace {

constexpr quint32 kEndSig = 0x06054b50;
constexpr quint32 kCentralSig = 0x02014b50;
constexpr quint32 kSpanSig = 0x08074b50;
constexpr quint32 kLocalSig = 0x04034b50;

quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }

// Hourglass while the directory is read.
struct WaitCursor
{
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

QString fallbackText(int id)
{
    return QStringLiteral("Zip message table is probably not bound to executable") + QLatin1Char('\n')
           + QStringLiteral("Missing String ID is: ") + QString::number(id);
}

} // namespace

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
    Q_UNUSED(drive)
    utf8_ = Message.toUtf8();
}

TZipArchiver::TZipArchiver(QObject *owner) : QObject(owner) {}

TZipArchiver::~TZipArchiver() = default;

QString TZipArchiver::MessageText(int id) { return fallbackText(id); }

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
    if (dllDirectory_.endsWith(QLatin1Char('\\')) || dllDirectory_.endsWith(QLatin1Char('/')))
        dllDirectory_.chop(1);
}

int TZipArchiver::ZipVers() const { return sys::zipEngine().version(false); }
int TZipArchiver::UnzVers() const { return sys::zipEngine().version(true); }

void TZipArchiver::setZipFilename(const QString &name)
{
    zipFilename_ = name;
    readDirectory();
}

QString TZipArchiver::convertName(const QByteArray &bytes, quint16 madeBy, quint16 flag) const
{
    const int host = madeBy >> 8;
    const int hostVer = madeBy & 0xff;
    const bool oem = CodePage == CodePageOpts::cpOEM || (host == 0 && CodePage == CodePageOpts::cpAuto)
                     || host == 6 || (host == 11 && hostVer == 50);
    if (oem)
        return sys::fromOem850(bytes);
    // Other names: UTF-8 when marked or valid as such, else one character per byte.
    const QString utf8 = QString::fromUtf8(bytes);
    if ((flag & 0x0800) || !utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return QString::fromLatin1(bytes);
}

void TZipArchiver::readDirectory()
{
    contents_.clear();
    comment_.clear();
    fileSize_ = eocOffset_ = socOffset_ = 0;
    diskNr_ = 0;
    spanned_ = dataBefore_ = false;
    if (zipFilename_.isEmpty() || !QFileInfo::exists(zipFilename_)) {
        if (OnDirUpdate)
            OnDirUpdate(this);
        return;
    }
    try {
        readDirectoryOrThrow();
    } catch (const EZipArchiver &e) {
        reportException(e);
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
    // The archive's file system must be mounted and ready.
    const QStorageInfo storage(info.absolutePath());
    if (!storage.isValid() || !storage.isReady())
        throw EZipArchiver(11004, storage.rootPath());

    QFile f(full);
    if (!f.open(QIODevice::ReadOnly))
        throw EZipArchiver(11001, true);
    qint64 size = f.size();
    fileSize_ = size;

    // The end-of-central-directory record.
    qint64 endPos = -1;
    QByteArray end;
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
        const qint64 len = qMin<qint64>(size, 65557);
        if (!f.seek(size - len))
            throw EZipArchiver(11008, true);
        const QByteArray tail = f.read(len);
        if (tail.size() != len)
            throw EZipArchiver(11011, true);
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
    const int diskNumber = u16(e + 4);
    const int cdDisk = u16(e + 6);
    const int totalEntries = u16(e + 10);
    const qint64 cdSize = u32(e + 12);
    const qint64 cdOffset = u32(e + 16);
    const int commentLen = u16(e + 20);
    eocOffset_ = endPos;
    diskNr_ = diskNumber;
    if (diskNumber != 0)
        spanned_ = true;
    if (diskNumber != cdDisk)
        throw EZipArchiver(11045, true); // the directory starts on another volume of the set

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
    if (commentLen > 0 && f.seek(endPos + 22))
        comment_ = convertName(f.read(commentLen), 0x0b00, 0);

    const qint64 realStart = size - cdSize - 22 - commentLen;
    if (realStart != cdOffset) {
        dataBefore_ = true;
        ShowZipMessage(10203);
    }
    if (realStart < 0 || !f.seek(realStart))
        throw EZipArchiver(10201, true);

    qint64 smallest = -1;
    for (int n = 0; n < totalEntries; ++n) {
        const QByteArray h = f.read(46);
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
        const QByteArray name = f.read(d.FileNameLength);
        if (name.size() != d.FileNameLength)
            throw EZipArchiver(11017, true);
        d.FileName = convertName(name, d.MadeBy, d.Flag).replace(QLatin1Char('/'), QLatin1Char('\\'));
        if (d.ExtraFieldLength && !f.seek(f.pos() + d.ExtraFieldLength))
            throw EZipArchiver(11022, true);
        if (d.FileCommentLen) {
            const QByteArray c = f.read(d.FileCommentLen);
            if (c.size() != d.FileCommentLen)
                throw EZipArchiver(11022, true);
            d.FileComment = convertName(c, d.MadeBy, d.Flag);
        }
        if (smallest < 0 || d.RelOffLocalHdr < smallest)
            smallest = d.RelOffLocalHdr;
        contents_.push_back(d);
    }
    socOffset_ = qMax<qint64>(0, smallest) + (realStart - cdOffset);
}

bool TZipArchiver::callback(int action, quint32 errorCode, qint64 size, const QString &text, bool &engineError)
{
    switch (action) {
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
        while (!msg.isEmpty() && (msg.back().isSpace() || msg.back().unicode() < 32))
            msg.chop(1);
        msg.replace(QLatin1Char('/'), QLatin1Char('\\'));
        message_ = msg;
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
    const bool stop = cancel_;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return stop;
}

void TZipArchiver::Add()
{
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
    if (zipBusy_)
        return;
    zipBusy_ = true;
    cancel_ = false;

    sys::ZipEngine &engine = sys::zipEngine();
    if (const int failure = engine.load(false)) {
        ShowZipMessage(failure);
        zipBusy_ = false;
        return;
    }
    if (Trace)
        ShowZipMessage(10601);

    sys::ZipJob job;
    job.archive = zipFilename_;
    job.specs = FSpecArgs;
    job.level = AddCompLevel;
    job.dirNames = AddOptions & AddDirNames;
    job.recurse = AddOptions & AddRecurseDirs;
    job.move = AddOptions & AddMove;
    job.update = AddOptions & AddUpdate;
    job.freshen = (AddOptions & AddFreshen) && !(AddOptions & AddUpdate);
    job.zipTime = AddOptions & AddZipTime;
    job.hidden = AddOptions & AddHiddenFiles;
    job.encrypt = AddOptions & AddEncrypt;
    job.separateDirs = AddOptions & AddSeparateDirs;
    job.verbose = Verbose || Trace;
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

    FSpecArgs.clear();
    cancel_ = false;
    zipBusy_ = false;
    if (successCnt_ > 0)
        readDirectory();
}

void TZipArchiver::Extract()
{
    successCnt_ = 0;
    if (zipFilename_.isEmpty() || !QFileInfo(zipFilename_).isFile()) {
        ShowZipMessage(10102);
        return;
    }
    if (unzBusy_)
        return;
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

    sys::UnzipJob job;
    job.archive = QFileInfo(zipFilename_).absoluteFilePath();
    job.specs = FSpecArgs;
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

    FSpecArgs.clear();
    cancel_ = false;
    unzBusy_ = false;
}

} // namespace backup
