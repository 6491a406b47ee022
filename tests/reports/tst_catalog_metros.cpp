// Meter and consumption reports on a small office: useful life counted for every meter row, one
// route per page; broken meters; the consumption-state work table; first readings; readings of a
// route; consumption exactly at 0.3 and 1.5 m3 a day per person counted in its bracket.

#include "reports/catalog/metros.h"

#include "catalogfixture.h"

#include "platform/db/transaction.h"

#include <thread>

using namespace reports;
using namespace catalogtest;

// Runs the meter and consumption reports on one office database opened by initTestCase. p_ is used
// for direct connections and conn_ for report runs.
class TstCatalogMetros : public QObject {
    Q_OBJECT

    testdb::Params p_;
    db::Connection conn_;

    // Passes the five window classes by class name. The catalogue names used in rows, such as
    // TfrmRpt21, are not in the map.
    QStringList run(const QString &cls, const QVariantMap &params)
    {
        return runReport(conn_, cls, params,
                         {{"TVencidos", window<TVencidos>()},
                          {"TfrmMetroRoto", window<TfrmMetroRoto>()},
                          {"TfrmConsumoEstado", window<TfrmConsumoEstado>()},
                          {"TfrmPrimeraLectura", window<TfrmPrimeraLectura>()},
                          {"TfrmLectConsumo", window<TfrmLectConsumo>()}});
    }

private slots:
    void initTestCase() { p_ = openOffice(QStringLiteral("tst_reports_catalog_metros"), conn_); }

    void reports_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QStringList>("expected");

