/*
 * Tests the office database backup and restore: default archive names, progress-bar scaling, the
 * dump-zip-restore round trip, the replace and cancel prompts, two clerks on one folder, failures,
 * foreign or hostile archives, a killed restore, archives over 4 GiB, and a server stopping
 * mid-restore. Each test swaps the program's dialogs for FakePrompts through ScopedPrompts. It
 * queues answers and file names, then checks the messages, questions and file requests that were
 * recorded. Contract data is compared through an md5 over the whole table, and audit rows are
 * counted by action. With one of three mode flags, the same executable runs as a clerk's second
 * program instead of running the tests. The tests share one database, office folder and working
 * folder, and init removes tools that earlier tests left behind.
 */
#include "backup/salvar.h"
#include "backup/tfrmsalvar.h"
#include "childmain.h"
#include "data/datos.h"
#include "fakeprompts.h"
#include "platform/db/connection.h"
#include "platform/sys/zipengine.h"
#include "testconn.h"
#include "testdb.h"
#include "ziptestfiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

#include <csignal>
#include <cstdio>
#include <sys/types.h>

using namespace backup;

namespace {

// Trigger names sorted and comma-joined, the same form disparadores() returns; tests compare
// against it after restores to show that no audit trigger was lost or doubled.
const QString kDisparadores = QStringLiteral("del_user,ins_bitacora,ins_user,ins_usuario_bitacora,mod_user");

// Expected messages are built from the archiver's own text for a message id, so a test follows its
// wording rather than copying it.
QString zipTexto(int id) { return TZipArchiver::MessageText(id); }

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // Success needs both the open and a full write; a short write counts as failure, so a QVERIFY
    // on it catches a partly written tool script or archive.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // Returns an empty array both for a missing file and for an empty one, so callers that check
    // contents cannot tell the two apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A new archive holding just `file`.
bool pack(const QString &archive, const QString &file)
{
    QFile::remove(archive);
    sys::ZipJob job;
    job.archive = archive;
    job.specs = {file};
    // Only a return of 1 from the engine counts as success here; any other value makes pack and
    // unpack report false.
    return sys::zipEngine().zipExec(job, {}) == 1;
}

bool unpack(const QString &archive, const QString &folder)
{
    sys::UnzipJob job;
    job.archive = archive;
    job.baseDir = folder;
    // Overwriting lets an unpack into a folder that already holds a file of the same name replace
    // it, as the stale-dump failure case needs when it unpacks into Datos/Salvas.
    job.overwrite = true;
    return sys::zipEngine().unzipExec(job, {}) == 1;
}

// The test program doubles as a clerk's program on the same office folder, run with a mode and
// "PROGRAMA BASE ARCHIVO": "--restaura" restores the archive over the database (a program to kill
// half-way); "--salvaEnTurno" and "--restauraEnTurno" back up into or restore from it, holding in
// the archive dialog from when they write ARCHIVO.dialogo until ARCHIVO.sigue exists. It prints what
// it was told, one line each, and ends with 0 when that was "Proceso terminado.".
int clerkEnHijo(char *argv[])
{
    // argv[1] is the mode, argv[2] the office folder, argv[3] the database name and argv[4] the
    // archive. Only --salvaEnTurno backs up; both other modes restore, and only the two "EnTurno"
    // modes wait in the dialog.
    const bool salva = qstrcmp(argv[1], "--salvaEnTurno") == 0;
    const bool espera = salva || qstrcmp(argv[1], "--restauraEnTurno") == 0;
    testdb::Params p = testdb::server();
    // The child connects to the parent's server but to the database it is named, so both processes
    // work on the same office data.
    p.database = QString::fromLocal8Bit(argv[3]);
    db::Connection conec;
    testdb::configure(conec, p);
    Entorno e;
    e.conec = &conec;
    e.idOficina = QStringLiteral("3");
    e.carpeta = QString::fromLocal8Bit(argv[2]);
    e.herramientas = e.carpeta;   // the stand-in tools are written there too
    const QString archivo = QString::fromLocal8Bit(argv[4]);
    testdb::FakePrompts fake;
    sys::ScopedPrompts guard(fake);
    // One Yes is queued for the restore's confirmation question; the backup modes ask none unless
    // the archive already exists.
    fake.answers << true;
    // The file chooser is where the child pauses. It writes ARCHIVO.dialogo to say it is held,
    // then polls for ARCHIVO.sigue up to 2400 times 50 ms, 120 s in all, and returns the archive
    // name whether or not the file appeared.
    fake.choose = [&](sys::FileRequest &) {
        if (espera) {
            writeFile(archivo + QStringLiteral(".dialogo"), "");
            for (int i = 0; i < 2400 && !QFile::exists(archivo + QStringLiteral(".sigue")); ++i)
                QThread::msleep(50);
        }
        return archivo;
    };
    if (salva)
        AccSalvar(e);
    else
        AccRestaurar(e, {});
    // Every message is printed and flushed before exit, so the parent can show what the clerk was
    // told when its exit code is not 0.
    for (const QString &m : std::as_const(fake.messages))
        std::printf("%s\n", qUtf8Printable(m));
    std::fflush(stdout);
    // Exit 0 needs exactly one message, the finished one; an extra message, a different one or
    // none gives 1.
    return fake.messages == QStringList{QStringLiteral("Proceso terminado.")} ? 0 : 1;
}

} // namespace

// Fixture for all tests. It keeps two databases (db_ for the office demo, io_ for the export one),
// a temporary root holding the office folder and the working folder, and one connection that every
// Entorno points at. Test functions run in declaration order and share this state, so later tests
// see the audit rows and files that earlier ones left.
class TstSalvar : public QObject
{
    Q_OBJECT

    testdb::Params db_, io_;
    // Every folder and archive the tests make lives under this directory, which QTemporaryDir
    // deletes when the fixture is destroyed.
    QTemporaryDir tmp_;
    QString programa_;
    QString inicial_;   // working folder of the test
    // Its address goes into each Entorno. Tests check that it is still open after backups and
    // restores, including ones where other sessions were terminated.
    db::Connection conec_;

