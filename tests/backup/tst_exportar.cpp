#include "backup/exportar.h"
#include "childmain.h"
#include "fakeprompts.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "platform/sys/zipengine.h"
#include "testconn.h"
#include "testdb.h"
#include "ziptestfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

using namespace backup;

namespace {

// Office 3, month 57: routes 1 to 4.
// Route 1: pending receipts of months 53, 54 and 57 (and a paid one); credit and discounts.
// Route 2: pending receipts summing 0; discounts but no credit rows.
// Route 3: a flat-rate contract, a metered one with its meter, a metered one without a current meter.
const char *kFixture = R"SQL(
insert into oficina (idoficina, prefoliada, foliada) values (3, true, false);
insert into ruta (idruta) values (1), (2), (3), (4);
insert into contrato (contrato, idruta, nombre, direccion, consecutivo, npersonas, nucleo, tipofacturado, cerrado) values
  (101, 1, 'Ana', 'Calle 1', 1, 2, 'N1', '0', false),
  (102, 1, 'Luis', 'Calle 2', 2, 3, 'N1', '0', false),
  (103, 1, 'Eva', 'Calle 3', 3, 1, 'N1', '0', true),
  (201, 2, 'Rosa', 'Calle 4', 1, 2, 'N2', '0', false),
  (301, 3, 'Flat', 'Calle 5', 1, 4, 'N3', '0', false),
  (302, 3, 'Metro', 'Calle 6', 2, 2, 'N3', '1', false),
  (303, 3, 'SinMetro', 'Calle 7', 3, 2, 'N3', '2', false);
insert into metro (idmetro, contrato, lecturaactual, lecturaanterior, consumo, idmesanofin) values
  (1, 302, 150, 120, 30, 0), (2, 302, 120, 100, 20, 56), (3, 303, 90, 80, 10, 56);
insert into recibo (idrecibo, idmesano, contrato, folio, importeacu, importealc, idvalepagorec, idcancelacion) values
  (1, 53, 101, 'AA000001', 10.105, 1.00, 0, 0),
  (2, 54, 101, 'AA000050', 5.00, 0, 0, 0),
  (3, 57, 101, 'AA000100', 2.50, 0.25, 0, 0),
  (4, 57, 102, 'AA000101', 0, 4.00, 0, 0),
  (5, 56, 102, 'AA000090', 100, 0, 7, 0),
  (6, 57, 201, 'AA000102', 0, 0, 0, 0);
insert into pagoadel_credito (contrato, credito) values (101, 10.004), (102, 5), (103, 50);
insert into pagoadel_descuentos (idmesano, contrato, descontado) values (57, 101, 1.5), (57, 102, 0.25), (57, 201, 3), (56, 101, 9);
insert into prefoliar (idmesano, contrato, importeacu, importealc, tipofacturado, idruta, consecutivo) values
  (57, 301, 12.5, 3.25, '0', 3, 1), (57, 302, 20, 5, '1', 3, 2), (57, 303, 8, 2, '2', 3, 3);
insert into ruta_mes (idruta, idmesano, cont, npers) values (1, 57, 3, 6), (3, 57, 3, 8), (1, 56, 9, 9);
)SQL";

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// `fn`'s result; a database error out of it fails the test with its text, as false.
template <class Fn>
bool noThrow(Fn &&fn)
{
    try {
        return fn();
    } catch (const db::Error &x) {
        QTest::qFail(qPrintable(x.message()), __FILE__, __LINE__);
        return false;
    }
}

// A clerk's export on connections of its own, in a thread of its own.
class Clerk
{
public:
    Clerk(const testdb::Params &tornak, const testdb::Params &io, Entorno e, std::function<bool(const Entorno &)> work)
    {
        thread_.reset(QThread::create([this, tornak, io, e, work] {
            db::Connection conec, conecIO;
            testdb::configure(conec, tornak);
            testdb::configure(conecIO, io);
            Entorno propio = e;
            propio.conec = &conec;
            propio.conecIO = &conecIO;
            try {
                result = work(propio);
            } catch (const db::Error &x) {
                error = x.message();
            }
            conec.close();
            conecIO.close();
        }));
        thread_->start();
    }
    ~Clerk() { thread_->wait(); }

    // True once one of its statements waits for a lock in the database of `p`.
    bool waitsOn(const testdb::Params &p)
    {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && !thread_->isFinished()) {
            if (testdb::value(p, QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                                "and wait_event_type = 'Lock'")) != QLatin1String("0"))
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    bool wait(int ms) { return thread_->wait(QDeadlineTimer(ms)); }