        // The model counts add up to the total: 4 Kent + 1 Zenner = 5.
        QTest::newRow("R-8.1 current meters by model")
            << "TfrmRpt21" << QVariantMap{}
            << QStringList{"R-8.1 HIDRÓMETROS INSTALADOS POR TIPOS EN EL SECTOR RESIDENCIAL", "Tipo de Hidrómetro Cantidad",
                           "Kent 4", "Zenner 1", "Total 5", "qrlcp"};
        // Meters installed 01/10/2023 show 15 months in use and 01/05/2023 shows 20, both above
        // the 12 of useful life. Routes 1 and 2 each come under their own "Ruta:" header.
        QTest::newRow("1.4- useful life of every meter row, a route per page")
            << "TVencidos" << QVariantMap{}
            << QStringList{"1.4- Hidrómetros con vida útil vencida", "Fecha de Meses de Meses",
                           "Ruta Contrato Nombre Dirección Metro instalación vida útil en uso", "Ruta: 1",
                           "1 1003 Carla Metro Calle 3 4 01/10/2023 12 15",
                           "Entrega:_________________________________ Recibe:_________________________________",
                           "1 1004 Dora Promedio Calle 4 2 01/10/2023 12 15", "Ruta: 2",
                           "2 1008 Hugo Metro Calle 8 7 01/05/2023 12 20"};
        QTest::newRow("R8.4 broken meters")
            << "TfrmMetroRoto" << QVariantMap{}
            << QStringList{"R8.4 Hidrómetros Rotos", "Ruta: 1", "1 1004 Dora Promedio Calle 4 Zenner 20 01/10/2023 12 2 Golpe -3",
                           "Total hidrómetros rotos en la ruta: 1", "Total hidrómetros rotos en la oficina: 1"};
        // The office row sums the route rows column by column: 1 + 1 = 2, 0 + 1 = 1, 0 + 1 = 1, 2
        // + 2 = 4, 1 + 0 = 1.
        QTest::newRow("R8.5 consumption and state")
            << "TfrmConsumoEstado" << QVariantMap{}
            << QStringList{"Hidrómetros Instalados por Ruta (Consumo/Estado)", "Metros con Metros con Metros con Metros Metros",
                           "Ruta Consumo>0 Consumo=0 1a Lectura Instalados Rotos", "1 1 0 0 2 1", "2 1 1 1 2 0",
                           "Total 2 1 1 4 1"};
        QTest::newRow("R8.6 first readings")
            << "TfrmPrimeraLectura" << QVariantMap{}
            << QStringList{"R8.6 Hidrómetros con Primera Lectura", "Ruta: 2",
                           "2 1005 Eva Cerrada Calle 5 Kent 15 05/01/2025 60",
                           "2 1010 Juan Nuevo Calle 10 Kent 15 03/01/2025 60"};
        // Consumption is the new reading less the old one: 235 − 10 = 225. A meter with readings
        // of 0 consumes 0. The total counts 2 meters and 225.
        QTest::newRow("R8.7 readings of a route")
            << "TfrmLectConsumo" << QVariantMap{{"idruta", 2}}
            << QStringList{"Lecturas y Consumo de los Metros en una Ruta", "Ruta: 2",
                           "1010 Juan Nuevo Calle 10 0 0 0", "1008 Hugo Metro Calle 8 10 235 225", "Total 2 225"};
        // 18 m3 over 2 persons is 9 m3 per person a month, which is 9 / 30 = 0.3 m3 or 300 L a
        // day. The >= 300 bracket counts it.
        QTest::newRow("R-9.1 exactly 0.3 m3 a day per person counted")
            << "TfrmRptConsRuta" << QVariantMap{{"IdRuta", 1}}
            << QStringList{"1 Ruta: 1", "R-9.1 INFORME DE CONSUMOS CLIENTES METRADOS POR RUTA",
                           "1003 Carla Metro Calle 3 18 9 300", "Consumo promedio (L/hab/dia): 300",
                           "Cantidad de núcleos con consumo >= 300 (L/hab/dia): 1",
                           "% de núcleos con consumo >= 300 (L/hab/dia): 100",
                           "Cantidad de núcleos con consumo >= 1500 (L/hab/dia): 0", "qrlcp"};
        // 225 m3 / 5 persons = 45 m3 a month, which is 1500 L a day, and this counts at >= 1500.
        // The average is (1500 + 300 + 0) / 3 = 900. The shares are truncated: 2 of 3 prints 66
        // and 1 of 3 prints 33.
        QTest::newRow("R-9.2 exactly 1.5 m3 a day per person counted")
            << "TfrmRptConsOfic" << QVariantMap{}
            << QStringList{"R-9.2 INFORME DE CONSUMOS CLIENTES METRADOS POR OFICINA", "C O N S U M O S",
                           "Contrato Nombre y Apellidos Dirección Total m3/hab/mes L/hab/día", "Pers/Dia Pers/Dia",
                           "1008 Hugo Metro Calle 8 225 45 1500", "1003 Carla Metro Calle 3 18 9 300",
                           "1010 Juan Nuevo Calle 10 0 0 0", "Consumo promedio (L/hab/dia): 900",
                           "Cantidad de núcleos con consumo >= 300 (L/hab/dia): 2",
                           "% de núcleos con consumo >= 300 (L/hab/dia): 66",
                           "Cantidad de núcleos con consumo >= 1500 (L/hab/dia): 1",
                           "% de núcleos con consumo >= 1500 (L/hab/dia): 33",
                           "Máximo consumo registrado (L/hab/dia): 1500"};
    }

    void reports()
    {
        QFETCH(QString, cls);
        QFETCH(QVariantMap, params);
        QFETCH(QStringList, expected);
        verifyPrinted(run(cls, params), expected);
    }

    // Two clients rebuilding the consumption-state table at once take turns and read whole tables.
    void consumptionStateTwoClients()
    {
        // One list per thread, filled with one line per round.
        QStringList results[2];
        // Each thread opens its own connection and rebuilds the table 15 times. The transaction
        // holds kConsumoEstadoLock from the rebuild until the select, so the other thread cannot
        // rebuild in between. A half-built table would give sums other than "4 1".
        auto work = [this](QStringList *out) {
            db::Connection c;
            testdb::configure(c, p_);
            for (int i = 0; i < 15; ++i) {
                db::Transaction tx(c, kConsumoEstadoLock);
                runScript(c, TfrmConsumoEstado::qCreaConsumoEstado());
                out->append(c.value("select sum(total) || ' ' || sum(rotos) from consumo_estado"));
                tx.commit();
            }
        };
        // Both threads start at once, so their rounds contend for the lock.
        std::thread a(work, &results[0]), b(work, &results[1]);
        a.join();
        b.join();
        // "4 1" is the installed and broken totals that R8.5 prints for the office.
        QCOMPARE(results[0], QStringList(15, "4 1"));
        QCOMPARE(results[1], QStringList(15, "4 1"));
    }

    // Each route of the useful-life list starts a page.
    void usefulLifeRoutePerPage()
    {
        // Prepared directly from the window class. With meters on routes 1 and 2, the page count
        // is 2, one per route.
        TVencidos w(&conn_);
        w.prepare(officeContext(conn_));
        QCOMPARE(w.QRep.prepared().pageCount(), 2);
        QVERIFY(printed(w.QRep.prepared()).contains("Ruta: 2"));
    }
};

QTEST_MAIN(TstCatalogMetros)
#include "tst_catalog_metros.moc"
