// Every query of the report catalogue opens and every report lays out, on an empty database and on
// the demo office.

#include "reports/catalog/cobros.h"
#include "reports/catalog/metros.h"
#include "reports/catalog/recibos.h"

#include "catalogfixture.h"

using namespace reports;
using namespace catalogtest;

class TstCatalogQueries : public QObject {
    Q_OBJECT

    static std::map<QString, WindowMaker> windows()
    {
        return {{"TfrmRptRecibosMet", window<TfrmRptRecibosMet>()}, {"TfrmRptCobrado", window<TfrmRptCobrado>()},
                {"TfrmRpt2Tmd", window<TfrmRpt2Tmd>()},             {"TfrmRpt2Mmd", window<TfrmRpt2Mmd>()},
                {"TfrmRptDeposito", window<TfrmRptDeposito>()},     {"TfrmRptEntrega", window<TfrmRptEntrega>()},
                {"TfrmDeposito", window<TfrmDeposito>()},           {"TfrmChequeras", window<TfrmChequeras>()},
                {"TVencidos", window<TVencidos>()},                 {"TfrmMetroRoto", window<TfrmMetroRoto>()},
                {"TfrmConsumoEstado", window<TfrmConsumoEstado>()}, {"TfrmPrimeraLectura", window<TfrmPrimeraLectura>()},
                {"TfrmLectConsumo", window<TfrmLectConsumo>()}};
    }

private slots:
    void allReports_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::newRow("empty database") << "tornak_tpl";
        QTest::newRow("demo office") << "tornak_demo";
    }

    void allReports()
    {
        QFETCH(QString, templ);
        const testdb::Params p = testdb::fresh("tst_reports_catalog_queries", templ);
        db::Connection conn;
        testdb::configure(conn, p);
        TfrmQR::setHeaderProvider([&conn] { return headerOf(conn); });
        const int month = qMax(1, conn.value("select coalesce(max(idmesano), 1) from mesano").toInt());
        const int route = qMax(1, conn.value("select coalesce(min(idruta), 1) from ruta").toInt());
        const QVariantMap params = {
            {"IdRuta", route},       {"IdMesAno", month},     {"IdMesAno1", month - 2}, {"IdMesAno2", month},
            {"IdMesAno3", month},    {"IdLector", 1},         {"Docum", "1"},           {"idvalepagorec", 1},
            {"idactaentrega", 1},    {"@MesAno", "Mes/Año"},
        };
        QStringList classes = reportClasses();
        for (const auto &w : windows())
            classes << w.first;
        QCOMPARE(classes.size(), 38);
        for (const QString &cls : classes) {
            const QStringList text = runReport(conn, cls, params, windows());
            QVERIFY2(!text.isEmpty() && !text.first().startsWith("error:") && !text.first().startsWith("prepare:"),
                     qPrintable(cls + ": " + text.value(0)));
        }
        TfrmQR::setHeaderProvider(nullptr);
    }
};

QTEST_MAIN(TstCatalogQueries)
#include "tst_catalog_queries.moc"
