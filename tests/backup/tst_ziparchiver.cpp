/*
 * Checks TZipArchiver end to end: reading the central directory, Zip64, how stored names are
 * decoded, Add and Extract, self-extracting archives, split sets and its Spanish messages. Each
 * test writes files under one temporary folder, installs testdb::FakePrompts through
 * sys::ScopedPrompts so message boxes and questions are recorded, and watches OnProgress,
 * OnMessage and OnDirUpdate through a Recorder. Directory tests build exact bytes with
 * handArchive, so names, host system and offsets are controlled. Other tests write through the
 * real engine and may also check the result with an installed unzip. Extract changes the working
 * folder, so those tests restore it afterwards.
 */
#include "backup/tziparchiver.h"
#include "fakeprompts.h"
#include "platform/sys/zipengine.h"
#include "ziptestfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace backup;

namespace {

// The expected text for a message id is whatever MessageText returns, so prompt checks compare
// against the component's own wording.
QString fallback(int id) { return TZipArchiver::MessageText(id); }

// Writes the value little-endian, low byte first, as ZIP records require: 0x0314 becomes bytes
// 0x14 then 0x03.
void put16(QByteArray &b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); }
// Two put16 calls, low half first, give a 4-byte little-endian value.
void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v & 0xffff));
    put16(b, quint16(v >> 16));
}

// A stored archive written byte by byte, so names, host system and offsets are ours.
struct Member {
    // Raw bytes, written into both headers unchanged, so the test decides their encoding.
    QByteArray name;
    // Stored without compression, so the compressed size and the uncompressed size are both
    // data.size().
    QByteArray data;
    // The top byte is the host system and the low byte is 20; names_data changes the top byte to
    // test name decoding.
    quint16 madeBy = 0x0314; // Unix
};