    bool result = false;
    QString error;

private:
    std::unique_ptr<QThread> thread_;
};

// The test program doubles as a clerk's program that is killed half-way: run with
// "--exporta PROGRAMA TORNAK EXPORTAR" it fills the export database of office 3, month 57.
int exportaEnHijo(char *argv[])
{
    testdb::Params tornak = testdb::server(), io = testdb::server();
    tornak.database = QString::fromLocal8Bit(argv[3]);
    io.database = QString::fromLocal8Bit(argv[4]);
    db::Connection conec, conecIO;
    testdb::configure(conec, tornak);
    testdb::configure(conecIO, io);
    Entorno e;
    e.conec = &conec;
    e.conecIO = &conecIO;
    e.idOficina = QStringLiteral("3");
    e.idMesAno = 57;
    e.carpeta = QString::fromLocal8Bit(argv[2]);
    e.herramientas = e.carpeta;   // the stand-in tools are written there too
    testdb::FakePrompts fake;
    sys::ScopedPrompts guard(fake);
    return LlenaExportar(e, QStringLiteral("Todo")) ? 0 : 1;
}

// The export database's lock, as another export on another connection takes it.
constexpr qint64 kCerrojoExportar = 0x4578706F72746172LL;

// The zip engine of the program, noting whether the export database's lock is held while it packs.
struct EngineQueMira : sys::ZipEngine {
    testdb::Params io;
    QStringList tomado;   // one entry per packing: "t" when held, "f" when not
    int zipExec(const sys::ZipJob &job, const sys::ZipCallback &callback) override
    {
        tomado << testdb::value(io, QStringLiteral("select exists (select 1 from pg_locks l join pg_database d "
                                                   "on d.oid = l.database where l.locktype = 'advisory' and l.granted "
                                                   "and d.datname = current_database())"));
        return sys::LibzipEngine().zipExec(job, callback);
    }
    int unzipExec(const sys::UnzipJob &job, const sys::ZipCallback &callback) override
    {
        return sys::LibzipEngine().unzipExec(job, callback);
    }
};

} // namespace

// A test whose function meets a database error: run through the test programs' runner, it fails and
// the program ends by returning, its temp folder removed.
class Lanza : public QObject
{
    Q_OBJECT
public:
    QTemporaryDir tmp{QString::fromLocal8Bit(qgetenv("TORNAK_LANZA_EN")) + QStringLiteral("/lanza-XXXXXX")};

private slots:
    void meetsAnError()
    {
        QVERIFY(tmp.isValid());
        QVERIFY(writeFile(tmp.filePath(QStringLiteral("dentro")), "x"));
        throw db::Error(QStringLiteral("la conexión se perdió"));
    }
};

// "--lanza CARPETA - -": Lanza's functions, with its temp folder in CARPETA.
int lanzaEnHijo(char *argv[])
{
    qputenv("TORNAK_LANZA_EN", argv[2]);
    char *args[] = {argv[0], nullptr};
    return testdb::runTests<Lanza>(1, args);
}

int hijo(char *argv[])
{
    return qstrcmp(argv[1], "--lanza") == 0 ? lanzaEnHijo(argv) : exportaEnHijo(argv);
}

class TstExportar : public QObject
{
    Q_OBJECT

    testdb::Params tornak_, io_;
    QTemporaryDir tmp_;
    QString programa_;
    db::Connection conec_, conecIO_;

