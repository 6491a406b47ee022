/*
 * Exercises the TfrmDatos data module against two fresh PostgreSQL databases, one with demo rows
 * and one nearly empty, checking each result against direct SQL through the testdb helpers.
 * initTestCase builds both databases and one shared module, which must become the global frmDatos.
 * Tests that open a second module on the empty database delete it and then point frmDatos back at
 * the shared one, because later tests call through that global. QtTest runs the slots in
 * declaration order, and some data-driven rows leave their changes in the demo database for the
 * slots that follow.
 */
#include "data/datos.h"
#include "data/office.h"

#include "platform/db/dbwidgets.h"
#include "platform/db/editmask.h"
#include "platform/db/errors.h"
#include "testconn.h"
#include "testdb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <unistd.h>

class TstDatos : public QObject
{
    Q_OBJECT

    testdb::Params demo_, vacia_;
    // The shared module on the demo database, created in initTestCase and deleted in
    // cleanupTestCase; every test that swaps the global restores frmDatos to this pointer.
    TfrmDatos *d_ = nullptr;

    // The module gets only host and database, so the port comes from PGPORT; the caller owns the
    // result and must delete it.
    static TfrmDatos *abre(const testdb::Params &p)
    {
        return new TfrmDatos(p.host, nullptr, p.database);
    }

    // What reaches the error stream (where the server's notices are printed) while `f` runs.
    template <typename F>
    static QByteArray errores(F &&f)
    {
        // A pipe that cannot be created yields a non-empty marker, so a caller checking for
        // silence fails instead of passing.
        int tubo[2];
        if (pipe(tubo) != 0)
            return QByteArrayLiteral("no pipe");
        // Flushing first keeps text buffered before the call out of the capture.
        fflush(stderr);
        // Saves the real descriptor 2 so restaura can put it back.
        const int antes = dup(2);
        dup2(tubo[1], 2);
        // Once fd 2 is restored, the pipe has no write end left, so the read loop below ends at
        // end-of-file instead of blocking.
        close(tubo[1]);
        auto restaura = [&] {
            fflush(stderr);
            dup2(antes, 2);
            close(antes);
        };
        // On an exception, stderr is restored and the read end closed before rethrowing, so no
        // descriptor is leaked and later output reaches the terminal.
        try {
            f();
        } catch (...) {
            restaura();
            close(tubo[0]);
            throw;
        }
        restaura();
        QByteArray out;
        char buf[4096];
        for (ssize_t n; (n = read(tubo[0], buf, sizeof buf)) > 0;)
            out.append(buf, n);
        close(tubo[0]);
        return out;
    }

private slots:
    void initTestCase()
    {
        // Makes connections that do not name a port go to the test server.
        qputenv("PGPORT", QByteArray::number(testdb::server().port));
        demo_ = testdb::freshDemo(QStringLiteral("tst_data_datos"));
        vacia_ = testdb::fresh(QStringLiteral("tst_data_datos_vacia"));
        d_ = abre(demo_);
        // Construction is expected to register the module as the global frmDatos.
        QCOMPARE(frmDatos, d_);
    }
    void cleanupTestCase() { delete d_; }

    void conexionFallidaSeInforma()
    {
        // Constructing on a database that does not exist must throw db::Error carrying a non-empty
        // message; returning normally fails the test.
        try {
            TfrmDatos d(demo_.host, nullptr, QStringLiteral("no_existe_tornak"));
            QFAIL("se abrió una base inexistente");
        } catch (const db::Error &e) {
            QVERIFY(!e.message().isEmpty());
        }
        // The failed module did not replace the running one.
        QCOMPARE(frmDatos, d_);
    }

