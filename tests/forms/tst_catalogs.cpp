// The catalog editors, the tariff gate, the breakage causes and the report logo against a real
// database.

#include "data/datos.h"
#include "fixture.h"
#include "forms/catalogs/catalogos.h"
#include "forms/catalogs/tcausas.h"
#include "forms/catalogs/tfrmeddirectivo.h"
#include "forms/catalogs/tfrmedlector.h"
#include "forms/catalogs/tfrmedmetro_tarifas.h"
#include "forms/catalogs/tfrmedruta.h"
#include "forms/catalogs/tfrmedtipometro.h"
#include "forms/catalogs/tfrmlogo.h"
#include "forms/catalogs/tfrmtarifas.h"
#include "forms/messages.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"
#include "platform/sys/help.h"
#include "fakeprompts.h"
#include "gridfit.h"
#include "fixture.h"
#include "testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace {
// Types `text` into the edit named `campo` of `editor`, as the user would.
void teclea(QWidget *editor, const QString &campo, const QString &text)
{
    // Looks the edit up by object name, so `campo` must match the widget's objectName exactly; a
    // missing one fails with that name as the message. QVERIFY2 returns only from this helper, so
    // the caller's test goes on after such a failure.
    auto *e = editor->findChild<db::DBEdit *>(campo);
    QVERIFY2(e, qPrintable(campo));
    // Selecting all and pressing Backspace empties the edit through the keyboard, so the edit sees
    // the clearing as typing and not as a setText.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    // Each character goes as its own key event with Key_unknown and the character as its text, so
    // letters with no key code of their own, such as "é", still reach the edit.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Records what is said and, as a message box does, takes the focus from the window while it speaks.
struct CajaDeMensaje : testdb::Recorder {
    // Records through the base first, then moves the window activation to another widget and back,
    // the way a message box would while its text is shown.
    void inform(QWidget *parent, const QString &text, const QString &title, Kind kind) override
    {
        Recorder::inform(parent, text, title, kind);
        // Remembers the window that was active before the message, so activation can be handed
        // back to it afterwards.
        QWidget *ventana = QApplication::activeWindow();
        // Showing and activating a plain top-level widget takes the activation from the editor
        // while the message is being given, so any focus-out handling in the editor runs at that
        // moment.
        QWidget caja;
        caja.show();
        caja.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&caja));
        caja.close();
        // With no active window there is nothing to give back; otherwise the wait makes sure
        // activation has returned before the caller of inform goes on.
        if (ventana) {
            ventana->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(ventana));
        }
    }
};
} // namespace

// datos_ is opened once for the whole run and shared by every test, while rec_ is rebuilt for each
// test, so tests that change rows put them back at their end.
class TstCatalogs : public QObject
{
    Q_OBJECT

    testdb::Params p_;
    // The data module whose datasets the editors and browse windows work on; created by
    // initTestCase against the demo database.
    std::unique_ptr<TfrmDatos> datos_;
    // Emplaced in init and reset in cleanup, so the counts of errors and messages checked in a
    // test start at zero.
    std::optional<testdb::Recorder> rec_;   // one per test function

    // Runs a query that returns one value and gives it as text; callers use toInt where they
    // compare counts.
    QString sql(const QString &q) { return testdb::value(p_, q); }

