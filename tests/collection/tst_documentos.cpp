// The collection documents without a screen: the totals test, the candidates of each kind, the closing
// on a real cluster (match, mismatch, a failure after the stamp, two clerks at once), lines going with
// their header.
#include "collection/documentos.h"
#include "docfixture.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"

#include <QtTest>

#include <atomic>
#include <thread>

using collection::Clase;

// Registers Clase as a metatype so the data tables of cierre, falloTrasSellarNoCambiaNada and
// lineaEsperaAlCierreEnCurso can hold it in a column and read it back with QFETCH.
Q_DECLARE_METATYPE(collection::Clase)

namespace {

// Gives a receipt's act, voucher and cancellation ids as "act/voucher/cancellation". In the
// fixture, receipt 2 reads "1/0/0" and receipt 4 reads "1/9/0". The tests compare these strings
// before and after a closing.
QString estado(const testdb::Params &p, int idRecibo)
{
    return testdb::value(p, QStringLiteral("select idactaentrega || '/' || idvalepagorec || '/' || idcancelacion "
                                           "from recibo where idrecibo = %1")
                                .arg(idRecibo));
}

// Joins the receipt ids on one header's line table in ascending order. A header with no lines
// gives an empty string, which is how the tests tell that a closing took the lines off.
QString lineas(const testdb::Params &p, Clase c, int id)
{
    const collection::Documento &d = collection::documento(c);
    return testdb::column(p, QStringLiteral("select idrecibo from %1 where %2 = %3 order by idrecibo")
                                 .arg(d.detalle, d.idCampo)
                                 .arg(id))
        .join(QLatin1Char(','));
}

// Reads the header's flag as the text "true" or "false", so it can be compared as a plain string.
QString enProceso(const testdb::Params &p, Clase c, int id)
{
    const collection::Documento &d = collection::documento(c);
    return testdb::value(p, QStringLiteral("select enproceso::text from %1 where %2 = %3").arg(d.tabla, d.idCampo).arg(id));
}

// A new open header 20 of the kind declaring `cantidad` and `importe`, with lines of `recibos`.
void documentoAbierto(const testdb::Params &p, Clase c, int cantidad, const QString &importe, const QString &recibos)
{
    // The generic insert fills the header's id and month with the declared count and amount.
    // Header 20 is not used anywhere in the fixture.
    const collection::Documento &d = collection::documento(c);
    QString sql = QStringLiteral("insert into %1 (%2, idmesano, cantidad, importe) values (20, 25, %3, %4);")
                      .arg(d.tabla, d.idCampo)
                      .arg(cantidad)
                      .arg(importe);
    // The delivery act gets its own insert without the month column, replacing the generic
    // statement entirely.
    if (c == Clase::Entrega)
        sql = QStringLiteral("insert into recibo_entrega (idactaentrega, cantidad, importe) values (20, %1, %2);")
                  .arg(cantidad)
                  .arg(importe);
    // Each receipt's line is first removed from this kind's line table, under whatever header it
    // was on, so it ends up on header 20 only. SkipEmptyParts makes an empty `recibos` add no
    // lines.
    for (const QString &r : recibos.split(QLatin1Char(','), Qt::SkipEmptyParts))
        sql += QStringLiteral("delete from %1 where idrecibo = %2; insert into %1 values (20, %2);").arg(d.detalle, r);
    // All the statements built above run in one call.
    testdb::exec(p, sql);
}

} // namespace

// Each slot builds its own office from doctest::office under its own database name, so a closing
// done in one test never shows up in another.
class TstDocumentos : public QObject
{
    Q_OBJECT
private slots:
    void totales_data();
    void totales();
    void candidatos();
    void cierre_data();
    void cierre();
    void falloTrasSellarNoCambiaNada_data();
    void falloTrasSellarNoCambiaNada();
    void dosOficinistasUnSoloEstado();
    void lineaEsperaAlCierreEnCurso_data();
    void lineaEsperaAlCierreEnCurso();
    void cabeceraBorradaSeLlevaSusLineas();
};