    // Each call builds a fresh environment over the shared connection. Office id 3 is what the
    // expected default names in backupAndRestore assume. Because the tools folder is the office
    // folder, a pg_dump or pg_restore script written into programa_ by a test is the one that
    // runs.
    Entorno entorno()
    {
        Entorno e;
        e.conec = &conec_;
        e.idOficina = QStringLiteral("3");
        e.carpeta = programa_;
        e.herramientas = e.carpeta;   // the stand-in tools are written there too
        return e;
    }
    // What backups and restores leave in Datos/Salvas: their runs' folders and dumps.
    QStringList restos() const { return enSalvas().filter(QRegularExpression(QStringLiteral("^(Tornak|salva-)"))); }
    // The state a restore must bring back or leave alone.
    QString estado() const
    {
        // Rows are aggregated in contract order, so the hash is the same for the same data and
        // changes when any column of any contract changes.
        return testdb::value(db_, QStringLiteral("select md5(string_agg(c::text, ',' order by contrato)) from contrato c"));
    }
    int filas(const QString &accion) const
    {
        // The action is pasted into the SQL literal; callers only pass the two fixed actions Salva
        // and Restaura.
        return testdb::value(db_, QStringLiteral("select count(*) from usuario_bitacora where accion = '%1'").arg(accion))
            .toInt();
    }
    // The audit triggers of the users' table, the audit log and its feed.
    QString disparadores() const
    {
        // Only user-defined triggers of the three audit tables are listed, sorted by name, in the
        // format kDisparadores uses.
        return testdb::value(db_, QStringLiteral("select string_agg(tgname, ',' order by tgname) from pg_trigger "
                                                 "where not tgisinternal and tgrelid in "
                                                 "('usuario'::regclass, 'usuario_bitacora'::regclass, 'bitacora'::regclass)"));
    }
    // True only when the set matches exactly, so both a missing and an extra audit trigger fail
    // the check.
    bool disparadorBitacora() const { return disparadores() == kDisparadores; }
    QStringList tablas() const
    {
        // Compared before and after a refused restore to show that no table was created or
        // dropped.
        return testdb::column(db_, QStringLiteral("select tablename from pg_tables where schemaname = 'public' order by 1"));
    }
    QStringList enSalvas() const
    {
        // Hidden entries are listed too, so a hidden leftover of a run would still fail the
        // emptiness checks.
        QStringList e = QDir(programa_ + QStringLiteral("/Datos/Salvas")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // With the folder's own turn file removed, an idle Datos/Salvas lists nothing, and after a
        // finished restore it lists only restaura.txt.
        e.removeAll(QStringLiteral(".salvas"));   // the folder's turn
        return e;
    }
    // A backup archive made by the program.
    QString salva(const QString &nombre)
    {
        // Helper that makes an archive through the normal backup action, with its file name
        // answered through the fake dialog. It returns an empty path when the run did not end with
        // the single finished message, and callers verify that.
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        const QString archivo = tmp_.filePath(nombre);
        fake.files << archivo;
        AccSalvar(entorno());
        return fake.messages == QStringList{QStringLiteral("Proceso terminado.")} ? archivo : QString();
    }

private slots:
    // Runs once before all tests. It creates both databases, the office folder and the working
    // folder, and makes the working folder current, so tests can check that no operation leaves it
    // changed.
    void initTestCase()
    {
        QVERIFY(tmp_.isValid());
        // Both databases are created fresh under their own names, so data from earlier runs of the
        // suite does not carry over.
        db_ = testdb::freshDemo(QStringLiteral("tst_salvar"));
        io_ = testdb::freshExportar(QStringLiteral("tst_salvar_io"));
        testdb::configure(conec_, db_);
        programa_ = tmp_.filePath(QStringLiteral("programa"));
        QVERIFY(QDir().mkpath(programa_));
        inicial_ = tmp_.filePath(QStringLiteral("trabajo"));
        QVERIFY(QDir().mkpath(inicial_));
        QDir::setCurrent(inicial_);
        // The users' audit as the schema script installs it: its functions are in every dump, its
        // table in none.
        testdb::exec(db_, QStringLiteral(
                              "CREATE TRIGGER del_user AFTER DELETE ON usuario FOR EACH ROW EXECUTE PROCEDURE bit_user_del();"
                              "CREATE TRIGGER ins_user BEFORE INSERT ON usuario FOR EACH ROW EXECUTE PROCEDURE bit_user_ins();"
                              "CREATE TRIGGER mod_user BEFORE UPDATE ON usuario FOR EACH ROW EXECUTE PROCEDURE bit_user_mod();"));
        // Every later check of the triggers compares against this starting set.
        QCOMPARE(disparadores(), kDisparadores);
    }

    // Runs before each test and each data row. It removes tool scripts planted by earlier tests so
    // the default tools run again. restaura.txt goes too, because several tests expect it to be
    // the only entry after a restore.
    void init()
    {
        QDir::setCurrent(inicial_);
        QFile::remove(programa_ + QStringLiteral("/pg_dump"));
        QFile::remove(programa_ + QStringLiteral("/pg_restore"));
        QFile::remove(programa_ + QStringLiteral("/Datos/Salvas/restaura.txt"));
    }

    // Rows pin the name format. For 5 March 2026 and office 3, a backup is
    // Salva_<base>_5_3_26_Oficina_3: day and month unpadded, then a two-digit year, where 2009
    // keeps its leading zero as 09. Export names put the office before the date.
    void defaultNames_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QDate>("fecha");
        QTest::addColumn<QString>("oficina");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("backup") << int(Salva) << QDate(2026, 3, 5) << "3" << "Salva_Tornak_5_3_26_Oficina_3";
        QTest::newRow("backup new year") << int(Salva) << QDate(2027, 1, 1) << "12" << "Salva_Tornak_1_1_27_Oficina_12";
        QTest::newRow("backup 2009") << int(Salva) << QDate(2009, 12, 31) << "1" << "Salva_Tornak_31_12_09_Oficina_1";
        QTest::newRow("folio") << int(ExportarFoliar) << QDate(2026, 3, 5) << "3" << "Datos_paraFoliar_Oficina3_5_3_26";
        QTest::newRow("consolidated") << int(ExportarConsolidado) << QDate(2026, 11, 25) << "7"
                                      << "Datos_Consolidados_Oficina7_25_11_26";
        QTest::newRow("all") << int(ExportarTodo) << QDate(2026, 3, 5) << "3"
                             << "Datos_paraFoliarYConsolidados_Oficina3_5_3_26";
    }

    void defaultNames()
    {
        QFETCH(int, modo);
        QFETCH(QDate, fecha);
        QFETCH(QString, oficina);
        QFETCH(QString, nombre);
        // Salva is not an export mode, so it goes through NombreSalva; the other modes are
        // narrowed to quint8 for NombreExportacion.
        QCOMPARE(modo == Salva ? NombreSalva(QStringLiteral("Tornak"), fecha, oficina)
                               : NombreExportacion(quint8(modo), fecha, oficina),
                 nombre);
    }

    // A tool left in the office folder, which clerks share, is never run: the program's own or
    // PostgreSQL's is.
    void toolsAreTheProgramsNotTheOffices()
    {
        const QString planted = programa_ + QStringLiteral("/pg_dump");
        // The planted script only exits 1, so any backup that ran it would fail.
        QVERIFY(writeFile(planted, "#!/bin/sh\nexit 1\n"));
        QVERIFY(QFile::setPermissions(planted, QFile::permissions(planted) | QFile::ExeOwner));
        Entorno e;
        e.carpeta = programa_;
        // An Entorno without herramientas set looks for tools beside the test executable, not in
        // the office folder.
        QCOMPARE(e.carpetaHerramientas(), QCoreApplication::applicationDirPath());
        QCOMPARE(Herramienta(e.carpetaHerramientas(), false), QStringLiteral("/usr/lib/postgresql/15/bin/pg_dump"));
        // The resolver itself would pick the planted file when pointed at the office folder, so
        // keeping it unused depends on the backup asking carpetaHerramientas.
        QCOMPARE(Herramienta(e.carpetaOficina(), false), QFileInfo(planted).absoluteFilePath());
    }

    // A run's own folder that cannot be made is told in Spanish, in the clerk's window.
    void runFolderRefusedInSpanish()
    {
        const QString fichero = tmp_.filePath(QStringLiteral("no-es-carpeta"));
        QVERIFY(writeFile(fichero, "x"));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        // The path goes through a regular file, so the run folder cannot be made. The call returns
        // an object that reports it is not valid, and the reason reaches the user through the
        // prompts.
        QVERIFY(!CarpetaDeTurno(fichero + QStringLiteral("/Salvas"), QStringLiteral("salva"), nullptr)->isValid());
        QCOMPARE(fake.messages.size(), 1);
        QVERIFY2(fake.messages.first().contains(QStringLiteral("una parte de la ruta no es una carpeta")),
                 qPrintable(fake.messages.first()));
        QVERIFY(QFile::remove(fichero));
    }

