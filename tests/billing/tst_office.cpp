// The office record over the real data module: the first row, cancelling, the only month while it
// may still change, the money format, and "Inicializar Mes" starting the first month.
#include "billing/contracts/tfrmedofic.h"
#include "billing/month/processui.h"
#include "contractfixture.h"
#include "data/datos.h"
#include "platform/db/dbwidgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// Tests the office edit window against a fresh test database. Each test seeds rows through
// start(), which builds the data module and message UI, then opens the window as the real action
// does, types into its edits, clicks its buttons and reads the tables back with SQL. init()
// installs fake prompts for each test and cleanup() removes them, so message boxes land in
// `messages` instead of being shown. cleanup() resets ui before datos, because ui is built over
// datos' connection.
class TstOffice : public QObject {
    Q_OBJECT
    testdb::Params p;
    std::unique_ptr<TfrmDatos> datos;
    std::unique_ptr<billing::MessageUi> ui;
    testdb::FakePrompts fake;
    // Stays bound across tests because init() assigns a new value to `fake` rather than replacing
    // the member object.
    QStringList &messages = fake.messages;
    std::optional<sys::ScopedPrompts> guard;   // one per test function

    QString row(const QString &sql) { return testdb::value(p, sql); }

    // Types into a data-aware edit as a user would, replacing its text.
    static void type(db::DBEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        // commit() pushes the typed text into the field, so the display-text and saved-row checks
        // depend on it.
        e->commit();
    }

    // What AccOfic does, without the modal loop.
    std::unique_ptr<billing::TfrmEdOfic> open()
    {
        // Refresh first so the dataset sees the rows that start() inserted after the database was
        // created.
        frmDatos->RefrescaDatos();
        auto w = std::make_unique<billing::TfrmEdOfic>(*datos, *ui);
        // An empty office table puts the dataset in Insert, as firstRowAndMoneyFormat checks;
        // otherwise the existing row is edited.
        if (frmDatos->Ofic->isEmpty())
            frmDatos->Ofic->append();
        else
            frmDatos->Ofic->edit();
        w->show();
        // Lets show-time handling run before the test inspects any widget.
        QCoreApplication::processEvents();
        return w;
    }

    void start(const QString &sql)
    {
        p = testdb::fresh(QStringLiteral("tst_office"));
        if (!sql.isEmpty())
            testdb::exec(p, sql);
        // The data module gets only host and database, so the port reaches it through the
        // environment.
        qputenv("PGPORT", QByteArray::number(p.port));
        datos = std::make_unique<TfrmDatos>(p.host, nullptr, p.database);
        ui = std::make_unique<billing::MessageUi>(*datos->Conec);
    }

private slots:
    void init()
    {
        // A new value each test, so messages from an earlier test never count toward this one's
        // checks.
        fake = testdb::FakePrompts();
        guard.emplace(fake);
    }
    void cleanup()
    {
        ui.reset();
        datos.reset();
        guard.reset();
    }

    void firstRowAndMoneyFormat()
    {
        start(QStringLiteral("insert into mesano values (1, 1, '2025'), (2, 2, '2025')"));
        auto w = open();
        QCOMPARE(frmDatos->Ofic->state(), db::Dataset::Insert);
        type(w->edIdOficina, QStringLiteral("12"));
        type(w->edEmpresa, QStringLiteral("empresa del centro"));
        type(w->edTarifaAcu, QStringLiteral("1.5"));
        // Typed "1.5" displays as "1.50", the two-decimal money format, while the final query
        // shows 1.5 is stored.
        QCOMPARE(frmDatos->Ofic->fieldByName(QStringLiteral("TarifaAcu")).displayText(), QStringLiteral("1.50"));
        type(w->edTarifaAlc, QStringLiteral("0.75"));
        QCOMPARE(w->edTarifaAcu->text(), QStringLiteral("1.50"));
        // Two months: the month stays read-only.
        QVERIFY(w->dbLkCbMes->isHidden());
        QVERIFY(!w->dbCodigo->isEnabled());
        w->BitBtn1->click();
        QVERIFY(!w->isVisible());
        // The count prefix proves exactly one row was saved, and empresa comes back upper-cased
        // from the lower-case text typed.
        QCOMPARE(row("select (select count(*) from oficina) || '|' || idoficina || '|' || empresa || '|' || tarifaacu from oficina"),
                 QStringLiteral("1|12|EMPRESA DEL CENTRO|1.5"));
    }

    void cancelKeepsRow()
    {
        start(QStringLiteral("insert into oficina (idoficina, tarifaacu) values (7, 1.5); "
                             "insert into mesano values (1, 1, '2025'), (2, 2, '2025')"));
        auto w = open();
        type(w->edTarifaAcu, QStringLiteral("9.99"));
        // BitBtn2 closes without saving, so the typed 9.99 never reaches the table.
        w->BitBtn2->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(row("select tarifaacu from oficina"), QStringLiteral("1.5"));
    }

    void onlyMonth_data()
    {
        QTest::addColumn<bool>("preFolioed");
        QTest::newRow("open") << false;
        QTest::newRow("pre-folio'd") << true;
    }

    void onlyMonth()
    {
        QFETCH(bool, preFolioed);
        // A single month (id 5); prefoliada decides whether it may still be changed.
        start(QStringLiteral("insert into oficina (idoficina, prefoliada) values (7, %1); "
                             "insert into mesano values (5, 1, '2025')")
                  .arg(preFolioed ? "true" : "false"));
        auto w = open();
        QCOMPARE(w->dbLkCbMes->isHidden(), preFolioed);
        QCOMPARE(w->dbCodigo->isEnabled(), !preFolioed);
        QCOMPARE(w->dbCodigo->text(), QStringLiteral("5"));
        if (!preFolioed) {
            w->dbCodigo->setText(QStringLiteral("6"));
            // findData(2) picks the combo item whose data is month 2, not the third row.
            w->dbLkCbMes->setCurrentIndex(w->dbLkCbMes->findData(2));
            w->dbEAno->setText(QStringLiteral("2026"));
        }
        w->BitBtn1->click();
        // In the open case the only month is rewritten to 6|2|2026; once pre-folio'd it stays
        // 5|1|2025.
        QCOMPARE(row("select idmesano || '|' || idmes || '|' || ano from mesano"),
                 preFolioed ? QStringLiteral("5|1|2025") : QStringLiteral("6|2|2026"));
    }

    // With no month, "Inicializar Mes" opens the entry of the first one, saved by "&Aceptar".
    void initialiseStartsFirstMonth()
    {
        start(QStringLiteral("insert into oficina (idoficina) values (7)"));
        auto w = open();
        QVERIFY(w->dbLkCbMes->isHidden());
        w->BitBtn3->click();
        QVERIFY(!w->dbLkCbMes->isHidden());
        QVERIFY(w->dbCodigo->isEnabled());
        w->BitBtn1->click(); // nothing typed: refused, still open
        QVERIFY(w->isVisible());
        // Exactly one message, the refusal of the empty month.
        QCOMPARE(messages.size(), 1);
        w->dbCodigo->setText(QStringLiteral("1"));
        w->dbLkCbMes->setCurrentIndex(w->dbLkCbMes->findData(3));
        w->dbEAno->setText(QStringLiteral("2025"));
        w->BitBtn1->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(row("select idmesano || '|' || idmes || '|' || ano from mesano"), QStringLiteral("1|3|2025"));
        // The saved month becomes the current month id.
        QCOMPARE(IdMesAnoActual, 1);
    }
};

QTEST_MAIN(TstOffice)
#include "tst_office.moc"
