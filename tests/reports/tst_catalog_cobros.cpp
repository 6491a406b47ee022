// Advance-payment, debt and collection-document reports on a small office: titles, rows and totals
// as printed; debts by age with each receipt in exactly one bracket; the five-across lists with a
// partial last line; the checkbook act before the folio naming the month of its receipts.

#include "reports/catalog/cobros.h"
#include "reports/dispatch.h"

#include "catalogfixture.h"

using namespace reports;
using namespace catalogtest;

// Runs the collection reports on one office database that initTestCase opens. The rows and the
// debt test use the same data. Slots run in declaration order, so rows added by one test are
// deleted before the next test reads.
class TstCatalogCobros : public QObject {
    Q_OBJECT

    testdb::Params p_;
    // Used for every report run. p_ holds the parameters of the same database, which testdb::exec
    // uses for the direct SQL statements in the tests.
    db::Connection conn_;

    // Runs the report class cls with params and returns its printed lines. The map gives the four
    // window classes by class name. Catalogue names used in the rows below, such as TfrmRPT9 or
    // TfrmRpt12, are not in it.
    QStringList run(const QString &cls, const QVariantMap &params)
    {
        return runReport(conn_, cls, params,
                         {{"TfrmRptDeposito", window<TfrmRptDeposito>()},
                          {"TfrmRptEntrega", window<TfrmRptEntrega>()},
                          {"TfrmDeposito", window<TfrmDeposito>()},
                          {"TfrmChequeras", window<TfrmChequeras>()}});
    }


private slots:
    // Runs once before all other slots, so p_ and conn_ are set before any report runs.
    void initTestCase() { p_ = openOffice(QStringLiteral("tst_reports_catalog_cobros"), conn_); }