    Entorno entorno()
    {
        Entorno e;
        e.conec = &conec_;
        e.conecIO = &conecIO_;
        e.idOficina = QStringLiteral("3");
        e.idMesAno = 57;
        e.carpeta = programa_;
        e.herramientas = e.carpeta;   // the stand-in tools are written there too
        return e;
    }
    QStringList filas(const QString &tabla)
    {
        return testdb::column(io_, QStringLiteral("select t::text from %1 t order by t::text").arg(tabla));
    }
    QStringList copias() const
    {
        return QDir(programa_ + QStringLiteral("/Datos")).entryList({QStringLiteral("*.copy")}, QDir::Files);
    }
    QString tornak() const
    {
        return testdb::value(tornak_, QStringLiteral("select md5(string_agg(r::text, ',' order by idrecibo)) from recibo r"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp_.isValid());
        programa_ = tmp_.filePath(QStringLiteral("programa"));
        QVERIFY(QDir().mkpath(programa_));
        tornak_ = testdb::fresh(QStringLiteral("tst_exportar"));
        io_ = testdb::freshExportar(QStringLiteral("tst_exportar_io"));
        testdb::exec(tornak_, QString::fromUtf8(kFixture));
        testdb::configure(conec_, tornak_);
        testdb::configure(conecIO_, io_);
    }

    void init()
    {
        testdb::exec(tornak_, QStringLiteral("update oficina set prefoliada = true"));
    }

    // The figures of every file, with the edge cases of the month arithmetic and the guards.
    void contentsOfAllFiles()
    {
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        const QString antes = tornak();
        QVERIFY(LlenaExportar(entorno(), QStringLiteral("Todo")));
        QVERIFY(fake.messages.isEmpty());
        QCOMPARE(tornak(), antes);
        QVERIFY(copias().isEmpty());

        QCOMPARE(filas(QStringLiteral("ex_idoficinames")), QStringList{QStringLiteral("(3,57)")});
        // Flat rate with zero readings; metered with its current meter; no current meter: left out.
        QCOMPARE(filas(QStringLiteral("ex_foliar")),
                 (QStringList{QStringLiteral("(3,57,3,1,301,N3,Flat,\"Calle 5\",4,0,0,0,12.5,3.25,)"),
                              QStringLiteral("(3,57,3,2,302,N3,Metro,\"Calle 6\",2,150,120,30,20,5,)")}));
        // Receivables by age for m = 57: 53 counts beyond 120 days, 54 in 120, 57 in 30;
        // route 2 sums to 0 and is left out; the paid receipt does not count.
        QCOMPARE(filas(QStringLiteral("ex_cuentasxcobrar")),
                 QStringList{QStringLiteral("(3,1,57,22.86,6.75,0.00,0.00,5.00,11.11,4,2,0,0,1,1)")});
        // Credit of open contracts by route, discounts of month 57; route 2 has discounts but no credit.
        QCOMPARE(filas(QStringLiteral("ex_cuenta_pagoanticipado")), QStringList{QStringLiteral("(3,1,57,1.75,15.00)")});
        QCOMPARE(filas(QStringLiteral("ex_folios")),
                 (QStringList{QStringLiteral("(1,AA000100,AA000101,2,6.75,1,2.50,2,4.25)"),
                              QStringLiteral("(2,AA000102,AA000102,1,0.00,0,0.00,0,0.00)")}));
        const QStringList oficinaMes = filas(QStringLiteral("ex_oficinames"));
        QCOMPARE(oficinaMes.size(), 2);
        QVERIFY(oficinaMes.at(0).startsWith(QStringLiteral("(3,1,57,3,6,")));
    }

    void modes_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<bool>("prefoliada");
        QTest::addColumn<bool>("foliar");
        QTest::addColumn<bool>("consolidado");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("Foliar") << "Foliar" << true << true << false << QString();
        QTest::newRow("Consolidado") << "Consolidado" << true << false << true << QString();
        QTest::newRow("Todo") << "Todo" << true << true << true << QString();
        QTest::newRow("Consolidado before the pre-folio") << "Consolidado" << false << false << true << QString();
        QTest::newRow("Foliar before the pre-folio") << "Foliar" << false << false << false
                                                     << "La Oficina aún no ha sido PreFoliada.";
        QTest::newRow("Todo before the pre-folio") << "Todo" << false << false << false
                                                   << "La Oficina aún no ha sido PreFoliada.";
    }

