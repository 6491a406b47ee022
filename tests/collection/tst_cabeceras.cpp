// The data module's header datasets written straight, by two clerks on one office: a header that left
// process is neither changed nor deleted, whoever asks; two clerks adding at once get one id each.
#include "collection/tfrmedpago.h"
#include "data/datos.h"
#include "data/enproceso.h"
#include "docfixture.h"
#include "platform/db/dataset.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"

#include <QPushButton>
#include <QtTest>

namespace {

using Conjunto = db::Dataset *TfrmDatos::*;

// The headers of the office: the data module's dataset, its table and key, and the one in process.
struct Cabecera {
    Conjunto ds;
    const data::Cabecera &tabla;
    int enProceso;
};

Cabecera cabecera(const QString &nombre)
{
    if (nombre == QLatin1String("Pago"))
        return {&TfrmDatos::Pago, data::cabeceraPago(), 10};
    if (nombre == QLatin1String("Cancel"))
        return {&TfrmDatos::Cancel, data::cabeceraCancelacion(), 10};
    if (nombre == QLatin1String("PagoAdel"))
        return {&TfrmDatos::PagoAdel, data::cabeceraPagoAdel(), 5};
    return {&TfrmDatos::Entrega, data::cabeceraEntrega(), 3};
}

} // namespace

class TstCabeceras : public QObject, doctest::Oficina
{
    Q_OBJECT

    // A second clerk's data module on the same office; the first one stays the program's.
    std::unique_ptr<TfrmDatos> otroOficinista()
    {
        auto d = std::make_unique<TfrmDatos>(p.host, nullptr, p.database);
        d->RefrescaDatos();
        frmDatos = datos.get();
        return d;
    }

    QString fila(const data::Cabecera &t, int id)
    {
        return q(QStringLiteral("select concat(cantidad, '/', importe, '/', enproceso) from %1 where %2 = %3")
                     .arg(t.tabla, t.idCampo)
                     .arg(id));
    }

private slots:
    void init() { empieza(QStringLiteral("tst_cabeceras")); }
    void cleanup() { termina(); }

