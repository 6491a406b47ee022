#include "backup/salvar.h"
#include "backup/tfrmsalvar.h"
#include "fakeprompts.h"
#include "platform/db/connection.h"
#include "platform/sys/zipengine.h"
#include "testconn.h"
#include "testdb.h"
#include "ziptestfiles.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

using namespace backup;

namespace {

QString fallback(int id)
{
    return QStringLiteral("Zip message table is probably not bound to executable\nMissing String ID is: %1").arg(id);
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

// A new archive holding just `file`.
bool pack(const QString &archive, const QString &file)
{
    QFile::remove(archive);
    sys::ZipJob job;
    job.archive = archive;
    job.specs = {file};
    return sys::zipEngine().zipExec(job, {}) == 1;
}

bool unpack(const QString &archive, const QString &folder)
{
    sys::UnzipJob job;
    job.archive = archive;
    job.baseDir = folder;
    job.overwrite = true;
    return sys::zipEngine().unzipExec(job, {}) == 1;
}

} // namespace

class TstSalvar : public QObject
{
    Q_OBJECT

    testdb::Params db_;
    QTemporaryDir tmp_;
    QString programa_;
    QString inicial_;   // working folder of the test
    db::Connection conec_;

    Entorno entorno()
    {
        Entorno e;
        e.conec = &conec_;
        e.idOficina = QStringLiteral("3");
        e.carpeta = programa_;
        return e;
    }
    QString dump() const { return programa_ + QStringLiteral("/Datos/Salvas/Tornak.backup"); }
    // The state a restore must bring back or leave alone.
    QString estado() const
    {
        return testdb::value(db_, QStringLiteral("select md5(string_agg(c::text, ',' order by contrato)) from contrato c"));
    }
    int filas(const QString &accion) const
    {
        return testdb::value(db_, QStringLiteral("select count(*) from usuario_bitacora where accion = '%1'").arg(accion))
            .toInt();
    }
    bool disparadorBitacora() const
    {
        return testdb::value(db_, QStringLiteral("select count(*) from pg_trigger where tgname = 'ins_usuario_bitacora'"))
                   .toInt()
               == 1;
    }
    // A backup archive made by the program.
    QString salva(const QString &nombre)
    {
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        const QString archivo = tmp_.filePath(nombre);
        fake.files << archivo;
        AccSalvar(entorno());
        return fake.messages == QStringList{QStringLiteral("Proceso terminado.")} ? archivo : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp_.isValid());
        db_ = testdb::freshDemo(QStringLiteral("tst_salvar"));
        testdb::configure(conec_, db_);
        programa_ = tmp_.filePath(QStringLiteral("programa"));
        QVERIFY(QDir().mkpath(programa_));
        inicial_ = tmp_.filePath(QStringLiteral("trabajo"));
        QVERIFY(QDir().mkpath(inicial_));
        QDir::setCurrent(inicial_);
    }