    // The office row as every room reads it; without a row, zeros and not pre-folio'd.
    void oficina()
    {
        // Setting the two flags to opposite values shows that each field is read separately;
        // prefoliada is set back at the end.
        testdb::exec(demo_, "update oficina set prefoliada = true, foliada = false");
        const data::Office o = data::readOffice(*testdb::connection(demo_));
        QVERIFY(o.exists);
        QCOMPARE(QString::number(o.id), testdb::value(demo_, "select idoficina from oficina"));
        QCOMPARE(o.empresa, testdb::value(demo_, "select empresa from oficina"));
        QCOMPARE(o.tarifaAcu, testdb::value(demo_, "select tarifaacu from oficina").toDouble());
        QCOMPARE(o.tarifaAlc, testdb::value(demo_, "select tarifaalc from oficina").toDouble());
        QCOMPARE(o.mesesCalcPromedioConsumo,
                 testdb::value(demo_, "select mesescalcpromedioconsumo from oficina").toInt());
        QVERIFY(o.preFoliada);
        QVERIFY(!o.foliada);
        testdb::exec(demo_, "update oficina set prefoliada = false");

        // Deleting the only office row exercises the no-row defaults.
        testdb::exec(vacia_, "delete from oficina");
        const data::Office none = data::readOffice(*testdb::connection(vacia_));
        QVERIFY(!none.exists);
        QCOMPARE(none.id, 0);
        QVERIFY(!none.preFoliada && !none.foliada);
        QCOMPARE(none.tarifaAcu, 0.0);
    }

    void refrescaFijaMesActual()
    {
        // The -1 sentinel proves RefrescaDatos wrote the value rather than leaving it.
        IdMesAnoActual = -1;
        d_->RefrescaDatos();
        // The expected label is the month name joined to the year with a slash, taken from the
        // highest idmesano.
        QCOMPARE(IdMesAnoActual, testdb::value(demo_, "select max(idmesano) from mesano").toInt());
        QCOMPARE(d_->MaxIdMesAno->value("MesAno").toString(),
                 testdb::value(demo_, "select m.mes || '/' || a.ano from mesano a join meses m using (idmes) "
                                      "order by idmesano desc limit 1"));
        // RefrescaDatos must leave all six datasets open; the failure message names the one that
        // is not.
        for (db::Dataset *ds : {d_->Meses, d_->MaxIdMesAno, d_->MesAno, d_->Ofic, d_->ServicioAcu, d_->ServicioAlc})
            QVERIFY2(ds->isOpen(), qPrintable(ds->objectName()));
        // The month list carries the month's name and "name/year".
        d_->MesAno->last();
        QCOMPARE(d_->MesAno->value("MesAno").toString(), d_->MaxIdMesAno->value("MesAno").toString());

        // Without months there is no work month.
        TfrmDatos *v = abre(vacia_);
        v->RefrescaDatos();
        // A module on the database without months sets the global month id to 0.
        QCOMPARE(IdMesAnoActual, 0);
        delete v;
        // After the second module is deleted, the global is pointed back and the shared module
        // refreshed, because v set IdMesAnoActual to 0.
        frmDatos = d_;
        d_->RefrescaDatos();
    }

    void nuevosIds()
    {
        TfrmDatos *v = abre(vacia_);
        // Empty table: the first id is 1.
        QCOMPARE(v->NuevoId("Select Max(IdTipoMetro) as MaxId from TipoMetro;"), 1);
        v->TipoMetro->open();
        v->TipoMetro->append();
        QCOMPARE(v->TipoMetro->value("idtipometro").toInt(), 1);
        v->TipoMetro->cancel();
        delete v;
        frmDatos = d_;

        const int max = testdb::value(demo_, "select max(idtipometro) from tipometro").toInt();
        d_->TipoMetro->open();
        d_->TipoMetro->append();
        // For example, a largest existing id of 4 makes the appended row's id 5.
        QCOMPARE(d_->TipoMetro->value("idtipometro").toInt(), max + 1);
        d_->TipoMetro->cancel();
    }

    void contratoNuevoTomaLaRuta()
    {
        d_->Ruta->open();
        QVERIFY(d_->Ruta->recordCount() >= 2);
        // Moving to the second route shows the new contract takes the current route, not simply
        // the first one.
        d_->Ruta->setRecNo(2);
        const QVariant ruta = d_->Ruta->value("idRuta");
        d_->Cont->open();
        d_->Cont->append();
        QCOMPARE(d_->Cont->value("idruta").toInt(), ruta.toInt());
        // The contract number is the largest existing number plus one.
        QCOMPARE(d_->Cont->value("contrato").toInt(),
                 testdb::value(demo_, "select max(contrato) from contrato").toInt() + 1);
        d_->Cont->cancel();
    }

