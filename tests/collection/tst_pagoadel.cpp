// Advance-payment vouchers: the closing into the credits, its mismatch and failure, and the windows
// offscreen (the list's footer and closing, the voucher editor's checks, the line editor).
#include "collection/pagoadel.h"
#include "collection/tfrmedpagoadelcont.h"
#include "collection/tfrmedpagoadelm.h"
#include "collection/tfrmmostrarpagoadel.h"
#include "data/datos.h"
#include "docfixture.h"
#include "fakeprompts.h"
#include "platform/db/dataset.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Voucher 5 with lines 101 -> 50.00 and 102 -> 25.50, declared 2 and `importe`; contract 101 has a
// credit of 10.00, 102 none.
void vale(const testdb::Params &p, const QString &importe)
{
    // The amounts are picked so the two lines sum to 75.50 (50.00 + 25.50); the `cierre` rows pass
    // either that exact total or a total one cent short.
    testdb::exec(p, QStringLiteral("insert into pagoadel_contrato values (5, 101, 50.00), (5, 102, 25.50);"
                                   "insert into pagoadel_credito values (101, 10.00);"
                                   "update pagoadel set cantidad = 2, importe = %1 where idvalepagoadel = 5;")
                        .arg(importe));
}

// Credits are listed as "contract=credit", comma-joined and ordered by contract, so a whole credit
// table compares as one string; with no credit rows the tests expect an empty string.
const char *kCreditos = "select string_agg(contrato || '=' || credito, ',' order by contrato) from pagoadel_credito";

} // namespace

// QtTest runs each private slot below in declaration order; `p`, `q`, `fake`, `datos`,
// `abreDatos`, `empieza` and `termina` used throughout come from `doctest::Oficina`.
class TstPagoAdel : public QObject, doctest::Oficina
{
    Q_OBJECT

    // The voucher list over the data module, shown on voucher `vale`.
    void muestra(collection::TfrmMostrarPagoAdel &lista, int vale)
    {
        // The grid is bound before the window shows, and events are processed before `locate`, so
        // the footer labels reflect a window already on screen.
        lista.LlenarGrid(datos->PagoAdel);
        lista.show();
        QCoreApplication::processEvents();
        // A missing voucher aborts the whole run rather than one test, since every later check
        // would read the wrong row.
        if (!datos->PagoAdel->locate(QStringLiteral("idValePagoAdel"), vale))
            qFatal("no voucher %d", vale);
    }

private slots:
    // QtTest calls `init` and `cleanup` around every test function and every data row, so each row
    // starts from the fixture's own data.
    void init() { empieza(QStringLiteral("tst_pagoadel"), false); }
    void cleanup() { termina(); }

    void cierre_data()
    {
        QTest::addColumn<QString>("importe");
        QTest::addColumn<bool>("cierra");
        // Lines total 75.50, so this declared amount matches and the closing must succeed.
        QTest::newRow("coincide") << "75.50" << true;
        // One cent short of the lines' 75.50, so the closing must refuse and leave everything as
        // it was.
        QTest::newRow("75.50 contra 75.49") << "75.49" << false;
    }
    void cierre()
    {
        QFETCH(QString, importe);
        QFETCH(bool, cierra);
        vale(p, importe);
        auto conn = doctest::connect(p);
        // Only `Cierre::Hecho` counts as closed; a mismatch returns some other value instead of
        // throwing.
        QCOMPARE(collection::culminaPagoAdel(*conn, 5) == collection::Cierre::Hecho, cierra);
        // Traced: contract 101 had 10.00 and its line adds 50.00, giving 60.00; contract 102 had
        // no credit row and gets one of 25.50. On a mismatch only the original 101=10.00 remains.
        QCOMPARE(q(kCreditos), cierra ? QStringLiteral("101=60.00,102=25.50") : QStringLiteral("101=10.00"));
        // `enproceso` is cast to text so the boolean compares as the string "false" or "true".
        QCOMPARE(q("select enproceso::text from pagoadel where idvalepagoadel = 5"), cierra ? "false" : "true");
        // The lines stay.
        QCOMPARE(q("select count(*) from pagoadel_contrato where idvalepagoadel = 5"), QStringLiteral("2"));
    }