    // Each mode fills its tables, empties the others, dumps and packs; the guard touches nothing.
    void modes()
    {
        QFETCH(QString, modo);
        QFETCH(bool, prefoliada);
        QFETCH(bool, foliar);
        QFETCH(bool, consolidado);
        QFETCH(QString, mensaje);
        testdb::exec(io_, QStringLiteral("delete from ex_foliar; delete from ex_folios; insert into ex_folios (idruta) values (99);"));
        testdb::exec(tornak_, QStringLiteral("update oficina set prefoliada = %1").arg(prefoliada ? "true" : "false"));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        const QString archivo = tmp_.filePath(modo + QStringLiteral(".exp"));
        QFile::remove(archivo);
        fake.files << archivo;
        const int antes = testdb::value(tornak_, QStringLiteral("select count(*) from usuario_bitacora")).toInt();
        AccExportar(entorno(), modo);
        if (!mensaje.isEmpty()) {
            QCOMPARE(fake.messages, QStringList{mensaje});
            QVERIFY(fake.fileRequests.isEmpty());
            QCOMPARE(filas(QStringLiteral("ex_folios")).size(), 1);   // untouched
            return;
        }
        QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso terminado.")});
        QCOMPARE(filas(QStringLiteral("ex_foliar")).isEmpty(), !foliar);
        QCOMPARE(filas(QStringLiteral("ex_cuentasxcobrar")).isEmpty(), !consolidado);
        QCOMPARE(filas(QStringLiteral("ex_folios")).size(), consolidado ? 2 : 0);
        QCOMPARE(filas(QStringLiteral("ex_idoficinames")).size(), 1);
        QVERIFY(copias().isEmpty());

        const quint8 procesa = ModoProcesa(modo);
        QCOMPARE(fake.fileRequests.size(), 1);
        const sys::FileRequest pedido = fake.fileRequests.at(0);
        QCOMPARE(pedido.folder, programa_ + QStringLiteral("/Datos/Exportar"));
        QCOMPARE(pedido.fileName, NombreExportacion(procesa, QDate::currentDate(), QStringLiteral("3")));
        QCOMPARE(pedido.filters, QStringList{QStringLiteral("Ficheros de exportacion (*.exp)")});
        QCOMPARE(pedido.defaultSuffix, QStringLiteral("exp"));
        QCOMPARE(testzip::members(archivo), QStringList{QStringLiteral("Exportar.backup")});
        QVERIFY(!QFile::exists(programa_ + QStringLiteral("/Datos/Exportar/Exportar.backup")));
        QCOMPARE(testdb::value(tornak_, QStringLiteral("select count(*) from usuario_bitacora")).toInt(), antes + 1);
        QCOMPARE(testdb::value(tornak_, QStringLiteral("select accion || '|' || detalles from usuario_bitacora order by id desc limit 1")),
                 AccionBitacora(procesa) + QLatin1Char('|') + archivo);
    }

    // A failed load keeps the old export whole; a failed write changes nothing there.
    void failures()
    {
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        QVERIFY(LlenaExportar(entorno(), QStringLiteral("Todo")));
        const QStringList foliar = filas(QStringLiteral("ex_foliar")), xcobrar = filas(QStringLiteral("ex_cuentasxcobrar"));
        testdb::exec(tornak_, QStringLiteral("update prefoliar set importeacu = importeacu + 1"));

        // ex_folios cannot be emptied, then no longer matches its file: one name in both messages.
        struct Falla {
            const char *rompe, *arregla;
        };
        const Falla fallas[] = {
            {"create function no_borrar() returns trigger language plpgsql as $$begin raise exception 'no'; end$$;"
             "create trigger no_borrar before delete on ex_folios for each statement execute function no_borrar()",
             "drop trigger no_borrar on ex_folios; drop function no_borrar()"},
            {"alter table ex_folios add column sobra integer not null default 0", "alter table ex_folios drop column sobra"},
        };
        for (const Falla &f : fallas) {
            fake.messages.clear();
            testdb::exec(io_, QString::fromLatin1(f.rompe));
            QVERIFY_THROWS_EXCEPTION(db::Error, LlenaExportar(entorno(), QStringLiteral("Todo")));
            testdb::exec(io_, QString::fromLatin1(f.arregla));
            QCOMPARE(fake.messages, QStringList{QStringLiteral("Error al Exportar en la tabla ex_folios")});
            QCOMPARE(filas(QStringLiteral("ex_foliar")), foliar);
            QCOMPARE(filas(QStringLiteral("ex_cuentasxcobrar")), xcobrar);
            QVERIFY(copias().isEmpty());
        }

        // The work folder cannot be written: a file stands where it should be.
        fake.messages.clear();
        const QString datos = programa_ + QStringLiteral("/Datos");
        QVERIFY(QDir(datos).removeRecursively());
        QVERIFY(writeFile(datos, "no soy una carpeta"));
        QVERIFY(!LlenaExportar(entorno(), QStringLiteral("Todo")));
        QCOMPARE(fake.messages, QStringList{QStringLiteral("Error al Exportar en la tabla IdOficinaMes")});
        QCOMPARE(filas(QStringLiteral("ex_foliar")), foliar);
        QFile::remove(datos);

        // Next run: whole again, nothing left behind.
        fake.messages.clear();
        QVERIFY(LlenaExportar(entorno(), QStringLiteral("Todo")));
        QVERIFY(filas(QStringLiteral("ex_foliar")) != foliar);
        QVERIFY(copias().isEmpty());
        QVERIFY(fake.messages.isEmpty());
        testdb::exec(tornak_, QStringLiteral("update prefoliar set importeacu = importeacu - 1"));

        // The export database cannot be reached.
        db::Connection nowhere;
        testdb::Params p = io_;
        p.database = QStringLiteral("no_existe_exportar");
        testdb::configure(nowhere, p);
        Entorno e = entorno();
        e.conecIO = &nowhere;
        QVERIFY_THROWS_EXCEPTION(db::Error, LlenaExportar(e, QStringLiteral("Foliar")));
        QCOMPARE(fake.messages, QStringList{QStringLiteral("Error al Exportar en la tabla ex_foliar")});
        QVERIFY(copias().isEmpty());
    }

