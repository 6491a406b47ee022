// The reports menu entries that open a selection dialog, and the audit-log viewer.

#include "app/acciones.h"
#include "app/tfrmmain.h"
#include "data/datos.h"
#include "fakeprompts.h"
#include "reports/dispatch.h"
#include "reports/tfrmselecdialogo.h"
#include "testdb.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QSet>
#include <QTest>
#include <QTimer>

// Builds the main window with its actions over a demo database and checks, for each report entry,
// whether it is enabled and which modal window it opens.
class TstReportEntries : public QObject
{
    Q_OBJECT

    testdb::Params p_;
    // Data module shared by every test function; created in initTestCase and deleted in
    // cleanupTestCase before the prompt guard is reset.
    TfrmDatos *d_ = nullptr;
    QTemporaryDir dir_;
    testdb::FakePrompts fake_;
    // Keeps fake_ installed as the prompt handler for the whole run.
    std::unique_ptr<sys::ScopedPrompts> guard_;

    // Runs the action; returns the caption and report code of the modal window it opened (closed at once).
    QPair<QString, QString> abreYCierra(QAction *a)
    {
        QPair<QString, QString> got;
        // The zero timer fires inside the modal window's own event loop, which trigger() enters;
        // when no modal window opens, the pair stays empty.
        QTimer::singleShot(0, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                got.first = w->windowTitle();
                // Only the selection dialog has a report code; other windows give just their
                // caption.
                if (auto *d = qobject_cast<reports::TfrmSelecDialogo *>(w))
                    got.second = d->CodigoReporte;
                w->close();
            }
        });
        a->trigger();
        return got;
    }

private slots:
    void initTestCase()
    {
        guard_ = std::make_unique<sys::ScopedPrompts>(fake_);
        QVERIFY(testdb::programFolder(dir_.path()));
        p_ = testdb::freshDemo(QStringLiteral("tst_app_reportentries"));
        d_ = new TfrmDatos(p_.host, nullptr, p_.database);
        TipoUsuarioActual = 0;
    }
    void cleanupTestCase()
    {
        delete d_;
        guard_.reset();
    }

    // Each entry opens its dialog with its code once the report exists, and is disabled until then.
    void dialogEntries_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<QString>("codigo");
        const char *filas[][2] = {
            {"AccRpt2T", "Rpt2T"},         {"AccRpt2Mm", "Rpt2M"},         {"AccRpt3", "Rpt3"},
            {"AccRpt3T", "Rpt3T"},         {"AccRpt3M", "Rpt3M"},          {"AccRptVentas", "RptVentas"},
            {"AccRptVentasT", "RptVentasT"}, {"AccRptVentasM", "RptVentasM"}, {"AccRptVentasAl", "RptVentasAl"},
            {"AccRpt7", "Rpt7"},           {"AccRptResVentas", "RptResVentas"}, {"AccRpt8", "Rpt8"},
            {"AccRpt9", "Rpt9"},           {"AccRpt112", "Rpt112"},        {"AccRpt16", "Rpt16"},
            {"AccRpt16X", "Rpt16X"},       {"AccRpt172", "Rpt172"},        {"AccRpt20", "Rpt20"},
            {"AccRpt18", "Rpt18"},         {"AccRpt19", "Rpt19"},          {"AccRptConsRuta", "RptConsRuta"}};
        // Rows are named by report code; the action names do not always follow it, as AccRpt2Mm
        // runs Rpt2M.
        for (const auto &f : filas)
            QTest::newRow(f[1]) << f[0] << f[1];
    }
    void dialogEntries()
    {
        QFETCH(QString, accion);
        QFETCH(QString, codigo);
        app::TfrmMain w;
        new app::Acciones(w, *d_);
        auto *a = w.findChild<QAction *>(accion);
        QVERIFY(a);
        // An entry is enabled exactly when the dispatch table has its report; disabled entries end
        // the row here.
        QCOMPARE(a->isEnabled(), reports::despacho(codigo) != nullptr);
        if (!a->isEnabled())
            return;
        if (codigo == QLatin1String("Rpt7")) {   // shown only after the pre-folio
            testdb::exec(p_, "update oficina set prefoliada = '1'");
            // Closing and reopening Ofic makes it read again the office row just updated.
            d_->Ofic->close();
            d_->Ofic->open();
        }
        const auto got = abreYCierra(a);
        QCOMPARE(got.second, codigo);
        // The caption has a capital D here, unlike the history dialog's below.
        QCOMPARE(got.first, QStringLiteral("Selección de Datos"));
    }

    // Every report entry of the action table runs a report the catalogue has, under its own key.
    void reportEntriesNameCatalogueReports()
    {
        app::TfrmMain w;
        const auto entradas = w.entradasDeInforme();
        QVERIFY(!entradas.isEmpty());
        QSet<QString> claves;
        for (const auto &[accion, clave] : entradas) {
            QVERIFY2(reports::despacho(clave), qPrintable(accion->objectName() + QStringLiteral(": ") + clave));
            // A key met twice fails: no two entries may run the same report.
            QVERIFY2(!claves.contains(clave), qPrintable(clave));
            claves.insert(clave);
        }
    }

    void historyAndAuditLog()
    {
        app::TfrmMain w;
        new app::Acciones(w, *d_);
        QVERIFY(w.AccRptHistoMet->isEnabled());
        QCOMPARE(abreYCierra(w.AccRptHistoMet).first, QStringLiteral("Selección de datos"));
        QVERIFY(w.AccBitacora->isEnabled());
        QCOMPARE(abreYCierra(w.AccBitacora).first, QStringLiteral("Bitácora de sucesos"));
        // Opening the audit log a second time must give the same window as the first.
        QCOMPARE(abreYCierra(w.AccBitacora).first, QStringLiteral("Bitácora de sucesos"));
        // Nothing was shown through the message prompts.
        QVERIFY(fake_.messages.isEmpty());
    }
};

QTEST_MAIN(TstReportEntries)
#include "tst_reportentries.moc"