    void falloNoCambiaNada()
    {
        vale(p, QStringLiteral("75.50"));
        // The trigger raises on every update of `pagoadel`, so the closing fails at its header
        // update.
        testdb::exec(p, "create function falla() returns trigger language plpgsql as "
                        "$$ begin raise exception 'falla'; end $$;"
                        "create trigger falla before update on pagoadel for each row execute function falla();");
        auto conn = doctest::connect(p);
        // The database error must reach the caller as `db::Error` rather than being swallowed.
        QVERIFY_THROWS_EXCEPTION(db::Error, collection::culminaPagoAdel(*conn, 5));
        // The credit is still 10.00 after the failed header update, so no credit written by the
        // closing survives the failure.
        QCOMPARE(q(kCreditos), QStringLiteral("101=10.00"));
        QCOMPARE(q("select enproceso::text from pagoadel where idvalepagoadel = 5"), QStringLiteral("true"));
    }

    // The list: its footer follows the current voucher; "No" changes nothing; "Yes" closes.
    void listaYCulminar()
    {
        vale(p, QStringLiteral("75.50"));
        // Voucher 6 has one line of 3 for contract 103, so its footer must read 1 and 3.00, unlike
        // voucher 5's 2 and 75.50.
        testdb::exec(p, "insert into pagoadel values (6, 25, '2010', '8', 1, '2010-01-13', 1, 3, true);"
                        "insert into pagoadel_contrato values (6, 103, 3)");
        abreDatos();
        collection::TfrmMostrarPagoAdel lista(*datos);
        muestra(lista, 5);
        QCOMPARE(lista.LCantidad->text(), QStringLiteral("2"));
        QCOMPARE(lista.LImporte->text(), QStringLiteral("75.50"));
        // Only moving the current record changes the footer here, which shows the labels track the
        // current voucher with no other call.
        QVERIFY(datos->PagoAdel->locate(QStringLiteral("idValePagoAdel"), 6));
        QCOMPARE(lista.LCantidad->text(), QStringLiteral("1"));
        QCOMPARE(lista.LImporte->text(), QStringLiteral("3.00"));
        doctest::retrato(lista, QStringLiteral("pagoadel"));

        // "Culminar" acts on the current voucher, so voucher 5 is made current again before
        // closing.
        datos->PagoAdel->locate(QStringLiteral("idValePagoAdel"), 5);
        // The queued `false` answers the confirmation question with "No".
        fake.answers.enqueue(false);
        lista.Culminar->click();
        QCOMPARE(fake.questions, QStringList{"¿Está seguro de esta operación? "});
        QVERIFY(fake.messages.isEmpty());
        QCOMPARE(q(kCreditos), QStringLiteral("101=10.00"));
        // No answer is queued for this click, yet the test expects the closing to go ahead and
        // report completion.
        lista.Culminar->click();
        QCOMPARE(fake.messages, QStringList{"Proceso terminado."});
        QCOMPARE(fake.kinds, QList<sys::Prompts::Kind>{sys::Prompts::Kind::Information});
        QCOMPARE(q(kCreditos), QStringLiteral("101=60.00,102=25.50"));
        // After the closing the list holds only voucher 6, the one still in process, and the
        // footer follows it.
        QCOMPARE(datos->PagoAdel->recordCount(), 1);
        QCOMPARE(lista.LCantidad->text(), QStringLiteral("1"));
        lista.close();
    }