    // Two clerks export at once: while the first fills the export database, or dumps and packs it,
    // the second is told so and changes nothing; the first loads each row once and leaves no file,
    // nor touches one of another program.
    void overlappingExports()
    {
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        QVERIFY(LlenaExportar(entorno(), QStringLiteral("Todo")));
        const QStringList tablas{QStringLiteral("ex_foliar"), QStringLiteral("ex_folios"), QStringLiteral("ex_idoficinames"),
                                 QStringLiteral("ex_cuentasxcobrar")};
        QList<QStringList> antes;
        for (const QString &t : tablas)
            antes << filas(t);
        const QString ajeno = programa_ + QStringLiteral("/Datos/ex_FoliarT.copy");
        QVERIFY(writeFile(ajeno, "de otro programa\n"));
        const auto exporta = [](const Entorno &e) { return LlenaExportar(e, QStringLiteral("Todo")); };

        // The first clerk stops half-way, its tables emptied, while ex_folios is held.
        auto bloqueo = testdb::connection(io_);
        db::Transaction retiene(*bloqueo);
        bloqueo->exec(QStringLiteral("lock table ex_folios in access exclusive mode"));
        Clerk primero(tornak_, io_, entorno(), exporta);
        QVERIFY(primero.waitsOn(io_));
        Clerk segundo(tornak_, io_, entorno(), exporta);
        const bool segundoTermino = segundo.wait(10000);
        retiene.rollback();
        QVERIFY(primero.wait(20000));
        QVERIFY(segundo.wait(20000));

        QVERIFY(segundoTermino);   // told at once, not left waiting
        QVERIFY2(primero.error.isEmpty() && segundo.error.isEmpty(), qPrintable(primero.error + segundo.error));
        QVERIFY(primero.result);
        QVERIFY(!segundo.result);
        QCOMPARE(fake.messages, QStringList{ExportacionEnCurso()});
        for (int i = 0; i < tablas.size(); ++i)
            QCOMPARE(filas(tablas.at(i)), antes.at(i));
        QCOMPARE(copias(), QStringList{QStringLiteral("ex_FoliarT.copy")});
        QFile ajenoLeido(ajeno);
        QVERIFY(ajenoLeido.open(QIODevice::ReadOnly));
        QCOMPARE(ajenoLeido.readAll(), QByteArray("de otro programa\n"));
        QVERIFY(QFile::remove(ajeno));

        // A whole export holds the export database until its archive is written: a second one started
        // while the first clerk names the archive is refused as well.
        fake.clear();
        const QString archivo = tmp_.filePath(QStringLiteral("solapada.exp"));
        QFile::remove(archivo);
        std::unique_ptr<Clerk> tercero;
        bool terceroTermino = false;
        fake.choose = [&](sys::FileRequest &) {
            tercero = std::make_unique<Clerk>(tornak_, io_, entorno(), [](const Entorno &e) {
                return LlenaExportar(e, QStringLiteral("Consolidado"));
            });
            terceroTermino = tercero->wait(10000);
            return archivo;
        };
        AccExportar(entorno(), QStringLiteral("Foliar"));
        QVERIFY(tercero && terceroTermino);
        QVERIFY(!tercero->result);
        QCOMPARE(fake.messages, (QStringList{ExportacionEnCurso(), QStringLiteral("Proceso terminado.")}));
        QCOMPARE(filas(QStringLiteral("ex_foliar")), antes.at(0));
        QVERIFY(filas(QStringLiteral("ex_folios")).isEmpty());   // "Foliar" only, not the third clerk's "Consolidado"
        QVERIFY(QFile::exists(archivo));

        // Once it has finished, the next export runs whole.
        fake.clear();
        QVERIFY(LlenaExportar(entorno(), QStringLiteral("Todo")));
        for (int i = 0; i < tablas.size(); ++i)
            QCOMPARE(filas(tablas.at(i)), antes.at(i));
        QVERIFY(copias().isEmpty());
    }