    void reports_data()
    {
        // Each row gives the report class, its parameter map (the keys are spelled exactly as each
        // report reads them, including case) and the printed lines the output must contain.
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QStringList>("expected");

        // Month 105 is Enero/2025 and 104 is Diciembre/2024, as the R-4.3 and R-5.3 headers below
        // show.
        QTest::newRow("R-4.1 credits and discounts of a route")
            << "TfrmRPT9" << QVariantMap{{"IdRuta", 1}, {"IdMesAno", 105}}
            << QStringList{"Ruta: 1", "R-4.1 SALDO POR CLIENTES EN LA CUENTA DE COBROS ANTICIPADOS AL CIERRE DEL MES",
                           "1001 12.50", "1003 3.00 0.00", "Total 3.00 12.50", "qrlcp"};
        // The totals add across routes: 12.50 on route 1 plus 10.00 on route 2 gives 22.50, and
        // 3.00 comes from route 1 alone.
        QTest::newRow("R-4.2 per route, closed contracts left out")
            << "TfrmRPT9R" << QVariantMap{{"IdMesAno", 105}}
            << QStringList{"1 3.00 12.50", "2 10.00", "Total 3.00 22.50"};
        // Voucher counts and amounts add up by route: 2 + 1 = 3 vouchers, and 25.00 + 10.00 =
        // 35.00.
        QTest::newRow("R-4.3 income counts vouchers in process")
            << "TfrmRpt112" << QVariantMap{{"idMesAno", 105}, {"@MesAno", "Enero/2025"}}
            << QStringList{"Enero/2025", "R-4.3 REPORTE DE INGRESOS A LA CUENTA DE COBROS ANTICIPADOS POR RUTAS",
                           "1 2 25.00", "2 1 10.00", "Total Oficina 3 35.00"};
        // The period bounds go in twice: as IdMesAno1/IdMesAno2 and as the QPeriodo parameters
        // that print the header months. Within 12/2024 the folios print N, Ñ, O, so Ñ sorts
        // between N and O. The total is 11.25 + 15.00 + 13.50 + 15.00 + 11.25 + 6.50 = 72.50.
        QTest::newRow("R-5.3 pending receipts of a reader-collector")
            << "TfrmRpt16X" << QVariantMap{{"IdLector", 1}, {"IdMesAno1", 104}, {"IdMesAno2", 105},
                                           {"QPeriodo1.idmesano", 104}, {"QPeriodo2.idmesano", 105}}
            << QStringList{"Desde Diciembre/2024 Hasta Enero/2025", "R-5.3 RELACIÓN DE RECIBOS PENDIENTES DE COBRO DEL LECTOR-COBRADOR: Pedro Lector",
                           "Ruta Mes/Año Folio Recibo Contrato Nombre y Apellidos Dirección Importe",
                           "1 1/2025 AA000001 1001 Ana Flat Calle 1 11.25",
                           "1 1/2025 AA000004 1004 Dora Promedio Calle 4 15.00",
                           "1 12/2024 NZ999999 1003 Carla Metro Calle 3 13.50",
                           "1 12/2024 ÑA000001 1004 Dora Promedio Calle 4 15.00",
                           "1 12/2024 OA000001 1001 Ana Flat Calle 1 11.25",
                           "2 1/2025 AA000005 1005 Eva Cerrada Calle 5 6.50", "Total 72.50"};
        // A reversed period, from 105 to 104, selects no receipts, so only a zero total prints.
        QTest::newRow("R-5.3 from after to lists nothing")
            << "TfrmRpt16X" << QVariantMap{{"IdLector", 1}, {"IdMesAno1", 105}, {"IdMesAno2", 104},
                                           {"idmesano", 105}}
            << QStringList{"Total 0.00"};
        // One act on route 1: 5.00 gross less 0.00 gives 5.00, and the office total repeats it.
        QTest::newRow("R-6.1 cancellations per route")
            << "TfrmRpt172" << QVariantMap{{"idMesAno", 105}, {"@MesAno", "Enero/2025"}}
            << QStringList{"R-6.1 CANCELACIONES POR RUTAS", "1 1 5.00 0.00 5.00", "Total 1 5.00 0.00 5.00"};
        // Docum is passed as the string "01" and matched as printed in the "Cancelación: 01"
        // header.
        QTest::newRow("R-6.2 one cancellation act")
            << "TfrmRpt20" << QVariantMap{{"idMesAno", 105}, {"Docum", "01"}}
            << QStringList{"Cancelación: 01 Fecha: 22/01/2025 Autoriza: Ana Jefa", "R-6.2 CANCELACIONES",
                           "Ruta Mes/Año Folio Contrato Nombre y Apellidos Dirección Importe",
                           "1 Enero/2025 AA000002 1002 Beto Cerrado Calle 2 5.00", "Total Oficina 5.00"};
        // Docum is an integer here and a string in the next row. Both forms select the voucher.
        // The receipt line adds 12.40 + 2.50 = 14.90.
        QTest::newRow("R-7.1 one payment voucher")
            << "TfrmRpt18" << QVariantMap{{"idMesAno", 105}, {"Docum", 7}}
            << QStringList{"Depósito: 7 Fecha: 20/01/2025 Lector-Cobrador: Pedro Lector",
                           "R-7.1 DEPÓSITOS POR RECIBOS DE COBRO", "1 1003 Carla Metro Calle 3 AA000003 12.40 2.50 14.90",
                           "Total 12.40 2.50 14.90"};
        // Two advance payments, 20.00 + 10.00, give an office total of 30.00.
        QTest::newRow("R-7.2 one advance-payment voucher")
            << "TfrmRpt19" << QVariantMap{{"idMesAno", 105}, {"Docum", "12"}}
            << QStringList{"Depósito: 12 Fecha: 10/01/2025 Lector-Cobrador: Rosa Cobradora",
                           "1 1001 Ana Flat Calle 1 20.00", "2 1008 Hugo Metro Calle 8 10.00", "Total Oficina 30.00"};
        // Seven receipts of 1.00 to 7.00 fill one line of five and leave a last line of two. The
        // footer counts 7 folios and 1 + 2 + … + 7 = 28.00.
        QTest::newRow("R7.3 five across with a partial last line")
            << "TfrmRptDeposito" << QVariantMap{{"idmesano", 103}, {"idlector", 1}, {"idvalepagorec", 2}}
            << QStringList{"Lector-Cobrador: Pedro Lector", "R7.3-Relación de Recibos depositados por un cobrador",
                           "Vale: 8", "Folio Importe Folio Importe Folio Importe Folio Importe Folio Importe",
                           "BA000001 1.00 BA000002 2.00 BA000003 3.00 BA000004 4.00 BA000005 5.00",
                           "BA000006 6.00 BA000007 7.00", "Total Folios Importe", "7 28.00",
                           "Entrega:_________________________________ Recibe:_________________________________"};
        // Four receipts handed over, for 47.65 in all.
        QTest::newRow("R7.4 one delivery act")
            << "TfrmRptEntrega" << QVariantMap{{"idmesano", 105}, {"idlector", 1}, {"idactaentrega", 1}}
            << QStringList{"R7.4-Relación de recibos entregados a un cobrador", "4 47.65"};
        // The closed voucher 7 of Pedro Lector is the same 14.90 printed by R-7.1.
        QTest::newRow("R1.8 closed vouchers of a month")
            << "TfrmDeposito" << QVariantMap{{"idmesano", 105}}
            << QStringList{"R1.8-RESUMEN DEPOSITOS REALIZADOS POR COBRADOR EN UN MES",
                           "Pedro Lector 20/01/2025 7 1 14.90", "Totales............................... 1 14.90"};
    }