    void valeReiniciaCadaMes()
    {
        // Refreshing first makes IdMesAnoActual match the newest mesano row.
        d_->RefrescaDatos();
        d_->Pago->open();
        d_->Pago->append();
        // coalesce turns a month with no vouchers into 0, so the expected voucher becomes 1.
        const QString esperado =
            QString::number(testdb::value(demo_, "select coalesce(max(vale),0) from recibo_pago where idmesano = "
                                                 "(select max(idmesano) from mesano)")
                                .toInt() +
                            1);
        QCOMPARE(d_->Pago->value("vale").toString(), esperado);
        QCOMPARE(d_->Pago->value("idmesano").toInt(), IdMesAnoActual);
        // Unlike vale, idvalepagorec continues across all months.
        QCOMPARE(d_->Pago->value("idvalepagorec").toInt(),
                 testdb::value(demo_, "select max(idvalepagorec) from recibo_pago").toInt() + 1);
        QCOMPARE(d_->Pago->value("fecha").toDate(), QDate::currentDate());
        d_->Pago->cancel();

        // A new month without vouchers starts again at 1, whatever earlier months hold.
        const QString sig = QString::number(IdMesAnoActual + 1);
        // Adds a month after the current one with year 2099, so the voucher number and year must
        // come from that month.
        testdb::exec(demo_, "insert into mesano values (" + sig + ", 1, '2099')");
        d_->RefrescaDatos();
        // Pago is reopened so its new rows see the refreshed month.
        d_->Pago->close();
        d_->Pago->open();
        d_->Pago->append();
        QCOMPARE(d_->Pago->value("vale").toInt(), 1);
        QCOMPARE(d_->Pago->value("ano").toString(), QStringLiteral("2099"));
        d_->Pago->cancel();
        // Removing the month and refreshing restores the state the later tests expect.
        testdb::exec(demo_, "delete from mesano where idmesano = " + sig);
        d_->RefrescaDatos();
    }