    // A clerk's program killed while it loads the export database leaves its seven work files;
    // the next export, once it holds the export database, removes them, and leaves files of
    // other names alone.
    // A run whose export lock went with a lost connection still holds its own folder: another
    // export to the same database, cleaning up, leaves it and removes a dead run's.
    void liveRunsFolderIsKept()
    {
        const QString volcados = CarpetaExportar(programa_);
        const QString dueno = DuenoExportar(conecIO_);
        const auto viva = CarpetaDeTurno(volcados, dueno, nullptr);
        QVERIFY(viva->isValid());
        const QString suyo = viva->path() + QStringLiteral("/Exportar.backup");
        QVERIFY(writeFile(suyo, "volcado en curso"));
        const QString muerta = volcados + QLatin1Char('/') + dueno + QStringLiteral("-MUERTO");
        QVERIFY(QDir().mkpath(muerta));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        QVERIFY(LlenaExportar(entorno(), QStringLiteral("Consolidado")));
        QCOMPARE(fake.messages, QStringList());
        QVERIFY(QFileInfo::exists(suyo));
        QVERIFY(!QFileInfo::exists(muerta));
    }

    void killedExportLeavesNothing()
    {
        const QString ajeno = programa_ + QStringLiteral("/Datos/ex_FoliarT.copy");
        QVERIFY(writeFile(ajeno, "de otro programa\n"));
        auto bloqueo = testdb::connection(io_);
        db::Transaction retiene(*bloqueo);
        bloqueo->exec(QStringLiteral("lock table ex_folios in access exclusive mode"));
        QProcess hijo;
        hijo.setProcessChannelMode(QProcess::ForwardedChannels);
        hijo.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--exporta"), programa_, tornak_.database, io_.database});
        QVERIFY(hijo.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(testdb::value(io_, QStringLiteral("select count(*) from pg_stat_activity "
                                                                   "where datname = current_database() "
                                                                   "and wait_event_type = 'Lock'"))
                                     != QLatin1String("0"),
                                 20000);
        QCOMPARE(copias().size(), 8);
        hijo.kill();   // SIGKILL: none of its clean-up runs
        QVERIFY(hijo.waitForFinished(10000));
        QCOMPARE(hijo.exitStatus(), QProcess::CrashExit);
        retiene.rollback();
        // Its session ends once the server answers it; until then it holds the export database.
        QTRY_COMPARE_WITH_TIMEOUT(testdb::value(io_, QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' "
                                                                    "and database = (select oid from pg_database "
                                                                    "where datname = current_database())")),
                                  QStringLiteral("0"), 20000);
        QCOMPARE(copias().size(), 8);

        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        QVERIFY(LlenaExportar(entorno(), QStringLiteral("Consolidado")));
        QVERIFY(fake.messages.isEmpty());
        QCOMPARE(copias(), QStringList{QStringLiteral("ex_FoliarT.copy")});
        QVERIFY(QFile::remove(ajeno));
    }

    // The archive is written while the clerk's sessions end (the server restarts while the
    // archive-name dialog is open), or the audit log refuses the row: the clerk reads what was done.
    void auditRowAfterTheArchive_data()
    {
        QTest::addColumn<bool>("reinicio");
        QTest::addColumn<QString>("rechazo");   // what the audit log says to every row; empty: nothing
        QTest::newRow("server restarted during the dialog") << true << QString();
        QTest::newRow("audit log refusing the row") << false << "bitácora llena";
        QTest::newRow("both") << true << "bitácora llena";
    }

