// The collection document windows offscreen over the data module: the line window (filter, space
// adds and removes, add all after a route change, contract search, width of the candidate side,
// closing), "Mostrar Detalles" and the header editors' checks.
#include "collection/tfrmbasemostrar1.h"
#include "collection/tfrmdocumentodet.h"
#include "collection/tfrmedcancel.h"
#include "collection/tfrmedentrega.h"
#include "collection/tfrmedpago.h"
#include "data/datos.h"
#include "docfixture.h"
#include "fakeprompts.h"
#include "platform/db/dataset.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QtTest>

using collection::Clase;

// Registering `Clase` lets `QTest::addColumn<Clase>` and `QFETCH` carry it in data rows.
Q_DECLARE_METATYPE(collection::Clase)

namespace {

// The refusal a clerk reads when the document was closed meanwhile by another clerk.
QString yaNoEnProceso(Clase c)
{
    // Only `Clase::Pago` uses the voucher wording; every other kind gets the act wording.
    return c == Clase::Pago ? QStringLiteral("El vale ya no está en proceso.")
                            : QStringLiteral("El acta ya no está en proceso.");
}

// The open document of each kind in the office and its one line.
int abierto(Clase c)
{
    // Entrega uses header 3; both Pago and Cancelacion use 10.
    return c == Clase::Entrega ? 3 : 10;
}

// Collects one field from every record; a closed dataset gives an empty list.
QStringList columna(db::Dataset *ds, const QString &campo)
{
    QStringList out;
    if (!ds->isOpen())
        return out;
    // The loop moves the current record, so the position is saved here and restored after;
    // `filtrarAgregarYQuitarConEspacio` checks `recNo` right after calling this.
    const int n = ds->recNo();
    for (ds->first(); !ds->eof(); ds->next())
        out << ds->value(campo).toString();
    // The position is restored only when it was positive.
    if (n > 0)
        ds->setRecNo(n);
    return out;
}

// A line window whose showing fails.
class VentanaQueFalla : public QDialog
{
public:
    // `vivas` counts live instances, going up here and down in the destructor, so a test can see
    // whether the list deleted a failed window.
    explicit VentanaQueFalla(int &vivas) : vivas_(vivas) { ++vivas_; }
    ~VentanaQueFalla() override { --vivas_; }
    // Every showing fails by throwing, which exercises the list's recovery path.
    int exec() override { throw db::Error(QStringLiteral("no se pudo mostrar")); }

private:
    int &vivas_;
};

} // namespace

class TstVentanas : public QObject, doctest::Oficina
{
    Q_OBJECT