    void textosDeBanderas_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("texto");
        QTest::newRow("true Sí") << "update ruta set paralizada = true" << "Sí";
        QTest::newRow("false No") << "update ruta set paralizada = false" << "No";
        // Dropping not null lets the column hold null; the change stays in the demo database after
        // this row.
        QTest::newRow("null vacío") << "alter table ruta alter paralizada drop not null; "
                                       "update ruta set paralizada = null"
                                    << "";
    }
    void textosDeBanderas()
    {
        QFETCH(QString, sql);
        QFETCH(QString, texto);
        testdb::exec(demo_, sql);
        // Reopening rereads the updated rows.
        d_->Ruta->close();
        d_->Ruta->open();
        QCOMPARE(d_->Ruta->fieldByName("paralizada").displayText(), texto);
    }

    void tipoFacturado_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("0") << "'0'" << "Tarifado";
        QTest::newRow("1") << "'1'" << "Metrado";
        // Both 1 and 2 display as Metrado, while null displays as empty text.
        QTest::newRow("2 promedio") << "'2'" << "Metrado";
        QTest::newRow("sin valor") << "null" << "";
    }
    void tipoFacturado()
    {
        QFETCH(QString, valor);
        QFETCH(QString, texto);
        d_->Ruta->close();
        d_->Ruta->open();
        const QString ruta = d_->Ruta->value("idruta").toString();
        // The lowest open contract on the route that Ruta shows first is updated, then found again
        // after Cont is reopened.
        const QString c = testdb::value(demo_, "select min(contrato) from contrato where not cerrado and idruta = " + ruta);
        testdb::exec(demo_, "update contrato set tipofacturado = " + valor + " where contrato = " + c);
        d_->Cont->close();
        d_->Cont->open();
        QVERIFY(d_->Cont->locate("contrato", c.toInt()));
        QCOMPARE(d_->Cont->fieldByName("TipoFacturado").displayText(), texto);
    }

    void llenaCombo()
    {
        db::Dataset *ds = d_->TipoMetro;
        ds->close();
        const QStringList modelos = testdb::column(demo_, "select modelo from tipometro");
        const QStringList ids = testdb::column(demo_, "select idtipometro from tipometro");

        // Disabled: nothing at all, the dataset stays closed.
        QComboBox combo;
        combo.setEnabled(false);
        // A disabled combo is left untouched and the dataset is not opened.
        d_->LlenaCombo(&combo, ds, "idTipoMetro", "Modelo", true);
        QCOMPARE(combo.count(), 0);
        QVERIFY(!ds->isOpen());

        // Closed dataset: filled, then closed again; entries carry their ids.
        combo.setEnabled(true);
        // A dataset that was closed is opened for the fill and closed again afterwards.
        d_->LlenaCombo(&combo, ds, "idTipoMetro", "Modelo", false);
        QVERIFY(!ds->isOpen());
        QCOMPARE(combo.count(), modelos.size());
        QCOMPARE(combo.currentIndex(), 0);   // Qt selects the first added entry by itself
        for (int i = 0; i < combo.count(); ++i) {
            QCOMPARE(combo.itemText(i), modelos.at(i));
            QCOMPARE(IdDeCombo(&combo, i), ids.at(i).toInt());
        }

        // Called again: not cleared, every row twice; an open dataset stays open, after its last row.
        ds->open();
        // Choosing the last entry first shows that the refill moves the selection back to index 0.
        combo.setCurrentIndex(combo.count() - 1);
        d_->LlenaCombo(&combo, ds, "idTipoMetro", "Modelo", true);
        QCOMPARE(combo.count(), 2 * modelos.size());
        QCOMPARE(combo.currentIndex(), 0);
        QVERIFY(ds->isOpen());
        QVERIFY(ds->eof());
        // An index past the last entry gives id 0.
        QCOMPARE(IdDeCombo(&combo, combo.count()), 0);
    }

    void bitacoraConParametros_data()
    {
        QTest::addColumn<QString>("detalle");
        QTest::addColumn<QString>("guardado");
        // Quotes, a semicolon and a comment marker must be stored exactly as given, which fits the
        // detail being sent as a parameter rather than spliced into SQL.
        QTest::newRow("apóstrofo") << "/home/o'brien/Salva 'mayo'.zip" << "/home/o'brien/Salva 'mayo'.zip";
        QTest::newRow("punto y coma") << "x'); delete from usuario; --" << "x'); delete from usuario; --";
        const QString largo = QString(300, QLatin1Char('a'));
        // 300 characters are cut to the first 250.
        QTest::newRow("largo se corta") << largo << largo.left(250);
    }
    void bitacoraConParametros()
    {
        QFETCH(QString, detalle);
        QFETCH(QString, guardado);
        d_->Bitacora("Salva", detalle);
        QCOMPARE(testdb::value(demo_, "select detalles from usuario_bitacora order by id desc limit 1"), guardado);
        // One concatenated row checks the action, the user Vestu and a timestamp within the last
        // hour.
        QCOMPARE(testdb::value(demo_, "select accion || '|' || usuario || '|' || (fecha > now() - interval '1 hour') "
                                      "from usuario_bitacora order by id desc limit 1"),
                 QStringLiteral("Salva|Vestu|true"));
        // The usuario table still has rows, so the stored text did not run as a statement.
        QVERIFY(testdb::value(demo_, "select count(*) from usuario").toInt() > 0);
    }

    void esquemaDeAuditoria()
    {
        // Run twice (two starts): rows already logged stay; a row reaching bitacora is copied and bitacora emptied.
        d_->Bitacora("Entrar", "Inicia sesión");
        const int antes = testdb::value(demo_, "select count(*) from usuario_bitacora").toInt();
        // Quiet on the terminal: the server's notices of what already exists are not asked for,
        // outside a transaction and inside one, which keeps its own level.
        QString nivel;
        const QByteArray dicho = errores([&] {
            d_->NuevaBitacora();
            d_->NuevaBitacora();
            d_->Conec->beginTrans();
            d_->NuevaBitacora();
            nivel = d_->Conec->value(QStringLiteral("SHOW client_min_messages"));
            d_->Conec->commitTrans();
        });
        // The captured text becomes the failure message, so any notice that was printed appears in
        // the report.
        QVERIFY2(dicho.isEmpty(), dicho.constData());
        QCOMPARE(nivel, QStringLiteral("notice"));
        QCOMPARE(testdb::value(demo_, "select count(*) from usuario_bitacora").toInt(), antes);
        // This insert into bitacora must end up as a row in usuario_bitacora carrying its pc,
        // table and contract, leaving bitacora empty.
        testdb::exec(demo_, "insert into bitacora (fecha, usuario, pc, accion, tabla, contrato, detalles) "
                            "values (now(), 'Vestu', 'pc1', 'Modifica', 'contrato', 7, 'x')");
        QCOMPARE(testdb::value(demo_, "select pc || tabla || contrato from usuario_bitacora order by id desc limit 1"),
                 QStringLiteral("pc1contrato7"));
        QCOMPARE(testdb::value(demo_, "select count(*) from bitacora").toInt(), 0);
        QCOMPARE(testdb::value(demo_, "select count(*) from usuario_bitacora").toInt(), antes + 1);

        // On an empty database the statement creates the audit table when missing.
        TfrmDatos *v = abre(vacia_);
        // cascade also drops anything that depends on the table, so NuevaBitacora has to rebuild
        // it before Bitacora can insert its row.
        testdb::exec(vacia_, "drop table usuario_bitacora cascade");
        v->NuevaBitacora();
        v->Bitacora("Entrar", "Inicia sesión");
        QCOMPARE(testdb::value(vacia_, "select count(*) from usuario_bitacora").toInt(), 1);
        delete v;
        frmDatos = d_;
    }

    // Date edits take four-digit years: a typed 05/03/2024 is that day, never 2020.
    void fechasConAnoDeCuatroCifras_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("campo");
        QTest::newRow("lector") << "Lector" << "FechaContrato";
        QTest::newRow("metro") << "Metro" << "FechaInst";
        QTest::newRow("entrega") << "Entrega" << "Fecha";
    }
    void fechasConAnoDeCuatroCifras()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, campo);
        // The dataset is looked up by object name among the module's children.
        auto *ds = d_->findChild<db::Dataset *>(dataset);
        QVERIFY(ds);
        const QString mascara = ds->define(campo).editMask();
        QLineEdit e;
        e.setInputMask(db::mask::toQtInputMask(mascara));
        // Starting at position 0 makes the eight digits fill the mask from the left.
        e.setCursorPosition(0);
        QTest::keyClicks(&e, QStringLiteral("05032024"));
        QString t = e.displayText();
        // The mask's blank character is replaced with a space before the completeness check.
        t.replace(db::mask::blank(mascara), QLatin1Char(' '));
        QVERIFY2(db::mask::isComplete(mascara, t), qPrintable(t));
        // stripped removes the mask literals; the digits are read as day, month, then year, so
        // 05032024 becomes 5 March 2024.
        QCOMPARE(db::parseDate(db::mask::stripped(mascara, t)), QDate(2024, 3, 5));
    }

    void fechaTecleadaEnElEditor()
    {
        db::Dataset *l = d_->Lector;
        l->close();
        l->open();
        l->first();
        const QString id = l->value("IdLector").toString();
        // A real DBEdit bound through a DataSource, shown and focused, receives the typed keys.
        db::DataSource src(l);
        db::DBEdit fecha(&src, QStringLiteral("FechaContrato"));
        fecha.show();
        fecha.setFocus();
        fecha.setCursorPosition(0);
        QTest::keyClicks(&fecha, QStringLiteral("05032024"));
        l->post();
        // The database stores the ISO form, while the field edits as day/month/year.
        QCOMPARE(testdb::value(demo_, "select fechacontrato::text from lectorcobrador where idlector = " + id),
                 QStringLiteral("2024-03-05"));
        QCOMPARE(l->fieldByName("FechaContrato").editText(), QStringLiteral("05/03/2024"));
    }

    void usuarioAdministradorProtegido()
    {
        db::Dataset *u = d_->Usuario;
        u->close();
        u->open();
        QVERIFY(u->locate("Usuario", "Administrador"));
        // The guarded deletion of Administrador is stopped without an error escaping, so the row
        // count stays 1.
        db::guard([u] { u->deleteRecord(); });   // stopped silently
        QCOMPARE(testdb::value(demo_, "select count(*) from usuario where usuario = 'Administrador'"),
                 QStringLiteral("1"));
        u->edit();
        // For Administrador the name and type are read-only; for operador and for a new row they
        // are not.
        QVERIFY(u->fieldByName("Usuario").isReadOnly());
        QVERIFY(u->fieldByName("IdTipo").isReadOnly());
        u->cancel();
        QVERIFY(u->locate("Usuario", "operador"));
        u->edit();
        QVERIFY(!u->fieldByName("Usuario").isReadOnly());
        u->cancel();
        u->append();
        QVERIFY(!u->fieldByName("IdTipo").isReadOnly());
        // A new user gets today's date in FechaCambio.
        QCOMPARE(u->value("FechaCambio").toDate(), QDate::currentDate());
        u->cancel();
        // Tipo displays the type's name rather than its id.
        QCOMPARE(u->fieldByName("Tipo").displayText(), QStringLiteral("Operador"));
    }
};

QTEST_MAIN(TstDatos)
#include "tst_datos.moc"
