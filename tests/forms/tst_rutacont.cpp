// The routes-and-contracts window against a real database: route flags, the contracts' services
// saved with them in one transaction, the contracts list and the meters without reading.

#include "data/datos.h"
#include "fixture.h"
#include "forms/catalogs/catalogos.h"
#include "forms/catalogs/tfrmrutacont.h"
#include "forms/messages.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/errors.h"
#include "platform/report/printer.h"
#include "platform/sys/help.h"
#include "testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// Qt tests for the routes-and-contracts window, run against a demo database opened once in
// initTestCase and shared through datos_. Before each test, init rewrites routes 97 and 98 with
// their contracts and meters and starts a fresh Recorder, whose errors and informed lists the
// tests read afterwards. Helpers open the window on a route through its route box, pick the check
// box for a flag name, and read the stored state back over a separate query path: the route flags
// as a three-digit string and one contract column as a comma list. Each test clicks boxes and
// buttons, then compares that stored state, the window and the data module's datasets with what
// the click should leave.
class TstRutaCont : public QObject
{
    Q_OBJECT

    testdb::Params p_;
    // Data module for the whole run; tests reach its Ruta, Cont and Metro datasets and its Conec
    // connection through it.
    std::unique_ptr<TfrmDatos> datos_;
    // Emplaced in init and reset in cleanup, so no test sees the errors or messages recorded by an
    // earlier one.
    std::optional<testdb::Recorder> rec_;   // one per test function

    // Reads one value straight from the database, not through the window's datasets, so the stored
    // state is what gets checked.
    QString sql(const QString &q) { return testdb::value(p_, q); }
    QString servicios(const char *col, int ruta)
    {
        // Contracts are ordered by number and `col` is placed in the SQL as given, so only a
        // column name may be passed; after init, servicios("servacu", 97) gives "S,N,P" for 9701,
        // 9702 and 9703.
        return testdb::column(p_, QStringLiteral("select %1 from contrato where idruta = %2 order by contrato")
                                      .arg(QLatin1String(col))
                                      .arg(ruta))
            .join(QLatin1Char(','));
    }
    QString banderas(int ruta)
    {
        // Packs procesado, paralizada and paralizadoalc as digits in that order; procesado and
        // paralizadoalc true with paralizada false give "101".
        return sql(QStringLiteral("select procesado::int::text || paralizada::int::text || paralizadoalc::int::text "
                                  "from ruta where idruta = %1")
                       .arg(ruta));
    }
    // Shows the window on `ruta`.
    std::unique_ptr<forms::TfrmRutaCont> abre(int ruta)
    {
        // No parent widget; the window works on the shared data module.
        auto w = std::make_unique<forms::TfrmRutaCont>(nullptr, datos_.get());
        w->show();
        // The route is chosen after show, the way the window is used.
        eligeRuta(w.get(), ruta);
        return w;
    }
    // Chooses a route in the route box, as the user does.
    void eligeRuta(forms::TfrmRutaCont *w, int ruta)
    {
        // Every item whose id matches `ruta` is selected; the loop does not stop at the first
        // match.
        for (int i = 0; i < w->CB2->count(); ++i)
            if (IdDeCombo(w->CB2, i) == ruta) {
                w->CB2->setCurrentIndex(i);
                // setCurrentIndex does not emit activated, which Qt sends only for user choices,
                // so the signal is emitted here to run the window's route handler.
                emit w->CB2->activated(i);
            }
    }
    QCheckBox *caja(forms::TfrmRutaCont *w, const QString &campo)
    {
        // Any name other than the two compared here, "procesado" included, gives the processed
        // box.
        return campo == QLatin1String("paralizada") ? w->AcuParalizado
               : campo == QLatin1String("paralizadoalc") ? w->AlcParalizado
                                                           : w->Procesada;
    }

private slots:
    void initTestCase()
    {
        // Also fills p_, which every later direct query uses.
        datos_ = fixture::abreDemo(p_, QStringLiteral("tst_forms_rutacont"));
    }

    void cleanup() { rec_.reset(); }