// Each row compares the header's declared count and amount with the totals of its lines. The
// amounts match when they agree to the cent, so 10.004 against 10.00 matches and 10.006 does not.
void TstDocumentos::totales_data()
{
    QTest::addColumn<double>("cantidad");
    QTest::addColumn<double>("importe");
    QTest::addColumn<double>("cantidadLineas");
    QTest::addColumn<double>("importeLineas");
    QTest::addColumn<bool>("coinciden");
    QTest::newRow("sin lineas contra 0 y 0") << 0.0 << 0.0 << 0.0 << 0.0 << true;
    QTest::newRow("10.004 contra 10.00") << 2.0 << 10.004 << 2.0 << 10.00 << true;
    QTest::newRow("10.006 contra 10.00") << 2.0 << 10.006 << 2.0 << 10.00 << false;
    // The amounts agree but the counts differ, so the count is checked on its own as well.
    QTest::newRow("una linea de menos") << 3.0 << 10.00 << 2.0 << 10.00 << false;
    // A one-cent difference is enough to refuse the match.
    QTest::newRow("75.50 contra 75.49") << 2.0 << 75.50 << 2.0 << 75.49 << false;
    // Half a cent goes up, never to the even cent.
    QTest::newRow("0.125 contra 0.13") << 1.0 << 0.125 << 1.0 << 0.13 << true;
    // The double nearest 2.675 lies just below it, yet it must still round up to 2.68 and match.
    QTest::newRow("2.675 contra 2.68") << 1.0 << 2.675 << 1.0 << 2.68 << true;
}

// A pure function with no database: the same test the closing applies to a header against its
// lines.
void TstDocumentos::totales()
{
    QFETCH(double, cantidad);
    QFETCH(double, importe);
    QFETCH(double, cantidadLineas);
    QFETCH(double, importeLineas);
    QFETCH(bool, coinciden);
    QCOMPARE(collection::totalesCoinciden(cantidad, importe, cantidadLineas, importeLineas), coinciden);
}

// Every receipt against every kind, for route 1, month 25 and reader-collector 1; receipt 12 has
// empty document ids, which only the delivery takes as none.
void TstDocumentos::candidatos()
{
    // The not-null constraints on the voucher and cancellation ids are dropped so that receipt 12
    // can store nulls there. Contract 109 is added for it.
    const testdb::Params p = doctest::office(QStringLiteral("tst_documentos_cand"));
    testdb::exec(p, QStringLiteral("alter table recibo alter column idvalepagorec drop not null,"
                                   " alter column idcancelacion drop not null;"
                                   "insert into contrato (contrato, idruta, nombre, npersonas) values (109, 1, 'X', 1);"
                                   "insert into recibo values (12, 25, 109, 'AA000012', '0', 1, 0, 1, null, null);"));
    auto conn = doctest::connect(p);
    // Each statement runs with doctest::filtro(): month 25, route 1, reader-collector 1.
    const QStringList entrega = doctest::candidatos(*conn, collection::sqlCandidatos(Clase::Entrega));
    const QStringList pago = doctest::candidatos(*conn, collection::sqlCandidatos(Clase::Pago));
    const QStringList cancel = doctest::candidatos(*conn, collection::sqlCandidatos(Clase::Cancelacion));
    const QStringList cajero = doctest::candidatos(*conn, collection::sqlCandidatosCajero());

    // receipt: delivery, payment, cancellation, cashier
    const struct {
        // One row per receipt, in the fixture's states, giving the expected membership in each
        // list. Receipt 8, on route 2, is a candidate only for the cashier, whose list ignores the
        // route.
        int recibo;
        const char *caso;
        bool e, p, c, cj;
    } tabla[] = {
        {1, "pendiente sin entregar", true, false, true, true},
        {2, "entregado a su lector", true, true, true, true},
        {3, "entregado a otro lector", true, false, true, true},
        {4, "pagado", false, false, false, false},
        {5, "cancelado", false, false, false, false},
        {6, "en un vale abierto", true, false, false, false},
        {7, "en una cancelacion abierta", true, false, false, false},
        {8, "otra ruta", false, false, false, true},
        {9, "otro mes", false, false, false, false},
        {11, "en un acta abierta", false, true, true, true},
        {12, "ids vacios", true, false, false, false},
    };
    // Each check is labelled with the case and its id, for example "pagado (4)", so a failure
    // names the row it came from.
    for (const auto &t : tabla) {
        const QString id = QString::number(t.recibo);
        const QByteArray caso = QByteArray(t.caso) + " (" + id.toLatin1() + ")";
        QVERIFY2(entrega.contains(id) == t.e, caso.constData());
        QVERIFY2(pago.contains(id) == t.p, caso.constData());
        QVERIFY2(cancel.contains(id) == t.c, caso.constData());
        QVERIFY2(cajero.contains(id) == t.cj, caso.constData());
    }
    // Ordered by folio; "Agregar Todos" takes exactly the candidates.
    QCOMPARE(entrega, QStringList({"1", "2", "3", "6", "7", "12"}));
    // Only receipts 2 and 11 qualify for payment. Receipt 3 was delivered by reader-collector 2,
    // and 6 already sits on voucher 10.
    QCOMPARE(pago, QStringList({"2", "11"}));
    // agregaTodas returns how many lines it added. Voucher 10 already holds 6, so its lines become
    // 2, 6 and 11.
    QCOMPARE(collection::agregaTodas(*conn, Clase::Pago, 10, doctest::filtro()), 2);
    QCOMPARE(lineas(p, Clase::Pago, 10), QStringLiteral("2,6,11"));
}

