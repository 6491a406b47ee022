// The cash-desk windows: the cashier's add (one transaction, no act, a receipt already delivered,
// add-remove-add), the windows offscreen (candidates, space, no voucher, searches) and the cash
// desk's closing without the totals test.
#include "collection/documentos.h"
#include "collection/tfrmpagocaja.h"
#include "collection/tfrmpagocajero.h"
#include "data/datos.h"
#include "docfixture.h"
#include "fakeprompts.h"
#include "platform/db/dataset.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

QStringList ids(db::Dataset *ds)
{
    QStringList out;
    const int n = ds->recNo();
    for (ds->first(); !ds->eof(); ds->next())
        out << ds->value(QStringLiteral("idrecibo")).toString();
    if (n > 0)
        ds->setRecNo(n);
    return out;
}

} // namespace

class TstCobro : public QObject, doctest::Oficina
{
    Q_OBJECT
    QString lineas(const char *tabla)
    {
        return q(QStringLiteral("select string_agg(%1 || ':' || idrecibo, ',' order by idrecibo) from %2")
                     .arg(QLatin1String(tabla).startsWith(QLatin1String("recibo_entrega")) ? "idactaentrega"
                                                                                          : "idvalepagorec",
                          QLatin1String(tabla)));
    }

    // A cash-desk window over the data module, shown with voucher 10 and act 3 current.
    void muestra(collection::TfrmCobro &w)
    {
        w.FormShow();
        w.show();
        QCoreApplication::processEvents();
        if (!datos->Pago->locate(QStringLiteral("idvalepagorec"), 10) ||
            !datos->Entrega->locate(QStringLiteral("idactaentrega"), 3))
            qFatal("no voucher 10 or act 3");
        w.FormShow();
    }

private slots:
    void init() { empieza(QStringLiteral("tst_cobro"), false); }
    void cleanup() { termina(); }

    void agregaDelCajero()
    {
        auto conn = doctest::connect(p);
        // Both lines at once.
        collection::agregaCajero(*conn, 3, 10, 1);
        QCOMPARE(lineas("recibo_entrega_d"), QStringLiteral("3:1,3:11"));
        QCOMPARE(lineas("recibo_pago_d"), QStringLiteral("10:1,10:6"));
        // Removed from the voucher and added again: the delivery line stays single.
        collection::quitaLinea(*conn, collection::Clase::Pago, 10, 1);
        QCOMPARE(lineas("recibo_entrega_d"), QStringLiteral("3:1,3:11"));
        collection::agregaCajero(*conn, 3, 10, 1);
        QCOMPARE(lineas("recibo_pago_d"), QStringLiteral("10:1,10:6"));
        // No act current: the payment line alone.
        collection::agregaCajero(*conn, 0, 10, 2);
        QCOMPARE(lineas("recibo_entrega_d"), QStringLiteral("3:1,3:11"));
        QCOMPARE(lineas("recibo_pago_d"), QStringLiteral("10:1,10:2,10:6"));
        // A payment line refused takes its delivery line back.
        testdb::exec(p, "insert into recibo_pago values (11, 25, 1, '2010-01-12', '2010', 0, 0, true, 3)");
        QVERIFY_THROWS_EXCEPTION(db::Error, collection::agregaCajero(*conn, 3, 11, 6));
        QCOMPARE(lineas("recibo_entrega_d"), QStringLiteral("3:1,3:11"));
        QVERIFY(!conn->inTransaction());
    }