    // "Ag&regar" checks the number and date before the voucher is posted; the line editor names only
    // open contracts and refuses unknown ones; a closed contract's line is saved.
    void editores()
    {
        abreDatos();
        collection::TfrmEdPagoAdelM ed(*datos);
        collection::TfrmEdPagoAdelCont linea(*datos);
        datos->PagoAdel->open();
        // A fresh voucher record is appended but not posted; the fixture already holds one
        // voucher.
        datos->PagoAdel->append();
        ed.show();
        QCoreApplication::processEvents();
        ed.Vale->setFocus();
        QTest::keyClicks(ed.Vale, QStringLiteral("12"));
        // With a number typed but no date, "Ag&regar" must refuse before posting the header.
        ed.btAgregar->click();
        QCOMPARE(fake.messages, QStringList{"Debe escribir un valor correcto en el campo Fecha"});
        // The refusal moves focus to the offending field.
        QCOMPARE(QApplication::focusWidget(), ed.Fecha);
        // Still one voucher, the fixture's, so nothing was posted.
        QCOMPARE(q("select count(*) from pagoadel"), QStringLiteral("1"));
        fake.messages.clear();

        ed.Fecha->setFocus();
        // Typing starts at position 0 so "15012010" fills the date from its first character; the
        // voucher is later read back as 15/01/2010.
        ed.Fecha->setCursorPosition(0);
        QTest::keyClicks(ed.Fecha, QStringLiteral("15012010"));
        // With a line editor attached, "Ag&regar" opens it once the header passes its checks.
        ed.FormaDetalle = &linea;
        doctest::retrato(ed, QStringLiteral("edpagoadelm"));
        // The line editor opens modally on "Ag&regar": type there while it shows.
        QTimer::singleShot(0, &linea, [&] {
            linea.Contrato->setFocus();
            QTest::keyClicks(linea.Contrato, QStringLiteral("101"));
            QCOMPARE(linea.Nombre->text(), QStringLiteral("PEREZ ANA"));
            QCOMPARE(linea.Direccion->text(), QStringLiteral("CALLE 1"));
            linea.Contrato->clear();
            QTest::keyClicks(linea.Contrato, QStringLiteral("150"));
            QCOMPARE(linea.Nombre->text(), QString());
            linea.Contrato->clear();
            QTest::keyClicks(linea.Contrato, QStringLiteral("999"));
            QCOMPARE(linea.Nombre->text(), QString());
            linea.Pagado->setFocus();
            QTest::keyClicks(linea.Pagado, QStringLiteral("5"));
            // Contract 999 is unknown, so accepting is refused with "El contrato no existe.".
            linea.BitBtn1->click();
            QCOMPARE(fake.messages, QStringList{"El contrato no existe."});
            linea.Contrato->clear();
            QTest::keyClicks(linea.Contrato, QStringLiteral("150"));
            linea.BitBtn1->click();
            linea.close();
        });
        ed.btAgregar->click();
        // Still exactly one message, so saving the line for contract 150 raised none.
        QCOMPARE(fake.messages, QStringList{"El contrato no existe."});
        // The header was posted as voucher 6 with number 12, the typed date, and still in process.
        QCOMPARE(q("select vale || '/' || to_char(fecha, 'DD/MM/YYYY') || '/' || enproceso from pagoadel "
                   "where idvalepagoadel = 6"),
                 QStringLiteral("12/15/01/2010/true"));
        // Only contract 150's line exists; the refused line for 999 was never written.
        QCOMPARE(q("select idvalepagoadel || ':' || contrato || '=' || pagado from pagoadel_contrato"),
                 QStringLiteral("6:150=5"));
        // `linea` is destroyed before `ed` because locals are destroyed in reverse order of
        // declaration, so `ed` must stop pointing at it first.
        ed.FormaDetalle = nullptr;
        datos->PagoAdel->cancel();
    }