    void init()
    {
        rec_.emplace();
        // The route dataset is closed before its rows are rewritten; the SQL below also drops any
        // "falla" trigger fallaNoCambiaNada may have left behind, and deletes meters by contract
        // number range 9700–9899, which covers both routes.
        datos_->Ruta->close();
        // Route 97: one contract with each service state. Route 98: meters with and without reading.
        testdb::exec(p_, QStringLiteral(
            "set client_min_messages = warning;"
            "drop trigger if exists falla on contrato; drop trigger if exists falla on ruta;"
            "delete from metro where contrato between 9700 and 9899;"
            "delete from contrato where idruta in (97, 98);"
            "delete from ruta where idruta in (97, 98);"
            "insert into ruta values (97, false, false, false), (98, false, false, false);"
            "insert into contrato (contrato, idruta, nombre, npersonas, servacu, servalc, tipofacturado) values"
            " (9701, 97, 'UNO', 1, 'S', 'S', '0'), (9702, 97, 'DOS', 1, 'N', 'N', '0'),"
            " (9703, 97, 'TRES', 1, 'P', 'P', '0'),"
            " (9801, 98, 'A', 1, 'S', 'S', '1'), (9802, 98, 'B', 1, 'S', 'S', '1'), (9803, 98, 'C', 1, 'S', 'S', '1'),"
            " (9804, 98, 'D', 1, 'N', 'S', '1'), (9805, 98, 'E', 1, 'S', 'S', '1'), (9806, 98, 'F', 1, 'S', 'S', '1');"
            "update contrato set cerrado = true where contrato = 9806;"
            "insert into metro (idmetro, contrato, idtipometro, lecturaactual, roto, idmesanofin) values"
            " (99801, 9801, 1, null, false, 0), (99802, 9802, 1, 120, false, 0), (99803, 9803, 1, null, true, 0),"
            " (99804, 9804, 1, null, false, 0), (99805, 9805, 1, null, false, 0), (99806, 9806, 1, null, false, 0);"));
    }

    void muestraLasBanderasDeLaRuta()
    {
        // Flags are set in the database before the window opens, so the boxes can only come from
        // what it reads.
        testdb::exec(p_, QStringLiteral("update ruta set procesado = true, paralizadoalc = true where idruta = 97"));
        auto w = abre(97);
        QVERIFY(w->Procesada->isChecked());
        QVERIFY(!w->AcuParalizado->isChecked());
        QVERIFY(w->AlcParalizado->isChecked());
        // Moving to another route shows its flags and changes nothing.
        eligeRuta(w.get(), 98);
        // Route 98 has all flags false after init.
        QVERIFY(!w->Procesada->isChecked() && !w->AlcParalizado->isChecked());
        // Leaving a route with no edits writes nothing: route 97 keeps "101" and its sewer
        // services.
        QCOMPARE(banderas(97), QStringLiteral("101"));
        QCOMPARE(servicios("servalc", 97), QStringLiteral("S,N,P"));
        QVERIFY(rec_->errors.isEmpty());
    }

    void serviciosAlAceptar_data()
    {
        QTest::addColumn<QString>("inicial");    // stored procesado/paralizada/paralizadoalc
        QTest::addColumn<QString>("acu");        // servacu of contracts S, N, P before
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("clics");
        QTest::addColumn<QString>("banderasFin");
        QTest::addColumn<QString>("acuFin");
        QTest::addColumn<QString>("alcFin");

        // Each row clicks one box `clics` times and then accepts. In the first row paralizada goes
        // 0→1, flags become "010", and only the contract in S changes its water service to P:
        // "S,N,P" becomes "P,N,P" while sewer stays "S,N,P".
        QTest::newRow("paralizar acueducto: solo S pasa a P") << "000" << "S,N,P" << "paralizada" << 1 << "010"
                                                              << "P,N,P" << "S,N,P";
        QTest::newRow("reanudar acueducto: solo P pasa a S") << "010" << "P,N,P" << "paralizada" << 1 << "000"
                                                             << "S,N,S" << "S,N,P";
        QTest::newRow("paralizar alcantarillado") << "000" << "S,N,P" << "paralizadoalc" << 1 << "001"
                                                  << "S,N,P" << "P,N,P";
        QTest::newRow("reanudar alcantarillado") << "001" << "S,N,P" << "paralizadoalc" << 1 << "000"
                                                 << "S,N,P" << "S,N,S";
        // Two clicks leave the box as it started, so accepting writes no change.
        QTest::newRow("marcar y desmarcar no cambia nada") << "000" << "S,N,P" << "paralizada" << 2 << "000"
                                                           << "S,N,P" << "S,N,P";
        QTest::newRow("procesada solo toca la ruta") << "000" << "S,N,P" << "procesado" << 1 << "100"
                                                     << "S,N,P" << "S,N,P";
    }