    void auditRowAfterTheArchive()
    {
        QFETCH(bool, reinicio);
        QFETCH(QString, rechazo);
        const QString archivo = tmp_.filePath(QStringLiteral("reinicio.exp"));
        QFile::remove(archivo);
        const auto filasBitacora = [&] {
            return testdb::value(tornak_, QStringLiteral("select count(*) from usuario_bitacora")).toInt();
        };
        const int antes = filasBitacora();
        if (!rechazo.isEmpty())
            testdb::exec(tornak_, QStringLiteral("create function no_anotar() returns trigger language plpgsql as "
                                                 "$$begin raise exception '%1'; end$$;"
                                                 "create trigger no_anotar before insert on usuario_bitacora "
                                                 "for each row execute function no_anotar()")
                                      .arg(rechazo));
        const auto quita = qScopeGuard([&] {
            if (!rechazo.isEmpty())
                testdb::exec(tornak_, QStringLiteral("drop trigger no_anotar on usuario_bitacora; drop function no_anotar()"));
        });
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        fake.choose = [&](sys::FileRequest &) {
            if (reinicio)
                testdb::exec(tornak_, QStringLiteral("select pg_terminate_backend(pid, 10000) from pg_stat_activity "
                                                     "where datname in ('%1', '%2') and pid <> pg_backend_pid()")
                                          .arg(tornak_.database, io_.database));
            return archivo;
        };
        QVERIFY(db::guard([&] { AccExportar(entorno(), QStringLiteral("Consolidado")); }));
        QCOMPARE(testzip::members(archivo), QStringList{QStringLiteral("Exportar.backup")});
        QVERIFY(!QFile::exists(programa_ + QStringLiteral("/Datos/Exportar/Exportar.backup")));
        if (rechazo.isEmpty()) {
            QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso terminado.")});
            QCOMPARE(filasBitacora(), antes + 1);
            QCOMPARE(testdb::value(tornak_, QStringLiteral("select accion || '|' || detalles from usuario_bitacora "
                                                           "order by id desc limit 1")),
                     QStringLiteral("ExportarParaConsol|") + archivo);
        } else {
            QCOMPARE(fake.messages.size(), 1);
            const QString mensaje = fake.messages.at(0);
            QVERIFY2(mensaje.startsWith(QStringLiteral("El archivo %1 quedó escrito, pero no se pudo anotar la operación "
                                                       "en la bitácora.\n")
                                            .arg(archivo))
                         && mensaje.contains(rechazo),
                     qPrintable(mensaje));
            QCOMPARE(filasBitacora(), antes);
        }
    }

