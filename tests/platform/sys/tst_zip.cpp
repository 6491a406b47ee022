#include "platform/sys/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace {

QByteArray binaryData(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator gen(20260305);
    for (int i = 0; i < size; ++i)
        data[i] = char(i < 256 ? i : int(gen.bounded(256))); // every byte value, then noise
    return data;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// An archive written straight through libzip, with member names of our choosing.
bool rawArchive(const QString &archive, const QList<QPair<QByteArray, QByteArray>> &members)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto &m : members) {
        zip_source_t *src = zip_source_buffer(z, m.second.constData(), zip_uint64_t(m.second.size()), 0);
        if (!src || zip_file_add(z, m.first.constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

} // namespace

class TstZip : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_dump;      // Datos/Salvas/Tornak.backup
    QByteArray m_data;

    QString path(const QString &name) const { return m_tmp.filePath(name); }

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
    }

    void roundTripOfABinaryFile()
    {
        const QString archive = path(QStringLiteral("Salva_Tornak_5_3_26_Oficina_3.slv"));
        qint64 lastDone = -1;
        sys::Zip::create(archive, {m_dump}, 9, [&](const QString &, qint64 done, qint64 size) {
            QCOMPARE(size, qint64(m_data.size()));
            lastDone = done;
        });
        QVERIFY(QFile::exists(archive));
        QCOMPARE(lastDone, qint64(m_data.size()));
        // Stored without its folder.
        QCOMPARE(sys::Zip::members(archive), QStringList{QStringLiteral("Tornak.backup")});

        const QString out = freshFolder(QStringLiteral("restaura"));
        qint64 extracted = 0;
        const QString written = sys::Zip::extract(archive, QStringLiteral("Tornak.backup"), out,
                                                  [&](const QString &member, qint64 done, qint64 size) {
                                                      QCOMPARE(member, QStringLiteral("Tornak.backup"));
                                                      QCOMPARE(size, qint64(m_data.size()));
                                                      extracted = done;
                                                  });
        QCOMPARE(written, QDir(out).filePath(QStringLiteral("Tornak.backup")));
        QCOMPARE(extracted, qint64(m_data.size()));
        QCOMPARE(readFile(written), m_data);
        QCOMPARE(entries(out), QStringList{QStringLiteral("Tornak.backup")});
    }

    void storedAndEmptyFilesRoundTrip()
    {
        const QString empty = path(QStringLiteral("vacio.txt"));
        QVERIFY(writeFile(empty, QByteArray()));
        const QString archive = path(QStringLiteral("dos.zip"));
        sys::Zip::create(archive, {m_dump, empty}, 0);
        QCOMPARE(sys::Zip::members(archive), (QStringList{QStringLiteral("Tornak.backup"), QStringLiteral("vacio.txt")}));
        const QString out = freshFolder(QStringLiteral("dos"));
        QCOMPARE(readFile(sys::Zip::extract(archive, QStringLiteral("vacio.txt"), out)), QByteArray());
        QCOMPARE(readFile(sys::Zip::extract(archive, QStringLiteral("Tornak.backup"), out)), m_data);
    }

    void creatingReplacesAnExistingFileWhole()
    {
        const QString archive = path(QStringLiteral("reemplazo.slv"));
        QVERIFY(writeFile(archive, "no es un archivo comprimido"));
        sys::Zip::create(archive, {m_dump});
        QCOMPARE(sys::Zip::members(archive), QStringList{QStringLiteral("Tornak.backup")});
        // An archive made again holds only the new files.
        const QString other = path(QStringLiteral("otro.txt"));
        QVERIFY(writeFile(other, "otro"));
        sys::Zip::create(archive, {other});
        QCOMPARE(sys::Zip::members(archive), QStringList{QStringLiteral("otro.txt")});
    }

    void badCreationLeavesTheOldArchive_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QStringList{path(QStringLiteral("no_existe.backup"))}
                                      << QStringLiteral("No existe el fichero");
        QTest::newRow("no files") << QStringList() << QStringLiteral("No se indicó ningún fichero");
        QTest::newRow("same name twice")
            << QStringList{path(QStringLiteral("Datos/Salvas/Tornak.backup")), path(QStringLiteral("Tornak.backup"))}
            << QStringLiteral("Hay dos ficheros con el nombre Tornak.backup");
    }

    void badCreationLeavesTheOldArchive()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, message);
        QVERIFY(writeFile(path(QStringLiteral("Tornak.backup")), "copia"));
        const QString archive = path(QStringLiteral("viejo.slv"));
        sys::Zip::create(archive, {m_dump});
        const QByteArray before = readFile(archive);
        try {
            sys::Zip::create(archive, files);
            QFAIL("no error");
        } catch (const sys::ZipError &e) {
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
        QCOMPARE(readFile(archive), before);
    }

    void damagedArchiveIsRefusedAndWritesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a zip") << "text" << QStringLiteral("no es un archivo comprimido válido o está dañado");
        QTest::newRow("empty file") << "empty" << QStringLiteral("no es un archivo comprimido válido o está dañado");
        QTest::newRow("cut in half") << "truncated" << QStringLiteral("no es un archivo comprimido válido o está dañado");
        QTest::newRow("damaged data") << "corrupt" << QStringLiteral("está dañado: no se pudo extraer Tornak.backup");
        QTest::newRow("missing archive") << "missing" << QStringLiteral("No existe el fichero");
    }

    void damagedArchiveIsRefusedAndWritesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString good = path(QStringLiteral("bueno.slv"));
        sys::Zip::create(good, {m_dump});
        QByteArray bytes = readFile(good);

        const QString archive = path(QStringLiteral("danado.slv"));
        QFile::remove(archive);
        if (kind == QLatin1String("text"))
            QVERIFY(writeFile(archive, "Salva_Tornak: esto no es un zip\n"));
        else if (kind == QLatin1String("empty"))
            QVERIFY(writeFile(archive, QByteArray()));
        else if (kind == QLatin1String("truncated"))
            QVERIFY(writeFile(archive, bytes.left(bytes.size() / 2)));
        else if (kind == QLatin1String("corrupt")) {
            for (int i = 0; i < 64; ++i) // well inside the member's compressed data
                bytes[bytes.size() / 2 + i] = char(~bytes[bytes.size() / 2 + i]);
            QVERIFY(writeFile(archive, bytes));
        }

        // The folder already holds a dump from before: it must survive the failed attempt.
        const QString out = freshFolder(QStringLiteral("Salvas"));
        const QString existing = QDir(out).filePath(QStringLiteral("Tornak.backup"));
        QVERIFY(writeFile(existing, "volcado anterior"));

        try {
            sys::Zip::extract(archive, QStringLiteral("Tornak.backup"), out);
            QFAIL("no error");
        } catch (const sys::ZipError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(readFile(existing), QByteArray("volcado anterior"));
        QCOMPARE(entries(out), QStringList{QStringLiteral("Tornak.backup")}); // no temporary left

        if (kind != QLatin1String("corrupt")) {
            QVERIFY_THROWS_EXCEPTION(sys::ZipError, sys::Zip::members(archive));
        }
    }

    void extractingOverAnExistingFileReplacesIt()
    {
        const QString archive = path(QStringLiteral("sobre.slv"));
        sys::Zip::create(archive, {m_dump});
        const QString out = freshFolder(QStringLiteral("sobre"));
        const QString target = QDir(out).filePath(QStringLiteral("Tornak.backup"));
        QVERIFY(writeFile(target, QByteArray(1000000, 'x'))); // longer than the new content
        sys::Zip::extract(archive, QStringLiteral("Tornak.backup"), out);
        QCOMPARE(readFile(target), m_data);
        QCOMPARE(entries(out), QStringList{QStringLiteral("Tornak.backup")});
    }

    void memberNotInTheArchive()
    {
        const QString archive = path(QStringLiteral("export.exp"));
        sys::Zip::create(archive, {m_dump});
        const QString out = freshFolder(QStringLiteral("vacia"));
        try {
            sys::Zip::extract(archive, QStringLiteral("Exportar.backup"), out);
            QFAIL("no error");
        } catch (const sys::ZipError &e) {
            QVERIFY2(e.message().contains(QLatin1String("no contiene el fichero Exportar.backup")),
                     qPrintable(e.message()));
        }
        QVERIFY(entries(out).isEmpty());
        QVERIFY_THROWS_EXCEPTION(sys::ZipError,
                                 sys::Zip::extract(archive, QStringLiteral("Tornak.backup"), path(QStringLiteral("no/hay"))));
    }

    void memberFoldersNeverLeaveTheTargetFolder()
    {
        const QString archive = path(QStringLiteral("rutas.zip"));
        QVERIFY(rawArchive(archive, {{"../../fuera.backup", "fuera"}, {"Datos/Salvas/Tornak.backup", "dentro"}}));
        const QString out = freshFolder(QStringLiteral("destino/interna"));
        QCOMPARE(sys::Zip::extract(archive, QStringLiteral("../../fuera.backup"), out),
                 QDir(out).filePath(QStringLiteral("fuera.backup")));
        QCOMPARE(sys::Zip::extract(archive, QStringLiteral("Datos/Salvas/Tornak.backup"), out),
                 QDir(out).filePath(QStringLiteral("Tornak.backup")));
        QCOMPARE(entries(out), (QStringList{QStringLiteral("fuera.backup"), QStringLiteral("Tornak.backup")}));
        QVERIFY(!QFile::exists(path(QStringLiteral("fuera.backup"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("destino/fuera.backup"))));
    }

    void namesWithAccentsSurvive()
    {
        const QString file = path(QStringLiteral("Año_Señal.txt"));
        QVERIFY(writeFile(file, "ñ"));
        const QString archive = path(QStringLiteral("acentos.zip"));
        sys::Zip::create(archive, {file});
        QCOMPARE(sys::Zip::members(archive), QStringList{QStringLiteral("Año_Señal.txt")});
        const QString out = freshFolder(QStringLiteral("acentos"));
        QCOMPARE(readFile(sys::Zip::extract(archive, QStringLiteral("Año_Señal.txt"), out)), QByteArray("ñ"));
    }
};

QTEST_GUILESS_MAIN(TstZip)
#include "tst_zip.moc"