    // Rows give a file size, a number of 32768-byte updates, and the expected range and values.
    // 1,000,000 bytes gives a maximum of 30. 29 updates (950,272 bytes) already reach 30, and 31
    // updates (1,015,808 bytes) also end at 30. 65,536 bytes is two updates with a maximum of 2.
    void progressBar_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("updates");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("atStart");
        QTest::addColumn<int>("atEnd");
        QTest::newRow("10,000 bytes") << qint64(10000) << 1 << 2 << 2 << 2;
        QTest::newRow("1,000,000 bytes") << qint64(1000000) << 31 << 30 << 1 << 30;
        QTest::newRow("29 steps fill it") << qint64(1000000) << 29 << 30 << 1 << 30;
        QTest::newRow("65,536 bytes") << qint64(65536) << 2 << 2 << 1 << 2;
    }

    void progressBar()
    {
        QFETCH(qint64, size);
        QFETCH(int, updates);
        QFETCH(int, maximum);
        QFETCH(int, atStart);
        QFETCH(int, atEnd);
        TfrmSalvar w(entorno());
        // NewFile with the size sets the bar's range and starting value; the following updates and
        // EndOfBatch move it.
        w.ZipDataProgress(w.ZipData, ProgressType::NewFile, QStringLiteral("Tornak.backup"), size);
        QCOMPARE(w.Indicador->minimum(), 1);
        QCOMPARE(w.Indicador->maximum(), maximum);
        QCOMPARE(w.Indicador->value(), atStart);
        for (int i = 0; i < updates; ++i)
            w.ZipDataProgress(w.ZipData, ProgressType::ProgressUpdate, QString(), 32768);
        w.ZipDataProgress(w.ZipData, ProgressType::EndOfBatch, QString(), 0);
        QCOMPARE(w.Indicador->value(), atEnd);
    }

    // Backup, change a contract, add a user, restore: the contract is back, the user stays.
    void backupAndRestore()
    {
        // The contract hash, taken before the backup, is what the restore must bring back.
        const QString antes = estado();
        const int salvas = filas(QStringLiteral("Salva"));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        const QString archivo = tmp_.filePath(QStringLiteral("ida y vuelta.slv"));
        // The queued name has no extension, yet the archive is expected at the .slv path, so the
        // suffix is added through the request's defaultSuffix.
        fake.files << tmp_.filePath(QStringLiteral("ida y vuelta"));  // the extension comes from the dialog
        AccSalvar(entorno());
        QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso terminado.")});
        QCOMPARE(fake.fileRequests.size(), 1);
        const sys::FileRequest pedido = fake.fileRequests.at(0);
        QVERIFY(pedido.save);
        // The dialog opens in the office's Datos/Salvas with today's default name for office 3.
        QCOMPARE(pedido.folder, programa_ + QStringLiteral("/Datos/Salvas"));
        QCOMPARE(pedido.fileName, NombreSalva(QStringLiteral("Tornak"), QDate::currentDate(), QStringLiteral("3")));
        QCOMPARE(pedido.filters, QStringList{QStringLiteral("Ficheros de salvas (*.slv)")});
        QCOMPARE(pedido.defaultSuffix, QStringLiteral("slv"));
        QCOMPARE(QDir::currentPath(), inicial_);
        // The archive holds the dump as its only member, and no run folder or dump is left behind.
        QCOMPARE(testzip::members(archivo), QStringList{QStringLiteral("Tornak.backup")});
        QCOMPARE(restos(), QStringList());
        QCOMPARE(filas(QStringLiteral("Salva")), salvas + 1);
        // The backup's audit row records the archive path in its details.
        QCOMPARE(testdb::value(db_, QStringLiteral("select detalles from usuario_bitacora where accion = 'Salva' "
                                                   "order by id desc limit 1")),
                 archivo);
        // The command run, with host and user, without the password; users and audit log left out.
        const QStringList comando = QString::fromUtf8(readFile(inicial_ + QStringLiteral("/salva.txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(comando.size(), 1);
        // -T *usuario* leaves every table whose name contains usuario out of the dump, which is
        // why the user added below survives the restore.
        QVERIFY(comando.at(0).contains(QStringLiteral(" -h %1 -p %2 -U Vestu -T *usuario* -F c -b -v -f \"")
                                           .arg(db_.host).arg(db_.port)));
        QVERIFY(!comando.at(0).contains(QLatin1String(testdb::kPassword)));

        // One contract changes and a user is added, so the restore has something to undo and
        // something it must keep.
        testdb::exec(db_, QStringLiteral("update contrato set nombre = 'CAMBIADO' where contrato = (select min(contrato) from contrato);"
                                         "insert into usuario (usuario, clave, idtipo, fechacambio) values ('nuevo', 'x', '0', current_date);"));
        QVERIFY(estado() != antes);

        fake.messages.clear();
        fake.answers << true;
        fake.files << archivo;
        int refrescos = 0;
        AccRestaurar(entorno(), [&] { ++refrescos; });
        // The restore first asks this one question; the queued Yes answers it and the queued file
        // answers the dialog.
        QCOMPARE(fake.questions, QStringList{QStringLiteral("Con esta operación perderá toda la información desde la "
                                                            "última Salva.\r\nSe le recomienda hacer una copia de "
                                                            "seguridad. ¿Desea continuar?")});
        QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso terminado.")});
        QCOMPARE(estado(), antes);
        QCOMPARE(testdb::value(db_, QStringLiteral("select count(*) from usuario where usuario = 'nuevo'")), QStringLiteral("1"));
        // The Salva count is unchanged by the restore, since the audit table is not in the dump;
        // exactly one Restaura row exists, because no earlier test has restored.
        QCOMPARE(filas(QStringLiteral("Salva")), salvas + 1);
        QCOMPARE(filas(QStringLiteral("Restaura")), 1);
        QVERIFY(disparadorBitacora());
        QCOMPARE(restos(), QStringList());
        // The refresh callback passed to AccRestaurar runs once, after a successful restore.
        QCOMPARE(refrescos, 1);
        QVERIFY(conec_.isOpen());
        QCOMPARE(QDir::currentPath(), inicial_);
        // The restore's command line, kept in restaura.txt, includes --single-transaction.
        QVERIFY(readFile(programa_ + QStringLiteral("/Datos/Salvas/restaura.txt")).contains("--single-transaction"));
        // The added user is removed so later tests start from the same users.
        testdb::exec(db_, QStringLiteral("delete from usuario where usuario = 'nuevo'"));
    }

    // A second backup under the same name asks first; Yes replaces it only with a whole new archive.
    void sameNameTwice()
    {
        const QString archivo = salva(QStringLiteral("dos veces.slv"));
        QVERIFY(!archivo.isEmpty());
        QVERIFY(writeFile(tmp_.filePath(QStringLiteral("otro.txt")), "nada"));
        // The real archive is overwritten by one holding a different member, so a later replace is
        // visible in its contents.
        QVERIFY(pack(archivo, tmp_.filePath(QStringLiteral("otro.txt"))));   // stands in for an old archive
        const int salvas = filas(QStringLiteral("Salva"));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        const QString pregunta = QStringLiteral("El fichero %1 ya existe. ¿Desea reemplazarlo?").arg(archivo);
        fake.files << archivo;
        // No to the replace question: there is no message, the old archive keeps its member, no
        // dump stays behind, and no audit row is added.
        fake.answers << false;
        AccSalvar(entorno());
        QCOMPARE(fake.questions, QStringList{pregunta});
        QVERIFY(fake.messages.isEmpty());
        QCOMPARE(testzip::members(archivo), QStringList{QStringLiteral("otro.txt")});
        QCOMPARE(restos(), QStringList());   // the dump went with its run
        QCOMPARE(filas(QStringLiteral("Salva")), salvas);

        fake.files << archivo;
        fake.answers << true;
        AccSalvar(entorno());
        QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso terminado.")});
        QCOMPARE(testzip::members(archivo), QStringList{QStringLiteral("Tornak.backup")});
        // After Yes, the archive holds only the new dump, and no file with the .nuevo suffix is
        // left beside it.
        QVERIFY(!QFile::exists(archivo + QStringLiteral(".nuevo")));
        QCOMPARE(restos(), QStringList());
        QCOMPARE(filas(QStringLiteral("Salva")), salvas + 1);
    }

    // No files are queued, so every file dialog in this test is cancelled.
    void cancelledDialogs()
    {
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        const int salvas = filas(QStringLiteral("Salva"));
        // A backup cancelled at its dialog says nothing and adds no audit row.
        AccSalvar(entorno());
        QVERIFY(fake.messages.isEmpty());
        QCOMPARE(restos(), QStringList());   // the dump went with its run
        QCOMPARE(filas(QStringLiteral("Salva")), salvas);
        fake.answers << true;
        // After Yes, the restore's cancelled file dialog gives the aborted message, and the
        // working folder is left unchanged.
        AccRestaurar(entorno(), {});
        QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso abortado por el usuario.")});
        QCOMPARE(QDir::currentPath(), inicial_);
        // Answering No does nothing at all.
        fake.messages.clear();
        fake.answers << false;
        AccRestaurar(entorno(), {});
        QVERIFY(fake.messages.isEmpty());
        // Two requests in all, one from the backup and one from the first restore: the No answer
        // ends the second restore before any dialog opens.
        QCOMPARE(fake.fileRequests.size(), 2);
    }

    // Two clerks, two processes, one office folder: while the first backs up or restores (here held
    // in its archive dialog, its dump made), the second's backup or restore is told so and touches
    // nothing; the first then ends with its own dump.
    void twoClerksOneFolder_data()
    {
        // Each row chooses what the child does first and what this process then tries in the
        // meantime.
        QTest::addColumn<bool>("salvaPrimero");
        QTest::addColumn<bool>("salvaSegundo");
        QTest::newRow("backup, then a backup") << true << true;
        QTest::newRow("backup, then a restore") << true << false;
        QTest::newRow("restore, then a backup") << false << true;
        QTest::newRow("restore, then a restore") << false << false;
    }

    void twoClerksOneFolder()
    {
        QFETCH(bool, salvaPrimero);
        QFETCH(bool, salvaSegundo);
        // Made before the database changes, base is the archive the restoring child reads, and the
        // archive the second clerk's restore would read.
        const QString base = salva(QStringLiteral("base.slv"));
        QVERIFY(!base.isEmpty());
        const QString salvado = estado();
        testdb::exec(db_, QStringLiteral("update contrato set nombre = 'ENTRE DOS' where contrato = (select min(contrato) from contrato)"));
        const QString antes = estado();
        // A backing-up child writes a new primero.slv; a restoring child reads base.
        const QString primero = salvaPrimero ? tmp_.filePath(QStringLiteral("primero.slv")) : base;
        const QString segundo = tmp_.filePath(QStringLiteral("segundo.slv"));
        // Marker files and archives from an earlier row are removed, so the wait below cannot be
        // satisfied by an old .dialogo.
        for (const QString &f : {primero + QStringLiteral(".dialogo"), primero + QStringLiteral(".sigue"), segundo})
            QFile::remove(f);
        if (salvaPrimero)
            QFile::remove(primero);
        // The markers are removed on every exit path, including a failed QVERIFY, so the next row
        // starts clean.
        const auto quita = qScopeGuard([&] {
            QFile::remove(primero + QStringLiteral(".dialogo"));
            QFile::remove(primero + QStringLiteral(".sigue"));
        });
        const int salvas = filas(QStringLiteral("Salva")), restauras = filas(QStringLiteral("Restaura"));

        QProcess otro;
        otro.setProcessChannelMode(QProcess::SeparateChannels);
        otro.start(QCoreApplication::applicationFilePath(),
                   {salvaPrimero ? QStringLiteral("--salvaEnTurno") : QStringLiteral("--restauraEnTurno"), programa_,
                    db_.database, primero});
        QVERIFY(otro.waitForStarted(10000));
        // Waits up to 60 s for the child to reach its dialog, at which point it holds the folder's
        // turn.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(primero + QStringLiteral(".dialogo")), 60000);

        {
            testdb::FakePrompts fake;
            sys::ScopedPrompts guard(fake);
            fake.answers << true;
            // Whatever file is queued is never asked for, as the empty fileRequests below shows;
            // the second operation stops at the turn check.
            fake.files << (salvaSegundo ? segundo : base);
            if (salvaSegundo)
                AccSalvar(entorno());
            else
                AccRestaurar(entorno(), {});
            // SalvaEnCurso() supplies the expected busy text, and the data, the working folder and
            // the connection are left as they were.
            QCOMPARE(fake.messages, QStringList{SalvaEnCurso()});
            QVERIFY(fake.fileRequests.isEmpty());
            QVERIFY(!QFile::exists(segundo));
            QCOMPARE(estado(), antes);
            QCOMPARE(QDir::currentPath(), inicial_);
            QVERIFY(conec_.isOpen());
        }

        // Releases the child from its dialog; the 120 s wait covers its full polling time.
        QVERIFY(writeFile(primero + QStringLiteral(".sigue"), ""));
        QVERIFY(otro.waitForFinished(120000));
        const QByteArray dicho = otro.readAllStandardOutput();
        QCOMPARE(otro.exitStatus(), QProcess::NormalExit);
        // The child's printed messages become the failure text when it did not end with the single
        // finished message.
        QVERIFY2(otro.exitCode() == 0, dicho.constData());
        // Only the child's own operation adds an audit row, and no run folder or dump is left by
        // either process.
        QCOMPARE(filas(QStringLiteral("Salva")), salvas + (salvaPrimero ? 1 : 0));
        QCOMPARE(filas(QStringLiteral("Restaura")), restauras + (salvaPrimero ? 0 : 1));
        QCOMPARE(restos(), QStringList());
        if (!salvaPrimero) {
            // A restoring child brings back what base saved, which undoes the ENTRE DOS change.
            QCOMPARE(estado(), salvado);
            return;
        }
        // The first clerk's archive holds its own dump: restored, it brings back what was saved.
        QCOMPARE(testzip::members(primero), QStringList{QStringLiteral("Tornak.backup")});
        testdb::exec(db_, QStringLiteral("update contrato set nombre = 'DESPUES' where contrato = (select min(contrato) from contrato)"));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        fake.answers << true;
        fake.files << primero;
        AccRestaurar(entorno(), {});
        QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso terminado.")});
        // The child's archive was made after ENTRE DOS, so restoring it brings back that state and
        // undoes DESPUES.
        QCOMPARE(estado(), antes);
    }

    // Failures leave no wrong archive, audit row or message, and the database as it was.
    void failures_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("dump tool failing") << "dump tool failing";
        QTest::newRow("dump failing after its progress lines") << "dump failing after its progress lines";
        QTest::newRow("unwritable archive folder") << "unwritable archive folder";
        QTest::newRow("archive without member") << "archive without member";
        QTest::newRow("stale dump with a broken archive") << "stale dump with a broken archive";
        QTest::newRow("corrupt dump") << "corrupt dump";
    }

    // Each case sets up one failure, records the expected messages and then shares the checks at
    // the end. XXXXXX in an expected message stands for the six characters of a run folder's name.
    void failures()
    {
        QFETCH(QString, caso);
        const QString antes = estado();
        const int salvas = filas(QStringLiteral("Salva")), restauras = filas(QStringLiteral("Restaura"));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        const QString archivo = tmp_.filePath(QStringLiteral("fallo.slv"));
        QFile::remove(archivo);
        QStringList esperados;

        if (caso == QLatin1String("dump tool failing")) {
            const QString herramienta = programa_ + QStringLiteral("/pg_dump");
            // The script writes one error line to stderr and exits 1. The expected message joins
            // the missing-dump text with that line.
            QVERIFY(writeFile(herramienta, "#!/bin/sh\necho 'pg_dump: error: la conexión falló' >&2\nexit 1\n"));
            QFile::setPermissions(herramienta, QFile::permissions(herramienta) | QFileDevice::ExeOwner);
            fake.files << archivo;
            AccSalvar(entorno());
            QVERIFY(fake.fileRequests.isEmpty());   // no archive name is asked for a failed dump
            esperados << QStringLiteral("No existe el fichero %1/Datos/Salvas/salva-XXXXXX/Tornak.backup. No se ha "
                                        "realizado la salva.\npg_dump: error: la conexión falló").arg(programa_);
        } else if (caso == QLatin1String("dump failing after its progress lines")) {
            // The real tool writes its progress, which names the table metro_lectura_error, then fails.
            const QString herramienta = programa_ + QStringLiteral("/pg_dump");
            const QString progreso = tmp_.filePath(QStringLiteral("pg_dump.log"));
            // The script runs the real pg_dump with its stderr sent to a log, prints the log, and
            // then reports a write error. The log holds the table's progress lines, yet the
            // expected message holds only the final error line.
            QVERIFY(writeFile(herramienta, QStringLiteral("#!/bin/sh\n/usr/lib/postgresql/15/bin/pg_dump \"$@\" 2>'%1' || exit\n"
                                                          "cat '%1' >&2\n"
                                                          "echo 'pg_dump: error: no se pudo escribir al archivo de salida: "
                                                          "No queda espacio en el dispositivo' >&2\nexit 1\n")
                                               .arg(progreso)
                                               .toUtf8()));
            QFile::setPermissions(herramienta, QFile::permissions(herramienta) | QFileDevice::ExeOwner);
            fake.files << archivo;
            AccSalvar(entorno());
            QVERIFY(readFile(progreso).contains("metro_lectura_error"));
            esperados << QStringLiteral("No existe el fichero %1/Datos/Salvas/salva-XXXXXX/Tornak.backup. No se ha "
                                        "realizado la salva.\npg_dump: error: no se pudo escribir al archivo de salida: No "
                                        "queda espacio en el dispositivo").arg(programa_);
        } else if (caso == QLatin1String("unwritable archive folder")) {
            // The no/hay folders do not exist, so the zip engine fails first with its own message,
            // followed by the backup's.
            const QString sinCarpeta = tmp_.filePath(QStringLiteral("no/hay/fallo.slv"));
            fake.files << sinCarpeta;
            AccSalvar(entorno());
            esperados << zipTexto(10101)
                      << QStringLiteral("No se pudo escribir el archivo %1. No se ha realizado la salva.").arg(sinCarpeta);
        } else if (caso == QLatin1String("archive without member")) {
            QVERIFY(writeFile(tmp_.filePath(QStringLiteral("otro.txt")), "nada"));
            // A zip that does not contain the dump member.
            QVERIFY(pack(archivo, tmp_.filePath(QStringLiteral("otro.txt"))));
            fake.files << archivo;
            AccRestaurar(entorno(), {});
            esperados << QStringLiteral("No existe el fichero de datos correspondiente para restaurar");
        } else if (caso == QLatin1String("stale dump with a broken archive")) {
            const QString buena = salva(QStringLiteral("vieja.slv"));
            QVERIFY(!buena.isEmpty());
            QDir().mkpath(programa_ + QStringLiteral("/Datos/Salvas"));
            // A good dump is unpacked into Datos/Salvas and left there, so a restore that fell
            // back on a dump already present would restore it.
            QVERIFY(unpack(buena, programa_ + QStringLiteral("/Datos/Salvas")));
            // This change would be undone by that stale dump; the check below that it stays shows
            // the stale dump was not used.
            testdb::exec(db_, QStringLiteral("update contrato set nombre = 'OTRO' where contrato = (select max(contrato) from contrato)"));
            // 3000 bytes of 'z' is not a zip, so extraction fails with two archiver messages
            // before the restore's own message.
            QVERIFY(writeFile(archivo, QByteArray(3000, 'z')));
            fake.files << archivo;
            AccRestaurar(entorno(), {});
            esperados << zipTexto(11036) << zipTexto(10102)
                      << QStringLiteral("No existe el fichero de datos correspondiente para restaurar");
            QVERIFY(estado() != antes);
        } else if (caso == QLatin1String("corrupt dump")) {
            const QString carpeta = tmp_.filePath(QStringLiteral("corrupto"));
            QDir().mkpath(carpeta);
            // A header followed by 5000 junk bytes, packed as the dump member, gets past
            // extraction and fails inside the restore tool.
            QVERIFY(writeFile(carpeta + QStringLiteral("/Tornak.backup"), QByteArray("PGDMP").append(5000, '\x07')));
            QVERIFY(pack(archivo, carpeta + QStringLiteral("/Tornak.backup")));
            fake.files << archivo;
            AccRestaurar(entorno(), {});
            QCOMPARE(fake.messages.size(), 1);
            QVERIFY2(fake.messages.at(0).startsWith(QStringLiteral("No se pudo restaurar la base de datos.")),
                     qPrintable(fake.messages.at(0)));
            // The message's tail comes from the tool, so the case expects what was received after
            // checking its start.
            esperados = fake.messages;
            QVERIFY(disparadorBitacora());
        }
        // A dump's name holds its run's mark, six characters.
        QCOMPARE(fake.messages.size(), esperados.size());
        for (int i = 0; i < esperados.size(); ++i)
            QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(
                                            QRegularExpression::escape(esperados.at(i)).replace(QStringLiteral("XXXXXX"), QStringLiteral("\\w{6}"))))
                         .match(fake.messages.at(i))
                         .hasMatch(),
                     qPrintable(fake.messages.at(i)));
        // The stale case changed a contract on purpose, so only the other cases must leave the
        // data unchanged.
        if (caso != QLatin1String("stale dump with a broken archive"))
            QCOMPARE(estado(), antes);
        // The stale case made one real backup through salva(), which accounts for the extra Salva
        // row.
        QCOMPARE(filas(QStringLiteral("Salva")), salvas + (caso == QLatin1String("stale dump with a broken archive") ? 1 : 0));
        QCOMPARE(filas(QStringLiteral("Restaura")), restauras);
        // A failed dump must not produce an archive; in the other cases the archive may exist,
        // because the case wrote it.
        QVERIFY(!QFile::exists(archivo) || caso != QLatin1String("dump tool failing"));
        QCOMPARE(restos(), QStringList());
        QCOMPARE(QDir::currentPath(), inicial_);
        QVERIFY(conec_.isOpen());
    }

    // Archives a clerk may be handed for a restore: hostile ones are refused before they fill the
    // disk; sound ones of other writers are restored. Either way nothing is left in Datos/Salvas.
    void restoreArchives_data()
    {
        QTest::addColumn<QString>("clase");
        QTest::addColumn<qint64>("libre");     // free space of the disk; -1: its own
        QTest::addColumn<QString>("motivo");   // why it is refused; empty: restored
        // 1 GiB of zeros compresses to a small archive. With free space forced to 512 MB, the
        // refusal lists 1024,0 MB needed plus a margin of 51,2 MB, a twentieth of the size,
        // against 512,0 MB free.
        QTest::newRow("bomb, 1 GiB in 1 MB, 512 MB free")
            << "bomb" << qint64(512) * 1024 * 1024
            << "No hay espacio en el disco para extraer Tornak.backup: hacen falta 1024,0 MB y 51,2 MB de margen, y "
               "quedan 512,0 MB libres.";
        QTest::newRow("two members named Tornak.backup")
            << "twins" << qint64(-1)
            << "El archivo comprimido tiene más de un miembro que se extrae como Tornak.backup: no se extrae nada.";
        QTest::newRow("the export database's dump as Tornak.backup")
            << "Exportar" << qint64(-1)
            << "El archivo no tiene una salva de los datos de la oficina: al volcado le faltan las tablas oficina, "
               "mesano, ruta, contrato, recibo.";
        QTest::newRow("size understated, 1 GiB behind 1000 bytes")
            << "understated" << qint64(-1)
            << "Tornak.backup es mayor de lo que declara el archivo comprimido (1000 bytes): no se extrae.";
        // The last four rows are sound archives from other writers: our archive rewritten with
        // zip64 records, and three written by the external zip command.
        QTest::newRow("ours, forced to zip64") << "zip64" << qint64(-1) << QString();
        QTest::newRow("zip -fz") << "-fz" << qint64(-1) << QString();
        QTest::newRow("zip into a pipe") << "-" << qint64(-1) << QString();
        QTest::newRow("zip -fd") << "-fd" << qint64(-1) << QString();
    }

    void restoreArchives()
    {
        QFETCH(QString, clase);
        QFETCH(qint64, libre);
        QFETCH(QString, motivo);
        const QString archivo = tmp_.filePath(QStringLiteral("ajeno.slv"));
        QFile::remove(archivo);
        const QString salvado = estado();
        if (clase == QLatin1String("twins")) {
            // Our own dump, and another file of its name after it.
            const QString nuestro = salva(QStringLiteral("nuestro.slv"));
            QVERIFY(!nuestro.isEmpty());
            const QString carpeta = tmp_.filePath(QStringLiteral("gemelos"));
            QVERIFY(QDir().mkpath(carpeta));
            QVERIFY(unpack(nuestro, carpeta));
            // The first member is our real dump and the second a short file of the same name, so
            // extracting both would let the second overwrite the first.
            QVERIFY(testzip::twoMembers(archivo, "Tornak.backup", readFile(carpeta + QStringLiteral("/Tornak.backup")),
                                        "Tornak.backup", "otro fichero"));
            QVERIFY(QDir(carpeta).removeRecursively());
        } else if (clase == QLatin1String("Exportar")) {
            // What a monthly export packs, under the name of the office's dump.
            const QString fuente = tmp_.filePath(QStringLiteral("exportar"));
            QVERIFY(QDir().mkpath(fuente));
            db::Connection io;
            testdb::configure(io, io_);
            // The dump of the export database lacks the office tables the restore checks for, as
            // the refusal text lists.
            QVERIFY(HazDump(entorno(), io, fuente + QStringLiteral("/Tornak.backup")));
            QVERIFY(pack(archivo, fuente + QStringLiteral("/Tornak.backup")));
            QVERIFY(QDir(fuente).removeRecursively());
        } else if (clase == QLatin1String("bomb") || clase == QLatin1String("understated")) {
            // Both rows start from a 1 GiB member of zeros; understated then changes the archive's
            // recorded size to 1000 bytes.
            QVERIFY(testzip::zeros(archivo, "Tornak.backup", qint64(1) << 30));
            if (clase == QLatin1String("understated"))
                QVERIFY(writeFile(archivo, testzip::understated(readFile(archivo), 1000)));
        } else if (clase == QLatin1String("zip64")) {
            const QString nuestro = salva(QStringLiteral("nuestro.slv"));
            QVERIFY(!nuestro.isEmpty());
            QVERIFY(writeFile(archivo, testzip::zip64(readFile(nuestro))));
        } else {
            const QString fuente = tmp_.filePath(QStringLiteral("fuente"));
            QDir(fuente).removeRecursively();
            QVERIFY(QDir().mkpath(fuente));
            QVERIFY(HazDump(entorno(), conec_, fuente + QStringLiteral("/Tornak.backup")));
            QByteArray salida;
            // For "-", zip writes the archive to standard output, which is saved as the archive;
            // the other options name the archive file.
            const QStringList orden = clase == QLatin1String("-")
                                          ? QStringList{clase, QStringLiteral("Tornak.backup")}
                                          : QStringList{clase, archivo, QStringLiteral("Tornak.backup")};
            QVERIFY2(testzip::zipCommand(fuente, orden, &salida), "the zip command (package zip) failed");
            if (clase == QLatin1String("-"))
                QVERIFY(writeFile(archivo, salida));
        }
        // Every archive, hostile ones included, stays under 2 MiB on disk, so a refusal is about
        // what extraction would write.
        QVERIFY(QFileInfo(archivo).size() < 2 * 1024 * 1024);
        // A change made after the archives were built: a sound restore removes it, while a refused
        // one must keep it.
        testdb::exec(db_, QStringLiteral("update contrato set nombre = 'ANTES DE RESTAURAR' "
                                         "where contrato = (select min(contrato) from contrato)"));
        const QString cambiado = estado();
        const QStringList tablasAntes = tablas();
        const int restauras = filas(QStringLiteral("Restaura"));

        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        std::unique_ptr<sys::ScopedFreeSpace> disco;
        // Free space is limited only for rows that give a value; -1 leaves the disk's real space.
        if (libre >= 0)
            disco = std::make_unique<sys::ScopedFreeSpace>(libre);
        fake.answers << true;
        fake.files << archivo;
        AccRestaurar(entorno(), {});
        if (motivo.isEmpty()) {
            QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso terminado.")});
            QCOMPARE(estado(), salvado);
            QCOMPARE(filas(QStringLiteral("Restaura")), restauras + 1);
            // After a sound restore, only restaura.txt is left in Datos/Salvas.
            QCOMPARE(enSalvas(), QStringList{QStringLiteral("restaura.txt")});
        } else {
            // The export dump is refused by the restore step with the no-change text. The other
            // refusals happen while extracting, after an archiver message and with the
            // missing-data text followed by the reason.
            if (clase == QLatin1String("Exportar"))
                QCOMPARE(fake.messages, QStringList{QStringLiteral("No se pudo restaurar la base de datos. No se ha "
                                                                   "cambiado ningún dato.\n")
                                                    + motivo});
            else
                QCOMPARE(fake.messages, (QStringList{zipTexto(10501), QStringLiteral("No existe el fichero de datos "
                                                                                      "correspondiente para restaurar\n")
                                                                           + motivo}));
            QCOMPARE(estado(), cambiado);
            QCOMPARE(tablas(), tablasAntes);
            QCOMPARE(filas(QStringLiteral("Restaura")), restauras);
            QCOMPARE(enSalvas(), QStringList());
        }
        // Triggers must be intact whether the archive was restored or refused.
        QCOMPARE(disparadores(), kDisparadores);
        QCOMPARE(QDir::currentPath(), inicial_);
    }

    // The program is killed while the restore tool runs: the tool ends with it, so the database
    // stays as it was; the run's folder with its dump and list stays until the next backup or
    // restore removes it first thing, whatever becomes of it.
    void killedRestoreLeavesNothing_data()
    {
        // After the kill, the leftover run folder must be removed by whichever operation comes
        // next.
        QTest::addColumn<bool>("salvaDespues");   // the next operation: a backup, else a failed restore
        QTest::newRow("next a backup") << true;
        QTest::newRow("next a restore of a broken archive") << false;
    }

    void killedRestoreLeavesNothing()
    {
        QFETCH(bool, salvaDespues);
        const QString archivo = salva(QStringLiteral("matada.slv"));
        QVERIFY(!archivo.isEmpty());
        testdb::exec(db_, QStringLiteral("update contrato set nombre = 'TRAS LA SALVA' where contrato = (select min(contrato) from contrato)"));
        const QString antes = estado();
        const int restauras = filas(QStringLiteral("Restaura"));
        // The restore tool says it is running and waits for a word to go on with the real restore,
        // which has nothing more to say.
        const QString marca = tmp_.filePath(QStringLiteral("restaurando"));
        const QString sigue = tmp_.filePath(QStringLiteral("sigue"));
        QFile::remove(marca);
        QFile::remove(sigue);
        const QString herramienta = programa_ + QStringLiteral("/pg_restore");
        // A -l call, the restore's table listing, runs the real tool directly. Any other call
        // writes its PID to a temporary file and renames it, so the parent never reads half a
        // number; it then waits for the sigue file and execs the real restore.
        QVERIFY(writeFile(herramienta, QStringLiteral("#!/bin/sh\n[ \"$1\" = -l ] && exec "
                                                      "/usr/lib/postgresql/15/bin/pg_restore \"$@\"\n"
                                                      "echo $$ > '%1.tmp' && mv '%1.tmp' '%1'\n"
                                                      "while [ ! -e '%2' ]; do sleep 0.1; done\n"
                                                      "exec /usr/lib/postgresql/15/bin/pg_restore \"$@\" >/dev/null 2>&1\n")
                                           .arg(marca, sigue)
                                           .toUtf8()));
        QFile::setPermissions(herramienta, QFile::permissions(herramienta) | QFileDevice::ExeOwner);
        const auto quita = qScopeGuard([&] {
            QFile::remove(herramienta);
            QFile::remove(marca);
            QFile::remove(sigue);
        });
        QProcess hijo;
        hijo.setProcessChannelMode(QProcess::ForwardedChannels);
        // The child restores through the normal action, with its output forwarded to the test's
        // output.
        hijo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--restaura"), programa_, db_.database, archivo});
        QVERIFY(hijo.waitForStarted(10000));
        // Waits until the script has reached its waiting loop. By then the run folder holds the
        // unpacked dump and its table list.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marca), 30000);
        QCOMPARE(restos().size(), 1);
        const QString turno = programa_ + QStringLiteral("/Datos/Salvas/") + restos().at(0);
        QCOMPARE(QDir(turno).entryList(QDir::Files), (QStringList{QStringLiteral("Tornak.backup"), QStringLiteral("Tornak.lista")}));
        hijo.kill();   // SIGKILL: none of its clean-up runs
        QVERIFY(hijo.waitForFinished(10000));
        // A CrashExit shows the child was killed rather than ending normally.
        QCOMPARE(hijo.exitStatus(), QProcess::CrashExit);
        const qint64 pid = readFile(marca).trimmed().toLongLong();
        QVERIFY(pid > 0);
        // Told to go on, a tool still running would restore the archive now.
        QVERIFY(writeFile(sigue, ""));
        // Waits for the tool's PID to be gone before checking the data.
        QTRY_VERIFY_WITH_TIMEOUT(!testdb::running(pid_t(pid)), 60000);
        QCOMPARE(estado(), antes);
        QCOMPARE(filas(QStringLiteral("Restaura")), restauras);
        // The kill left the run folder and its two files in place.
        QCOMPARE(QDir(turno).entryList(QDir::Files), (QStringList{QStringLiteral("Tornak.backup"), QStringLiteral("Tornak.lista")}));

        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        if (salvaDespues) {
            fake.files << archivo;
            // The archive already exists, so the backup asks to replace it and this Yes answers.
            fake.answers << true;   // replaces the archive
            AccSalvar(entorno());
            QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso terminado.")});
        } else {
            const QString roto = tmp_.filePath(QStringLiteral("roto.slv"));
            QVERIFY(writeFile(roto, QByteArray(3000, 'z')));
            fake.answers << true;
            fake.files << roto;
            AccRestaurar(entorno(), {});
            // The broken archive gives two archiver messages and then the missing-data text; the
            // folder left by the killed run is gone either way.
            QCOMPARE(fake.messages.size(), 3);
            QCOMPARE(fake.messages.last(), QStringLiteral("No existe el fichero de datos correspondiente para restaurar"));
        }
        QCOMPARE(restos(), QStringList());
        QCOMPARE(estado(), antes);
        QCOMPARE(QDir::currentPath(), inicial_);
    }

    // An office with a long history: a dump over 4 GiB is packed with zip64 records and unpacked
    // whole for the restore tool (here a stand-in that reports what it was given).
    void backupAndRestoreOverFourGiB()
    {
        // 4 GiB plus 64 MiB is 4,362,076,160 bytes, past the 32-bit sizes of a plain zip.
        const qint64 tamano = (qint64(1) << 32) + 64 * 1024 * 1024;
        // The source is sparse and the archive small; the unpacked dump takes its full size.
        const qint64 libre = sys::freeSpace(programa_);
        // Needs the dump's size plus 1 GiB free; otherwise the test is skipped, reporting the need
        // as 4160 + 1024 = 5184 MB.
        if (libre < tamano + (qint64(1) << 30))
            QSKIP(qPrintable(QStringLiteral("Hacen falta %1 MB libres en %2 y hay %3 MB.")
                                 .arg((tamano >> 20) + 1024)
                                 .arg(programa_)
                                 .arg(libre >> 20)));
        // Markers at the start, across the 4 GiB boundary (22 bytes from 2^32 − 4) and in the last
        // 5 bytes, prove that unpacking keeps bytes on both sides of 2^32.
        const QList<QPair<qint64, QByteArray>> marcas{{0, "principio"},
                                                      {(qint64(1) << 32) - 4, "a caballo de los 4 GiB"},
                                                      {tamano - 5, "final"}};
        QVERIFY(CreaCarpetas(programa_));
        const auto turno = CarpetaDeTurno(CarpetaSalvas(programa_), QStringLiteral("salva"), nullptr);
        QVERIFY(turno->isValid());
        const QString dump = FicheroDump(turno->path(), QStringLiteral("Tornak"));
        {
            QFile f(dump);
            // resize makes a sparse file of the full size, so only the markers take disk blocks.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(tamano));
            for (const auto &m : marcas)
                QVERIFY(f.seek(m.first) && f.write(m.second) == m.second.size());
        }
        const QString salvado = estado();
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        const QString archivo = tmp_.filePath(QStringLiteral("historia larga.slv"));
        fake.files << archivo;
        {
            TfrmSalvar ventana(entorno());
            // Procesa is called directly with the prepared dump, so no dump tool runs. The window
            // is destroyed at the end of the block.
            ventana.Procesa(Salva, QStringLiteral("Tornak"), dump);
        }
        QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso terminado.")});
        // Packing removes the dump, and the archive stays under 64 MiB because the file is mostly
        // zeros.
        QVERIFY(!QFile::exists(dump));
        QVERIFY(QFileInfo(archivo).size() < 64 * 1024 * 1024);
        {
            TZipArchiver z;
            z.setZipFilename(archivo);
            QVERIFY(z.IsZip64());
            QCOMPARE(z.Count(), 1);
            // The archive is read back: zip64, one member, with the full uncompressed size.
            QCOMPARE(z.ZipContents().at(0).UncompressedSize, quint64(tamano));
        }

        const QString informe = tmp_.filePath(QStringLiteral("recibido"));
        QString lee = QStringLiteral("stat -c %s \"$dump\"\n");
        for (const auto &m : marcas)
            lee += QStringLiteral("dd if=\"$dump\" bs=1 skip=%1 count=%2 2>/dev/null\n").arg(m.first).arg(m.second.size());
        const QString herramienta = programa_ + QStringLiteral("/pg_restore");
        // For -l, the script lists the five office tables so the table check passes. Otherwise the
        // loop leaves the last argument, the dump path, in $dump, and the script writes the dump's
        // size and its marker bytes to the report.
        QVERIFY(writeFile(herramienta, QStringLiteral("#!/bin/sh\n"
                                                      "[ \"$1\" = -l ] && for t in oficina mesano ruta contrato recibo; do\n"
                                                      "  echo \"1; 1259 1 TABLE public $t Vestu\"; done && exit 0\n"
                                                      "for dump; do :; done\n{\n%1} > '%2'\n")
                                           .arg(lee, informe)
                                           .toUtf8()));
        QFile::setPermissions(herramienta, QFile::permissions(herramienta) | QFileDevice::ExeOwner);
        fake.messages.clear();
        fake.files << archivo;
        {
            TfrmSalvar ventana(entorno());
            ventana.Procesa(Restaura, QStringLiteral("Tornak"), dump);
        }
        // The working folder is set back before the checks.
        QDir::setCurrent(inicial_);
        QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso terminado.")});
        QByteArray esperado = QByteArray::number(tamano) + '\n';
        for (const auto &m : marcas)
            esperado += m.second;
        // The report must hold the full size and then each marker exactly where it was written.
        QCOMPARE(readFile(informe), esperado);
        QCOMPARE(QDir(turno->path()).entryList(QDir::Files), QStringList());
        // The unpacked dump is removed from the run folder after the restore, and restaura.txt
        // stays.
        QCOMPARE(enSalvas().filter(QStringLiteral("Tornak")), QStringList());
        QVERIFY(enSalvas().contains(QStringLiteral("restaura.txt")));
        // The script restores nothing, so the data is unchanged.
        QCOMPARE(estado(), salvado);
        QFile::remove(archivo);
    }

    // The server stops while the restore is half done: the office keeps its data and its audit
    // triggers, also once the program starts again, and the unpacked dump is gone.
    void restoreStoppedHalfWay()
    {
        // The backup holds an index the database no longer has.
        testdb::exec(db_, QStringLiteral("create index contrato_a_medias on contrato (nombre)"));
        // The archive is made while the index exists, so restoring it tries to create that index
        // again.
        const QString archivo = salva(QStringLiteral("a medias.slv"));
        QVERIFY(!archivo.isEmpty());
        testdb::exec(db_, QStringLiteral("drop index contrato_a_medias;"
                                         "update contrato set nombre = 'A MEDIAS' where contrato = (select min(contrato) from contrato)"));
        const QString antes = estado();
        const int restauras = filas(QStringLiteral("Restaura"));

        // Another session, creating a table of that name, holds the restore when it gets to the
        // index: its tables are dropped, made again and loaded by then.
        const auto otra = testdb::connection(db_);
        // The open transaction keeps the name taken but uncommitted, so the restore's CREATE INDEX
        // waits on its lock instead of failing at once.
        otra->beginTrans();
        otra->exec(QStringLiteral("create table contrato_a_medias (x integer)"));
        // Once it waits there, every session of the office ends, as when the server stops.
        bool parado = false;
        QElapsedTimer reloj;
        reloj.start();
        QTimer vigia;
        // Every 100 ms the slot looks for a pg_restore session waiting on a lock; once it finds
        // one, or 60 s have passed, it terminates every other session of this user on the
        // database, the restore's and otra's included. It acts only once, and can run only while
        // AccRestaurar processes events.
        connect(&vigia, &QTimer::timeout, this, [&] {
            if (parado)
                return;
            const QString esperando = testdb::value(
                db_, QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                    "and application_name = 'pg_restore' and wait_event_type = 'Lock'"));
            if (esperando.toInt() == 0 && reloj.elapsed() < 60000)
                return;
            testdb::exec(db_, QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                             "where datname = current_database() and usename = current_user "
                                             "and pid <> pg_backend_pid()"));
            parado = true;
        });
        vigia.start(100);

        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        fake.answers << true;
        fake.files << archivo;
        AccRestaurar(entorno(), {});
        vigia.stop();
        QVERIFY(parado);
        // Reaching 60 s means the slot acted on its timeout, not because it saw the restore
        // waiting.
        QVERIFY2(reloj.elapsed() < 60000, "the restore never waited for the lock");
        QCOMPARE(fake.messages.size(), 1);
        // The message must carry the no-change text, the tool's error and the statement that was
        // interrupted.
        QVERIFY2(fake.messages.at(0).startsWith(QStringLiteral("No se pudo restaurar la base de datos. No se ha cambiado "
                                                               "ningún dato.\npg_restore: error: "))
                     && fake.messages.at(0).contains(QStringLiteral("CREATE INDEX contrato_a_medias")),
                 qPrintable(fake.messages.at(0)));
        // In our words, not the tool's untranslated ones.
        QVERIFY2(fake.messages.at(0).contains(QStringLiteral("el servidor no ejecutó la orden"))
                     && !fake.messages.at(0).contains(QStringLiteral("could not")),
                 qPrintable(fake.messages.at(0)));
        QCOMPARE(estado(), antes);
        QCOMPARE(filas(QStringLiteral("Restaura")), restauras);
        QCOMPARE(disparadores(), kDisparadores);
        // The unpacked dump is gone and only restaura.txt remains.
        QCOMPARE(enSalvas(), QStringList{QStringLiteral("restaura.txt")});
        QCOMPARE(QDir::currentPath(), inicial_);

        // The next start runs the audit statement of the login.
        testdb::exec(db_, TfrmDatos::TextoNuevaBitacora());
        QCOMPARE(disparadores(), kDisparadores);
        QCOMPARE(estado(), antes);
    }
};

int main(int argc, char *argv[])
{
    // With one of the three mode flags, the executable runs clerkEnHijo as a second program on the
    // office folder; without them it runs the tests. The tests that start children use
    // applicationFilePath(), that is, this same program.
    return testdb::mainOrChild<TstSalvar, QApplication, QApplication>(
        argc, argv, 5, {"--restaura", "--salvaEnTurno", "--restauraEnTurno"}, clerkEnHijo);
}
#include "tst_salvar.moc"
