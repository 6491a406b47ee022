/*
 * Exercises the zip engine end to end on files in a temporary folder: archives packed with zipExec
 * are unpacked with unzipExec, and the tests check the extracted bytes, the returned count and the
 * reported errors. initTestCase builds the shared fixtures first: a 300000-byte dump, an archive
 * holding it, and a small archive standing for kGiB of zeros. Later slots read these and rewrite
 * their bytes into damaged or hostile archives. Every unpack goes through the local unpack helper,
 * which folds the engine's events into an Outcome. Some unpacks run while a sys::ScopedFreeSpace
 * built with a chosen byte count is alive.
 */
#include "platform/sys/zipengine.h"
#include "ziptestfiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// 2^30 = 1073741824 bytes: the bomb's content size, and the unit from which the free-space rows
// derive their thresholds.
constexpr qint64 kGiB = qint64(1) << 30;

// The first 256 bytes are 0..255 in order, so every byte value occurs; the rest come from the
// generator. A size under 256 gives only the prefix 0..size-1.
QByteArray binaryData(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    // A fixed seed gives the same noise on every run, so a failing row reproduces byte for byte.
    QRandomGenerator gen(20260305);
    for (int i = 0; i < size; ++i)
        data[i] = char(i < 256 ? i : int(gen.bounded(256))); // every byte value, then noise
    return data;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // Succeeds only if the file opens and every byte is written; a short write counts as failure.
    // WriteOnly truncates an existing file, so each refusal row's hostil.slv replaces the previous
    // row's.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, which callers test with isEmpty instead
    // of getting an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entries(const QString &folder)
{
    // Hidden files are listed too, but not . and .., so a leftover temporary file shows up in the
    // comparisons even when its name starts with a dot.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// What the engine reported while unpacking.
struct Outcome
{
    // The engine's return value; the tests expect 1 for a one-member archive and 0 when it
    // refuses.
    int count = 0;
    QStringList errors;     // messages with an error code
    // Sum of every Progress event's size. On success it must equal the payload length; on refusal
    // it is bounded by the row's atMost.
    qint64 unpacked = 0;    // bytes reported as extracted
};

// Unpacks with overwrite on, so a refusal cannot come from the file already in the folder. Only
// Message events with a nonzero code count as errors; other messages are ignored.
Outcome unpack(const QString &archive, const QString &folder)
{
    sys::UnzipJob job;
    job.archive = archive;
    job.baseDir = folder;
    job.overwrite = true;
    Outcome o;
    o.count = sys::zipEngine().unzipExec(job, [&](const sys::ZipEvent &e) {
        if (e.action == sys::ZipEvent::Message && e.errorCode != 0)
            o.errors << e.text;
        if (e.action == sys::ZipEvent::Progress)
            o.unpacked += e.size;
        return false;
    });
    return o;
}

// Packs the listed files at the given level (0 for the stored row, 9 otherwise) with no event
// callback. It returns zipExec's result, which the tests expect to be 1 for one file.
int pack(const QString &archive, const QStringList &files, int level = 9)
{
    sys::ZipJob job;
    job.archive = archive;
    job.specs = files;
    job.level = level;
    return sys::zipEngine().zipExec(job, {});
}

} // namespace

// Fixtures live in m_tmp for the whole run. initTestCase must run first, because the slots use
// m_archive and m_bomb.
class TstZip : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_dump;      // Datos/Salvas/Tornak.backup
    QByteArray m_data;
    QString m_archive;   // holds m_dump
    QString m_bomb;      // 1 GiB of zeros in 1 MB

    // Only builds an absolute path inside the temporary directory; nothing is created.
    QString path(const QString &name) const { return m_tmp.filePath(name); }

    // Removes and recreates the folder so each row starts empty. Returns the path with no trailing
    // slash, which callers extend with '/'.
    QString freshFolder(const QString &name) const
    {
        QDir(path(name)).removeRecursively();
        QDir().mkpath(path(name));
        return path(name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        QVERIFY(QDir().mkpath(path(QStringLiteral("Datos/Salvas"))));
        m_dump = path(QStringLiteral("Datos/Salvas/Tornak.backup"));
        m_data = binaryData(300000);
        QVERIFY(writeFile(m_dump, m_data));
        m_archive = path(QStringLiteral("Salva_Tornak_5_3_26_Oficina_3.slv"));
        // One spec gives one member, so pack must report 1.
        QCOMPARE(pack(m_archive, {m_dump}), 1);
        m_bomb = path(QStringLiteral("bomba.slv"));
        // The size check below requires the bomb to stay under 2 MiB on disk while holding kGiB of
        // content.
        QVERIFY(testzip::zeros(m_bomb, "Tornak.backup", kGiB));
        QVERIFY(QFileInfo(m_bomb).size() < 2 * 1024 * 1024);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("level");
        // The rows cover a deflated and a stored member, a zero-byte file and a non-ASCII file
        // name.
        QTest::newRow("deflated") << "Tornak.backup" << binaryData(300000) << 9;
        QTest::newRow("stored") << "Tornak.backup" << binaryData(70000) << 0;
        // A zero-length member must still extract as a file and report zero unpacked bytes.
        QTest::newRow("empty") << "vacio.txt" << QByteArray() << 9;
        QTest::newRow("accents in the name") << "Año_Señal.txt" << QByteArray("ñ") << 9;
    }

    // Packs one file and unpacks it into an empty folder. Requires no errors, a count of 1,
    // Progress sizes summing to the file length, exactly that one entry, and identical bytes.
    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(int, level);
        const QString source = freshFolder(QStringLiteral("fuente")) + QLatin1Char('/') + name;
        QVERIFY(writeFile(source, data));
        const QString archive = path(QStringLiteral("ida-y-vuelta.zip"));
        // Each row packs into a new file, not into the archive left by the previous row.
        QFile::remove(archive);
        QCOMPARE(pack(archive, {source}, level), 1);
        const QString out = freshFolder(QStringLiteral("vuelta"));
        const Outcome o = unpack(archive, out);
        QCOMPARE(o.errors, QStringList());
        QCOMPARE(o.count, 1);
        QCOMPARE(o.unpacked, qint64(data.size()));
        QCOMPARE(entries(out), QStringList{name});
        QCOMPARE(readFile(out + QLatin1Char('/') + name), data);
    }

    // A refused archive writes nothing: the dump already in the folder stays as it was, and no
    // temporary file is left. A lying or oversized member never fills the disk.
    void refusedArchivesWriteNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("freeSpace");   // -1: the disk's own
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("atMost");      // bytes that may be unpacked before the refusal
        QTest::newRow("not a zip") << "text" << qint64(-1) << "No es un archivo comprimido." << qint64(0);
        QTest::newRow("cut in half") << "truncated" << qint64(-1) << "No es un archivo comprimido." << qint64(0);
        // Only the member name and a colon are matched, so any wording after them passes. Up to
        // the whole 300000 bytes may be reported before the damage is found.
        QTest::newRow("damaged data") << "corrupt" << qint64(-1) << "Tornak.backup: " << qint64(300000);
        QTest::newRow("size overstated") << "overstated" << qint64(-1) << "Tamaño incorrecto: Tornak.backup"
                                         << qint64(300000);
        // The archive declares 1000 bytes for a member holding kGiB, so at most 1000 bytes may be
        // reported before the refusal.
        QTest::newRow("size understated, 1 GiB behind 1000 bytes")
            << "understated" << qint64(-1)
            << "Tornak.backup es mayor de lo que declara el archivo comprimido (1000 bytes): no se extrae." << qint64(1000);
        // The margin is 5 % of the member: 1024 MiB / 20 = 51.2 MiB, so about 1075.2 MiB must be
        // free. 512 MiB falls short of the member alone.
        QTest::newRow("bomb of 1 GiB, 512 MB free")
            << "bomb" << qint64(512) * 1024 * 1024
            << "No hay espacio en el disco para extraer Tornak.backup: hacen falta 1024,0 MB y 51,2 MB de margen, y "
               "quedan 512,0 MB libres."
            << qint64(0);
        // kGiB - 1 bytes is 1023.999… MiB, printed as 1023,9, not rounded to 1024,0. The next row,
        // kGiB + kGiB/20 - 1 = 1127428914 bytes, prints as 1075,1 and is one byte short.
        QTest::newRow("bomb of 1 GiB, 1 GiB less one byte free")
            << "bomb" << kGiB - 1
            << "No hay espacio en el disco para extraer Tornak.backup: hacen falta 1024,0 MB y 51,2 MB de margen, y "
               "quedan 1023,9 MB libres."
            << qint64(0);
        // It fits, but would leave the disk all but full: 5 % of it stays free.
        QTest::newRow("bomb of 1 GiB, one byte short of its margin")
            << "bomb" << kGiB + kGiB / 20 - 1
            << "No hay espacio en el disco para extraer Tornak.backup: hacen falta 1024,0 MB y 51,2 MB de margen, y "
               "quedan 1075,1 MB libres."
            << qint64(0);
        // A small member keeps 16 MB free: 63 MB on a 64 MB disk do not go.
        QTest::newRow("63 MB, 64 MB free")
            << "63 MB" << qint64(64) * 1024 * 1024
            << "No hay espacio en el disco para extraer Tornak.backup: hacen falta 63,0 MB y 16,0 MB de margen, y "
               "quedan 64,0 MB libres."
            << qint64(0);
        // In all three rows two members end at one target: equal names, names differing only in
        // case, and a foldered name beside the bare name. Each row expects the same message.
        QTest::newRow("two members of one name")
            << "twins" << qint64(-1)
            << "El archivo comprimido tiene más de un miembro que se extrae como Tornak.backup: no se extrae nada."
            << qint64(0);
        QTest::newRow("two members, names told apart by case only")
            << "case" << qint64(-1)
            << "El archivo comprimido tiene más de un miembro que se extrae como Tornak.backup: no se extrae nada."
            << qint64(0);
        QTest::newRow("one name in two folders")
            << "two folders" << qint64(-1)
            << "El archivo comprimido tiene más de un miembro que se extrae como Tornak.backup: no se extrae nada."
            << qint64(0);
    }

    // Starts from the good archive's bytes and rewrites them by kind, then writes hostil.slv,
    // seeds the folder with a Tornak.backup of known text, and unpacks. Requires count 0, exactly
    // one error containing the message, at most atMost unpacked bytes, the seed unchanged and no
    // other entry.
    void refusedArchivesWriteNothing()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, freeSpace);
        QFETCH(QString, message);
        QFETCH(qint64, atMost);
        QByteArray bytes = readFile(m_archive);
        // Position of the last ZIP central-directory header signature. With one member, the local
        // header and data come before it, so half this offset lands in the compressed data.
        const int central = int(bytes.lastIndexOf(QByteArray("PK\x01\x02", 4)));
        QVERIFY(central > 0);
        if (kind == QLatin1String("text"))
            bytes = "Salva_Tornak: esto no es un zip\n";
        else if (kind == QLatin1String("truncated"))
            bytes.truncate(bytes.size() / 2);
        else if (kind == QLatin1String("corrupt"))
            for (int i = 0; i < 64; ++i) // well inside the member's compressed data
                bytes[central / 2 + i] = char(~bytes[central / 2 + i]);
        else if (kind == QLatin1String("overstated"))
            bytes = testzip::understated(bytes, 400000);
        else if (kind == QLatin1String("understated"))
            bytes = testzip::understated(readFile(m_bomb), 1000);
        else if (kind == QLatin1String("bomb"))
            bytes = readFile(m_bomb);
        else if (kind == QLatin1String("63 MB")) {
            // Built for this row alone. 63 MiB plus the 16 MiB small-member margin makes 79 MiB
            // needed, against 64 MiB free.
            QVERIFY(testzip::zeros(path(QStringLiteral("63.zip")), "Tornak.backup", qint64(63) * 1024 * 1024));
            bytes = readFile(path(QStringLiteral("63.zip")));
        } else if (kind == QLatin1String("twins") || kind == QLatin1String("two folders")
                   || kind == QLatin1String("case")) {
            const QString twins = path(QStringLiteral("gemelos.zip"));
            // The first member's name depends on the kind; the second is always Tornak.backup.
            const QByteArray first = kind == QLatin1String("twins") ? "Tornak.backup"
                                     : kind == QLatin1String("case") ? "TORNAK.BACKUP"
                                                                     : "viejo/Tornak.backup";
            QVERIFY(testzip::twoMembers(twins, first, "primero", "Tornak.backup", "segundo"));
            bytes = readFile(twins);
        }
        // Guards against a failed read leaving nothing to write.
        QVERIFY(!bytes.isEmpty());
        const QString archive = path(QStringLiteral("hostil.slv"));
        QVERIFY(writeFile(archive, bytes));

        const QString out = freshFolder(QStringLiteral("Salvas"));
        const QString existing = QDir(out).filePath(QStringLiteral("Tornak.backup"));
        // Known content that a refused unpack may neither overwrite nor delete, even with
        // overwrite on.
        QVERIFY(writeFile(existing, "volcado anterior"));
        std::unique_ptr<sys::ScopedFreeSpace> disk;
        // Only rows with a nonnegative freeSpace create a ScopedFreeSpace. It lives until the slot
        // ends, so it covers the unpack.
        if (freeSpace >= 0)
            disk = std::make_unique<sys::ScopedFreeSpace>(freeSpace);
        const Outcome o = unpack(archive, out);
        QCOMPARE(o.count, 0);
        QCOMPARE(o.errors.size(), 1);
        // contains, not equality, so the message may carry more text; on failure the actual
        // message is printed.
        QVERIFY2(o.errors.at(0).contains(message), qPrintable(o.errors.at(0)));
        QVERIFY2(o.unpacked <= atMost, qPrintable(QString::number(o.unpacked)));
        QCOMPARE(readFile(existing), QByteArray("volcado anterior"));
        // Only the seeded file may remain; a partial or temporary file left behind would add an
        // entry.
        QCOMPARE(entries(out), QStringList{QStringLiteral("Tornak.backup")});
    }

    // Free space is asked of the folder's own file system, also before the folder is made: a folder
    // is never taken for a full disk because no mount is known for it.
    void freeSpaceOfAFolder()
    {
        const qint64 here = sys::freeSpace(m_tmp.path());
        const qint64 toBe = sys::freeSpace(m_tmp.path() + QStringLiteral("/aun/no/existe"));
        QVERIFY(here > 0);
        // The two readings are taken moments apart, so other writes may move them; 64 MiB of slack
        // allows for that.
        QVERIFY2(toBe > 0 && qAbs(toBe - here) < 64 * 1024 * 1024, qPrintable(QStringLiteral("%1 %2").arg(here).arg(toBe)));
    }

    void bombWithRoomEnoughIsExtracted()
    {
        const QString out = freshFolder(QStringLiteral("sitio"));
        // Exactly kGiB + kGiB/20 bytes is enough, while one byte fewer is refused above, so
        // meeting the size plus margin exactly is accepted.
        const sys::ScopedFreeSpace disk(kGiB + kGiB / 20);
        const Outcome o = unpack(m_bomb, out);
        QCOMPARE(o.errors, QStringList());
        QCOMPARE(o.count, 1);
        QCOMPARE(QFileInfo(out + QStringLiteral("/Tornak.backup")).size(), kGiB);
        // Removes the 1 GiB file so it does not fill the temporary disk for the rest of the run.
        QDir(out).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(TstZip)
#include "tst_zip.moc"