    // The line window of kind `c` on header `id`, shown.
    std::unique_ptr<collection::TfrmDocumentoDet> ventana(Clase c, int id)
    {
        // Picks the header dataset by kind; anything that is neither Entrega nor Pago uses
        // `Cancel`.
        db::Dataset *cab = c == Clase::Entrega ? datos->Entrega : c == Clase::Pago ? datos->Pago : datos->Cancel;
        // Closing and reopening re-reads the headers, so rows written by the test become visible
        // before `locate`.
        cab->close();
        cab->open();
        if (!cab->locate(collection::documento(c).idCampo, id))
            qFatal("no header %d", id);
        auto w = std::make_unique<collection::TfrmDocumentoDet>(c, *datos);
        // `FormShow` is called explicitly before `show`, as the window expects before being
        // displayed.
        w->FormShow();
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
private slots:
    void init() { empieza(QStringLiteral("tst_ventanas")); }
    void cleanup() { termina(); }

    void filtrarAgregarYQuitarConEspacio()
    {
        auto w = ventana(Clase::Entrega, 3);
        // Opens with no candidates; the lines and totals of act 3.
        QVERIFY(!w->Filtro->isOpen());
        // Before filtering, the candidate grid has no rows.
        QCOMPARE(w->DBGrid1->model()->rowCount(), 0);
        QCOMPARE(columna(w->Detalles, "idrecibo"), QStringList{"11"});
        QCOMPARE(w->LCantidad->text(), QStringLiteral("1"));
        QCOMPARE(w->LImporte->text(), QStringLiteral("9.25"));
        // The earliest month and the lowest route are chosen first.
        QCOMPARE(IdDeCombo(w->CB1, w->CB1->currentIndex()), 24);
        QCOMPARE(IdDeCombo(w->CB2, w->CB2->currentIndex()), 1);
        // The second month has five candidates once filtered.
        w->CB1->setCurrentIndex(1);
        w->Filtrar->click();
        QCOMPARE(columna(w->Filtro, "idrecibo"), QStringList({"1", "2", "3", "6", "7"}));
        doctest::retrato(*w, QStringLiteral("entrega"));

        // Space in the candidate grid adds the current one; it leaves the candidates, which stay on
        // the same row, and becomes the last line.
        w->Filtro->setRecNo(2);
        w->DBGrid1->setFocus();
        QTest::keyClick(w->DBGrid1, Qt::Key_Space);
        QVERIFY2(fake.messages.isEmpty(), qPrintable(fake.messages.join('|')));
        QCOMPARE(q("select string_agg(idrecibo::text, ',' order by idrecibo) from recibo_entrega_d where idactaentrega = 3"),
                 QStringLiteral("2,11"));
        QCOMPARE(columna(w->Filtro, "idrecibo"), QStringList({"1", "3", "6", "7"}));
        // The candidate grid stays on row 2, which now holds receipt 3.
        QCOMPARE(w->Filtro->recNo(), 2);
        QCOMPARE(w->Detalles->recNo(), w->Detalles->recordCount());
        QCOMPARE(w->LCantidad->text(), QStringLiteral("2"));
        // Traced: 9.25 for receipt 11 plus receipt 2 gives 14.75, so receipt 2 is worth 5.50.
        QCOMPARE(w->LImporte->text(), QStringLiteral("14.75"));

        // Space in the line grid removes the current line; the list stays where it was.
        w->Detalles->first();
        w->DBGrid2->setFocus();
        QTest::keyClick(w->DBGrid2, Qt::Key_Space);
        QCOMPARE(columna(w->Detalles, "idrecibo"), QStringList{"11"});
        QCOMPARE(w->Detalles->recNo(), 1);
        // The removed receipt 2 returns to the candidates in its old place.
        QCOMPARE(columna(w->Filtro, "idrecibo"), QStringList({"1", "2", "3", "6", "7"}));
        QCOMPARE(w->LCantidad->text(), QStringLiteral("1"));

        // Adding with no candidate current does nothing; the same receipt twice is refused.
        w->Filtro->close();
        w->btAgregar->click();
        QVERIFY(fake.messages.isEmpty());
        w->Filtrar->click();
        w->Filtro->first();
        // Receipt 1 is added to act 3 behind the window's back, so adding the first candidate
        // repeats an existing line.
        testdb::exec(p, "insert into recibo_entrega_d values (3, 1)");
        w->btAgregar->click();
        QCOMPARE(fake.messages, QStringList{"Registro ya Existente."});

        // "Eliminar todos" asks nothing.
        w->BitBtn5->click();
        QVERIFY(fake.questions.isEmpty());
        QCOMPARE(q("select count(*) from recibo_entrega_d where idactaentrega = 3"), QStringLiteral("0"));
        QCOMPARE(w->LCantidad->text(), QStringLiteral("0"));
    }

    // The route combo changed and "Agregar Todos" pressed without filtering: the new route's candidates.
    void agregarTodosTrasCambiarRuta()
    {
        auto w = ventana(Clase::Pago, 10);
        // The Pago window has a `RadioGroup1`.
        QVERIFY(w->RadioGroup1);
        w->CB1->setCurrentIndex(1);
        w->CB2->setCurrentIndex(1);
        // `BitBtn3` adds all candidates straight from the combos, with no filtering first;
        // receipts 6 and 8 are added.
        w->BitBtn3->click();
        QVERIFY2(fake.messages.isEmpty(), qPrintable(fake.messages.join('|')));
        QCOMPARE(q("select string_agg(idrecibo::text, ',' order by idrecibo) from recibo_pago_d where idvalepagorec = 10"),
                 QStringLiteral("6,8"));
        QCOMPARE(w->LCantidad->text(), QStringLiteral("2"));
        // Adding all does not open the candidate dataset.
        QVERIFY(!w->Filtro->isOpen());
        // Sorted by contract, the candidates of route 1 for this reader-collector.
        w->CB2->setCurrentIndex(0);
        w->Filtrar->click();
        // `PorContrato` reorders the filtered candidates by contract.
        w->PorContrato->click();
        QCOMPARE(columna(w->Filtro, "contrato"), QStringList({"102", "108"}));
        doctest::retrato(*w, QStringLiteral("pago"));
    }

    void buscarContrato()
    {
        auto w = ventana(Clase::Cancelacion, 10);
        QVERIFY(!w->BitBtn3);
        // Before filtering Enter does nothing.
        w->Edit1->setText(QStringLiteral("12a"));
        // Even invalid text raises nothing before filtering, because Enter is ignored then.
        QTest::keyClick(w->Edit1, Qt::Key_Return);
        QVERIFY(fake.messages.isEmpty());
        w->CB1->setCurrentIndex(1);
        w->Filtrar->click();
        w->Edit1->setFocus();
        QTest::keyClick(w->Edit1, Qt::Key_Return);
        // After filtering, "12a" is refused and focus stays in the search field.
        QCOMPARE(fake.messages, QStringList{"Debe de escribir un número."});
        QCOMPARE(QApplication::focusWidget(), w->Edit1);
        w->Edit1->setText(QStringLiteral("103"));
        QTest::keyClick(w->Edit1, Qt::Key_Return);
        // A listed contract becomes the current candidate and focus moves to the candidate grid.
        QCOMPARE(w->Filtro->value("contrato").toInt(), 103);
        QCOMPARE(QApplication::focusWidget(), w->DBGrid1);
        // A contract not listed leaves the list where it was.
        w->Edit1->setText(QStringLiteral("999"));
        QTest::keyClick(w->Edit1, Qt::Key_Return);
        QCOMPARE(w->Filtro->value("contrato").toInt(), 103);
    }

    // The line window was opened, then another clerk closed its document: every write is refused with
    // the kind's reason, nothing is written, the receipt stays a candidate and the window closes.
    void lineasTrasCierreAjeno_data()
    {
        QTest::addColumn<Clase>("clase");
        QTest::addColumn<QString>("accion");
        const struct {
            Clase c;
            const char *nombre;
        } clases[] = {{Clase::Entrega, "entrega"}, {Clase::Pago, "pago"}, {Clase::Cancelacion, "cancelacion"}};
        for (const auto &k : clases)
            for (const char *accion : {"agregar", "todos", "quitar", "quitar todos", "culminar"})
                if (k.c != Clase::Cancelacion || qstrcmp(accion, "todos") != 0)
                    QTest::addRow("%s, %s", k.nombre, accion) << k.c << QString::fromLatin1(accion);
    }
    void lineasTrasCierreAjeno()
    {
        QFETCH(Clase, clase);
        QFETCH(QString, accion);
        const collection::Documento &d = collection::documento(clase);
        const int id = abierto(clase);
        auto w = ventana(clase, id);
        w->CB1->setCurrentIndex(1);
        w->Filtrar->click();
        // At least one candidate must exist, so the receipt remembered below is real.
        QVERIFY(w->Filtro->recordCount() > 0);
        w->Filtro->first();
        const QString recibo = w->Filtro->value("idrecibo").toString();
        QCOMPARE(w->Detalles->recordCount(), 1);

        auto otro = doctest::connect(p);
        // The second connection closes the document after the window has loaded its candidates and
        // its one line.
        QCOMPARE(collection::culmina(*otro, clase, id), collection::Cierre::Hecho);
        const QString lineas = QStringLiteral("select count(*) from ") + d.detalle;
        const QString antes = q(lineas);

        // `BitBtn4` is the window's closing button.
        if (accion == QLatin1String("agregar"))
            w->btAgregar->click();
        else if (accion == QLatin1String("todos"))
            w->BitBtn3->click();
        else if (accion == QLatin1String("quitar"))
            w->btEliminar->click();
        else if (accion == QLatin1String("quitar todos"))
            w->BitBtn5->click();
        else
            w->BitBtn4->click();
        QCOMPARE(fake.messages, QStringList{yaNoEnProceso(clase)});
        QCOMPARE(q(lineas), antes);
        // The header stays closed, as the other clerk left it.
        QCOMPARE(q(QStringLiteral("select enproceso::text from %1 where %2 = %3").arg(d.tabla, d.idCampo).arg(id)),
                 QStringLiteral("false"));
        // Candidates are read through the other connection with the kind's candidate query; the
        // remembered receipt must still be among them.
        const QStringList candidatos = doctest::candidatos(*otro, collection::sqlCandidatos(clase));
        QVERIFY2(candidatos.contains(recibo), qPrintable(candidatos.join(',')));
        // Nothing more to do on a closed document: back to the list.
        QVERIFY(!w->isVisible());
    }

    // A header list read before another clerk closed the document: editing or deleting the header is
    // refused with the kind's reason and changes nothing; the list reads the headers again.
    void cabeceraTrasCierreAjeno_data()
    {
        QTest::addColumn<Clase>("clase");
        QTest::addColumn<bool>("eliminar");
        QTest::newRow("entrega, editar") << Clase::Entrega << false;
        QTest::newRow("entrega, eliminar") << Clase::Entrega << true;
        QTest::newRow("pago, editar") << Clase::Pago << false;
        QTest::newRow("pago, eliminar") << Clase::Pago << true;
        QTest::newRow("cancelacion, editar") << Clase::Cancelacion << false;
        QTest::newRow("cancelacion, eliminar") << Clase::Cancelacion << true;
    }
    void cabeceraTrasCierreAjeno()
    {
        QFETCH(Clase, clase);
        QFETCH(bool, eliminar);
        const collection::Documento &d = collection::documento(clase);
        const int id = abierto(clase);
        // The concrete editor is owned through its `TfrmEdDocumento` base, and its quantity field
        // and header dataset are kept for later use.
        std::unique_ptr<collection::TfrmEdDocumento> ed;
        db::DBEdit *cantidad = nullptr;
        db::Dataset *ds = nullptr;
        if (clase == Clase::Entrega) {
            auto *e = new collection::TfrmEdEntrega(*datos);
            ed.reset(e);
            cantidad = e->Cantidad;
            ds = datos->Entrega;
        } else if (clase == Clase::Pago) {
            auto *e = new collection::TfrmEdPago(*datos);
            ed.reset(e);
            cantidad = e->Cantidad;
            ds = datos->Pago;
        } else {
            auto *e = new collection::TfrmEdCancel(*datos);
            ed.reset(e);
            cantidad = e->Cantidad;
            ds = datos->Cancel;
        }
        collection::TfrmBaseMostrar1 lista;
        lista.FormaEdicion = ed.get();
        // The grid is bound first, then the dataset is re-read so the list holds header `id`
        // before the other clerk closes it.
        lista.LlenarGrid(ds);
        ds->close();
        ds->open();
        QVERIFY(ds->locate(d.idCampo, id));
        const QString cabecera = QStringLiteral("select cantidad || '/' || enproceso from %1 where %2 = %3")
                                     .arg(d.tabla, d.idCampo)
                                     .arg(id);

        auto otro = doctest::connect(p);
        QCOMPARE(collection::culmina(*otro, clase, id), collection::Cierre::Hecho);
        // Snapshot of every receipt's three document stamps, ordered by receipt, to show
        // afterwards that the refused action stamped nothing.
        const QString sellos = q("select string_agg(idactaentrega || '/' || idvalepagorec || '/' || idcancelacion, ',' "
                                 "order by idrecibo) from recibo");

        if (eliminar) {
            lista.show();
            QCoreApplication::processEvents();
            lista.btnEliminar->click();
            // Deleting asks exactly one confirmation; no answer is queued for it.
            QCOMPARE(fake.questions.size(), 1);
        } else {
            ds->edit();
            ed->show();
            QCoreApplication::processEvents();
            cantidad->setFocus();
            cantidad->selectAll();
            QTest::keyClicks(cantidad, QStringLiteral("5"));
            // `BitBtn1` accepts the header editor, which must end up hidden.
            ed->BitBtn1->click();
            QVERIFY(!ed->isVisible());
        }
        QCOMPARE(fake.messages, QStringList{yaNoEnProceso(clase)});
        // The quantity is still 1 despite the "5" typed, and the header stays closed.
        QCOMPARE(q(cabecera), QStringLiteral("1/false"));
        QCOMPARE(q("select string_agg(idactaentrega || '/' || idvalepagorec || '/' || idcancelacion, ',' "
                   "order by idrecibo) from recibo"),
                 sellos);
        // The closed header has left the list.
        QVERIFY(!ds->isEditing());
        // After the refusal the list re-read its headers, so the closed one can no longer be
        // found.
        QVERIFY(!ds->locate(d.idCampo, id));
        lista.close();
    }

    void anchoDelLadoDeCandidatos()
    {
        auto w = ventana(Clase::Entrega, 3);
        // A window width of 1001 pixels must give the candidate side 496 pixels.
        w->resize(1001, 500);
        QCoreApplication::processEvents();
        QCOMPARE(w->PanelIzquierdo->width(), 496);
    }

    void culminarDesdeLaVentana()
    {
        auto w = ventana(Clase::Cancelacion, 10);
        // The declared amount is set one cent above the lines' total of 8, so the first closing
        // must report a mismatch.
        testdb::exec(p, "update recibo_cancelacion set importe = 8.01 where idcancelacion = 10");
        w->BitBtn4->click();
        QCOMPARE(fake.messages.value(0), collection::documento(Clase::Cancelacion).noCoincide);
        // After a mismatch the window stays open for corrections.
        QVERIFY(w->isVisible());
        testdb::exec(p, "update recibo_cancelacion set importe = 8 where idcancelacion = 10");
        w->BitBtn4->click();
        // The second message follows the mismatch message; it is an information prompt.
        QCOMPARE(fake.messages.value(1), QStringLiteral("Proceso terminado."));
        QCOMPARE(fake.kinds.value(1), sys::Prompts::Kind::Information);
        QVERIFY(!w->isVisible());
        // Receipt 7 now carries cancellation 10, so the closing stamped it.
        QCOMPARE(q("select idcancelacion from recibo where idrecibo = 7"), QStringLiteral("10"));
    }

    // Without a current record nothing happens; a window whose showing failed is replaced next time.
    void mostrarDetalles()
    {
        int vivas = 0, hechas = 0;
        collection::TfrmBaseMostrar1 lista;
        // The factory counts each window it makes in `hechas`.
        lista.setDetalles([&] {
            ++hechas;
            return new VentanaQueFalla(vivas);
        });
        // A query with `where false` gives an open dataset with no record.
        db::Dataset vacio(datos->Conec, QStringLiteral("select * from recibo_entrega where false"));
        lista.LlenarGrid(&vacio);
        vacio.open();
        // With no record the window is made once and kept alive but not shown, since showing it
        // would have thrown.
        lista.BitBtn2->click();
        QCOMPARE(hechas, 1);
        QCOMPARE(vivas, 1);

        lista.LlenarGrid(datos->Entrega);
        datos->Entrega->open();
        // With a record, the showing throws; the list deletes the window, forgets it and leaves
        // the header dataset open.
        lista.BitBtn2->click();
        QCOMPARE(vivas, 0);
        QVERIFY(!lista.frmDetalles());
        QVERIFY(datos->Entrega->isOpen());
        // The next click makes a fresh window instead of reusing the failed one; it fails too and
        // is also deleted.
        lista.BitBtn2->click();
        QCOMPARE(hechas, 2);
        QCOMPARE(vivas, 0);
        lista.liberaDetalles();
    }

    void revisionDeCabeceras_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("fechaVacia");
        QTest::addColumn<QString>("mensaje");
        const QString vale = QStringLiteral("Debe escribir un valor correcto en el campo Vale");
        const QString acta = QStringLiteral("Debe escribir un valor correcto en el campo Acta");
        const QString fecha = QStringLiteral("Debe escribir un valor correcto en el campo Fecha");
        // A number of 0, an empty number or an all-blank number is refused naming "Vale".
        QTest::newRow("vale 0") << "pago" << "0" << false << vale;
        QTest::newRow("vale vacio") << "pago" << "" << false << vale;
        QTest::newRow("vale cinco blancos") << "pago" << "     " << false << vale;
        // "00" and " 5" are accepted although plain "0" is refused.
        QTest::newRow("vale 00") << "pago" << "00" << false << "";
        QTest::newRow("vale ' 5'") << "pago" << " 5" << false << "";
        QTest::newRow("vale sin fecha") << "pago" << "7" << true << fecha;
        QTest::newRow("acta 0") << "cancel" << "0" << false << acta;
        // The act number accepts letters such as "A1".
        QTest::newRow("acta A1") << "cancel" << "A1" << false << "";
        // The delivery editor has no number field, so `numero` plays no part in its rows.
        QTest::newRow("entrega sin fecha") << "entrega" << "" << true << fecha;
        QTest::newRow("entrega") << "entrega" << "" << false << "";
    }