    // Data-driven: runs once per row of reports_data.
    void reports()
    {
        QFETCH(QString, cls);
        QFETCH(QVariantMap, params);
        QFETCH(QStringList, expected);
        verifyPrinted(run(cls, params), expected);
    }

    // Receipts of the work month and of one, two, three and more months back each fall in one
    // bracket; one after the work month counts nowhere; a route without debt is left out.
    void debtsByAge()
    {
        // Contract 1009 on route 2 gets receipts for months 103, 102, 101 and 100, that is two,
        // three, four and five months before work month 105. It also gets one for month 106, after
        // the work month. Contract 1007 gets a zero-amount receipt. The brackets then hold 2.00 in
        // 61-90, 3.00 in 91-120 and 4.00 + 5.00 = 9.00 above 120. The 100.00 appears nowhere.
        testdb::exec(p_, "insert into contrato (contrato, idruta, nombre, direccion, npersonas, servacu, servalc, "
                         "tipofacturado) values (1009, 2, 'Ines Deuda', 'Calle 9', 1, 'S', 'N', '1')");
        testdb::exec(p_, "insert into recibo (idrecibo, idmesano, contrato, folio, tipofacturado, importeacu, "
                         "importealc) values (21, 103, 1009, 'CA000001', '1', 2.00, 0), "
                         "(22, 102, 1009, 'CA000002', '1', 3.00, 0), (23, 101, 1009, 'CA000003', '1', 4.00, 0), "
                         "(24, 100, 1009, 'CA000004', '1', 5.00, 0), (25, 106, 1009, 'CA000005', '1', 100.00, 0), "
                         "(26, 105, 1007, 'CA000006', '0', 0, 0)");
        // The count columns count receipts, not contracts. Route 2 shows 6 = 1 + 1 + 1 + 1 + 2:
        // Eva's two receipts plus the four counted receipts of 1009. The office total is 66.00 +
        // 21.75 = 87.75.
        const QStringList byRoute = run("TfrmRpt12", {{"IdMesAno", 105}});
        verifyPrinted(byRoute, {"R-5.1 ESTADO OFICINA DE LAS CUENTAS POR COBRAR POR EDADES POR RUTAS", "IMPORTES CONTRATOS",
                        "Ruta Imp Total 30 días 31-60 días 61-90 días 91-120 días Más 120 días Cont Total 30 días "
                        "31-60 días 61-90 días 91-120 días Más 120 días",
                        "1 66.00 26.25 39.75 0.00 0.00 0.00 5 2 3 0 0 0", "2 21.75 6.50 1.25 2.00 3.00 9.00 6 1 1 1 1 2",
                        "Total 87.75 32.75 41.00 2.00 3.00 9.00 11 3 4 1 1 2"});
        // No line starts with route 3, so a route without debt prints no row.
        QVERIFY(byRoute.filter(QRegularExpression("^3 ")).isEmpty());
        // This report reads idRuta with a lower-case i.
        const QStringList byContract = run("TfrmRpt16", {{"IdMesAno", 105}, {"idRuta", 2}});
        verifyPrinted(byContract, {"Ruta 2", "R-5.2 RELACIÓN DE CLIENTES CON CUENTAS POR COBRAR",
                           "1005 Eva Cerrada Calle 5 7.75 6.50 1.25 0.00 0.00 0.00", "1009 Ines Deuda Calle 9 14.00 0.00 0.00 2.00 3.00 9.00",
                           "Total 21.75 6.50 1.25 2.00 3.00 9.00"});
        // Removes the rows added above so checkbookActBeforeTheFolio sees the original receipts. A
        // failing check above returns from the slot early, and this line is then not reached.
        testdb::exec(p_, "delete from recibo where idrecibo between 21 and 26; delete from contrato where contrato = 1009");
    }