void TstDocumentos::cierre_data()
{
    QTest::addColumn<Clase>("clase");
    QTest::addColumn<int>("cantidad");
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QString>("recibos");
    QTest::addColumn<bool>("cierra");
    const struct {
        Clase c;
        const char *nombre;
    } clases[] = {{Clase::Entrega, "entrega"}, {Clase::Pago, "pago"}, {Clase::Cancelacion, "cancelacion"}};
    for (const auto &k : clases) {
        QTest::addRow("%s coincide", k.nombre) << k.c << 2 << "17.50" << "1,2" << true;
        QTest::addRow("%s sin lineas, 0 y 0", k.nombre) << k.c << 0 << "0" << "" << true;
        QTest::addRow("%s 17.504", k.nombre) << k.c << 2 << "17.504" << "1,2" << true;
        QTest::addRow("%s 17.506", k.nombre) << k.c << 2 << "17.506" << "1,2" << false;
        QTest::addRow("%s una de mas", k.nombre) << k.c << 3 << "17.50" << "1,2" << false;
        // A receipt paid meanwhile no longer counts for a payment or a cancellation; a delivery act
        // counts and stamps every line it holds.
        QTest::addRow("%s con recibo pagado", k.nombre) << k.c << 2 << "15.00" << "1,4" << (k.c == Clase::Entrega);
    }
}

// The closing either changes nothing or does three things together: it takes header 20 out of
// process, drops its lines, and stamps 20 on each counted receipt in the kind's column.
void TstDocumentos::cierre()
{
    QFETCH(Clase, clase);
    QFETCH(int, cantidad);
    QFETCH(QString, importe);
    QFETCH(QString, recibos);
    QFETCH(bool, cierra);
    const testdb::Params p = doctest::office(QStringLiteral("tst_documentos_cierre"));
    documentoAbierto(p, clase, cantidad, importe, recibos);
    // Taken before the closing, so a refused closing can be shown to leave receipts 1 and 2
    // exactly as they were.
    const QString antes1 = estado(p, 1), antes2 = estado(p, 2);
    auto conn = doctest::connect(p);
    const collection::Cierre r = collection::culmina(*conn, clase, 20);
    QCOMPARE(r == collection::Cierre::Hecho, cierra);
    // No transaction is left open, whether the closing succeeded or was refused.
    QVERIFY(!conn->inTransaction());
    if (!cierra) {
        QCOMPARE(enProceso(p, clase, 20), QStringLiteral("true"));
        QCOMPARE(lineas(p, clase, 20), recibos);
        QCOMPARE(estado(p, 1), antes1);
        QCOMPARE(estado(p, 2), antes2);
        return;
    }
    QCOMPARE(enProceso(p, clase, 20), QStringLiteral("false"));
    QCOMPARE(lineas(p, clase, 20), QString());
    const QString sello = clase == Clase::Entrega ? QStringLiteral("20/0/0")
                          : clase == Clase::Pago  ? QStringLiteral("0/20/0")
                                                  : QStringLiteral("0/0/20");
    // Every non-empty `recibos` holds receipt 1. Receipt 4 is only in the paid-receipt row, which
    // closes only for a delivery act.
    if (recibos.contains(QLatin1Char('1')))
        QCOMPARE(estado(p, 1), sello);
    else
        QCOMPARE(estado(p, 1), antes1);
    // A delivery stamp replaces the act id and keeps the voucher: "1/9/0" becomes "20/9/0".
    if (recibos.contains(QLatin1Char('4')))
        QCOMPARE(estado(p, 4), QStringLiteral("20/9/0"));
    // Other receipts keep what they had.
    QCOMPARE(estado(p, 3), QStringLiteral("2/0/0"));
}