    void ventanaDelCajero()
    {
        abreDatos();
        collection::TfrmPagoCajero w(*datos);
        muestra(w);
        QVERIFY(!w.Filtro->isOpen());
        // Enter before filtering does nothing.
        w.Edit1->setText(QStringLiteral("12a"));
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        QVERIFY(fake.messages.isEmpty());
        w.CB1->setCurrentIndex(1);
        w.Filtrar->click();
        // Every route, delivered or not.
        QCOMPARE(ids(w.Filtro), QStringList({"1", "2", "3", "8", "11"}));

        w.Edit1->setFocus();
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        QCOMPARE(fake.messages, QStringList{"Debe de escribir un número."});
        QCOMPARE(w.Edit1->text(), QStringLiteral("12a"));
        QCOMPARE(QApplication::focusWidget(), w.Edit1);
        w.Edit2->setText(QStringLiteral("gomez luis"));
        QTest::keyClick(w.Edit2, Qt::Key_Return);
        QCOMPARE(w.Filtro->value("idrecibo").toInt(), 2);
        QVERIFY(w.Edit2->text().isEmpty());
        // A folio not listed leaves the list where it was and clears the edit.
        w.Edit3->setText(QStringLiteral("ZZ999999"));
        QTest::keyClick(w.Edit3, Qt::Key_Return);
        QCOMPARE(w.Filtro->value("idrecibo").toInt(), 2);
        QVERIFY(w.Edit3->text().isEmpty());
        QCOMPARE(fake.messages.size(), 1);
        w.Edit3->setText(QStringLiteral("aa000008"));
        QTest::keyClick(w.Edit3, Qt::Key_Return);
        QCOMPARE(w.Filtro->value("idrecibo").toInt(), 8);

        // Space adds: on the voucher and the act; the receipt becomes the last line.
        w.DBGrid1->setFocus();
        QTest::keyClick(w.DBGrid1, Qt::Key_Space);
        QCOMPARE(lineas("recibo_pago_d"), QStringLiteral("10:6,10:8"));
        QCOMPARE(lineas("recibo_entrega_d"), QStringLiteral("3:8,3:11"));
        QCOMPARE(ids(w.Filtro), QStringList({"1", "2", "3", "11"}));
        QCOMPARE(w.Detalles->recNo(), w.Detalles->recordCount());
        QCOMPARE(w.LCantidad->text(), QStringLiteral("2"));
        QCOMPARE(w.LImporte->text(), QStringLiteral("8.00"));
        doctest::retrato(w, QStringLiteral("cajero"));
        // Space on the line removes the payment line only.
        w.DBGrid2->setFocus();
        QTest::keyClick(w.DBGrid2, Qt::Key_Space);
        QCOMPARE(lineas("recibo_pago_d"), QStringLiteral("10:6"));
        QCOMPARE(lineas("recibo_entrega_d"), QStringLiteral("3:8,3:11"));
        QCOMPARE(ids(w.Filtro), QStringList({"1", "2", "3", "8", "11"}));

        // Without a voucher in process nothing is written.
        testdb::exec(p, "delete from recibo_pago where idvalepagorec = 10");
        datos->Pago->close();
        datos->Pago->open();
        w.FormShow();
        w.Filtrar->click();
        fake.messages.clear();
        w.btAgregar->click();
        QCOMPARE(fake.messages, QStringList{"No hay ningún Vale de Pago en Proceso."});
        QCOMPARE(lineas("recibo_pago_d"), QString());
        w.close();
    }

    // The cash desk offers delivered receipts, writes lines of the current voucher and closes it
    // without the totals test, keeping its lines.
    void ventanaDeCaja()
    {
        abreDatos();
        collection::TfrmPagoCaja w(*datos);
        w.FormShow();
        w.show();
        QCoreApplication::processEvents();
        QVERIFY(datos->Pago->locate(QStringLiteral("idvalepagorec"), 10));
        w.CB1->setCurrentIndex(1);
        w.Filtrar->click();
        QCOMPARE(ids(w.Filtro), QStringList({"2", "3", "8", "11"}));
        w.Filtro->first();
        w.btAgregar->click();
        w.Filtro->first();
        w.btAgregar->click();
        QCOMPARE(lineas("recibo_pago_d"), QStringLiteral("10:2,10:3,10:6"));
        QCOMPARE(lineas("recibo_entrega_d"), QStringLiteral("3:11"));
        QCOMPARE(ids(w.Detalles), QStringList({"2", "3", "6"}));
        QCOMPARE(w.LImporte->text(), QStringLiteral("18.50"));
        w.btArchivar->click();
        QCOMPARE(fake.messages, QStringList{"Proceso terminado."});
        QCOMPARE(fake.kinds, QList<sys::Prompts::Kind>{sys::Prompts::Kind::Information});
        QCOMPARE(q("select string_agg(idrecibo || ':' || idvalepagorec, ',' order by idrecibo) from recibo "
                   "where idvalepagorec = 10"),
                 QStringLiteral("2:10,3:10,6:10"));
        QCOMPARE(q("select enproceso::text from recibo_pago where idvalepagorec = 10"), QStringLiteral("false"));
        QCOMPARE(lineas("recibo_pago_d"), QStringLiteral("10:2,10:3,10:6"));
    }