    void serviciosAlAceptar()
    {
        QFETCH(QString, inicial);
        QFETCH(QString, acu);
        QFETCH(QString, campo);
        QFETCH(int, clics);
        QFETCH(QString, banderasFin);
        QFETCH(QString, acuFin);
        QFETCH(QString, alcFin);
        // The three states go to contracts 9701, 9702 and 9703 in that order.
        const QStringList a = acu.split(QLatin1Char(','));
        // Each digit of `inicial` becomes one boolean flag, in the order banderas reads them back.
        testdb::exec(p_, QStringLiteral("update ruta set procesado = %1, paralizada = %2, paralizadoalc = %3 "
                                        "where idruta = 97;"
                                        "update contrato set servacu = '%4' where contrato = 9701;"
                                        "update contrato set servacu = '%5' where contrato = 9702;"
                                        "update contrato set servacu = '%6' where contrato = 9703;")
                             .arg(inicial.at(0) == QLatin1Char('1') ? "true" : "false",
                                  inicial.at(1) == QLatin1Char('1') ? "true" : "false",
                                  inicial.at(2) == QLatin1Char('1') ? "true" : "false", a[0], a[1], a[2]));
        // Read before the window opens, so the final check shows every row starts from the sewer
        // services init wrote.
        const QString alcAntes = servicios("servalc", 97);

        auto w = abre(97);
        for (int i = 0; i < clics; ++i)
            caja(w.get(), campo)->click();
        // Nothing is written before the user accepts.
        QCOMPARE(banderas(97), inicial);
        QCOMPARE(servicios("servacu", 97), acu);

        // Accepting writes the flags and the services, then closes the window.
        w->BitBtn1->click();
        // On failure the recorded errors are printed with the message.
        QVERIFY2(rec_->errors.isEmpty(), qPrintable(rec_->errors.join(QLatin1Char('\n'))));
        QVERIFY(!w->isVisible());
        QCOMPARE(banderas(97), banderasFin);
        QCOMPARE(servicios("servacu", 97), acuFin);
        QCOMPARE(servicios("servalc", 97), alcFin);
        QCOMPARE(alcAntes, QStringLiteral("S,N,P"));
        // Other routes keep their services.
        QCOMPARE(servicios("servacu", 98), QStringLiteral("S,S,S,N,S,S"));
    }

    void cancelarNoCambiaNada()
    {
        auto w = abre(97);
        w->AcuParalizado->click();
        w->Procesada->click();
        // Cancel, after two pending edits.
        w->BitBtn2->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(banderas(97), QStringLiteral("000"));
        QCOMPARE(servicios("servacu", 97), QStringLiteral("S,N,P"));
        // The in-memory route record is also back to its stored values and out of edit mode, not
        // only the database.
        QVERIFY(!datos_->Ruta->isEditing());
        QCOMPARE(datos_->Ruta->fieldByName(QStringLiteral("paralizada")).asString(), QStringLiteral("0"));
    }

    void cambiarDeRutaGuarda()
    {
        // Choosing another route saves the pending edit of the current one, with its contracts,
        // just as accepting does.
        auto w = abre(97);
        w->AlcParalizado->click();
        eligeRuta(w.get(), 98);
        QVERIFY(rec_->errors.isEmpty());
        QCOMPARE(banderas(97), QStringLiteral("001"));
        QCOMPARE(servicios("servalc", 97), QStringLiteral("P,N,P"));
        // The route dataset has moved to 98, and the box shows that route's flag.
        QCOMPARE(datos_->Ruta->fieldByName(QStringLiteral("idRuta")).asInteger(), 98);
        QVERIFY(!w->AlcParalizado->isChecked());
        // Back on route 97 the flag shows as saved.
        eligeRuta(w.get(), 97);
        // Coming back rereads route 97 and shows the flag that was saved.
        QVERIFY(w->AlcParalizado->isChecked());
    }

    void fallaNoCambiaNada_data()
    {
        // Which table refuses the update, and whether the save comes from accepting or from
        // changing route.
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<bool>("cambiandoRuta");
        QTest::newRow("falla el contrato, al aceptar") << "contrato" << false;
        // Per the row name the route update comes after the contracts' updates; the unchanged
        // water services then show those updates were undone with it.
        QTest::newRow("falla la ruta tras los contratos, al aceptar") << "ruta" << false;
        QTest::newRow("falla la ruta, al cambiar de ruta") << "ruta" << true;
    }

    void fallaNoCambiaNada()
    {
        QFETCH(QString, tabla);
        QFETCH(bool, cambiandoRuta);
        // A temporary trigger function raises an exception for every updated row of the chosen
        // table; the trigger is dropped again below.
        testdb::exec(p_, QStringLiteral("create or replace function pg_temp_falla() returns trigger language plpgsql as "
                                        "$$ begin raise exception 'actualización rechazada'; end $$;"
                                        "create trigger falla before update on %1 for each row execute function "
                                        "pg_temp_falla();")
                             .arg(tabla));
        auto w = abre(97);
        w->AcuParalizado->click();
        if (cambiandoRuta) {
            eligeRuta(w.get(), 98);
            // The route box stays on the route whose changes were not saved.
            QCOMPARE(w->CB2->currentText(), QStringLiteral("97"));   // stays on the route not saved
        } else {
            w->BitBtn1->click();
        }
        // The refusal is reported once, with the server's text.
        QCOMPARE(rec_->errors.size(), 1);
        QVERIFY(rec_->errors.first().contains(QStringLiteral("actualización rechazada")));
        QVERIFY(w->isVisible());
        // The window stays open and the record stays in edit mode, so the user's changes survive;
        // no transaction is left open on the connection.
        QVERIFY(datos_->Ruta->isEditing());
        QVERIFY(!datos_->Conec->inTransaction());
        QCOMPARE(banderas(97), QStringLiteral("000"));
        QCOMPARE(servicios("servacu", 97), QStringLiteral("S,N,P"));

        // Once the database accepts again, the same changes save together.
        testdb::exec(p_, QStringLiteral("drop trigger falla on %1").arg(tabla));
        // Cleared so the retry is checked only for new errors.
        rec_->errors.clear();
        w->BitBtn1->click();
        QVERIFY(rec_->errors.isEmpty());
        QVERIFY(!w->isVisible());
        QCOMPARE(banderas(97), QStringLiteral("010"));
        QCOMPARE(servicios("servacu", 97), QStringLiteral("P,N,P"));
    }

