#pragma once
// The zip component: packs files into an archive and unpacks members from one through the zip
// engine, reads the archive's directory itself, and reports progress and messages by id.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace backup {

enum class ProgressType { NewFile = 0, ProgressUpdate = 1, EndOfBatch = 2, TotalFiles2Process = 3, TotalSize2Process = 4 };

enum AddOptsEnum : unsigned {
    AddDirNames = 1u << 0,
    AddRecurseDirs = 1u << 1,
    AddMove = 1u << 2,
    AddFreshen = 1u << 3,
    AddUpdate = 1u << 4,
    AddZipTime = 1u << 5,
    AddForceDOS = 1u << 6,
    AddHiddenFiles = 1u << 7,
    AddEncrypt = 1u << 8,
    AddSeparateDirs = 1u << 9,
    AddDiskSpan = 1u << 10,
    AddDiskSpanErase = 1u << 11,
};

enum ExtrOptsEnum : unsigned {
    ExtrDirNames = 1u << 0,
    ExtrOverWrite = 1u << 1,
    ExtrFreshen = 1u << 2,
    ExtrUpdate = 1u << 3,
    ExtrTest = 1u << 4,
};

enum SFXOptsEnum : unsigned {
    SFXAskCmdLine = 1u << 0,
    SFXAskFiles = 1u << 1,
    SFXAutoRun = 1u << 2,
    SFXHideOverWriteBox = 1u << 3,
    SFXCheckSize = 1u << 4,
};

enum class OvrOpts { OvrConfirm, OvrAlways, OvrNever };
enum class CodePageOpts { cpAuto, cpNone, cpOEM };
enum class DeleteOpts { htdFinal, htdAllowUndo };

// One member as the central directory describes it. Sizes, offset and disk are the real ones, also
// when they only fit in the member's zip64 extra field.
struct ZipDirEntry {
    quint16 MadeBy = 0, NeededVersion = 0, Flag = 0, CompressionMethod = 0, DateTime_time = 0, DateTime_date = 0;
    quint32 CRC32 = 0;
    quint64 CompressedSize = 0, UncompressedSize = 0;
    quint16 FileNameLength = 0, ExtraFieldLength = 0, FileCommentLen = 0;
    quint32 StartOnDisk = 0;
    quint16 IntFileAttrib = 0;
    quint32 ExtFileAttrib = 0;
    quint64 RelOffLocalHdr = 0;
    QString FileName;
    QString FileComment;
};

class EZipArchiver : public std::exception
{
public:
    EZipArchiver(int id, bool display);
    EZipArchiver(int id, int value);
    EZipArchiver(int id, const QString &drive);
    const char *what() const noexcept override { return utf8_.constData(); }

    QString Message;
    bool DisplayMsg = true;
    int ResId = 0;

private:
    QByteArray utf8_;
};

class TZipArchiver : public QObject
{
    Q_OBJECT
public:
    explicit TZipArchiver(QObject *owner = nullptr);
    ~TZipArchiver() override;

    bool Verbose = false;
    bool Trace = false;
    int AddCompLevel = 9;
    unsigned AddOptions = 0;
    QString ExtrBaseDir;
    unsigned ExtrOptions = 0;
    unsigned SFXOptions = SFXCheckSize;
    QStringList FSpecArgs;
    bool Unattended = false;
    QString Password;
    QString SFXPath;
    OvrOpts SFXOverWriteMode = OvrOpts::OvrConfirm;
    QString SFXCaption = QStringLiteral("Self-extracting Archive");
    QString SFXDefaultDir;
    QString SFXCommandLine;
    QString TempDir;
    qint64 KeepFreeOnDisk1 = 0;
    qint64 MaxVolumeSize = 0;
    qint64 MinFreeVolumeSize = 65536;
    bool ConfirmErase = true;
    CodePageOpts CodePage = CodePageOpts::cpAuto;
    DeleteOpts HowToDelete = DeleteOpts::htdAllowUndo;

    QString DLLDirectory() const { return dllDirectory_; }
    void setDLLDirectory(const QString &dir);

    QString ZipFilename() const { return zipFilename_; }
    // Stores the name and reads the archive's directory at once.
    void setZipFilename(const QString &name);

    std::function<void(TZipArchiver *)> OnDirUpdate;
    std::function<void(TZipArchiver *, ProgressType, const QString &filename, qint64 size)> OnProgress;
    std::function<void(TZipArchiver *, int errCode, const QString &message)> OnMessage;

    void Add();
    void Extract();
    // Turns the archive (".zip") into a self-extracting one beside it (".exe"): 0 done, -1 target not
    // creatable, -2 write failure, -3 stub not readable, -9 other failure.
    int ConvertSFX();
    // Deletes a file, to the desktop trash when `undo`: 0 done, -1 no such file, 1 failed.
    static int RecycleDelete(const QString &path, bool undo);
    // Volume `number` (from 1) of a set written beside `archive`: "Salva.zip" -> "Salva001.zip".
    static QString VolumeName(const QString &archive, int number);
    // Asks the work under way to stop at its next report.
    void Cancel() { cancel_ = true; }

    int SuccessCnt() const { return successCnt_; }
    int ErrCode() const { return errCode_; }
    quint32 FullErrCode() const { return fullErrCode_; }
    QString Message() const { return message_; }
    const QList<ZipDirEntry> &ZipContents() const { return contents_; }
    int Count() const { return int(contents_.size()); }
    QString ZipComment() const { return comment_; }
    qint64 ZipFileSize() const { return fileSize_; }
    qint64 ZipEOC() const { return eocOffset_; }
    qint64 ZipSOC() const { return socOffset_; }  // smallest local-header offset
    int DiskNr() const { return diskNr_; }
    bool IsSpanned() const { return spanned_; }
    // The archive has zip64 records (members or a directory beyond the 32-bit limits).
    bool IsZip64() const { return zip64_; }
    bool DataBefore() const { return dataBefore_; }
    qint64 TotalSizeToProcess() const { return totalSize_; }
    int ZipVers() const;
    int UnzVers() const;

    // The Spanish text shown for a message id.
    static QString MessageText(int id);
    // Reports a message by id: stored, boxed unless Unattended, passed to OnMessage.
    void ShowZipMessage(int id, const QString &extra = QString());

private:
    void readDirectory();
    void readDirectoryOrThrow();
    void reportException(const EZipArchiver &e);
    bool callback(int action, quint32 errorCode, qint64 size, const QString &text, bool &engineError);
    QString convertName(const QByteArray &bytes, quint16 madeBy, quint16 flag) const;
    QString findStub() const;
    int writeSfx(const QString &target, bool undoSource);
    int writeSfx(const QString &target);
    bool writeSpanned(const QString &temporary);
    QString joinSet();
    QString setVolume(int number) const;

    QString zipFilename_, dllDirectory_, message_, comment_;
    int successCnt_ = 0, errCode_ = 0;
    quint32 fullErrCode_ = 0;
    bool cancel_ = false, zipBusy_ = false, unzBusy_ = false;
    QList<ZipDirEntry> contents_;
    qint64 fileSize_ = 0, eocOffset_ = 0, socOffset_ = 0, totalSize_ = 0;
    int diskNr_ = 0;
    bool spanned_ = false, dataBefore_ = false, zip64_ = false;
    // Where the directory lies (disk from 0, offset on it) and its entries as read, for the set and SFX work.
    int cdDisk_ = 0;
    qint64 cdOffset_ = 0, cdSize_ = 0;
    QByteArray commentBytes_;
    QList<QByteArray> rawEntries_;
};

} // namespace backup