    // A line whose "Pagado" is empty or not a number is refused, naming the field; nothing is written.
    void pagadoInvalido_data()
    {
        QTest::addColumn<QString>("pagado");
        QTest::addColumn<bool>("valido");
        QTest::newRow("vacio") << "" << false;
        QTest::newRow("blancos") << "   " << false;
        QTest::newRow("letras") << "abc" << false;
        // A comma decimal is refused; only the point form in the next row is accepted.
        QTest::newRow("coma decimal") << "5,50" << false;
        QTest::newRow("5.50") << "5.50" << true;
    }
    void pagadoInvalido()
    {
        QFETCH(QString, pagado);
        QFETCH(bool, valido);
        abreDatos();
        collection::TfrmEdPagoAdelCont linea(*datos);
        datos->PagoAdel->open();
        // Voucher 5 is made current so the appended line belongs to it.
        QVERIFY(datos->PagoAdel->locate(QStringLiteral("idValePagoAdel"), 5));
        datos->PagoAdelCont->open();
        datos->PagoAdelCont->append();
        linea.show();
        QCoreApplication::processEvents();
        linea.Contrato->setFocus();
        QTest::keyClicks(linea.Contrato, QStringLiteral("101"));
        linea.Pagado->setFocus();
        QTest::keyClicks(linea.Pagado, pagado);
        linea.BitBtn1->click();
        if (valido) {
            // `fake.log` records every prompt, so an empty log means neither a message nor a
            // question was shown.
            QVERIFY2(fake.log.isEmpty(), qPrintable(fake.log.join('|')));
            QCOMPARE(q("select string_agg(contrato || '=' || pagado, ',') from pagoadel_contrato"),
                     QStringLiteral("101=5.50"));
        } else {
            // The refusal is the only prompt, whether the text is empty, blank, letters or a comma
            // decimal.
            QCOMPARE(fake.log, QStringList{"Debe escribir un valor correcto en el campo Pagado"});
            // Focus returns to "Pagado" so the clerk can retype it.
            QCOMPARE(QApplication::focusWidget(), linea.Pagado);
            QCOMPARE(q("select count(*) from pagoadel_contrato"), QStringLiteral("0"));
        }
        linea.close();
        // The pending insert is cancelled so the dataset leaves insert state before the next row.
        datos->PagoAdelCont->cancel();
    }

    // A line without an amount, left from before the check, stops the closing with its contract named.
    void cierreNombraLaLineaMala()
    {
        testdb::exec(p, "insert into pagoadel_contrato values (5, 101, 50.00), (5, 102, null);"
                        "update pagoadel set cantidad = 2, importe = 50 where idvalepagoadel = 5;");
        abreDatos();
        collection::TfrmMostrarPagoAdel lista(*datos);
        muestra(lista, 5);
        // No answer is queued, yet a message naming the bad line is still expected.
        lista.Culminar->click();
        QCOMPARE(fake.messages.size(), 1);
        QVERIFY2(fake.messages[0].contains(QLatin1String("102")) && fake.messages[0].contains(QLatin1String("Pagado")),
                 qPrintable(fake.messages[0]));
        // The credit table stays empty, so the closing stopped before writing any credit.
        QCOMPARE(q(kCreditos), QString());
        QCOMPARE(q("select enproceso::text from pagoadel where idvalepagoadel = 5"), QStringLiteral("true"));
        lista.close();
    }