void TstDocumentos::falloTrasSellarNoCambiaNada_data()
{
    QTest::addColumn<Clase>("clase");
    QTest::newRow("entrega") << Clase::Entrega;
    QTest::newRow("pago") << Clase::Pago;
    QTest::newRow("cancelacion") << Clase::Cancelacion;
}

// A trigger refuses taking the header out of process, after the receipts were stamped and the lines deleted.
void TstDocumentos::falloTrasSellarNoCambiaNada()
{
    QFETCH(Clase, clase);
    const testdb::Params p = doctest::office(QStringLiteral("tst_documentos_fallo"));
    documentoAbierto(p, clase, 2, QStringLiteral("17.50"), QStringLiteral("1,2"));
    // The trigger raises on any row update of the header table. The stamps and line deletes
    // already made must therefore be rolled back together with it.
    testdb::exec(p, QStringLiteral("create function falla() returns trigger language plpgsql as "
                                   "$$ begin raise exception 'falla a proposito'; end $$;"
                                   "create trigger falla before update on %1 for each row execute function falla();")
                        .arg(collection::documento(clase).tabla));
    auto conn = doctest::connect(p);
    // The trigger's exception reaches the caller as db::Error, and the checks below show all
    // earlier steps were rolled back.
    QVERIFY_THROWS_EXCEPTION(db::Error, collection::culmina(*conn, clase, 20));
    QVERIFY(!conn->inTransaction());
    QCOMPARE(enProceso(p, clase, 20), QStringLiteral("true"));
    QCOMPARE(lineas(p, clase, 20), QStringLiteral("1,2"));
    QCOMPARE(estado(p, 1), QStringLiteral("0/0/0"));
    QCOMPARE(estado(p, 2), QStringLiteral("1/0/0"));
}

// One receipt in an open payment voucher and an open cancellation act, both closed at the same moment
// from two connections: one closes, the other finds its totals short; the receipt ends in one state.
void TstDocumentos::dosOficinistasUnSoloEstado()
{
    // Receipt 2 is worth 5.50, so each document declares 1 and 5.50 and would close on its own.
    const testdb::Params p = doctest::office(QStringLiteral("tst_documentos_dos"));
    documentoAbierto(p, Clase::Pago, 1, QStringLiteral("5.50"), QStringLiteral("2"));
    documentoAbierto(p, Clase::Cancelacion, 1, QStringLiteral("5.50"), QStringLiteral("2"));
    // Each thread counts itself once connected and spins until both are, so the two closings start
    // as close together as possible.
    std::atomic<int> listos{0};
    // Both start as NoCoincide, so a thread that throws never counts as having closed.
    collection::Cierre resultados[2] = {collection::Cierre::NoCoincide, collection::Cierre::NoCoincide};
    // Exceptions are kept as text and checked on the main thread after both joins.
    QString errores[2];
    auto cierra = [&](int i, Clase c) {
        try {
            db::Connection conn;
            testdb::configure(conn, p);
            conn.open();
            ++listos;
            while (listos < 2)
                std::this_thread::yield();
            resultados[i] = collection::culmina(conn, c, 20);
        } catch (const std::exception &e) {
            errores[i] = QString::fromUtf8(e.what());
        }
    };
    std::thread a(cierra, 0, Clase::Pago);
    std::thread b(cierra, 1, Clase::Cancelacion);
    a.join();
    b.join();
    QVERIFY2(errores[0].isEmpty() && errores[1].isEmpty(), qPrintable(errores[0] + errores[1]));
    // Exactly one closing succeeds. Once receipt 2 is stamped, the other document no longer counts
    // it, and its totals fall short.
    QCOMPARE(int(resultados[0] == collection::Cierre::Hecho) + int(resultados[1] == collection::Cierre::Hecho), 1);
    const QString e = estado(p, 2);
    // Receipt 2 keeps act 1 and carries 20 in exactly one of the two columns.
    QVERIFY2(e == QStringLiteral("1/20/0") || e == QStringLiteral("1/0/20"), qPrintable(e));
    // The one that did not close keeps its line and stays in process.
    const Clase abierta = resultados[0] == collection::Cierre::Hecho ? Clase::Cancelacion : Clase::Pago;
    QCOMPARE(lineas(p, abierta, 20), QStringLiteral("2"));
    QCOMPARE(enProceso(p, abierta, 20), QStringLiteral("true"));

    // Closed one after the other on one connection: the same.
    const testdb::Params q = doctest::office(QStringLiteral("tst_documentos_dos2"));
    documentoAbierto(q, Clase::Pago, 1, QStringLiteral("5.50"), QStringLiteral("2"));
    documentoAbierto(q, Clase::Cancelacion, 1, QStringLiteral("5.50"), QStringLiteral("2"));
    auto conn = doctest::connect(q);
    QCOMPARE(collection::culmina(*conn, Clase::Cancelacion, 20), collection::Cierre::Hecho);
    // Receipt 2 is already cancelled, so the voucher counts no lines against its declared 1 and
    // 5.50.
    QCOMPARE(collection::culmina(*conn, Clase::Pago, 20), collection::Cierre::NoCoincide);
    QCOMPARE(estado(q, 2), QStringLiteral("1/0/20"));
}