    // takes Logo.bmp of the working folder, not the main window's logo; a missing or unreadable
    // file leaves it empty.
    void incomeLogoFromTheWorkingFolder()
    {
        // Removed with its contents when the slot returns.
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        // The report looks up Logo.bmp relative to the working directory, so it is moved into the
        // empty temporary folder.
        QDir::setCurrent(dir.path());
        ReportContext ctx = officeContext(conn_);
        // Red in the context and green in the file: the colour of the result shows which source
        // the report used.
        ctx.logo = QImage(8, 8, QImage::Format_RGB32);
        ctx.logo.fill(Qt::red);
        const Despacho *d = despacho(QStringLiteral("Rpt112"));
        QVERIFY(d);
        // Each call prepares a new report, so every launch reads Logo.bmp afresh after the file
        // has changed.
        auto logoOfALaunch = [&] {
            std::unique_ptr<ReportBase> r = preparaReporte(*d, Eleccion(), &conn_);
            r->prepare(ctx);
            return r->QRImage1->image();
        };
        // There is no Logo.bmp yet. A null image shows the red context logo is not used as a
        // fallback.
        QVERIFY(logoOfALaunch().isNull());
        QFile bad("Logo.bmp");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // Text bytes that are not an image: loading fails and the image stays null.
        bad.write("no es una imagen");
        bad.close();
        QVERIFY(logoOfALaunch().isNull());
        QImage logo(8, 8, QImage::Format_RGB32);
        logo.fill(Qt::green);
        QVERIFY(logo.save("Logo.bmp"));
        // The green pixel comes from the file, not from ctx.logo.
        QCOMPARE(logoOfALaunch().pixelColor(0, 0), QColor(Qt::green));
        // Restores the original working directory. It is skipped if a check above fails.
        QDir::setCurrent(before);
    }

    // Before the folio of a new work month the act hands over the receipts of the month before and
    // names that month; amount, count and month from top to bottom.
    void checkbookActBeforeTheFolio()
    {
        // Adds month 106, month 2 of 2025, so the act runs before the first folio of Febrero/2025.
        testdb::exec(p_, "insert into mesano values (106, 2, '2025')");
        const QStringList text = run("TfrmChequeras", {});
        // Deleted right after the run and before any check, so a failing check cannot leave month
        // 106 in place.
        testdb::exec(p_, "delete from mesano where idmesano = 106");
        verifyPrinted(text, {"ACTA DE ENTREGA DE CHEQUERAS", "Empresa: EMPRESA DE ACUEDUCTO Y ALCANTARILLADO DEL CENTRO",
                     "UEB: 4 UEB Norte", "Importe: 52.65", "Cantidad de Contratos: 5", "MES: Enero/2025",
                     "Folio Inicial: AA000001", "Folio Final: AA000005"});
        // The act names the month of the receipts it hands over (Enero), not the new work month.
        QVERIFY(!text.join('\n').contains("Febrero/2025"));
    }
};

QTEST_MAIN(TstCatalogCobros)
#include "tst_catalog_cobros.moc"
