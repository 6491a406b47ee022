// Billing and receipt reports on a small office: titles, rows and totals as printed, folios across
// the Ñ series in alphabetical order, closed contracts, unpaid receipts, the collected-receipts
// work table with a cancelled receipt and the office percentage, and the end mark of the text print.

#include "reports/catalog.h"
#include "reports/catalog/recibos.h"
#include "reports/imprimetxt.h"

#include "catalogfixture.h"

#include "platform/db/transaction.h"

#include <functional>
#include <thread>

using namespace reports;
using namespace catalogtest;

// Each data row names a report class, its parameters and the lines expected in its print. The
// parameter keys are spelled as each report reads them, so IdRuta and idRuta are both used. Totals
// rows can be checked by hand, for example 7.50 + 3.75 = 11.25.
class TstCatalogRecibos : public QObject {
    Q_OBJECT

    testdb::Params p_;
    // Shared connection that every report in the table prints on; the two-client test opens its
    // own connections from p_ instead.
    db::Connection conn_;

    // Prints report class cls with params and returns the exported lines, ending with the qrlcp
    // mark when the report has one.
    QStringList run(const QString &cls, const QVariantMap &params)
    {
        // Only these three class names get a window factory in this call; every other class name
        // goes to runReport with the connection and params alone.
        return runReport(conn_, cls, params,
                         {{"TfrmRptCobrado", window<TfrmRptCobrado>()},
                          {"TfrmRpt2Tmd", window<TfrmRpt2Tmd>()},
                          {"TfrmRpt2Mmd", window<TfrmRpt2Mmd>()}});
    }

private slots:
    // openOffice builds the office database and returns its connection parameters, which
    // collectedReceiptsTwoClients reuses to open one connection per thread.
    void initTestCase() { p_ = openOffice(QStringLiteral("tst_reports_catalog_recibos"), conn_); }

    void reports_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QStringList>("expected");