    void contratosDeLaRuta()
    {
        auto w = abre(98);
        // Without a contract editor the contracts button stays disabled.
        QVERIFY(!w->BitBtn3->isEnabled());   // no contract editor given
        QPointer<QDialog> editor;
        // The factory builds a dialog parented to the widget it is given; QPointer becomes null
        // when that dialog is destroyed.
        w->setEditorContratos([&editor](QWidget *parent) {
            editor = new QDialog(parent);
            return editor.data();
        });
        QVERIFY(w->BitBtn3->isEnabled());
        QString titulo;
        int filas = -1, ayuda = -1;
        bool conEditor = false;
        // Records what the modal list shows and closes it, so the button's click returns.
        fixture::alAbrirModal([&](QWidget *m) {
            auto *b = qobject_cast<forms::TfrmBaseMostrar *>(m);
            if (b) {
                titulo = b->windowTitle();
                filas = b->DataSource->dataset()->recordCount();
                ayuda = sys::Help::context(b);
                // The list must use the dialog made by the factory given above.
                conEditor = b->FormaEdicion == editor;
            }
            m->close();
        });
        w->BitBtn3->click();
        QVERIFY(rec_->errors.isEmpty());
        QCOMPARE(titulo, QStringLiteral("Contratos"));
        // Route 98 has six contracts; 9806 is closed and is left out.
        QCOMPARE(filas, 5);   // the open contracts of route 98
        QCOMPARE(ayuda, 10);
        QVERIFY(conEditor);
        // Closing the list also closes the contracts and meters datasets.
        QVERIFY(!datos_->Cont->isOpen());
        QVERIFY(!datos_->Metro->isOpen());
        // The dialog was a child of the list and is destroyed with it.
        QVERIFY(editor.isNull());   // freed with the list
    }

    void metrosSinLectura()
    {
        int vistas = 0;
        QString titulo;
        // For this scope, previews go to this function: it counts them, keeps the report title and
        // returns a widget that closes and deletes itself on the next event-loop turn.
        rpt::ScopedPreview vista([&vistas, &titulo](rpt::ReportPrinter *r) {
            ++vistas;
            titulo = r->title();
            auto *v = new QWidget;
            // The widget is the context object, so the lambda is dropped if the widget is
            // destroyed first.
            QTimer::singleShot(0, v, [v] { v->close(); v->deleteLater(); });
            return v;
        });
        auto w = abre(98);
        w->BitBtn4->click();
        QVERIFY2(rec_->errors.isEmpty(), qPrintable(rec_->errors.join(QLatin1Char('\n'))));
        QCOMPARE(vistas, 1);
        QCOMPARE(titulo, QStringLiteral("Metros No Rotos sin Lectura Actual."));
        // Unbroken current meters without reading, open contracts with water service only.
        QStringList contratos;
        // Reads the rows left in the window's query after the report.
        for (w->ADOQuery1->first(); !w->ADOQuery1->eof(); w->ADOQuery1->next())
            contratos << w->ADOQuery1->fieldByName(QStringLiteral("Contrato")).asString();
        // Of route 98's meters, 9802 has a reading, 9803 is broken, 9804's contract has no water
        // service and 9806's contract is closed, so only 9801 and 9805 remain.
        QCOMPARE(contratos, (QStringList{QStringLiteral("9801"), QStringLiteral("9805")}));

        // A route whose water service is stopped has none to read.
        testdb::exec(p_, QStringLiteral("update ruta set paralizada = true where idruta = 98"));
        // With the water service stopped, the list is empty: no preview opens, and the user gets a
        // message instead.
        w->BitBtn4->click();
        QCOMPARE(vistas, 1);
        QCOMPARE(rec_->informed, QStringList{QStringLiteral("No existen metros sin lectura en la ruta 98")});
    }
};

QTEST_MAIN(TstRutaCont)
#include "tst_rutacont.moc"