void TstDocumentos::lineaEsperaAlCierreEnCurso_data()
{
    QTest::addColumn<Clase>("clase");
    QTest::newRow("entrega") << Clase::Entrega;
    QTest::newRow("pago") << Clase::Pago;
    QTest::newRow("cancelacion") << Clase::Cancelacion;
}

// Another clerk's closing holds the header, about to take it out of process: a line added meanwhile
// waits for it, then finds the document closed and writes nothing.
void TstDocumentos::lineaEsperaAlCierreEnCurso()
{
    QFETCH(Clase, clase);
    const collection::Documento &d = collection::documento(clase);
    const testdb::Params p = doctest::office(QStringLiteral("tst_documentos_espera"));
    // An empty header declaring 0 and 0, which would close on its own.
    documentoAbierto(p, clase, 0, QStringLiteral("0"), QString());
    auto otro = doctest::connect(p);
    auto vigia = doctest::connect(p);
    // The closing transaction stays open: the lock on header 20 is held and the flag change is
    // uncommitted until cierre.commit().
    db::Transaction cierre(*otro);
    collection::bloqueaEnProceso(*otro, d, 20);
    otro->exec(QStringLiteral("UPDATE %1 SET EnProceso = false WHERE %2 = 20").arg(d.tabla, d.idCampo));

    // The worker sets this to "escrita" if the line was written, and otherwise to the exception's
    // message.
    QString resultado;
    std::thread oficinista([&] {
        try {
            db::Connection conn;
            testdb::configure(conn, p);
            conn.open();
            collection::agregaLinea(conn, clase, 20, 1);
            resultado = QStringLiteral("escrita");
        } catch (const collection::NoEnProceso &e) {
            resultado = e.message();
        } catch (const std::exception &e) {
            resultado = QString::fromUtf8(e.what());
        }
    });
    // Until the line waits for the header's lock.
    bool espera = false;
    // The watcher polls up to 1000 times, 10 ms apart, which is about ten seconds. It waits until
    // one session of this database is waiting on a lock, meaning the worker's agregaLinea is
    // blocked behind the header.
    for (int i = 0; i < 1000 && !espera; ++i) {
        espera = vigia->value(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                             "current_database() AND wait_event_type = 'Lock'")) == QLatin1String("1");
        if (!espera)
            QThread::msleep(10);
    }
    // The commit happens whether or not the wait was seen, and espera is only verified after the
    // join. A failed check therefore never leaves the thread joinable, which would terminate the
    // program.
    cierre.commit();
    oficinista.join();
    QVERIFY(espera);
    // Once released, the worker sees the committed flag and is refused with the kind's own reason.
    QCOMPARE(resultado, d.noEnProceso);
    QCOMPARE(lineas(p, clase, 20), QString());
}

void TstDocumentos::cabeceraBorradaSeLlevaSusLineas()
{
    const testdb::Params p = doctest::office(QStringLiteral("tst_documentos_borrada"));
    auto conn = doctest::connect(p);
    // Deleting the header of voucher 10 must also remove its line for receipt 6.
    conn->exec(QStringLiteral("delete from recibo_pago where idvalepagorec = 10"));
    QCOMPARE(lineas(p, Clase::Pago, 10), QString());
    // Its receipt is a payment candidate again, and the next voucher starts empty.
    QVERIFY(doctest::candidatos(*conn, collection::sqlCandidatos(Clase::Pago)).contains(QStringLiteral("6")));
    // Reusing id 10 shows that no old line comes back to the new header, whose line count starts
    // at zero.
    conn->exec(QStringLiteral("insert into recibo_pago (idvalepagorec, idmesano) values (10, 25)"));
    QCOMPARE(collection::totalDetalles(*conn, Clase::Pago, 10).cantidad, 0);
}

// Runs under QCoreApplication, since none of these tests creates a widget.
QTEST_GUILESS_MAIN(TstDocumentos)
#include "tst_documentos.moc"