    // Two clerks, two processes, one office folder, two export databases: an export to the second,
    // run while one to the first is half-way, leaves the first's work files alone; both end whole.
    void twoExportDatabasesOneFolder()
    {
        const testdb::Params otra = testdb::freshExportar(QStringLiteral("tst_exportar_io2"));
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        QVERIFY(noThrow([&] { return LlenaExportar(entorno(), QStringLiteral("Todo")); }));
        const QStringList foliar = filas(QStringLiteral("ex_foliar"));
        testdb::exec(io_, QStringLiteral("delete from ex_foliar"));

        // The first clerk stops half-way, its files written, while ex_folios is held.
        auto bloqueo = testdb::connection(io_);
        db::Transaction retiene(*bloqueo);
        bloqueo->exec(QStringLiteral("lock table ex_folios in access exclusive mode"));
        Clerk primero(tornak_, io_, entorno(), [](const Entorno &e) { return LlenaExportar(e, QStringLiteral("Todo")); });
        const bool espera = primero.waitsOn(io_);
        const int suyas = copias().size();

        QProcess segundo;
        segundo.setProcessChannelMode(QProcess::ForwardedChannels);
        segundo.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--exporta"), programa_, tornak_.database, otra.database});
        const bool segundoTermino = segundo.waitForStarted(10000) && segundo.waitForFinished(60000);
        const int quedan = copias().size();
        retiene.rollback();
        QVERIFY(primero.wait(60000));

        QVERIFY(espera);
        QCOMPARE(suyas, 7);
        QVERIFY(segundoTermino);
        QCOMPARE(segundo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(segundo.exitCode(), 0);
        QCOMPARE(quedan, 7);   // the second's own went with it, the first's stayed
        QVERIFY2(primero.error.isEmpty(), qPrintable(primero.error));
        QVERIFY(primero.result);
        QCOMPARE(fake.messages, QStringList());
        QCOMPARE(filas(QStringLiteral("ex_foliar")), foliar);
        QCOMPARE(testdb::column(otra, QStringLiteral("select t::text from ex_foliar t order by t::text")), foliar);
        QVERIFY(copias().isEmpty());
    }

    // The export database's lock is a session's: when the server restarts while the clerk names
    // the archive, the export takes it again before it packs, or, when another export took it
    // meanwhile, ends there writing nothing.
    void lockTakenAgainAfterARestart_data()
    {
        QTest::addColumn<bool>("otraLoToma");
        QTest::newRow("nobody took it") << false;
        QTest::newRow("another export took it") << true;
    }

    void lockTakenAgainAfterARestart()
    {
        QFETCH(bool, otraLoToma);
        const QString archivo = tmp_.filePath(QStringLiteral("retomada.exp"));
        QFile::remove(archivo);
        const auto filasBitacora = [&] {
            return testdb::value(tornak_, QStringLiteral("select count(*) from usuario_bitacora")).toInt();
        };
        const int antes = filasBitacora();
        EngineQueMira engine;
        engine.io = io_;
        const sys::ScopedZipEngine conEngine(engine);
        auto otra = testdb::connection(io_);
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        fake.choose = [&](sys::FileRequest &) {
            testdb::exec(io_, QStringLiteral("select pg_terminate_backend(pid, 10000) from pg_stat_activity "
                                             "where datname = '%1' and pid <> pg_backend_pid()")
                                  .arg(io_.database));
            otra = testdb::connection(io_);
            if (otraLoToma)
                otra->query(QStringLiteral("select pg_advisory_lock(:k)"), {{QStringLiteral("k"), kCerrojoExportar}});
            return archivo;
        };
        QVERIFY(db::guard([&] { AccExportar(entorno(), QStringLiteral("Consolidado")); }));
        if (otraLoToma) {
            QCOMPARE(fake.messages, QStringList{ExportacionInterrumpida()});
            QVERIFY(!QFile::exists(archivo));
            QCOMPARE(filasBitacora(), antes);
            QVERIFY(engine.tomado.isEmpty());
            // Still the other's, until it lets go.
            QCOMPARE(testdb::value(io_, QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' "
                                                       "and database = (select oid from pg_database "
                                                       "where datname = current_database())")),
                     QStringLiteral("1"));
            otra->query(QStringLiteral("select pg_advisory_unlock(:k)"), {{QStringLiteral("k"), kCerrojoExportar}});
        } else {
            QCOMPARE(fake.messages, QStringList{QStringLiteral("Proceso terminado.")});
            QCOMPARE(testzip::members(archivo), QStringList{QStringLiteral("Exportar.backup")});
            QCOMPARE(engine.tomado, QStringList{QStringLiteral("t")});
            QCOMPARE(filasBitacora(), antes + 1);
        }
        QVERIFY(copias().isEmpty());
        QCOMPARE(QDir(programa_ + QStringLiteral("/Datos/Exportar")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A test function that meets an error fails; its program ends by returning, not aborting, and
    // leaves no temp folder.
    void aFailingTestEndsItsProgramCleanly()
    {
        const QString carpeta = tmp_.filePath(QStringLiteral("lanza"));
        QVERIFY(QDir().mkpath(carpeta));
        QProcess lanza;
        lanza.setProcessChannelMode(QProcess::MergedChannels);
        lanza.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--lanza"), carpeta, QStringLiteral("-"),
                                                              QStringLiteral("-")});
        QVERIFY(lanza.waitForStarted(10000) && lanza.waitForFinished(60000));
        const QByteArray salida = lanza.readAll();
        QCOMPARE(lanza.exitStatus(), QProcess::NormalExit);
        QVERIFY2(lanza.exitCode() != 0, salida.constData());
        QVERIFY2(salida.contains("FAIL!  : Lanza::meetsAnError()"), salida.constData());
        QCOMPARE(QDir(carpeta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QVERIFY(QDir(carpeta).removeRecursively());
    }

    // contacures and npersacures move to the end only when they are not there already.
    void columnsMovedOnlyWhenNeeded()
    {
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        const auto columnas = [&] {
            return testdb::column(io_, QStringLiteral("select attname from pg_attribute where attrelid = 'ex_oficinames'::regclass "
                                                      "and attnum > 0 order by attnum"));
        };
        QVERIFY(LlenaExportar(entorno(), QStringLiteral("Consolidado")));
        const QStringList antes = columnas();
        QVERIFY(LlenaExportar(entorno(), QStringLiteral("Consolidado")));
        QCOMPARE(columnas(), antes);   // no ALTER: no dropped column added

        // Out of place (as an older export database may have them): moved, and the file loads.
        testdb::exec(io_, QStringLiteral("alter table ex_oficinames drop column contacures, drop column npersacures;"
                                         "alter table ex_oficinames add column npersacures integer not null default 0,"
                                         " add column contacures integer not null default 0;"));
        QVERIFY(LlenaExportar(entorno(), QStringLiteral("Consolidado")));
        const QStringList despues = testdb::column(io_, QStringLiteral(
            "select attname from pg_attribute where attrelid = 'ex_oficinames'::regclass and attnum > 0 "
            "and not attisdropped order by attnum desc limit 2"));
        QCOMPARE(despues, (QStringList{QStringLiteral("npersacures"), QStringLiteral("contacures")}));
        QCOMPARE(filas(QStringLiteral("ex_oficinames")).size(), 2);
    }
};

int main(int argc, char *argv[])
{
    return testdb::mainOrChild<TstExportar, QApplication, QCoreApplication>(argc, argv, 5, {"--exporta", "--lanza"}, hijo);
}
#include "tst_exportar.moc"