    void init()
    {
        QDir::setCurrent(inicial_);
        QFile::remove(programa_ + QStringLiteral("/pg_dump"));
        QFile::remove(dump());
    }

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
        QCOMPARE(modo == Salva ? NombreSalva(QStringLiteral("Tornak"), fecha, oficina)
                               : NombreExportacion(quint8(modo), fecha, oficina),
                 nombre);
    }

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
        const QString antes = estado();
        const int salvas = filas(QStringLiteral("Salva"));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        const QString archivo = tmp_.filePath(QStringLiteral("ida y vuelta.slv"));
        fake.files << tmp_.filePath(QStringLiteral("ida y vuelta"));  // the extension comes from the dialog
        AccSalvar(entorno());
        QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso terminado.")});
        QCOMPARE(fake.fileRequests.size(), 1);
        const sys::FileRequest pedido = fake.fileRequests.at(0);
        QVERIFY(pedido.save);
        QCOMPARE(pedido.folder, programa_ + QStringLiteral("/Datos/Salvas"));
        QCOMPARE(pedido.fileName, NombreSalva(QStringLiteral("Tornak"), QDate::currentDate(), QStringLiteral("3")));
        QCOMPARE(pedido.filters, QStringList{QStringLiteral("Ficheros de salvas (*.slv)")});
        QCOMPARE(pedido.defaultSuffix, QStringLiteral("slv"));
        QCOMPARE(QDir::currentPath(), inicial_);
        QCOMPARE(testzip::members(archivo), QStringList{QStringLiteral("Tornak.backup")});
        QVERIFY(!QFile::exists(dump()));
        QCOMPARE(filas(QStringLiteral("Salva")), salvas + 1);
        QCOMPARE(testdb::value(db_, QStringLiteral("select detalles from usuario_bitacora where accion = 'Salva' "
                                                   "order by id desc limit 1")),
                 archivo);
        // The command run, with host and user, without the password; users and audit log left out.
        const QStringList comando = QString::fromUtf8(readFile(inicial_ + QStringLiteral("/salva.txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(comando.size(), 1);
        QVERIFY(comando.at(0).contains(QStringLiteral(" -h %1 -p %2 -U Vestu -T *usuario* -F c -b -v -f \"")
                                           .arg(db_.host).arg(db_.port)));
        QVERIFY(!comando.at(0).contains(QLatin1String(testdb::kPassword)));

        testdb::exec(db_, QStringLiteral("update contrato set nombre = 'CAMBIADO' where contrato = (select min(contrato) from contrato);"
                                         "insert into usuario (usuario, clave, idtipo, fechacambio) values ('nuevo', 'x', '0', current_date);"));
        QVERIFY(estado() != antes);

        fake.messages.clear();
        fake.answers << true;
        fake.files << archivo;
        int refrescos = 0;
        AccRestaurar(entorno(), [&] { ++refrescos; });
        QCOMPARE(fake.questions, QStringList{QStringLiteral("Con esta operación perderá toda la información desde la "
                                                            "última Salva.\r\nSe le recomienda hacer una copia de "
                                                            "seguridad. ¿Desea continuar?")});
        QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso terminado.")});
        QCOMPARE(estado(), antes);
        QCOMPARE(testdb::value(db_, QStringLiteral("select count(*) from usuario where usuario = 'nuevo'")), QStringLiteral("1"));
        QCOMPARE(filas(QStringLiteral("Salva")), salvas + 1);
        QCOMPARE(filas(QStringLiteral("Restaura")), 1);
        QVERIFY(disparadorBitacora());
        QVERIFY(!QFile::exists(dump()));
        QCOMPARE(refrescos, 1);
        QVERIFY(conec_.isOpen());
        QCOMPARE(QDir::currentPath(), inicial_);
        QVERIFY(readFile(dump().replace(QStringLiteral("Tornak.backup"), QStringLiteral("restaura.txt")))
                    .contains("--single-transaction"));
        testdb::exec(db_, QStringLiteral("delete from usuario where usuario = 'nuevo'"));
    }

    // A second backup under the same name asks first; Yes replaces it only with a whole new archive.
    void sameNameTwice()
    {
        const QString archivo = salva(QStringLiteral("dos veces.slv"));
        QVERIFY(!archivo.isEmpty());
        QVERIFY(writeFile(tmp_.filePath(QStringLiteral("otro.txt")), "nada"));
        QVERIFY(pack(archivo, tmp_.filePath(QStringLiteral("otro.txt"))));   // stands in for an old archive
        const int salvas = filas(QStringLiteral("Salva"));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        const QString pregunta = QStringLiteral("El fichero %1 ya existe. ¿Desea reemplazarlo?").arg(archivo);
        fake.files << archivo;
        fake.answers << false;
        AccSalvar(entorno());
        QCOMPARE(fake.questions, QStringList{pregunta});
        QVERIFY(fake.messages.isEmpty());
        QCOMPARE(testzip::members(archivo), QStringList{QStringLiteral("otro.txt")});
        QVERIFY(QFile::exists(dump()));
        QCOMPARE(filas(QStringLiteral("Salva")), salvas);

        fake.files << archivo;
        fake.answers << true;
        AccSalvar(entorno());
        QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso terminado.")});
        QCOMPARE(testzip::members(archivo), QStringList{QStringLiteral("Tornak.backup")});
        QVERIFY(!QFile::exists(archivo + QStringLiteral(".nuevo")));
        QVERIFY(!QFile::exists(dump()));
        QCOMPARE(filas(QStringLiteral("Salva")), salvas + 1);
    }

    void cancelledDialogs()
    {
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        const int salvas = filas(QStringLiteral("Salva"));
        AccSalvar(entorno());
        QVERIFY(fake.messages.isEmpty());
        QVERIFY(QFile::exists(dump()));   // the dump stays
        QCOMPARE(filas(QStringLiteral("Salva")), salvas);
        fake.answers << true;
        AccRestaurar(entorno(), {});
        QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso abortado por el usuario.")});
        QCOMPARE(QDir::currentPath(), inicial_);
        // Answering No does nothing at all.
        fake.messages.clear();
        fake.answers << false;
        AccRestaurar(entorno(), {});
        QVERIFY(fake.messages.isEmpty());
        QCOMPARE(fake.fileRequests.size(), 2);
    }

    // Failures leave no wrong archive, audit row or message, and the database as it was.
    void failures_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("dump tool failing") << "dump tool failing";
        QTest::newRow("unwritable archive folder") << "unwritable archive folder";
        QTest::newRow("archive without member") << "archive without member";
        QTest::newRow("stale dump with a broken archive") << "stale dump with a broken archive";
        QTest::newRow("corrupt dump") << "corrupt dump";
    }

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
        bool dumpQueda = false;

        if (caso == QLatin1String("dump tool failing")) {
            const QString herramienta = programa_ + QStringLiteral("/pg_dump");
            QVERIFY(writeFile(herramienta, "#!/bin/sh\necho 'pg_dump: error: la conexión falló' >&2\nexit 1\n"));
            QFile::setPermissions(herramienta, QFile::permissions(herramienta) | QFileDevice::ExeOwner);
            fake.files << archivo;
            AccSalvar(entorno());
            QVERIFY(fake.fileRequests.isEmpty());   // no archive name is asked for a failed dump
            esperados << QStringLiteral("No existe el fichero %1/Datos/Salvas/Tornak.backup. No se ha realizado la salva.\n"
                                        "pg_dump: error: la conexión falló").arg(programa_);
        } else if (caso == QLatin1String("unwritable archive folder")) {
            const QString sinCarpeta = tmp_.filePath(QStringLiteral("no/hay/fallo.slv"));
            fake.files << sinCarpeta;
            AccSalvar(entorno());
            esperados << fallback(10101)
                      << QStringLiteral("No se pudo escribir el archivo %1. No se ha realizado la salva.").arg(sinCarpeta);
            dumpQueda = true;
        } else if (caso == QLatin1String("archive without member")) {
            QVERIFY(writeFile(tmp_.filePath(QStringLiteral("otro.txt")), "nada"));
            QVERIFY(pack(archivo, tmp_.filePath(QStringLiteral("otro.txt"))));
            fake.files << archivo;
            AccRestaurar(entorno(), {});
            esperados << QStringLiteral("No existe el fichero de datos correspondiente para restaurar");
        } else if (caso == QLatin1String("stale dump with a broken archive")) {
            const QString buena = salva(QStringLiteral("vieja.slv"));
            QVERIFY(!buena.isEmpty());
            QDir().mkpath(programa_ + QStringLiteral("/Datos/Salvas"));
            QVERIFY(unpack(buena, programa_ + QStringLiteral("/Datos/Salvas")));
            testdb::exec(db_, QStringLiteral("update contrato set nombre = 'OTRO' where contrato = (select max(contrato) from contrato)"));
            QVERIFY(writeFile(archivo, QByteArray(3000, 'z')));
            fake.files << archivo;
            AccRestaurar(entorno(), {});
            esperados << fallback(11036) << fallback(10102)
                      << QStringLiteral("No existe el fichero de datos correspondiente para restaurar");
            QVERIFY(estado() != antes);
        } else if (caso == QLatin1String("corrupt dump")) {
            const QString carpeta = tmp_.filePath(QStringLiteral("corrupto"));
            QDir().mkpath(carpeta);
            QVERIFY(writeFile(carpeta + QStringLiteral("/Tornak.backup"), QByteArray("PGDMP").append(5000, '\x07')));
            QVERIFY(pack(archivo, carpeta + QStringLiteral("/Tornak.backup")));
            fake.files << archivo;
            AccRestaurar(entorno(), {});
            QCOMPARE(fake.messages.size(), 1);
            QVERIFY2(fake.messages.at(0).startsWith(QStringLiteral("No se pudo restaurar la base de datos.")),
                     qPrintable(fake.messages.at(0)));
            esperados = fake.messages;
            QVERIFY(disparadorBitacora());
        }
        QCOMPARE(fake.messages, esperados);
        if (caso != QLatin1String("stale dump with a broken archive"))
            QCOMPARE(estado(), antes);
        QCOMPARE(filas(QStringLiteral("Salva")), salvas + (caso == QLatin1String("stale dump with a broken archive") ? 1 : 0));
        QCOMPARE(filas(QStringLiteral("Restaura")), restauras);
        QVERIFY(!QFile::exists(archivo) || caso != QLatin1String("dump tool failing"));
        QCOMPARE(QFile::exists(dump()), dumpQueda);
        QCOMPARE(QDir::currentPath(), inicial_);
        QVERIFY(conec_.isOpen());
    }
};

QTEST_MAIN(TstSalvar)
#include "tst_salvar.moc"