    void cabeceras_data()
    {
        QTest::addColumn<QString>("nombre");
        for (const char *n : {"Entrega", "Pago", "Cancel", "PagoAdel"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }

    // A header in process is changed as always; once another clerk has closed it, a change and a
    // delete posted straight on the dataset are refused with its reason and write nothing.
    void cerradaNoSeEscribe_data() { cabeceras_data(); }
    void cerradaNoSeEscribe()
    {
        QFETCH(QString, nombre);
        const Cabecera c = cabecera(nombre);
        db::Dataset *ds = datos.get()->*c.ds;
        ds->open();
        QVERIFY(ds->locate(c.tabla.idCampo, c.enProceso));
        ds->edit();
        ds->setValue(QStringLiteral("cantidad"), 7);
        ds->post();
        QCOMPARE(fila(c.tabla, c.enProceso).section('/', 0, 0), QStringLiteral("7"));

        testdb::exec(p, QStringLiteral("update %1 set enproceso = false where %2 = %3")
                            .arg(c.tabla.tabla, c.tabla.idCampo)
                            .arg(c.enProceso));
        const QString antes = fila(c.tabla, c.enProceso);
        ds->edit();
        ds->setValue(QStringLiteral("cantidad"), 8);
        ds->setValue(QStringLiteral("enproceso"), QStringLiteral("1"));
        try {
            ds->post();
            QFAIL("posted a closed header");
        } catch (const data::NoEnProceso &e) {
            QCOMPARE(e.message(), c.tabla.noEnProceso);
        }
        ds->cancel();
        try {
            ds->deleteRecord();
            QFAIL("deleted a closed header");
        } catch (const data::NoEnProceso &e) {
            QCOMPARE(e.message(), c.tabla.noEnProceso);
        }
        QCOMPARE(fila(c.tabla, c.enProceso), antes);
        QVERIFY(!datos->Conec->inTransaction());
    }

    // The lines of a document, written straight: while their header is in process as always, once
    // another clerk has closed it neither added, changed nor deleted.
    void lineasDeDocumentoCerrado_data()
    {
        QTest::addColumn<QString>("nombre");   // the header's dataset
        QTest::addColumn<QString>("lineas");   // the data module's dataset of its lines
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("campo");    // the line's own field: a contract, a receipt
        QTest::addColumn<int>("primera");
        QTest::addColumn<int>("segunda");
        QTest::addColumn<QString>("antes");    // the lines once the first one is added
        QTest::newRow("vale de pago adelantado") << "PagoAdel" << "PagoAdelCont" << "pagoadel_contrato" << "Contrato"
                                                 << 101 << 102 << "101";
        QTest::newRow("acta de cancelación") << "Cancel" << "Cancel_D" << "recibo_cancelacion_d" << "idRecibo" << 2
                                             << 3 << "2,7";
    }
    void lineasDeDocumentoCerrado()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, lineas);
        QFETCH(QString, tabla);
        QFETCH(QString, campo);
        QFETCH(int, primera);
        QFETCH(int, segunda);
        QFETCH(QString, antes);
        const Cabecera c = cabecera(nombre);
        db::Dataset *h = datos.get()->*c.ds;
        db::Dataset *l = datos->findChild<db::Dataset *>(lineas);
        QVERIFY(l);
        h->open();
        QVERIFY(h->locate(c.tabla.idCampo, c.enProceso));
        l->open();
        auto agrega = [&](int valor) {
            l->append();
            l->setValue(c.tabla.idCampo, c.enProceso);
            l->setValue(campo, valor);
            if (tabla == QLatin1String("pagoadel_contrato"))
                l->setValue(QStringLiteral("Pagado"), 10);
            l->post();
        };
        agrega(primera);
        const QString hay = QStringLiteral("select string_agg(%1::text, ',' order by %1) from %2 where %3 = %4")
                                .arg(campo, tabla, c.tabla.idCampo)
                                .arg(c.enProceso);
        QCOMPARE(q(hay), antes);

        testdb::exec(p, QStringLiteral("update %1 set enproceso = false where %2 = %3")
                            .arg(c.tabla.tabla, c.tabla.idCampo)
                            .arg(c.enProceso));
        for (const char *paso : {"agrega", "cambia", "elimina"}) {
            try {
                if (paso == QLatin1String("agrega")) {
                    agrega(segunda);
                } else if (paso == QLatin1String("cambia")) {
                    QVERIFY(l->locate(campo, primera));
                    l->edit();
                    l->setValue(campo, segunda);
                    l->post();
                } else {
                    QVERIFY(l->locate(campo, primera));
                    l->deleteRecord();
                }
                QFAIL(paso);
            } catch (const data::NoEnProceso &e) {
                QCOMPARE(e.message(), c.tabla.noEnProceso);
            }
            l->cancel();
        }
        QCOMPARE(q(hay), antes);
        QVERIFY(!datos->Conec->inTransaction());
    }

    // Two clerks start a header at once and both are offered the same id (and voucher number); the
    // second one's save takes the next free one and leaves the first one's row as it was saved. A
    // number the clerk typed stays his.
    void dosAlaVez_data() { cabeceras_data(); }
    void dosAlaVez()
    {
        QFETCH(QString, nombre);
        const Cabecera c = cabecera(nombre);
        auto otro = otroOficinista();
        db::Dataset *a = datos.get()->*c.ds, *b = otro.get()->*c.ds;
        a->open();
        b->open();
        a->append();
        b->append();
        const int id = a->value(c.tabla.idCampo).toInt();
        QCOMPARE(b->value(c.tabla.idCampo).toInt(), id);
        const bool pago = nombre == QLatin1String("Pago");
        const int vale = pago ? a->value(QStringLiteral("vale")).toInt() : 0;
        if (pago)
            QCOMPARE(b->value(QStringLiteral("vale")).toInt(), vale);
        a->setValue(QStringLiteral("cantidad"), 1);
        b->setValue(QStringLiteral("cantidad"), 2);
        a->post();
        b->post();
        QCOMPARE(b->value(c.tabla.idCampo).toInt(), id + 1);
        QCOMPARE(fila(c.tabla, id).section('/', 0, 0), QStringLiteral("1"));
        QCOMPARE(fila(c.tabla, id + 1).section('/', 0, 0), QStringLiteral("2"));
        if (pago) {
            QCOMPARE(q("select string_agg(idvalepagorec || ':' || vale, ',' order by idvalepagorec) from "
                       "recibo_pago where idvalepagorec >= " + QString::number(id)),
                     QStringLiteral("%1:%2,%3:%4").arg(id).arg(vale).arg(id + 1).arg(vale + 1));
            // A number of the clerk's own is kept, even when it is the one offered to someone else.
            a->append();
            b->append();
            b->setValue(QStringLiteral("vale"), 77);
            a->post();
            b->post();
            QCOMPARE(b->value(QStringLiteral("vale")).toInt(), 77);
            QCOMPARE(a->value(QStringLiteral("vale")).toInt(), vale + 2);
        }
        // The id was taken outside the program meanwhile: the save still finds a free one.
        b->append();
        const int propuesto = b->value(c.tabla.idCampo).toInt();
        testdb::exec(p, QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(c.tabla.tabla, c.tabla.idCampo)
                            .arg(propuesto));
        b->post();
        QCOMPARE(b->value(c.tabla.idCampo).toInt(), propuesto + 1);
    }