// Builds a 30-byte local header plus name and data for each member, then a 46-byte central entry
// per member, then a 22-byte end record. offsetShift is added to every local offset and to the
// directory offset, so bytes placed in front later still match the recorded positions. Two members
// named "Tornak.backup"/"datos" and "otro.txt"/"x" give body 48+39=87, central 59+54=113, total
// 222 bytes.
QByteArray handArchive(const QList<Member> &members, quint32 offsetShift = 0)
{
    QByteArray body, central;
    for (const Member &m : members) {
        // The position this member's local header will have once offsetShift bytes sit in front of
        // the archive.
        const quint32 offset = quint32(body.size()) + offsetShift;
        const quint32 crc = 0; // never extracted: only the directory is read
        // Local file header: signature, version needed 20, flags, method 0 (stored), time, date,
        // then crc and the two sizes.
        put32(body, 0x04034b50);
        put16(body, 20);
        put16(body, 0);
        put16(body, 0);
        put16(body, 0);
        put16(body, 0);
        put32(body, crc);
        put32(body, quint32(m.data.size()));
        put32(body, quint32(m.data.size()));
        // Name length, then a zero extra-field length, so the name follows the header directly.
        put16(body, quint16(m.name.size()));
        put16(body, 0);
        body += m.name + m.data;

        // The central entry repeats the local fields and adds comment length, disk start, internal
        // and external attributes, and the local header offset.
        put32(central, 0x02014b50);
        put16(central, m.madeBy);
        put16(central, 20);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, crc);
        put32(central, quint32(m.data.size()));
        put32(central, quint32(m.data.size()));
        put16(central, quint16(m.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += m.name;
    }
    // The directory follows every local header, so its offset is body.size() plus the shift.
    QByteArray out = body + central;
    // End record: disk numbers 0, this disk's entry count and the total count (the same here),
    // then directory size and offset, then a zero comment length.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(members.size()));
    put16(out, quint16(members.size()));
    put32(out, quint32(central.size()));
    put32(out, quint32(body.size()) + offsetShift);
    put16(out, 0);
    return out;
}

// False if the file cannot be opened or the write is short, so each QVERIFY(writeFile(...))
// catches a setup failure.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A file that is missing or cannot be read gives an empty array, which never equals real content
// in the comparisons.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixed seed 42 produces the same bytes on every run. Random bytes barely compress, which
// keeps archive sizes predictable.
QByteArray noise(int size)
{
    QByteArray d(size, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (int i = 0; i < size; ++i)
        d[i] = char(gen.bounded(256));
    return d;
}

// Records what the component reports.
struct Recorder {
    // One entry per OnProgress call, the type as its int value, for example "1::32768".
    QStringList events;     // "type:name:size"
    // Code and text of each OnMessage call, including those that never reach a message box.
    QList<QPair<int, QString>> messages;
    // Counts OnDirUpdate calls; setZipFilename is expected to raise exactly one, even for an
    // unreadable or missing archive.
    int dirUpdates = 0;
    // The lambdas capture this, so the Recorder must outlive any use of z that reports events.
    void attach(TZipArchiver &z)
    {
        z.OnProgress = [this](TZipArchiver *, ProgressType t, const QString &name, qint64 size) {
            events << QStringLiteral("%1:%2:%3").arg(int(t)).arg(name).arg(size);
        };
        z.OnMessage = [this](TZipArchiver *, int code, const QString &text) { messages << qMakePair(code, text); };
        z.OnDirUpdate = [this](TZipArchiver *) { ++dirUpdates; };
    }
};

// An engine that cannot be loaded.
struct MissingEngine : sys::ZipEngine {
    // The code load returns; the tests expect that same code as the message id shown.
    int failure;
    explicit MissingEngine(int f) : failure(f) {}
    // Every load attempt fails with the chosen code, so the exec methods below are never expected
    // to run.
    int load(bool) override { return failure; }
    int zipExec(const sys::ZipJob &, const sys::ZipCallback &) override { return 1; }
    int unzipExec(const sys::UnzipJob &, const sys::ZipCallback &) override { return 1; }
};

} // namespace

// Test slots run in declaration order and share tmp_, so files such as "dir.zip" are rewritten by
// each data row.
class TstZipArchiver : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp_;
    // An absolute path inside the temporary folder; nothing is created.
    QString path(const QString &n) const { return tmp_.filePath(n); }
    // Deletes any earlier contents and recreates the folder, so each caller starts from an empty
    // folder even when a name is reused.
    QString folder(const QString &n) const
    {
        QDir(path(n)).removeRecursively();
        QDir().mkpath(path(n));
        return path(n);
    }

private slots:
    // All later paths depend on the temporary folder having been created.
    void initTestCase() { QVERIFY(tmp_.isValid()); }

    void directoryRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Expected message id; the row's message box and ErrCode must both match it.
        QTest::addColumn<int>("message");     // 0: none
        QTest::addColumn<bool>("kept");       // ZipFilename kept
        QTest::addColumn<int>("entries");

        // The 222-byte two-member archive that the rows below change.
        const QByteArray good = handArchive({{"Tornak.backup", "datos"}, {"otro.txt", "x"}});
        QTest::newRow("good") << good << 0 << true << 2;
        // Bytes after the end record, so the end record is not at the very end of the file.
        QTest::newRow("bytes appended") << good + QByteArray("basura") << 10204 << true << 2;
        QByteArray padded = good;
        // 222 % 512 = 222, so 290 zero bytes pad the file to 512. A size already at a multiple of
        // 512 would get a full 512 more.
        padded.append(QByteArray(512 - padded.size() % 512, '\0'));
        QTest::newRow("zero padding to 512") << padded << 0 << true << 2;
        // 223 bytes plus 289 zeros: the padding itself is zero, but one non-zero byte sits before
        // it.
        QByteArray padded2 = good + QByteArray("x");
        padded2.append(QByteArray(512 - padded2.size() % 512, '\0'));
        QTest::newRow("padding not all zero") << padded2 << 10204 << true << 2;
        // 600 bytes in front while the recorded offsets still count from 0; expected to read, with
        // a message, and set DataBefore.
        QTest::newRow("unshifted prefix") << QByteArray(600, 'S') + good << 10203 << true << 2;
        // The offsets already include the 600-byte prefix, so no message is expected.
        QTest::newRow("shifted prefix") << QByteArray(600, 'S') + handArchive({{"a", "b"}}, 600) << 0 << true << 1;
        // 33 bytes repeated 40 times, with no ZIP records; the archive name is cleared.
        QTest::newRow("not a zip") << QByteArray("Esto no es un archivo comprimido.").repeated(40) << 11036 << false << 0;
        QTest::newRow("tiny file") << QByteArray("PK") << 11036 << false << 0;
        QByteArray badSig = good;
        // Replaces every occurrence, so both central entries lose their signature; the name data
        // holds no such bytes.
        badSig.replace(QByteArray("PK\x01\x02", 4), QByteArray("PK\x09\x09", 4));
        QTest::newRow("bad directory signature") << badSig << 11015 << false << 0;
    }

    void directoryRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, message);
        QFETCH(bool, kept);
        QFETCH(int, entries);
        const QString archive = path(QStringLiteral("dir.zip"));
        QVERIFY(writeFile(archive, bytes));

        testdb::FakePrompts fake;
        // The guard routes boxes and questions to fake for this scope, so nothing is shown on
        // screen.
        sys::ScopedPrompts guard(fake);
        TZipArchiver z;
        Recorder r;
        r.attach(z);
        z.setZipFilename(archive);
        // The directory is read inside setZipFilename, so these checks need no further call.
        QCOMPARE(r.dirUpdates, 1);
        // A row with message 0 expects no box at all.
        QCOMPARE(fake.messages, message ? QStringList{fallback(message)} : QStringList());
        QCOMPARE(r.messages.size(), message ? 1 : 0);
        if (message)
            QCOMPARE(z.ErrCode(), message);
        // Unreadable archives clear ZipFilename; rows with kept set to true keep the name given.
        QCOMPARE(z.ZipFilename().isEmpty(), !kept);
        QCOMPARE(z.Count(), entries);
        // Only this row is checked for DataBefore: it has bytes in front that its offsets do not
        // count.
        if (QTest::currentDataTag() == QLatin1String("unshifted prefix"))
            QVERIFY(z.DataBefore());
    }

    // Zip64 records: sizes and offset in the members' zip64 extra fields, the directory's figures
    // in the zip64 end record that a locator points to.
    void zip64Directory_data()
    {
        // Zip64 archive bytes; rows that could not be built are empty and fail the isEmpty check
        // in the test.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("message");
        QTest::addColumn<qint64>("offset");   // of the first local header
        const QByteArray data = noise(3000);
        // testzip::zip64 turns the stored 3000-byte member into the Zip64 form that the comment
        // above describes.
        const QByteArray forced = testzip::zip64(handArchive({{"Tornak.backup", data}}));
        QTest::newRow("every record forced") << forced << 0 << qint64(0);
        // Unlike "shifted prefix", nothing here moves the offsets. The expected ZipSOC of 600 with
        // RelOffLocalHdr still 0 means the start is found by search and the offsets are read from
        // there.
        QTest::newRow("behind 600 bytes not counted in its offsets") << QByteArray(600, 'S') + forced << 10203 << qint64(600);

        const QString folder = this->folder(QStringLiteral("fz"));
        QVERIFY(writeFile(folder + QStringLiteral("/Tornak.backup"), data));
        // Needs the zip command on the PATH. A failed QVERIFY2 in a _data function stops this test
        // instead of adding a row.
        QVERIFY2(testzip::zipCommand(folder, {QStringLiteral("-fz"), QStringLiteral("fz.zip"), QStringLiteral("Tornak.backup")}),
                 "the zip command (package zip) failed");
        // The zip command's own archive for the same bytes, checked against the same expectations
        // as the built bytes.
        QTest::newRow("zip -fz") << readFile(folder + QStringLiteral("/fz.zip")) << 0 << qint64(0);
    }

    void zip64Directory()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, message);
        QFETCH(qint64, offset);
        // An empty row means readFile could not read the zip command's output.
        QVERIFY(!bytes.isEmpty());
        const QString archive = path(QStringLiteral("zip64.slv"));
        QVERIFY(writeFile(archive, bytes));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        TZipArchiver z;
        z.setZipFilename(archive);
        QCOMPARE(fake.messages, message ? QStringList{fallback(message)} : QStringList());
        QCOMPARE(z.ZipFilename(), archive);
        QVERIFY(z.IsZip64());
        QCOMPARE(z.Count(), 1);
        const ZipDirEntry &d = z.ZipContents().at(0);
        QCOMPARE(d.FileName, QStringLiteral("Tornak.backup"));
        QCOMPARE(d.UncompressedSize, quint64(3000));
        // Zero in every row: the first local header's offset counted from where the archive
        // starts, not from the file start.
        QCOMPARE(d.RelOffLocalHdr, quint64(0));
        // ZipSOC is where the archive starts in the file: 0, or 600 when the prefix is not counted
        // in the offsets.
        QCOMPARE(z.ZipSOC(), offset);
        QCOMPARE(z.DataBefore(), offset != 0);
    }

    // A missing file is not an error when the name is set, since Add may still create it; only an
    // operation that reads it reports one.
    void missingArchiveOnlyRaisesDirUpdate()
    {
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        TZipArchiver z;
        Recorder r;
        r.attach(z);
        // The name is kept as given even though the file does not exist.
        z.setZipFilename(path(QStringLiteral("no-existe.slv")));
        QCOMPARE(r.dirUpdates, 1);
        QVERIFY(fake.messages.isEmpty());
        QCOMPARE(z.ZipFilename(), path(QStringLiteral("no-existe.slv")));
        // A following Extract has no archive to read.
        z.Extract();
        // 10102 is also the id that refusals expects when no archive name is set.
        QCOMPARE(fake.messages, QStringList{fallback(10102)});
    }

    // With Unattended set, failures go only to OnMessage, never to a box.
    void unattendedShowsNoBox()
    {
        const QString archive = path(QStringLiteral("nozip.slv"));
        QVERIFY(writeFile(archive, QByteArray(100, 'x')));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        TZipArchiver z;
        Recorder r;
        r.attach(z);
        // Must be set before setZipFilename, because the directory is read and failures reported
        // during that call.
        z.Unattended = true;
        z.setZipFilename(archive);
        QVERIFY(fake.messages.isEmpty());
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.at(0).second, fallback(11036));
        // An unreadable file clears the name here too, as in the "not a zip" row of directoryRead.
        QVERIFY(z.ZipFilename().isEmpty());
    }

    // Each row pairs a raw stored name, the made-by field, a CodePage option and the name
    // TZipArchiver is expected to show.
    void names_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("madeBy");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("shown");
        // Host byte 0 under cpAuto: the byte 0xA4 is expected to show as ñ.
        QTest::newRow("MS-DOS host: OEM") << QByteArray("A\xA4o.txt") << 0x0014 << int(CodePageOpts::cpAuto)
                                          << QStringLiteral("Año.txt");
        // Host byte 3 under cpAuto: each byte becomes the character of the same value, so 0xA4
        // shows as U+00A4.
        QTest::newRow("Unix host: unchanged") << QByteArray("A\xA4o.txt") << 0x0314 << int(CodePageOpts::cpAuto)
                                              << QString(QStringLiteral("A") + QChar(0xA4) + QStringLiteral("o.txt"));
        // cpOEM forces the same conversion as the MS-DOS row, whatever the host byte.
        QTest::newRow("Unix host, cpOEM") << QByteArray("A\xA4o.txt") << 0x0314 << int(CodePageOpts::cpOEM)
                                          << QStringLiteral("Año.txt");
        // cpNone turns the conversion off even for an MS-DOS host.
        QTest::newRow("MS-DOS host, cpNone") << QByteArray("A\xA4o.txt") << 0x0014 << int(CodePageOpts::cpNone)
                                             << QString(QStringLiteral("A") + QChar(0xA4) + QStringLiteral("o.txt"));
        // Host byte 6 gives ÉL even under cpNone, so this host's names are converted regardless of
        // the option.
        QTest::newRow("OS/2 host") << QByteArray("\x90l.txt") << 0x0614 << int(CodePageOpts::cpNone)
                                   << QStringLiteral("Él.txt");
        // Host byte 0x0B with version 0x32 under cpAuto: 0xA5 is expected to show as Ñ.
        QTest::newRow("NTFS host 50") << QByteArray("\xA5.txt") << 0x0B32 << int(CodePageOpts::cpAuto)
                                      << QStringLiteral("Ñ.txt");
        // Stored forward slashes are shown as backslashes.
        QTest::newRow("slashes") << QByteArray("Datos/Salvas/Tornak.backup") << 0x0314 << int(CodePageOpts::cpAuto)
                                 << QStringLiteral("Datos\\Salvas\\Tornak.backup");
    }

    void names()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, madeBy);
        QFETCH(int, codePage);
        QFETCH(QString, shown);
        const QString archive = path(QStringLiteral("names.zip"));
        // One member with data "x" and the row's made-by value in its central entry.
        QVERIFY(writeFile(archive, handArchive({{raw, "x", quint16(madeBy)}})));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        TZipArchiver z;
        // Set before setZipFilename, since the names are decoded while the directory is read.
        z.CodePage = CodePageOpts(codePage);
        z.setZipFilename(archive);
        QCOMPARE(z.Count(), 1);
        QCOMPARE(z.ZipContents().at(0).FileName, shown);
    }

    // The backup's use: one member of 1,000,000 bytes, without folder, deflated; events per 32768 bytes.
    void addAndExtractEvents()
    {
        // A fresh folder, so the only source file is the one written next.
        const QString src = folder(QStringLiteral("src"));
        const QString dump = src + QStringLiteral("/Tornak.backup");
        const QByteArray data = noise(1000000);
        QVERIFY(writeFile(dump, data));
        const QString archive = path(QStringLiteral("Salva_Tornak_5_3_26_Oficina_3.slv"));
        // Removes any archive from an earlier run, so Add creates a new one.
        QFile::remove(archive);

        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        TZipArchiver z;
        Recorder r;
        r.attach(z);
        z.setZipFilename(archive);
        z.FSpecArgs << dump;
        // Add consumes FSpecArgs; the check three lines below shows the list is emptied.
        z.Add();
        QVERIFY2(fake.messages.isEmpty(), qPrintable(fake.messages.join(QLatin1Char('|'))));
        QCOMPARE(z.SuccessCnt(), 1);
        QVERIFY(z.FSpecArgs.isEmpty());

        // Expected progress for 1000000 bytes in 32768-byte steps: 30 full steps make 983040, so
        // the last step is 16960. The first two events appear only when adding.
        QStringList expected{QStringLiteral("3::1"), QStringLiteral("4::1000000"),
                             QStringLiteral("0:Tornak.backup:1000000")};
        for (int i = 0; i < 30; ++i)
            expected << QStringLiteral("1::32768");
        expected << QStringLiteral("1::%1").arg(1000000 - 30 * 32768) << QStringLiteral("2::0");
        QCOMPARE(r.events, expected);
        // The directory was read again: one member, no folder, deflate.
        QCOMPARE(z.Count(), 1);
        QCOMPARE(z.ZipContents().at(0).FileName, QStringLiteral("Tornak.backup"));
        // 8 is the deflate method number in the ZIP format.
        QCOMPARE(int(z.ZipContents().at(0).CompressionMethod), 8);

        // Any unzip reads it.
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        // Checked only where an unzip executable is installed. Exit code 0 from "-tqq" means the
        // archive passed unzip's test.
        if (!unzip.isEmpty())
            QCOMPARE(QProcess::execute(unzip, {QStringLiteral("-tqq"), archive}), 0);

        const QString out = folder(QStringLiteral("out"));
        const QString before = QDir::currentPath();
        r.events.clear();
        // Extraction takes stored member names, not paths, and needs them again because Add
        // emptied the list.
        z.FSpecArgs << QStringLiteral("Tornak.backup");
        z.ExtrBaseDir = out;
        // Overwrite is set so a leftover output file cannot turn the run into a question.
        z.ExtrOptions = ExtrOverWrite;
        z.Extract();
        QCOMPARE(z.SuccessCnt(), 1);
        // Drops the two add-only events; extraction reports the file, its 32768-byte steps and the
        // final event in the same form.
        expected.removeFirst();
        expected.removeFirst();
        QCOMPARE(r.events, expected);
        // Byte-for-byte equal to the 1000000 source bytes.
        QCOMPARE(readFile(out + QStringLiteral("/Tornak.backup")), data);
        // Unpacking leaves the base folder as the working folder.
        QCOMPARE(QDir::currentPath(), QDir(out).canonicalPath());
        QDir::setCurrent(before);
    }

    void addKeepsOtherMembersAndOptions()
    {
        const QString src = folder(QStringLiteral("opts"));
        QVERIFY(writeFile(src + QStringLiteral("/a.txt"), "uno"));
        QVERIFY(writeFile(src + QStringLiteral("/b.txt"), "dos"));
        QVERIFY(writeFile(src + QStringLiteral("/c.dat"), "tres"));
        const QString archive = path(QStringLiteral("opts.zip"));
        QFile::remove(archive);
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        TZipArchiver z;
        z.setZipFilename(archive);
        z.FSpecArgs << src + QStringLiteral("/a.txt");
        // The first Add creates the archive holding a.txt only.
        z.Add();
        z.FSpecArgs << src + QStringLiteral("/*.txt");
        // Freshen only updates members that are already there, so b.txt, matched by the wildcard,
        // is not added and Count stays 1.
        z.AddOptions = AddFreshen;   // only what is already there
        z.Add();
        QCOMPARE(z.Count(), 1);
        z.FSpecArgs << src + QStringLiteral("/*.txt");
        // AddMove adds the matched files and then deletes the sources. c.dat is not matched by
        // *.txt, so it stays.
        z.AddOptions = AddMove;      // a second Add adds; the files go
        z.Add();
        // Both a.txt (updated) and b.txt (added) count as successes in this one Add.
        QCOMPARE(z.SuccessCnt(), 2);
        QCOMPARE(z.Count(), 2);
        QVERIFY(!QFile::exists(src + QStringLiteral("/a.txt")));
        QVERIFY(QFile::exists(src + QStringLiteral("/c.dat")));
        QVERIFY(fake.messages.isEmpty());
    }

    void encryptedArchiveReadsWithAnyUnzip()
    {
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        if (unzip.isEmpty())
            QSKIP("unzip is not installed");
        const QString src = folder(QStringLiteral("enc"));
        QVERIFY(writeFile(src + QStringLiteral("/secreto.txt"), "contenido"));
        const QString archive = path(QStringLiteral("enc.zip"));
        QFile::remove(archive);
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        TZipArchiver z;
        z.setZipFilename(archive);
        z.AddOptions = AddEncrypt;
        z.Password = QStringLiteral("clave");
        z.FSpecArgs << src + QStringLiteral("/secreto.txt");
        z.Add();
        QCOMPARE(z.SuccessCnt(), 1);
        QProcess p;
        // "-p" writes the extracted content to standard output, so reading stdout checks the
        // decryption with the password given.
        p.start(unzip, {QStringLiteral("-p"), QStringLiteral("-P"), QStringLiteral("clave"), archive});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.readAllStandardOutput(), QByteArray("contenido"));
        // Our own extraction needs the password too.
        const QString out = folder(QStringLiteral("enc-out"));
        const QString before = QDir::currentPath();
        // No password, and Unattended so no prompt can supply one; extraction is expected to fail
        // with nothing written.
        z.Password.clear();
        z.Unattended = true;
        // The failed Extract still needs its own spec, and the next Extract adds the name again.
        z.FSpecArgs << QStringLiteral("secreto.txt");
        z.ExtrBaseDir = out;
        z.Extract();
        QCOMPARE(z.SuccessCnt(), 0);
        QVERIFY(!QFile::exists(out + QStringLiteral("/secreto.txt")));
        z.Password = QStringLiteral("clave");
        z.FSpecArgs << QStringLiteral("secreto.txt");
        z.Extract();
        QCOMPARE(z.SuccessCnt(), 1);
        QCOMPARE(readFile(out + QStringLiteral("/secreto.txt")), QByteArray("contenido"));
        QDir::setCurrent(before);
    }

    // Every message the component reports is Spanish text of its own, also for an id it has no
    // text for.
    void messagesInSpanish()
    {
        // 12345 is included on purpose; the last check expects a generic text built from the id
        // for it.
        const QList<int> ids{10101, 10102, 10103, 10201, 10202, 10203, 10204, 10301, 10302, 10303, 10501, 10502,
                             10801, 10802, 10803, 11001, 11004, 11007, 11008, 11009, 11010, 11011, 11013, 11015,
                             11017, 11022, 11025, 11036, 11041, 12345};
        QSet<QString> textos;
        for (int id : ids) {
            const QString texto = TZipArchiver::MessageText(id);
            // Rejects placeholder texts such as missing-string or unbound-id markers, which would
            // mean no Spanish text exists for that id.
            QVERIFY2(!texto.isEmpty() && !texto.contains(QLatin1String("Missing")) && !texto.contains(QLatin1String("String ID"))
                         && !texto.contains(QLatin1String("not bound")),
                     qPrintable(texto));
            textos.insert(texto);
        }
        // A duplicate text would make the set smaller than the id list.
        QCOMPARE(textos.size(), ids.size());   // each its own
        QCOMPARE(TZipArchiver::MessageText(11004), QStringLiteral("La carpeta del archivo comprimido no existe o no se puede usar."));
        QCOMPARE(TZipArchiver::MessageText(12345), QStringLiteral("Error 12345 del componente zip."));
    }

    // Each row sets one thing Add rejects before any file is written.
    void refusals_data()
    {
        QTest::addColumn<bool>("withSpec");
        QTest::addColumn<bool>("withName");
        QTest::addColumn<bool>("unattended");
        QTest::addColumn<unsigned>("options");
        QTest::addColumn<int>("id");
        QTest::newRow("no file names") << false << true << false << 0u << 10301;
        QTest::newRow("no archive name") << true << false << false << 0u << 10102;
        // The encrypted, unattended row has no password and no way to ask for one.
        QTest::newRow("unattended encrypted without password") << true << true << true << unsigned(AddEncrypt) << 10302;
        // Spanning combined with freshen is rejected.
        QTest::newRow("spanned with freshen") << true << true << false << unsigned(AddDiskSpan | AddFreshen) << 10303;
    }

    // Whatever the reason, a refusal leaves ErrCode set and no archive on disk.
    void refusals()
    {
        QFETCH(bool, withSpec);
        QFETCH(bool, withName);
        QFETCH(bool, unattended);
        QFETCH(unsigned, options);
        QFETCH(int, id);
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        TZipArchiver z;
        Recorder r;
        r.attach(z);
        z.Unattended = unattended;
        z.AddOptions = options;
        const QString archive = path(QStringLiteral("refused.zip"));
        QFile::remove(archive);
        // In the row without a name, setZipFilename is skipped, so the archive name stays empty.
        if (withName)
            z.setZipFilename(archive);
        if (withSpec)
            z.FSpecArgs << path(QStringLiteral("whatever.txt"));
        z.Add();
        QCOMPARE(z.SuccessCnt(), 0);
        QCOMPARE(z.ErrCode(), id);
        // Unattended rows show no box; all other rows show exactly one.
        QCOMPARE(fake.messages, unattended ? QStringList() : QStringList{fallback(id)});
        QCOMPARE(r.messages.size(), 1);
        // The refusal reaches OnMessage with code 0 and the same text as the box.
        QCOMPARE(r.messages.at(0), qMakePair(0, fallback(id)));
        // Removed beforehand, so its absence shows that Add wrote nothing.
        QVERIFY(!QFile::exists(archive));
    }

    // Load failure codes for the zip side (Add) and the unzip side (Extract); each is expected
    // back as the shown message id.
    void engineThatCannotLoad_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("unzip");
        QTest::newRow("zip library missing") << 10604 << false;
        QTest::newRow("zip entry missing") << 10602 << false;
        QTest::newRow("unzip library missing") << 10704 << true;
        QTest::newRow("unzip version entry missing") << 10703 << true;
    }

    // The archive and the spec are both valid, so the only failure possible is loading the engine.
    void engineThatCannotLoad()
    {
        QFETCH(int, failure);
        QFETCH(bool, unzip);
        const QString archive = path(QStringLiteral("load.zip"));
        QVERIFY(writeFile(archive, handArchive({{"a", "b"}})));
        // Must outlive the block that installs it, since the engine is used by reference.
        MissingEngine engine(failure);
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        TZipArchiver z;
        z.setZipFilename(archive);
        z.FSpecArgs << QStringLiteral("a");
        {
            // The scope guard installs the failing engine only inside this block.
            const sys::ScopedZipEngine enForce(engine);
            unzip ? z.Extract() : z.Add();
        }
        // After the block the global engine is a LibzipEngine again.
        QVERIFY(dynamic_cast<sys::LibzipEngine *>(&sys::zipEngine()));
        QCOMPARE(fake.messages, QStringList{fallback(failure)});
        QCOMPARE(z.SuccessCnt(), 0);
        // A failed load leaves the spec list as it was, so the same call can be retried.
        QCOMPARE(z.FSpecArgs, QStringList{QStringLiteral("a")});
    }

    // The archive's folder does not exist, so the engine fails while writing the archive.
    void failedAddIsNeverSilent()
    {
        const QString src = folder(QStringLiteral("fail"));
        QVERIFY(writeFile(src + QStringLiteral("/Tornak.backup"), "x"));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        TZipArchiver z;
        Recorder r;
        r.attach(z);
        // The parent folders "no/hay" are never created.
        z.setZipFilename(path(QStringLiteral("no/hay/carpeta.slv")));
        z.FSpecArgs << src + QStringLiteral("/Tornak.backup");
        z.Add();
        QCOMPARE(z.SuccessCnt(), 0);
        // The box shows only the generic 10101 text, not the engine's own.
        QCOMPARE(fake.messages, QStringList{fallback(10101)});
        QVERIFY(z.ErrCode() != 0);
        // The engine's own text went to OnMessage only.
        QVERIFY(r.messages.size() >= 2);
        // The engine's report comes first, with its non-zero code, before the generic message.
        QVERIFY(r.messages.first().first != 0);
    }

    // Stored names that point outside the base folder, or to an absolute path, are expected not to
    // be written.
    void extractionStaysInItsFolder()
    {
        // Sits beside the evil folder, so "../a.txt" from evil/out would land in evil/a.txt.
        const QString archive = path(QStringLiteral("evil.zip"));
        {
            // Written through the engine from a folder layout, then renamed inside the directory.
            const QString src = folder(QStringLiteral("evil-src"));
            QVERIFY(writeFile(src + QStringLiteral("/aaaa.txt"), "fuera"));
            QVERIFY(writeFile(src + QStringLiteral("/bbbb.txt"), "absoluto"));
            QVERIFY(writeFile(src + QStringLiteral("/ok.txt"), "dentro"));
            sys::ZipJob job;
            job.archive = archive;
            job.specs = {src + QStringLiteral("/aaaa.txt"), src + QStringLiteral("/bbbb.txt"),
                         src + QStringLiteral("/ok.txt")};
            // zipExec is expected to return the number of files added.
            QCOMPARE(sys::zipEngine().zipExec(job, {}), 3);
            QByteArray bytes = readFile(archive);
            // Same lengths, so every offset stays right.
            bytes.replace("aaaa.txt", "../a.txt");
            bytes.replace("bbbb.txt", "/tmp/b.t");
            QVERIFY(writeFile(archive, bytes));
        }
        // Two levels deep, so "../" from out still lands inside the temporary folder.
        const QString out = folder(QStringLiteral("evil/out"));
        const QString before = QDir::currentPath();
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        TZipArchiver z;
        Recorder r;
        r.attach(z);
        z.setZipFilename(archive);
        QCOMPARE(z.Count(), 3);
        z.ExtrBaseDir = out;
        // Folder names are kept, so the "../" and "/" prefixes reach the path checks instead of
        // being dropped.
        z.ExtrOptions = ExtrDirNames | ExtrOverWrite;
        z.Extract();
        QDir::setCurrent(before);
        // Only ok.txt counts; the two escaping names are skipped.
        QCOMPARE(z.SuccessCnt(), 1);
        QVERIFY(!QFile::exists(path(QStringLiteral("evil/a.txt"))));
        // Writing to /tmp would leave a file outside the temporary folder; the test expects that
        // never to happen.
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/b.t")));
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("ok.txt")});
    }

    // A self-extracting archive: the stub, the 256-byte header, the archive with its offsets moved.
    void selfExtracting()
    {
        // Holds the stub, the source file and the resulting .exe, so the listing below can show
        // that nothing else was left there.
        const QString dir = folder(QStringLiteral("sfx"));
        // A 5000-byte stub that starts with the executable "MZ" mark, followed by seeded noise.
        const QByteArray stub = QByteArray("MZ") + noise(4998);
        QVERIFY(writeFile(dir + QStringLiteral("/ZIPSFX.BIN"), stub));
        const QByteArray data = noise(70000);
        QVERIFY(writeFile(dir + QStringLiteral("/Tornak.backup"), data));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        TZipArchiver z;
        z.HowToDelete = DeleteOpts::htdFinal;
        z.SFXPath = dir + QStringLiteral("/ZIPSFX.BIN");
        z.SFXCaption = QStringLiteral("Salva");
        z.SFXDefaultDir = QStringLiteral("C:\\Tornak");
        z.SFXOverWriteMode = OvrOpts::OvrAlways;
        z.SFXOptions = SFXCheckSize | SFXAutoRun;
        const QString exe = dir + QStringLiteral("/Salva.exe");
        // A name ending in .exe, together with SFXPath, makes Add write a self-extracting file.
        z.setZipFilename(exe);
        z.FSpecArgs << dir + QStringLiteral("/Tornak.backup");
        z.Add();
        QVERIFY2(fake.messages.isEmpty(), qPrintable(fake.messages.join(QLatin1Char('|'))));
        QCOMPARE(z.SuccessCnt(), 1);
        const QByteArray bytes = readFile(exe);
        QVERIFY(bytes.startsWith(stub));
        // After the 5000-byte stub, the header begins with these 7 bytes.
        QCOMPARE(bytes.mid(5000, 7), QByteArray("MPU\x48\x05\x09\x00", 7));
        // The caption "Salva" (5) and the folder "C:\Tornak" (9) follow directly, 14 bytes with no
        // separator.
        QCOMPARE(bytes.mid(5007, 14), QByteArray("SalvaC:\\Tornak"));
        // Zero fill: 7 + 14 + 235 = 256 header bytes, so the archive starts at 5000 + 256 = 5256.
        QCOMPARE(bytes.mid(5021, 235), QByteArray(235, '\0'));
        // The archive's offsets already count the stub and header, so DataBefore stays false.
        QCOMPARE(z.ZipSOC(), qint64(5256));
        QVERIFY(!z.DataBefore());
        // Only the three expected files remain, so no temporary file is left in the folder.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("Salva.exe"), QStringLiteral("Tornak.backup"), QStringLiteral("ZIPSFX.BIN")}));
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        if (!unzip.isEmpty())
            QCOMPARE(QProcess::execute(unzip, {QStringLiteral("-tqq"), exe}), 0);
        const QString out = folder(QStringLiteral("sfx-out"));
        const QString before = QDir::currentPath();
        z.FSpecArgs << QStringLiteral("Tornak.backup");
        z.ExtrBaseDir = out;
        z.Extract();
        QDir::setCurrent(before);
        QCOMPARE(readFile(out + QStringLiteral("/Tornak.backup")), data);

        // An existing plain archive turned into one: the .zip goes, the .exe takes its place.
        const QString plain = dir + QStringLiteral("/plano.zip");
        // plano.zip does not exist yet, so the next Add creates a plain archive for ConvertSFX to
        // turn into a self-extracting one.
        z.setZipFilename(plain);
        z.FSpecArgs << dir + QStringLiteral("/Tornak.backup");
        z.Add();
        // Returns 0 on success; the name moves to the .exe with the same base name.
        QCOMPARE(z.ConvertSFX(), 0);
        QCOMPARE(z.ZipFilename(), dir + QStringLiteral("/plano.exe"));
        QVERIFY(!QFile::exists(plain));
        // Same stub and same header texts as before, so the archive again starts at 5256.
        QCOMPARE(z.ZipSOC(), qint64(5256));
        QVERIFY(fake.messages.isEmpty());
    }

    void selfExtractingRefusals_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("stub");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<QString>("message");
        // ConvertSFX is expected to refuse an archive whose name does not end in .zip.
        QTest::newRow("not a .zip") << "otro.slv" << true << 5 << fallback(10803);
        QTest::newRow("no stub") << "plano.zip" << false << 5 << fallback(10802);
        // 250 characters of caption; the message adds the combined length of the three texts.
        QTest::newRow("texts too long") << "plano.zip" << true << 250
                                        << fallback(10801) + QStringLiteral("\nSFXCaption + SFXDefaultDir + SFXCommandLine = 250");
    }

    // Add runs first to make the archive; only ConvertSFX is expected to fail.
    void selfExtractingRefusals()
    {
        QFETCH(QString, archive);
        QFETCH(bool, stub);
        QFETCH(int, textLength);
        QFETCH(QString, message);
        const QString dir = folder(QStringLiteral("sfx-refused"));
        QVERIFY(writeFile(dir + QStringLiteral("/a.txt"), "a"));
        if (stub)
            QVERIFY(writeFile(dir + QStringLiteral("/ZIPSFX.BIN"), "stub"));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        TZipArchiver z;
        z.SFXPath = dir + QStringLiteral("/ZIPSFX.BIN");
        // The caption alone sets the text length; the default folder and command line stay empty.
        z.SFXCaption = QString(textLength, QLatin1Char('x'));
        z.setZipFilename(dir + QLatin1Char('/') + archive);
        z.FSpecArgs << dir + QStringLiteral("/a.txt");
        z.Add();
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir);   // the working folder is searched for the stub too
        const int result = z.ConvertSFX();
        QDir::setCurrent(before);
        // Any non-zero result counts as a refusal.
        QVERIFY(result != 0);
        QCOMPARE(fake.messages, QStringList{message});
        QVERIFY(!QFile::exists(dir + QStringLiteral("/plano.exe")));
    }

    // A set written as numbered files beside the archive, read and joined back.
    void splitSetJoinedBack()
    {
        // The archive name ends in digits, so volume numbers are appended after "Oficina_123".
        const QString dir = folder(QStringLiteral("set"));
        const QByteArray big = noise(250000);
        QVERIFY(writeFile(dir + QStringLiteral("/Tornak.backup"), big));
        QVERIFY(writeFile(dir + QStringLiteral("/leeme.txt"), "pequeño"));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        TZipArchiver z;
        Recorder r;
        r.attach(z);
        z.AddOptions = AddDiskSpan;
        // 100000-byte volumes for 250000 bytes of barely compressible noise plus a small file.
        z.MaxVolumeSize = 100000;
        z.Verbose = true;
        const QString archive = dir + QStringLiteral("/Oficina_123.zip");
        z.setZipFilename(archive);
        z.FSpecArgs << dir + QStringLiteral("/Tornak.backup") << dir + QStringLiteral("/leeme.txt");
        z.Add();
        QVERIFY2(fake.messages.isEmpty(), qPrintable(fake.messages.join(QLatin1Char('|'))));
        QCOMPARE(z.SuccessCnt(), 2);
        const QStringList volumes = QDir(dir).entryList({QStringLiteral("Oficina_123*")}, QDir::Files, QDir::Name);
        // Volumes are numbered 001 to 003 before the extension; the base name itself is not
        // written.
        QCOMPARE(volumes, (QStringList{QStringLiteral("Oficina_123001.zip"), QStringLiteral("Oficina_123002.zip"), QStringLiteral("Oficina_123003.zip")}));
        for (const QString &v : volumes)
            QVERIFY(QFileInfo(dir + QLatin1Char('/') + v).size() <= 100000);
        // The first volume begins with the 4-byte spanning marker "PK\x07\x08" and then a local
        // header.
        QVERIFY(readFile(dir + QStringLiteral("/Oficina_123001.zip")).startsWith(QByteArray("PK\x07\x08PK\x03\x04", 8)));
        // After Add the component points at the last volume, the one that holds the directory.
        QCOMPARE(z.ZipFilename(), dir + QStringLiteral("/Oficina_123003.zip"));
        QVERIFY(z.IsSpanned());
        // Disk numbers count from 0, so the third volume is disk 2.
        QCOMPARE(z.DiskNr(), 2);
        QCOMPARE(z.Count(), 2);
        QStringList texts;
        for (const auto &m : r.messages)
            texts << m.second;
        // Verbose makes the engine report its steps through OnMessage in English, starting with
        // the temporary file.
        QVERIFY(texts.first().startsWith(QStringLiteral("Temporary zipfile: ")));
        QVERIFY(texts.contains(QStringLiteral("Copying: Central directory")));

        // Read from any volume's name, joined and extracted.
        TZipArchiver other;
        // Opening the last volume by name is enough to find and join the others.
        other.setZipFilename(dir + QStringLiteral("/Oficina_123003.zip"));
        QCOMPARE(other.Count(), 2);
        const QString out = folder(QStringLiteral("set-out"));
        const QString before = QDir::currentPath();
        other.ExtrBaseDir = out;
        other.Extract();
        QDir::setCurrent(before);
        QCOMPARE(other.SuccessCnt(), 2);
        QCOMPARE(readFile(out + QStringLiteral("/Tornak.backup")), big);
        QCOMPARE(readFile(out + QStringLiteral("/leeme.txt")), QByteArray("pequeño"));
        QVERIFY(fake.messages.isEmpty());

        // Writing over an existing set asks first; No stops, unattended stops without asking.
        z.setZipFilename(archive);
        z.FSpecArgs << dir + QStringLiteral("/leeme.txt");
        fake.answers << false;
        z.Add();
        // Only the first volume is asked about, with the component's Spanish question; answering
        // No gives 11007.
        QCOMPARE(fake.questions, QStringList{QStringLiteral("¿Reemplazar el fichero anterior %1/Oficina_123001.zip?").arg(dir)});
        QCOMPARE(fake.messages, QStringList{fallback(11007)});
        QCOMPARE(z.SuccessCnt(), 0);
        fake.messages.clear();
        // Unattended refuses to overwrite without asking: 11025, and the question count stays 1.
        z.Unattended = true;
        z.FSpecArgs << dir + QStringLiteral("/leeme.txt");
        z.Add();
        QCOMPARE(z.SuccessCnt(), 0);
        QCOMPARE(z.ErrCode(), 11025);
        QCOMPARE(fake.questions.size(), 1);
        // Still exactly 100000 bytes, so the earlier volume was neither rewritten nor cut short.
        QCOMPARE(readFile(dir + QStringLiteral("/Oficina_123001.zip")).size(), 100000);   // untouched

        // Not enough room for a volume: asked, and No stops with nothing written.
        fake.messages.clear();
        fake.questions.clear();
        z.Unattended = false;
        // 2^60 bytes of required free space cannot be met, so the space question is always asked.
        z.MinFreeVolumeSize = qint64(1) << 60;
        const QString small = dir + QStringLiteral("/Poco.zip");
        z.setZipFilename(small);
        z.FSpecArgs << dir + QStringLiteral("/leeme.txt");
        fake.answers << false;
        z.Add();
        // Answering No stops before any volume is created.
        QCOMPARE(fake.questions, QStringList{QStringLiteral("Este disco no tiene espacio libre suficiente. ¿Intentarlo de nuevo?")});
        QCOMPARE(fake.messages, QStringList{fallback(11007)});
        QVERIFY(!QFile::exists(dir + QStringLiteral("/Poco001.zip")));

        // A missing volume is reported.
        QVERIFY(QFile::remove(dir + QStringLiteral("/Oficina_123002.zip")));
        // Opens the last volume, so the directory can still be read; only extraction needs the
        // removed middle volume.
        TZipArchiver broken;
        broken.setZipFilename(dir + QStringLiteral("/Oficina_123003.zip"));
        broken.FSpecArgs << QStringLiteral("Tornak.backup");
        broken.ExtrBaseDir = out;
        broken.Extract();
        QDir::setCurrent(before);
        QCOMPARE(broken.SuccessCnt(), 0);
        // The 11001 box goes through fake, which stays installed for the whole test.
        QVERIFY(fake.messages.contains(fallback(11001)));
    }
};

// Creates the application object and runs every private slot in order; the moc include supplies
// this file's Q_OBJECT code.
QTEST_MAIN(TstZipArchiver)
#include "tst_ziparchiver.moc"