    // A date typed with its four-digit year is stored as typed.
    void fechaDeCuatroCifras()
    {
        collection::TfrmEdEntrega ed(*datos);
        datos->Entrega->open();
        datos->Entrega->append();
        ed.show();
        QCoreApplication::processEvents();
        ed.Fecha->setFocus();
        ed.Fecha->selectAll();
        // The digits are typed as day, month and a four-digit year, and are read back as
        // 2024-03-05.
        QTest::keyClicks(ed.Fecha, QStringLiteral("05032024"));
        ed.BitBtn1->click();
        QVERIFY2(fake.messages.isEmpty(), qPrintable(fake.messages.join('|')));
        QCOMPARE(q(QStringLiteral("select count(*) from recibo_entrega where fecha = '2024-03-05'")),
                 QStringLiteral("1"));
        ed.close();
    }

    void revisionDeCabeceras()
    {
        QFETCH(QString, editor);
        QFETCH(QString, numero);
        QFETCH(bool, fechaVacia);
        QFETCH(QString, mensaje);
        std::unique_ptr<collection::TfrmEdDocumento> ed;
        // `num` stays null for the delivery editor, which has no number field; the number is then
        // skipped.
        db::DBEdit *num = nullptr, *fec = nullptr;
        db::Dataset *ds = nullptr;
        QString tabla;
        if (editor == QLatin1String("pago")) {
            auto *e = new collection::TfrmEdPago(*datos);
            ed.reset(e);
            num = e->Vale;
            fec = e->Fecha;
            ds = datos->Pago;
            tabla = QStringLiteral("recibo_pago");
        } else if (editor == QLatin1String("cancel")) {
            auto *e = new collection::TfrmEdCancel(*datos);
            ed.reset(e);
            num = e->acta;
            fec = e->Fecha;
            ds = datos->Cancel;
            tabla = QStringLiteral("recibo_cancelacion");
        } else {
            auto *e = new collection::TfrmEdEntrega(*datos);
            ed.reset(e);
            fec = e->Fecha;
            ds = datos->Entrega;
            tabla = QStringLiteral("recibo_entrega");
        }
        ds->open();
        ds->append();
        ed->show();
        QCoreApplication::processEvents();
        if (num) {
            num->setFocus();
            num->clear();
            QTest::keyClicks(num, numero);
        }
        if (fechaVacia)
            fec->clear();
        // The result reads "in process/total" for the editor's table, such as "2/3", and is split
        // to compare both counts.
        const QString cuenta = QStringLiteral("select count(*) filter (where enproceso) || '/' || count(*) from ") + tabla;
        const QStringList antes = q(cuenta).split('/');
        ed->BitBtn1->click();
        if (mensaje.isEmpty()) {
            // Saved in process (the column's default) and a new record started.
            QVERIFY2(fake.messages.isEmpty(), qPrintable(fake.messages.join('|')));
            // Both counts rise by one, so the new header was saved in process.
            QCOMPARE(q(cuenta), QStringLiteral("%1/%2").arg(antes[0].toInt() + 1).arg(antes[1].toInt() + 1));
            // Accepting starts another new record, leaving the dataset in insert state.
            QCOMPARE(ds->state(), db::Dataset::Insert);
        } else {
            QCOMPARE(fake.messages, QStringList{mensaje});
            // Focus goes to the date field when the message names "Fecha", otherwise to the number
            // field.
            QCOMPARE(QApplication::focusWidget(), mensaje.endsWith(QLatin1String("Fecha")) ? fec : num);
            // Both counts are unchanged, so nothing was written.
            QCOMPARE(q(cuenta), antes.join('/'));
        }
        // Only an accepted voucher editor is pictured, after its save.
        if (editor == QLatin1String("pago") && mensaje.isEmpty())
            doctest::retrato(*ed, QStringLiteral("edpago"));
        ed->close();
    }
};

// `QTEST_MAIN` creates the application object and runs the slots; the moc include is needed
// because the `Q_OBJECT` class is defined in this source file.
QTEST_MAIN(TstVentanas)
#include "tst_ventanas.moc"