    // Through the voucher editor: both clerks are offered the same voucher; each "Aceptar" saves one
    // of its own, silently, and the editor goes on to the next.
    void editoresDePago()
    {
        auto otro = otroOficinista();
        collection::TfrmEdPago edA(*datos), edB(*otro);
        const int id = q("select max(idvalepagorec) + 1 from recibo_pago").toInt();
        for (auto [ed, d] : {std::pair{&edA, datos.get()}, std::pair{&edB, otro.get()}}) {
            d->Pago->open();
            d->Pago->append();
            ed->show();
            QCoreApplication::processEvents();
            QCOMPARE(ed->Vale->text(), QStringLiteral("3"));
        }
        edA.Cantidad->setFocus();
        QTest::keyClicks(edA.Cantidad, QStringLiteral("1"));
        edB.Cantidad->setFocus();
        QTest::keyClicks(edB.Cantidad, QStringLiteral("2"));
        edA.BitBtn1->click();
        edB.BitBtn1->click();
        QVERIFY2(fake.messages.isEmpty(), qPrintable(fake.messages.join('|')));
        QCOMPARE(q("select string_agg(idvalepagorec || ':' || vale || ':' || cantidad, ',' order by idvalepagorec) "
                   "from recibo_pago where idvalepagorec >= " + QString::number(id)),
                 QStringLiteral("%1:3:1,%2:4:2").arg(id).arg(id + 1));
        // The first clerk's next voucher was offered before the second one saved: it is saved as the
        // next free one.
        QCOMPARE(edA.Vale->text(), QStringLiteral("4"));
        edA.Cantidad->setFocus();
        QTest::keyClicks(edA.Cantidad, QStringLiteral("3"));
        edA.BitBtn1->click();
        QCOMPARE(q(QStringLiteral("select vale || ':' || cantidad from recibo_pago where idvalepagorec = %1").arg(id + 2)),
                 QStringLiteral("5:3"));
        edA.close();
        edB.close();
    }

    // A catalog takes its new ids the same way.
    void catalogoDosAlaVez()
    {
        auto otro = otroOficinista();
        db::Dataset *a = datos->TipoMetro, *b = otro->TipoMetro;
        a->open();
        b->open();
        a->append();
        b->append();
        const int id = a->value(QStringLiteral("idtipometro")).toInt();
        a->setValue(QStringLiteral("modelo"), QStringLiteral("PRIMERO"));
        b->setValue(QStringLiteral("modelo"), QStringLiteral("SEGUNDO"));
        a->post();
        b->post();
        QCOMPARE(q("select string_agg(idtipometro || ':' || modelo, ',' order by idtipometro) from tipometro"),
                 QStringLiteral("%1:PRIMERO,%2:SEGUNDO").arg(id).arg(id + 1));
    }
};

QTEST_MAIN(TstCabeceras)
#include "tst_cabeceras.moc"