        // Header line of the R-1.1 case; the month name in it comes from the data and is not
        // passed as a parameter there.
        const QString company = "Empresa de Acueductos y Alcantarillado: EMPRESA DE ACUEDUCTO Y ALCANTARILLADO DEL "
                                "CENTRO Enero/2025";
        // ____ in the VALE column marks an unpaid receipt, while row 60 shows 7 for a paid
        // voucher; the closed contract of route 1 is absent, so the count is 1.
        QTest::newRow("R-1.1 leaves out closed contracts, unpaid prints ____")
            << "TfrmRpt2Tm" << QVariantMap{{"IdRuta", 1}, {"IdMesAno", 105}}
            << QStringList{company, "UEB: UEB Norte Municipio: Santa Clara Oficina: 27", "Ruta: 1",
                           "R-1.1 RELACION DE RECIBOS DE COBRO EMITIDOS EN EL SECTOR RESIDENCIAL TARIFADO",
                           "NR IMP IMP IMP",
                           "FOLIO CONTRATO NOMBRE Y APELLIDOS DIRECCION PARTICULAR PE ACU ALC TOTAL VALE",
                           "AA000001 1001 Ana Flat Calle 1 3 7.50 3.75 11.25 ____", "Total de Contratos: 1",
                           "Totales 3 7.50 3.75 11.25",
                           "Entrega:_________________________________ Recibe:_________________________________",
                           "Fecha:__________________________", "qrlcp"};
        // Route 2 keeps the closed contract of Eva because its meter is current: 5.25 + 1.25 =
        // 6.50.
        QTest::newRow("R-1.2 keeps a closed contract with a current meter")
            << "TfrmRpt2Mm" << QVariantMap{{"idRuta", 2}, {"idMesAno", 105}}
            << QStringList{"R-1.2 RELACION DE RECIBOS DE COBRO EMITIDOS EN EL SECTOR RESIDENCIAL METRADO",
                           "AA000005 1005 Eva Cerrada Calle 5 1 9 5.25 1.25 6.50 ____", "Total de Contratos: 1",
                           "Totales 1 9 5.25 1.25 6.50"};
        // Totals add both rows: persons 2 + 4 = 6, consumption 18 + 20 = 38, acueducto 12.40 +
        // 15.00 = 27.40, total 14.90 + 15.00 = 29.90.
        QTest::newRow("R-1.2 paid voucher and current meter only")
            << "TfrmRpt2Mm" << QVariantMap{{"idRuta", 1}, {"idMesAno", 105}}
            << QStringList{"AA000003 1003 Carla Metro Calle 3 2 18 12.40 2.50 14.90 7",
                           "AA000004 1004 Dora Promedio Calle 4 4 20 15.00 0.00 15.00 ____", "Total de Contratos: 2",
                           "Totales 6 38 27.40 2.50 29.90"};
        // @MesAno is text printed as given, in the first line. The office total adds the two rows,
        // for example 39.75 + 1.25 = 41.00 and 6.25 + 1.25 = 7.50.
        QTest::newRow("R-1.3 folios across the Ñ series")
            << "TfrmRpt3" << QVariantMap{{"idMesAno", 104}, {"@MesAno", "Diciembre/2024"}}
            << QStringList{"Diciembre/2024",
                           "R-1.3 RESUMEN OFICINA COMERCIAL DE RECIBOS EMITIDOS EN EL SECTOR RESIDENCIAL",
                           "1 NZ999999 OA000001 3 39.75 3 33.50 2 6.25", "2 PA000001 PA000001 1 1.25 0 0.00 1 1.25",
                           "Total Oficina 4 41.00 3 33.50 3 7.50", "Nombre y firma Nombre y firma",
                           "Fecha: _______________________", "qrlcp"};
        // With no receipts the office line still prints, with zero counts and amounts at two
        // decimals.
        QTest::newRow("R-1.3 a month without receipts")
            << "TfrmRpt3" << QVariantMap{{"idMesAno", 100}, {"@MesAno", "Agosto/2024"}}
            << QStringList{"Agosto/2024", "Total Oficina 0 0.00 0 0.00 0 0.00"};
        QTest::newRow("R-1.3 flat rate")
            << "TfrmRpt3T" << QVariantMap{{"idMesAno", 105}, {"@MesAno", "Enero/2025"}}
            << QStringList{"R-1.3 RESUMEN OFICINA COMERCIAL DE RECIBOS EMITIDOS EN EL SECTOR RESIDENCIAL - TARIFADO",
                           "1 2 16.25 2 12.50 1 3.75", "Total Oficina 2 16.25 2 12.50 1 3.75"};
        // Only route 1 has flat-rate contracts, so the Total line repeats its figures.
        QTest::newRow("R-2.1 flat rate leaves out a route without it")
            << "TfrmRptVentas1T" << QVariantMap{{"IdMesAno", 105}, {"@MesAno", "Enero/2025"}}
            << QStringList{"R-2.1 RESUMEN OFICINA COMERCIAL FACTURADO SECTOR RESIDENCIAL - ACUEDUCTO TARIFADO",
                           "Enero/2025", "CONTRATADO FACTURADO PARALIZADO", "1 2 5 1 3 7.50 1 2 0.00",
                           "Total 2 5 1 3 7.50 1 2 0.00", "qrlcp"};
        // Consumption prints as whole numbers and amounts with cents. Totals: 38 + 9 = 47 and
        // 27.40 + 5.25 = 32.65.
        QTest::newRow("R-2.1 metered: the spans whole, the amounts with cents")
            << "TfrmRptVentas1M" << QVariantMap{{"IdMesAno", 105}, {"@MesAno", "Enero/2025"}}
            << QStringList{"METRADO", "GESTIONADO TOTAL FACTURADO METRADO FUNCIONANDO METRADO ROTO PARALIZADO",
                           "Ruta Cont Personas Cont Personas Consumo Importe Cont Personas Consumo Importe Cont "
                           "Personas Consumo Importe Cont Pers Importe",
                           "1 2 6 2 6 38 27.40 1 2 18 12.40 1 4 20 15.00 0 0 0.00",
                           "2 1 1 1 1 9 5.25 1 1 9 5.25 0 0 0 0.00 0 0 0.00",
                           "Total 3 7 3 7 47 32.65 2 3 27 17.65 1 4 20 15.00 0 0 0.00", "qrlcp"};
        QTest::newRow("R-2.2 average-billed contracts")
            << "TfrmRpt7" << QVariantMap{{"idRuta", 1}}
            << QStringList{"Ruta 1", "R-2.2 RELACIÓN DE CLIENTES METRADOS FACTURADOS POR CONSUMO PROMEDIO",
                           "1004 Dora Promedio Calle 4 4 20 15.00 0.00 15.00", "Total 15.00 0.00 15.00"};
        QTest::newRow("R-2.3 billing summary")
            << "TfrmRptVentas2" << QVariantMap{{"IdMesAno", 105}}
            << QStringList{"R-2.3 RESUMEN DE FACTURACIÓN", "Enero/2025",
                           "Contratos Personas Contratos Personas Contratos Personas Consumo Consumo Contratos "
                           "Personas Contratos Personas",
                           "Ruta Contratos Personas Gest Acu Gest Acu Fact Acu Fact Acu Paraliz/Acu Paraliz/Acu "
                           "Tarifado Metrado Fact Alc Fact Alc Paraliz/Alc Paraliz/Alc",
                           "1 4 11 3 9 2 5 1 2 13.5 38 2 5 1 2",
                           "Total 5 12 4 10 3 6 1 2 13.5 47 3 6 1 2"};
        QTest::newRow("R-3.1 stopped service and stopped route")
            << "TfrmRpt8" << QVariantMap{{"idRuta", 3}}
            << QStringList{"R-3.1 RELACION DE CLIENTES PARALIZADOS", "1007 Gloria Ruta Parada Calle 7 1 F 2.50 0.00 2.50",
                           "Total 2.50 0.00 2.50"};
        // Routes are listed in descending order of amount within each route. Grand total 29.90 +
        // 6.25 = 36.15, with sewerage 2.50 + 6.25 = 8.75.
        QTest::newRow("R1.4 one route per page, sewerage-only listed")
            << "TfrmRptRecibosMet" << QVariantMap{}
            << QStringList{"LISTADO DE CONTRATOS A FACTURAR METRADOS ORDENADOS POR RUTA E IMPORTE", "Importes",
                           "Ruta Contrato Nombre Dirección Acu Alc", "Ruta: 1",
                           "1 1004 Dora Promedio Calle 4 15.00 0.00", "1 1003 Carla Metro Calle 3 12.40 2.50",
                           "Contratos: 2 Importe Ruta: 29.90 27.40 2.50", "Ruta: 2",
                           "2 1008 Hugo Metro Calle 8 0.00 6.25", "Contratos: 1 Importe Ruta: 6.25 0.00 6.25",
                           "Totales:", "Contratos: 3 Importe Ruta: 36.15 27.40 8.75"};
        // The total percentage is the sum collected over the sum billed: 14.90 / 47.65 = 31.27%.
        // Averaging the route percentages would give (36.21 + 0) / 2 = 18.10. Route 1 is 14.90 /
        // 41.15 = 36.21%, with 41.15 − 14.90 = 26.25 pending.
        QTest::newRow("1.5 ratio of the sums, cancelled receipt left out")
            << "TfrmRptCobrado" << QVariantMap{{"idmesano", 105}}
            << QStringList{"1.5-IMPORTE TOTAL, COBRADO Y PENDIENTE POR RUTA", "1 3 41.15 1 14.90 36.21 2 26.25",
                           "2 1 6.50 0.00 1 6.50", "Total 4 47.65 1 14.90 31.27 3 32.75"};
        // Unlike R-1.1, the municipality comes before the UEB in the second header line.
        QTest::newRow("R-1.6 a chosen month")
            << "TfrmRpt2Tmd" << QVariantMap{{"IdRuta", 1}, {"IdMesAno", 104}}
            << QStringList{"Empresa de Acueductos y Alcantarillado: EMPRESA DE ACUEDUCTO Y ALCANTARILLADO DEL "
                           "CENTRO Diciembre/2024",
                           "Municipio: Santa Clara UEB: UEB Norte Oficina: 27", "Ruta: 1",
                           "R-1.6 RELACION DE RECIBOS DE COBRO EMITIDOS EN EL SECTOR RESIDENCIAL TARIFADO",
                           "OA000001 1001 Ana Flat Calle 1 3 7.50 3.75 11.25 ____", "Totales 3 7.50 3.75 11.25",
                           "qrlcp"};
        // Both month parameters are set to the same month; the consumption column prints 0 and the
        // acueducto amount 0.00 for this row.
        QTest::newRow("R-1.7 consumption of the chosen month")
            << "TfrmRpt2Mmd" << QVariantMap{{"idRuta", 2}, {"idMesAno", 104}, {"idMesAno1", 104}}
            << QStringList{"UEB: UEB Norte Municipio: Santa Clara Oficina: 27",
                           "R-1.7 RELACION DE RECIBOS DE COBRO EMITIDOS EN EL SECTOR RESIDENCIAL METRADO",
                           "PA000001 1005 Eva Cerrada Calle 5 1 0 0.00 1.25 1.25 ____", "Totales 1 0 0.00 1.25 1.25",
                           "qrlcp"};
    }

    void reports()
    {
        QFETCH(QString, cls);
        QFETCH(QVariantMap, params);
        QFETCH(QStringList, expected);
        // The expected lists range from a whole print, ending in qrlcp, down to a few lines.
        verifyPrinted(run(cls, params), expected);
    }

    // The text print of one report per family keeps its totals line; only the end mark's line
    // becomes a page end.
    void textPrintKeepsTotals_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("totals");
        // Each case carries the single-spaced totals line to look for in the text print.
        QTest::newRow("R-2.1 T") << "TfrmRptVentas1T" << QVariantMap{{"IdMesAno", 105}} << "Total 2 5 1 3 7.50 1 2 0.00";
        QTest::newRow("R-4.2") << "TfrmRPT9R" << QVariantMap{{"IdMesAno", 105}} << "Total 3.00 22.50";
        QTest::newRow("R-8.1") << "TfrmRpt21" << QVariantMap{} << "Total 5";
        QTest::newRow("R-1.6") << "TfrmRpt2Tmd" << QVariantMap{{"IdRuta", 1}, {"IdMesAno", 104}}
                               << "Totales 3 7.50 3.75 11.25";
    }

    void textPrintKeepsTotals()
    {
        QFETCH(QString, cls);
        QFETCH(QVariantMap, params);
        QFETCH(QString, totals);
        const QStringList exported = run(cls, params);
        // The export itself still holds the mark as its last line; only the text print replaces
        // it.
        QCOMPARE(exported.last(), QStringLiteral("qrlcp"));
        const QString rpt = QString::fromUtf8(textoRpt(exported));
        QStringList lines;
        // simplified() collapses the column padding of the text print, so each line can be
        // compared with a single-spaced totals string.
        for (const QString &l : rpt.split("\r\n"))
            lines << l.simplified();
        QVERIFY2(lines.contains(totals), qPrintable(lines.join('\n')));
        // The mark text itself never reaches rpt.txt, as bytesOfRpt also shows.
        QVERIFY(!rpt.contains("qrlcp"));
        // One form feed for the mark line and one closing form feed, as the bytes in
        // tst_imprimetxt show.
        QCOMPARE(rpt.count("\f"), 2);
        // section(' ', 1) drops the leading Total/Totales word and keeps the figures, which must
        // come before the first page end.
        QVERIFY(rpt.indexOf(totals.section(' ', 1)) < rpt.indexOf("\f"));
    }

    // Two clients preparing the collected-receipts report at once both finish with the right rows.
    void collectedReceiptsTwoClients()
    {
        QStringList results[2];
        // Each thread opens its own connection, then rebuilds and reads pago_recibo 15 times
        // inside transactions that take kPagoReciboLock.
        auto work = [this](QStringList *out, int month) {
            db::Connection c;
            testdb::configure(c, p_);
            for (int i = 0; i < 15; ++i) {
                db::Transaction tx(c, kPagoReciboLock);
                TfrmRptCobrado::rebuild(c, month);
                // The read runs in the same transaction as rebuild, so it sees this thread's month
                // and not the other thread's rows.
                db::Result r = c.query("select sum(total_recibos), sum(total_importe) from pago_recibo");
                out->append(r.text(0, 0) + " " + r.text(0, 1));
                tx.commit();
            }
        };
        // The two threads rebuild different months on the same table at the same time.
        std::thread a(work, &results[0], 105), b(work, &results[1], 104);
        a.join();
        b.join();
        // Every one of the 15 reads must match its own month: 47.65 is the R-1.5 total for the
        // first month and 41.00 the R-1.3 office total for the second.
        QCOMPARE(results[0], QStringList(15, "4 47.65"));
        QCOMPARE(results[1], QStringList(15, "4 41.00"));
    }
};

QTEST_MAIN(TstCatalogRecibos)
#include "tst_catalog_recibos.moc"