    enum Catalogo { Rutas, Lectores, Directivos, Tarifas };
    // The data rows pass the catalog as int, so a value outside the enum falls through to nullptr.
    db::Dataset *dataset(Catalogo c)
    {
        switch (c) {
        case Rutas: return datos_->Ruta;
        case Lectores: return datos_->Lector;
        case Directivos: return datos_->Directivo;
        case Tarifas: return datos_->Metro_Tarifas;
        }
        return nullptr;
    }
    // Pairs with dataset(): the same enum value gives the editor whose saves the tests then look
    // for in that dataset's table. The caller owns the editor.
    std::unique_ptr<forms::TfrmBaseEdita> editor(Catalogo c, QWidget *parent = nullptr)
    {
        switch (c) {
        case Rutas: return std::make_unique<forms::TfrmEdRuta>(parent);
        case Lectores: return std::make_unique<forms::TfrmEdLector>(parent);
        case Directivos: return std::make_unique<forms::TfrmEdDirectivo>(parent);
        case Tarifas: return std::make_unique<forms::TfrmEdMetro_Tarifas>(parent);
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // abreDemo fills p_, which sql() and testdb::exec use afterwards, so this has to run
        // before any test function.
        datos_ = fixture::abreDemo(p_, QStringLiteral("tst_forms_catalogs"));
    }

    void cleanup() { rec_.reset(); }

    void init()
    {
        rec_.emplace();
        // puertaDeTarifas sets this global from its data rows (1 for the non-administrator row),
        // so each test starts again from 0, the administrator case.
        TipoUsuarioActual = 0;
    }

    // Insert (the editor stays open for the next record), a duplicate id refused with the editor
    // open, edit (the editor closes), delete through the browse window.
    void altaEdicionBaja_data()
    {
        QTest::addColumn<int>("catalogo");
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("nuevo");
        QTest::addColumn<QString>("duplicado");
        QTest::addColumn<QString>("campo");       // a second field typed in
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("guardado");    // as the database keeps it
        QTest::addColumn<QString>("editado");

        // "rutas" types only the id, so the second-field checks and the edit step are skipped for
        // it. The duplicate ids (1, 2, 3, 1) must already exist in the demo data; "guardado" shows
        // the upper-casing, e.g. "ana pérez" kept as "ANA PÉREZ".
        QTest::newRow("rutas") << int(Rutas) << "ruta" << "idRuta" << "40" << "1" << "" << "" << "" << "";
        QTest::newRow("lectores") << int(Lectores) << "lectorcobrador" << "IdLector" << "400" << "2" << "Nombre"
                                  << "ana pérez" << "ANA PÉREZ" << "LUIS";
        QTest::newRow("directivos") << int(Directivos) << "directivo" << "idDirectivo" << "40" << "3" << "Nombre"
                                    << "josé díaz" << "JOSÉ DÍAZ" << "MARTA";
        QTest::newRow("tarifas") << int(Tarifas) << "metro_tarifas" << "Id" << "40" << "1" << "Tarifa" << "2.35"
                                 << "2.35" << "3.1";
    }

    void altaEdicionBaja()
    {
        QFETCH(int, catalogo);
        QFETCH(QString, tabla);
        QFETCH(QString, clave);
        QFETCH(QString, nuevo);
        QFETCH(QString, duplicado);
        QFETCH(QString, campo);
        QFETCH(QString, tecleado);
        QFETCH(QString, guardado);
        QFETCH(QString, editado);
        const auto c = Catalogo(catalogo);
        db::Dataset *ds = dataset(c);
        // Closing and reopening reloads the dataset so it matches the table before the row count
        // is taken.
        ds->close();
        ds->open();
        const QString cuenta = QStringLiteral("select count(*) from %1").arg(tabla);
        const int filas = sql(cuenta).toInt();
        // %3 is left open and filled later with donde.arg(nuevo), e.g. " from lectorcobrador where
        // idlector = 400"; the column name is lower-cased, so "IdLector" becomes "idlector" in the
        // SQL.
        const QString donde = QStringLiteral(" from %1 where %2 = %3").arg(tabla, clave.toLower());

        auto ed = editor(c);
        // The dataset is put in Insert before the editor is shown, so the editor opens on a new
        // record.
        ds->insert();
        ed->show();
        teclea(ed.get(), clave, nuevo);
        if (!campo.isEmpty())
            teclea(ed.get(), campo, tecleado);
        ed->BitBtn1->click();
        QVERIFY2(rec_->errors.isEmpty(), qPrintable(rec_->errors.join(QLatin1Char('\n'))));
        QVERIFY(ed->isVisible());
        // After a good save the dataset is back in Insert: the editor has already started the next
        // new record.
        QCOMPARE(ds->state(), db::Dataset::Insert);   // the next new record
        QCOMPARE(sql(cuenta).toInt(), filas + 1);
        if (!campo.isEmpty())
            QCOMPARE(sql(QStringLiteral("select %1::text").arg(campo.toLower()) + donde.arg(nuevo)), guardado);

        // A duplicate id: the database refuses, the editor stays open with the record.
        teclea(ed.get(), clave, duplicado);
        ed->BitBtn1->click();
        // Exactly one error, the database's refusal of the duplicate id.
        QCOMPARE(rec_->errors.size(), 1);
        QVERIFY(ed->isVisible());
        QCOMPARE(ds->state(), db::Dataset::Insert);
        QCOMPARE(sql(cuenta).toInt(), filas + 1);
        // BitBtn2 hides the editor and drops the pending new record; the count of filas + 1 shows
        // only the first insert stayed.
        ed->BitBtn2->click();
        QVERIFY(!ed->isVisible());
        QCOMPARE(ds->state(), db::Dataset::Browse);
        QCOMPARE(ds->recordCount(), filas + 1);

        // Edit: Aceptar posts and closes.
        if (!campo.isEmpty()) {
            QVERIFY(ds->locate(clave, nuevo));
            ds->edit();
            ed->show();
            teclea(ed.get(), campo, editado);
            ed->BitBtn1->click();
            // Still one error, the duplicate refusal from before; the edit adds none.
            QVERIFY(rec_->errors.size() == 1);
            QVERIFY(!ed->isVisible());
            QCOMPARE(sql(QStringLiteral("select %1::text").arg(campo.toLower()) + donde.arg(nuevo)), editado);
        }

        // Delete through the browse window.
        forms::TfrmBaseMostrar browse;
        // FormaEdicion ties the browse window to the editor, and LlenarGrid puts the dataset in
        // its grid.
        browse.FormaEdicion = ed.get();
        browse.LlenarGrid(ds);
        QVERIFY(ds->locate(clave, nuevo));
        // Deletes the row just located; the count back at filas also takes this test's row out
        // again for the later tests.
        browse.NavigatorClick(forms::TfrmBaseMostrar::Accion::Eliminar);
        QCOMPARE(rec_->errors.size(), 1);
        QCOMPARE(sql(cuenta).toInt(), filas);
    }

    // The browse window's insert shows the editor modally; Aceptar saves and keeps it open.
    void altaDesdeLaLista()
    {
        db::Dataset *ds = datos_->Directivo;
        ds->close();
        forms::TfrmBaseMostrar browse;
        forms::TfrmEdDirectivo ed(&browse);
        browse.FormaEdicion = &ed;
        browse.LlenarGrid(ds);
        ds->open();
        bool abiertoTrasAceptar = false;
        // The callback runs when a modal window opens, that is while NavigatorClick below is still
        // waiting on the modal editor; closing the editor inside it lets NavigatorClick return.
        fixture::alAbrirModal([&](QWidget *m) {
            QCOMPARE(m, static_cast<QWidget *>(&ed));
            teclea(&ed, QStringLiteral("idDirectivo"), QStringLiteral("77"));
            teclea(&ed, QStringLiteral("Cargo"), QStringLiteral("Jefe"));
            ed.BitBtn1->click();
            // Read before close, since Aceptar is expected to leave the editor open for a next
            // record.
            abiertoTrasAceptar = ed.isVisible();
            ed.close();
        });
        browse.NavigatorClick(forms::TfrmBaseMostrar::Accion::Insertar);
        QVERIFY(rec_->errors.isEmpty());
        QVERIFY(abiertoTrasAceptar);
        QCOMPARE(sql(QStringLiteral("select cargo from directivo where iddirectivo = 77")), QStringLiteral("Jefe"));
        QCOMPARE(ds->state(), db::Dataset::Browse);   // the empty next record was dropped
        // No row with both nombre and cargo null shows that the blank record begun after Aceptar
        // was not written when the editor closed.
        QCOMPARE(sql(QStringLiteral("select count(*) from directivo where nombre is null and cargo is null")),
                 QStringLiteral("0"));
        // Removes the row so the demo data is as it was for the later tests.
        testdb::exec(p_, QStringLiteral("delete from directivo where iddirectivo = 77"));
    }

    void rutaBanderas()
    {
        // Marks route 2 as processed and turns its 'P' contracts into 'S', so the editor opens
        // with Procesada checked and the contracts have a state that could be touched.
        testdb::exec(p_, QStringLiteral("update ruta set procesado = true where idruta = 2;"
                                        "update contrato set servacu = 'S' where idruta = 2 and servacu = 'P'"));
        // string_agg in contract order joins every service code of route 2 into one string, so a
        // change to any of its contracts changes the string.
        const QString servicios = QStringLiteral("select string_agg(servacu, '' order by contrato) from contrato "
                                                 "where idruta = 2");
        const QString antes = sql(servicios);
        db::Dataset *ds = datos_->Ruta;
        ds->close();
        ds->open();
        QVERIFY(ds->locate(QStringLiteral("idRuta"), 2));
        forms::TfrmEdRuta ed;
        ds->edit();
        ed.show();
        QVERIFY(ed.Procesada->isChecked());
        QVERIFY(!ed.Paralizada->isChecked());
        ed.Procesada->click();
        ed.Paralizada->click();
        QVERIFY(!ed.Procesada->isChecked());
        QVERIFY(ed.Paralizada->isChecked());
        ed.BitBtn1->click();
        QVERIFY(rec_->errors.isEmpty());
        // The three flags cast to int and joined: procesado false, paralizada true, paralizadoalc
        // false give "010".
        QCOMPARE(sql(QStringLiteral("select procesado::int::text || paralizada::int::text || paralizadoalc::int::text "
                                    "from ruta where idruta = 2")),
                 QStringLiteral("010"));
        // The editor's flags concern the route row only.
        QCOMPARE(sql(servicios), antes);
        // Puts paralizada back for the later tests.
        testdb::exec(p_, QStringLiteral("update ruta set paralizada = false where idruta = 2"));
    }

    // A text the field refuses, in a new route: "&Aceptar" by its Alt+A, or Tab out of the edit,
    // tells it once, also while the message takes the focus as a message box does; nothing is
    // written and the record is still being inserted.
    void valorRechazadoSeDiceUnaVez_data()
    {
        QTest::addColumn<bool>("tab");
        QTest::newRow("Alt+A") << false;
        QTest::newRow("Tab") << true;
    }
    void valorRechazadoSeDiceUnaVez()
    {
        QFETCH(bool, tab);
        db::Dataset *ds = datos_->Ruta;
        ds->close();
        ds->open();
        const QString rutas = sql(QStringLiteral("select count(*) from ruta"));
        forms::TfrmEdRuta ed;
        ds->insert();
        ed.show();
        // The editor must be the active window for Alt+A and Tab to reach it, and for
        // CajaDeMensaje to hand activation back to it.
        ed.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        ed.idRuta->setFocus();
        // "7X" is not an integer, so the id field refuses it when the edit is left or the record
        // is accepted.
        QTest::keyClicks(ed.idRuta, QStringLiteral("7X"));
        // Created after the typing, so only what leaving or accepting says is counted in its
        // errors.
        CajaDeMensaje caja;
        if (tab) {
            QTest::keyClick(ed.idRuta, Qt::Key_Tab);
        } else {
            QSignalSpy aceptar(ed.BitBtn1, &QPushButton::clicked);
            QTest::keyClick(ed.idRuta, Qt::Key_A, Qt::AltModifier);
            // Polls the event loop until the clicked signal arrives, which confirms Alt+A reached
            // the Aceptar button.
            QTRY_COMPARE(aceptar.size(), 1);
        }
        // One message only, even though CajaDeMensaje moves the activation away and back while it
        // is given.
        QCOMPARE(caja.errors, QStringList{QStringLiteral("'7X' no es un valor entero válido.")});
        // The refused text stays in the edit for the user to correct.
        QCOMPARE(ed.idRuta->text(), QStringLiteral("7X"));
        QCOMPARE(ds->state(), db::Dataset::Insert);
        QCOMPARE(sql(QStringLiteral("select count(*) from ruta")), rutas);
        ed.close();
        // Closing the editor drops the record being inserted.
        QCOMPARE(ds->state(), db::Dataset::Browse);
    }

    void tipoMetroConIdNuevo()
    {
        db::Dataset *ds = datos_->TipoMetro;
        ds->close();
        ds->open();
        // The id the editor is expected to propose, e.g. with a largest idtipometro of 7 it is 8.
        const int siguiente = sql(QStringLiteral("select max(idtipometro) + 1 from tipometro")).toInt();
        forms::TfrmEdTipoMetro ed;
        ds->insert();
        ed.show();
        // The id is already filled in as soon as the insert starts, before anything is typed.
        QCOMPARE(ds->fieldByName(QStringLiteral("idTipoMetro")).asInteger(), siguiente);
        teclea(&ed, QStringLiteral("Modelo"), QStringLiteral("chorro 25"));
        teclea(&ed, QStringLiteral("Diametro"), QStringLiteral("25"));
        teclea(&ed, QStringLiteral("DigitosEnteros"), QStringLiteral("5"));
        teclea(&ed, QStringLiteral("MesesVidaUtil"), QStringLiteral("100"));
        ed.BitBtn1->click();
        QVERIFY2(rec_->errors.isEmpty(), qPrintable(rec_->errors.join(QLatin1Char('\n'))));
        // The model is kept upper-cased: "chorro 25" becomes "CHORRO 25", joined with the digits
        // as "CHORRO 25/5".
        QCOMPARE(sql(QStringLiteral("select modelo || '/' || digitosenteros from tipometro where idtipometro = %1")
                         .arg(siguiente)),
                 QStringLiteral("CHORRO 25/5"));
        // After the save the editor starts the next record with the following id.
        QCOMPARE(ds->fieldByName(QStringLiteral("idTipoMetro")).asInteger(), siguiente + 1);   // next record
        ed.close();
    }

    void lectorFechaYDatosDeLocalizacion()
    {
        db::Dataset *ds = datos_->Lector;
        ds->close();
        ds->open();
        forms::TfrmEdLector ed;
        ds->insert();
        ed.show();
        teclea(&ed, QStringLiteral("IdLector"), QStringLiteral("501"));
        teclea(&ed, QStringLiteral("Nombre"), QStringLiteral("rosa"));
        // Typed as bare digits; the stored 2021-03-15 shows they are read as day, month, year.
        teclea(&ed, QStringLiteral("FechaContrato"), QStringLiteral("15032021"));
        // LocalizarEn is typed straight into, not through teclea; the stored "calle 5" shows it is
        // kept as typed, not upper-cased.
        ed.LocalizarEn->setFocus();
        QTest::keyClicks(ed.LocalizarEn, QStringLiteral("calle 5"));
        ed.BitBtn1->click();
        QVERIFY2(rec_->errors.isEmpty(), qPrintable(rec_->errors.join(QLatin1Char('\n'))));
        QCOMPARE(sql(QStringLiteral("select nombre || '|' || fechacontrato::text || '|' || localizaren "
                                    "from lectorcobrador where idlector = 501")),
                 QStringLiteral("ROSA|2021-03-15|calle 5"));
        ed.close();
        // Removes the lector so the demo data is as it was.
        testdb::exec(p_, QStringLiteral("delete from lectorcobrador where idlector = 501"));
    }

    // The office's lists, the documents in process among them, show every title and every value
    // whole (dates too), and selecting rows leaves the titles as they were drawn.
    void listasSinCortes_data()
    {
        QTest::addColumn<QString>("lista");
        // Each name is the objectName of a dataset in datos_, found with findChild in the test.
        for (const char *l : {"Ruta", "Lector", "TipoMetro", "Directivo", "Metro_Tarifas", "Entrega", "Pago", "Cancel",
                              "PagoAdel"})
            QTest::newRow(l) << QString::fromLatin1(l);
    }
    void listasSinCortes()
    {
        QFETCH(QString, lista);
        // Documents in process, in the work month.
        const QStringList documentos = {QStringLiteral("recibo_pago"), QStringLiteral("recibo_cancelacion"),
                                        QStringLiteral("pagoadel")};
        // recibo_entrega only gets the in-process flag; the other three also get the newest month,
        // so their lists have rows in the work month.
        testdb::exec(p_, QStringLiteral("update recibo_entrega set enproceso = true"));
        for (const QString &t : documentos)
            testdb::exec(p_, QStringLiteral("update %1 set enproceso = true, idmesano = (select max(idmesano) "
                                            "from mesano)").arg(t));
        // Reopened so the documents' lists read the month just set.
        datos_->MaxIdMesAno->close();
        datos_->MaxIdMesAno->open();   // the work month of the documents' lists
        auto *ds = datos_->findChild<db::Dataset *>(lista);
        QVERIFY(ds);
        ds->close();
        forms::TfrmBaseMostrar browse;
        browse.LlenarGrid(ds);
        browse.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browse));
        QVERIFY(browse.DBGrid1->model()->rowCount() > 0);
        // clippedCells gives an empty string when no title or cell text is cut.
        QCOMPARE(testdb::clippedCells(*browse.DBGrid1), QString());
        QHeaderView *titulos = browse.DBGrid1->horizontalHeader();
        // The header is grabbed before a row is selected, and the two images are compared pixel by
        // pixel after.
        const QImage antes = titulos->grab().toImage();
        browse.DBGrid1->selectRow(0);
        QCOMPARE(titulos->grab().toImage(), antes);
        browse.close();
        ds->close();
        // Clears the flag on all four tables, recibo_entrega included, for the later rows and
        // tests.
        for (const QString &t : documentos + QStringList{QStringLiteral("recibo_entrega")})
            testdb::exec(p_, QStringLiteral("update %1 set enproceso = false").arg(t));
    }

    void puertaDeTarifas_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<bool>("conEnter");
        QTest::addColumn<QString>("mensaje");   // empty: the list opens

        // The password is case-sensitive and an empty one is refused; for a non-administrator the
        // refusal comes before the password is looked at, with the password itself correct.
        QTest::newRow("administrador, clave correcta") << 0 << "tocaburi*4" << false << "";
        QTest::newRow("clave correcta con Enter") << 0 << "tocaburi*4" << true << "";
        QTest::newRow("clave incorrecta") << 0 << "tocaburi*5" << false << "Contraseña incorrecta";
        QTest::newRow("mayúsculas no valen") << 0 << "TOCABURI*4" << true << "Contraseña incorrecta";
        QTest::newRow("vacía") << 0 << "" << false << "Contraseña incorrecta";
        QTest::newRow("no administrador, antes de la clave")
            << 1 << "tocaburi*4" << false << "Para ejecutar esta operación debe ser Administrador del Sistema";
    }

    void puertaDeTarifas()
    {
        QFETCH(int, tipo);
        QFETCH(QString, clave);
        QFETCH(bool, conEnter);
        QFETCH(QString, mensaje);
        // The gate reads this global to decide whether the user is an administrator.
        TipoUsuarioActual = tipo;
        forms::TfrmTarifas puerta;
        puerta.show();
        // setText rather than typing: only the button or Enter is under test.
        puerta.Edit1->setText(clave);
        QString titulo;
        int ayuda = -1;
        bool conEditor = false;
        // Installed only when the list should open; it records the window's title, help context
        // and editor, then closes the modal so the click returns.
        if (mensaje.isEmpty())
            fixture::alAbrirModal([&](QWidget *m) {
                // Other modal windows are closed without being recorded.
                if (auto *b = qobject_cast<forms::TfrmBaseMostrar *>(m)) {
                    titulo = b->windowTitle();
                    ayuda = sys::Help::context(b);
                    // FormaEdicion is read through data(), and the cast checks the tariff editor
                    // is the one attached to the list.
                    conEditor = qobject_cast<forms::TfrmEdMetro_Tarifas *>(b->FormaEdicion.data()) != nullptr;
                    QCOMPARE(b->DataSource->dataset(), datos_->Metro_Tarifas);
                }
                m->close();
            });
        if (conEnter)
            QTest::keyClick(puerta.Edit1, Qt::Key_Return);
        else
            puerta.Button1->click();
        QVERIFY(rec_->errors.isEmpty());
        if (mensaje.isEmpty()) {
            QVERIFY(rec_->informed.isEmpty());
            QCOMPARE(titulo, QStringLiteral("Tarifas Sistema Metrado"));
            QCOMPARE(ayuda, 17);
            QVERIFY(conEditor);
        } else {
            // Exactly one message, the one the row expects.
            QCOMPARE(rec_->informed, QStringList{mensaje});
        }
        // The gate stays open with what was typed.
        QVERIFY(puerta.isVisible());
        QCOMPARE(puerta.Edit1->text(), clave);
    }

    void causasDeRotura()
    {
        // Built on the demo database's connection, so its rows are those counted by sql() below.
        forms::TCausas w(nullptr, datos_->Conec);
        w.show();
        const int filas = sql(QStringLiteral("select count(*) from metro_causas")).toInt();
        QCOMPARE(w.QCausas->recordCount(), filas);
        QCOMPARE(w.DBGridCausas->datasetModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Causas de la rotura"));

        // Rows added elsewhere show at the next activation.
        testdb::exec(p_, QStringLiteral("insert into metro_causas values ('HELADA')"));
        // Called directly, as an activation would, to reload the list and show the row inserted by
        // SQL.
        w.FormActivate();
        QCOMPARE(w.QCausas->recordCount(), filas + 1);

        using B = db::DBNavigator;
        // Insert through the navigator.
        w.DBNavigator1->button(B::Insert)->click();
        // Sets the value on the dataset instead of typing it.
        w.QCausas->setValue(QStringLiteral("causa"), QStringLiteral("SARRO"));
        w.DBNavigator1->button(B::Post)->click();
        QVERIFY(rec_->errors.isEmpty());
        QCOMPARE(sql(QStringLiteral("select count(*) from metro_causas where causa = 'SARRO'")), QStringLiteral("1"));

        // A cause already listed is refused and the row being typed is kept, also across an activation.
        w.DBNavigator1->button(B::Insert)->click();
        w.QCausas->setValue(QStringLiteral("causa"), QStringLiteral("HELADA"));
        w.DBNavigator1->button(B::Post)->click();
        // One error: "HELADA" is already in the table.
        QCOMPARE(rec_->errors.size(), 1);
        QVERIFY(w.QCausas->isEditing());
        // The reload done on activation keeps the row being typed instead of discarding it.
        w.FormActivate();
        QVERIFY(w.QCausas->isEditing());
        QCOMPARE(w.QCausas->fieldByName(QStringLiteral("causa")).asString(), QStringLiteral("HELADA"));
        w.DBNavigator1->button(B::Cancel)->click();

        // Change and delete one row of several.
        QVERIFY(w.QCausas->locate(QStringLiteral("causa"), QStringLiteral("SARRO")));
        w.DBNavigator1->button(B::Edit)->click();
        w.QCausas->setValue(QStringLiteral("causa"), QStringLiteral("SARRO CALCÁREO"));
        w.DBNavigator1->button(B::Post)->click();
        // HELADA is the row inserted by SQL above; deleting it leaves only the edited row among
        // the three causes.
        QVERIFY(w.QCausas->locate(QStringLiteral("causa"), QStringLiteral("HELADA")));
        w.DBNavigator1->button(B::Delete)->click();
        QCOMPARE(rec_->errors.size(), 1);
        QCOMPARE(testdb::column(p_, QStringLiteral("select causa from metro_causas where causa in "
                                                   "('SARRO', 'SARRO CALCÁREO', 'HELADA')")),
                 QStringList{QStringLiteral("SARRO CALCÁREO")});
        // Count is filas + 1: HELADA removed, SARRO CALCÁREO added.
        QCOMPARE(sql(QStringLiteral("select count(*) from metro_causas")).toInt(), filas + 1);
        // Removes the added cause so the table is as it was.
        testdb::exec(p_, QStringLiteral("delete from metro_causas where causa = 'SARRO CALCÁREO'"));
    }

    void logotipo()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString previa = QDir::currentPath();
        // Logo.bmp and Logo.txt are read and written relative to the working folder, so it is
        // moved into the temporary folder and restored at the end.
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString carpetaImagen = dir.filePath(QStringLiteral("imagenes"));
        QVERIFY(QDir().mkpath(carpetaImagen));
        // A PNG with transparency.
        QImage png(40, 20, QImage::Format_ARGB32);
        png.fill(Qt::transparent);
        {
            QPainter p(&png);
            p.fillRect(0, 0, 20, 20, Qt::red);
        }
        const QString origen = QDir(carpetaImagen).filePath(QStringLiteral("escudo.png"));
        QVERIFY(png.save(origen, "PNG"));
        // A .bmp name whose bytes are plain text, so no image reader can load it.
        const QString roto = QDir(carpetaImagen).filePath(QStringLiteral("roto.bmp"));
        {
            QFile f(roto);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("esto no es una imagen");
        }

        forms::TfrmLogo w;
        w.show();
        QVERIFY(w.Image1->pixmap().isNull());   // no Logo.bmp yet

        // Aceptar before a picture was chosen writes nothing.
        w.Button2->click();
        QVERIFY(!QFile::exists(QStringLiteral("Logo.bmp")));
        QVERIFY(!QFile::exists(QStringLiteral("Logo.txt")));

        // A cancelled dialog changes nothing; an unreadable picture is refused with a message.
        {
            // With no file queued in rec_->files, the open dialog gives nothing, as when it is
            // cancelled.
            w.Button1->click();
            QVERIFY(w.ArchivoLogo.isEmpty());
            rec_->files << roto;
            w.Button1->click();
            QVERIFY(w.ArchivoLogo.isEmpty());
            // One message for the unreadable file, and no picture chosen.
            QCOMPARE(rec_->informed.size(), 1);

            rec_->files << origen;
            w.Button1->click();
            QCOMPARE(w.ArchivoLogo, origen);
            QVERIFY(!w.Image1->pixmap().isNull());
            // Choosing a picture elsewhere leaves the working folder alone.
            QCOMPARE(QDir::currentPath(), QDir(dir.path()).absolutePath());
            w.Button2->click();
            // Saving adds no message to the one from the unreadable file.
            QVERIFY2(rec_->errors.isEmpty() && rec_->informed.size() == 1, qPrintable(rec_->informed.join(QLatin1Char('\n'))));
        }
        // The files go to the working folder, where the next start looks for them.
        QVERIFY(!QFile::exists(QDir(carpetaImagen).filePath(QStringLiteral("Logo.bmp"))));
        const QString bmp = QDir(dir.path()).filePath(QStringLiteral("Logo.bmp"));
        QFile f(bmp);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // "BM" is the signature every BMP file starts with.
        QCOMPARE(f.read(2), QByteArray("BM"));
        f.close();
        QImageReader lector(bmp);
        QCOMPARE(lector.format(), QByteArray("bmp"));
        const QImage guardada = lector.read();
        QCOMPARE(guardada.size(), QSize(40, 20));
        QCOMPARE(QColor(guardada.pixel(5, 5)), QColor(Qt::red));
        // A pixel from the transparent half is white in the saved file.
        QCOMPARE(QColor(guardada.pixel(30, 5)), QColor(Qt::white));   // transparency on white
        QFile txt(QDir(dir.path()).filePath(QStringLiteral("Logo.txt")));
        QVERIFY(txt.open(QIODevice::ReadOnly));
        // Logo.txt holds the path of the chosen picture followed by a newline.
        QCOMPARE(QString::fromUtf8(txt.readAll()), origen + QLatin1Char('\n'));

        // The next showing loads it.
        forms::TfrmLogo otra;
        otra.show();
        QVERIFY(!otra.Image1->pixmap().isNull());
        // Restores the working folder; QTemporaryDir removes its folder when it goes out of scope.
        QDir::setCurrent(previa);
    }
};

QTEST_MAIN(TstCatalogs)
#include "tst_catalogs.moc"