    // The voucher windows were opened, then another clerk closed the voucher: a new, changed or removed
    // line, a changed or deleted header and a second closing are refused with the voucher's reason;
    // nothing is written and no credit changes.
    void valeCerradoPorOtro_data()
    {
        QTest::addColumn<QString>("accion");
        // Line actions and "cabecera" go through the voucher editor; "eliminar" and "culminar" go
        // through the list.
        for (const char *a : {"linea nueva", "linea cambiada", "linea quitada", "cabecera", "eliminar", "culminar"})
            QTest::newRow(a) << QString::fromLatin1(a);
    }
    void valeCerradoPorOtro()
    {
        QFETCH(QString, accion);
        testdb::exec(p, "insert into pagoadel_contrato values (5, 101, 50.00);"
                        "update pagoadel set cantidad = 1, importe = 50 where idvalepagoadel = 5;");
        abreDatos();
        collection::TfrmMostrarPagoAdel lista(*datos);
        collection::TfrmEdPagoAdelM ed(*datos);
        collection::TfrmEdPagoAdelCont linea(*datos);
        ed.FormaDetalle = &linea;
        lista.FormaEdicion = &ed;
        muestra(lista, 5);
        // Only editor actions need the header in edit mode with the editor shown before the other
        // clerk closes.
        const bool enEditor = accion.startsWith(QLatin1String("linea")) || accion == QLatin1String("cabecera");
        if (enEditor) {
            datos->PagoAdel->edit();
            ed.show();
            QCoreApplication::processEvents();
        }

        // A separate connection closes the voucher, playing the other clerk while the windows
        // still hold the old data.
        auto otro = doctest::connect(p);
        QCOMPARE(collection::culminaPagoAdel(*otro, 5), collection::Cierre::Hecho);
        const QString todo = QStringLiteral(
            "select (select string_agg(contrato || '=' || pagado, ',') from pagoadel_contrato) || ' ' || "
            "(select cantidad || '/' || importe || '/' || enproceso from pagoadel where idvalepagoadel = 5) || ' ' || "
            "(select string_agg(contrato || '=' || credito, ',') from pagoadel_credito)");
        QCOMPARE(q(todo), QStringLiteral("101=50.00 1/50/false 101=50.00"));

        if (accion == QLatin1String("linea nueva") || accion == QLatin1String("linea cambiada")) {
            const bool nueva = accion == QLatin1String("linea nueva");
            bool mostrada = false;
            QTimer::singleShot(0, &linea, [&] {
                // Records that the line editor really opened, so the refusal below is known to
                // come from the line editor itself.
                mostrada = linea.isVisible();
                if (nueva) {
                    linea.Contrato->setFocus();
                    QTest::keyClicks(linea.Contrato, QStringLiteral("102"));
                }
                linea.Pagado->setFocus();
                // Selecting all first makes "7" replace the amount instead of being appended to
                // it.
                linea.Pagado->selectAll();
                QTest::keyClicks(linea.Pagado, QStringLiteral("7"));
                linea.BitBtn1->click();
                // If the editor is still open it is closed, so the modal loop ends and the click
                // returns.
                if (linea.isVisible())
                    linea.close();
            });
            (nueva ? ed.btAgregar : ed.btEditar)->click();
            // Refused by the line editor itself.
            QVERIFY(mostrada);
            QVERIFY(!linea.isVisible());
        } else if (accion == QLatin1String("linea quitada")) {
            ed.btEliminar->click();
        } else if (accion == QLatin1String("cabecera")) {
            ed.Importe->setFocus();
            ed.Importe->selectAll();
            QTest::keyClicks(ed.Importe, QStringLiteral("9"));
            ed.btAceptar->click();
        } else if (accion == QLatin1String("eliminar")) {
            lista.btnEliminar->click();
        } else {
            lista.Culminar->click();
        }
        // Every action gives the same single refusal, with no confirmation question or second
        // message.
        QCOMPARE(fake.messages, QStringList{"El vale ya no está en proceso."});
        // Lines, header and credit match the baseline exactly, so nothing was written.
        QCOMPARE(q(todo), QStringLiteral("101=50.00 1/50/false 101=50.00"));
        // The windows read the vouchers in process again: the closed one is gone.
        QVERIFY(!ed.isVisible());
        QVERIFY(!datos->PagoAdel->isEditing());
        // No records remain because voucher 5 was the only voucher in process.
        QCOMPARE(datos->PagoAdel->recordCount(), 0);
        lista.close();
    }
};

// `QTEST_MAIN` creates the application object and runs the slots; the moc include is needed
// because the `Q_OBJECT` class is defined in this source file.
QTEST_MAIN(TstPagoAdel)
#include "tst_pagoadel.moc"