    // A cash-desk window was opened, then another clerk closed its voucher or its act and opened
    // documents of his own: the add, the remove and the closing are refused with that document's
    // reason, nothing is written, the receipt stays a candidate, and the window stays on its own
    // documents: what the clerk does next never reaches the other clerk's voucher or act.
    void cobroTrasCierreAjeno_data()
    {
        QTest::addColumn<bool>("caja");
        QTest::addColumn<bool>("cierraActa");
        QTest::addColumn<QString>("accion");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QString>("alCulminar");
        const QString vale = QStringLiteral("El vale ya no está en proceso.");
        const QString acta = QStringLiteral("El acta ya no está en proceso.");
        for (const bool caja : {false, true}) {
            const char *w = caja ? "caja" : "cajero";
            QTest::addRow("%s, vale cerrado, agregar", w) << caja << false << "agregar" << vale << vale;
            QTest::addRow("%s, vale cerrado, quitar", w) << caja << false << "quitar" << vale << vale;
            QTest::addRow("%s, vale cerrado, culminar", w) << caja << false << "culminar" << vale << vale;
        }
        // Its own voucher is still in process: the closing is that voucher's.
        QTest::newRow("cajero, acta cerrada, agregar")
            << false << true << "agregar" << acta << QStringLiteral("Proceso terminado.");
    }
    void cobroTrasCierreAjeno()
    {
        QFETCH(bool, caja);
        QFETCH(bool, cierraActa);
        QFETCH(QString, accion);
        QFETCH(QString, mensaje);
        QFETCH(QString, alCulminar);
        // The other clerk's voucher and act, in process.
        testdb::exec(p, "insert into recibo_pago values (11, 25, 2, '2010-01-12', '2010', 0, 0, true, 3);"
                        "insert into recibo_entrega values (4, 2, '2010-01-12', 0, 0, true)");
        abreDatos();
        std::unique_ptr<collection::TfrmCobro> w;
        if (caja)
            w = std::make_unique<collection::TfrmPagoCaja>(*datos);
        else
            w = std::make_unique<collection::TfrmPagoCajero>(*datos);
        muestra(*w);
        w->CB1->setCurrentIndex(1);
        w->Filtrar->click();
        w->Filtro->first();
        const QString recibo = w->Filtro->value("idrecibo").toString();
        QCOMPARE(ids(w->Detalles), QStringList{"6"});

        auto otro = doctest::connect(p);
        const collection::Clase clase = cierraActa ? collection::Clase::Entrega : collection::Clase::Pago;
        QCOMPARE(collection::culmina(*otro, clase, cierraActa ? 3 : 10), collection::Cierre::Hecho);
        const QString pago = lineas("recibo_pago_d"), entrega = lineas("recibo_entrega_d");

        if (accion == QLatin1String("agregar"))
            w->btAgregar->click();
        else if (accion == QLatin1String("quitar"))
            w->btEliminar->click();
        else
            w->btArchivar->click();
        QCOMPARE(fake.messages, QStringList{mensaje});
        QCOMPARE(lineas("recibo_pago_d"), pago);
        QCOMPARE(lineas("recibo_entrega_d"), entrega);
        const QStringList candidatos = doctest::candidatos(*otro, collection::sqlCandidatosCajero());
        QVERIFY2(candidatos.contains(recibo), qPrintable(candidatos.join(',')));
        QVERIFY(w->isVisible());
        QCOMPARE(w->idVale(), 10);

        // The clerk goes on: adding and closing stay on the window's documents.
        fake.messages.clear();
        w->Filtro->first();
        w->btAgregar->click();
        w->btArchivar->click();
        QCOMPARE(fake.messages, QStringList({mensaje, alCulminar}));
        // Closing its own voucher took its lines off.
        QCOMPARE(lineas("recibo_pago_d"), cierraActa ? QString() : pago);
        QCOMPARE(lineas("recibo_entrega_d"), entrega);
        QCOMPARE(q("select string_agg(id, ',' order by id) from (select 'vale ' || idvalepagorec as id from "
                   "recibo_pago where enproceso union all select 'acta ' || idactaentrega from recibo_entrega "
                   "where enproceso) d"),
                 QString::fromLatin1(cierraActa ? "acta 4,vale 11" : "acta 3,acta 4,vale 11"));
        QCOMPARE(q("select count(*) from recibo where idvalepagorec = 11 or idactaentrega = 4"), QStringLiteral("0"));
        w->close();
    }

    // A receipt the cashier took goes on the act in process too; once its voucher has closed, the act
    // still counts it and stamps it when it closes.
    void entregaSellaLoQuePagoElCajero()
    {
        auto conn = doctest::connect(p);
        collection::agregaCajero(*conn, 3, 10, 1);
        testdb::exec(p, "update recibo_pago set cantidad = 2, importe = 18 where idvalepagorec = 10;"
                        "update recibo_entrega set cantidad = 2, importe = 21.25 where idactaentrega = 3");
        QCOMPARE(collection::culmina(*conn, collection::Clase::Pago, 10), collection::Cierre::Hecho);
        const collection::Totales t = collection::totalDetalles(*conn, collection::Clase::Entrega, 3);
        QCOMPARE(t.cantidad, 2);
        QCOMPARE(t.importe, 21.25);
        QCOMPARE(collection::culmina(*conn, collection::Clase::Entrega, 3), collection::Cierre::Hecho);
        QCOMPARE(q("select string_agg(idrecibo || ':' || idactaentrega || '/' || idvalepagorec, ',' order by idrecibo) "
                   "from recibo where idrecibo in (1, 6, 11)"),
                 QStringLiteral("1:3/10,6:1/10,11:3/0"));
        QCOMPARE(lineas("recibo_entrega_d"), QString());
    }
};

QTEST_MAIN(TstCobro)
#include "tst_cobro.moc"
