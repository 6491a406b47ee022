// Route change: marks of one connection, the move of the marked contracts, and the window.

#include "billing/routechange/routechange.h"
#include "billing/routechange/tcruta.h"
#include "fakeprompts.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"
#include "testconn.h"
#include "testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QtTest>

#include <optional>

using namespace billing;

namespace {

// Route 4 holds 401–404 and route 5 holds 501–503, with consecutivo numbered from 1 in each.
// Routes 7 and 9 start empty and serve as move targets.
const char *kOffice =
    "INSERT INTO ruta (idruta) VALUES (4), (5), (7), (9);"
    "INSERT INTO contrato (contrato, idruta, nombre, direccion, consecutivo, npersonas, servacu, servalc, "
    "  tipofacturado, cerrado) VALUES "
    " (401, 4, 'CARLOS', 'D', 1, 1, 'S', 'S', '0', false), (402, 4, 'ANA', 'D', 2, 1, 'S', 'S', '0', false),"
    " (403, 4, 'BETO', 'D', 3, 1, 'S', 'S', '0', false), (404, 4, 'DORA', 'D', 4, 1, 'S', 'S', '0', false),"
    " (501, 5, 'EVA', 'D', 1, 1, 'S', 'S', '0', false), (502, 5, 'FELIX', 'D', 2, 1, 'S', 'S', '0', false),"
    " (503, 5, 'GINA', 'D', 3, 1, 'S', 'S', '0', false);";

// "contract:route:consecutivo" of every contract.
const char *kRoutes = "select string_agg(contrato || ':' || idruta || ':' || consecutivo, ' ' order by contrato) "
                      "from contrato";
// The contracts marked on the clerk's connection.
const char *kMarked = "select coalesce(string_agg(contrato::text, ' ' order by contrato), '') "
                      "from pg_temp.contrato_marca";

// Walks the dataset from first to eof and collects its contract numbers in dataset order.
QList<int> listed(db::Dataset *ds)
{
    QList<int> out;
    for (ds->first(); !ds->eof(); ds->next())
        out << ds->value(QStringLiteral("contrato")).toInt();
    return out;
}

// Selects the grid rows of the given contracts, as clicks and Ctrl-clicks would.
void select(db::DBGrid *grid, db::Dataset *ds, const QList<int> &contracts)
{
    // Cleared first, so an empty list leaves no row selected.
    grid->clearSelection();
    const db::Field &f = ds->fieldByName(QStringLiteral("contrato"));
    // Rows are matched through viewValue in view order, so the selection follows the grid's
    // current sort.
    for (int row = 0; row < ds->viewCount(); ++row)
        if (contracts.contains(ds->viewValue(row, f).toInt()))
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

// Each test function gets a new database and connection. The marks live in pg_temp.contrato_marca,
// a temporary table of one session, so kMarked runs through the clerk's connection and not through
// testdb::value.
class TstRouteChange : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void moveMarked();
    void refusedTarget_data();
    void refusedTarget();
    void columnCreatedOnce();
    void sortText_data();
    void sortText();
    void window();
    void windowMessageKeepsMarks();
    void onlyClickedTitleBold();
    void twoClerks();

private:
    // Parameters of the database init last created, used by testdb to read contracts outside the
    // clerk's session.
    testdb::Params p_;
    std::unique_ptr<db::Connection> conn_;
    // Recreated in init and reset in cleanup, so the prompts recorded in one test function never
    // reach another.
    std::optional<testdb::Recorder> rec_;   // one per test function
};

// Left empty: init builds the database and the connection for each test function.
void TstRouteChange::initTestCase()
{
}

// Closes the previous test's connection, if any, before recreating the database, then opens a new
// connection on it.
void TstRouteChange::init()
{
    if (conn_)
        conn_->close();
    p_ = testdb::fresh(QStringLiteral("tst_routechange"));
    testdb::exec(p_, QString::fromLatin1(kOffice));
    conn_ = std::make_unique<db::Connection>();
    testdb::configure(*conn_, p_);
    rec_.emplace();
}

void TstRouteChange::cleanup()
{
    rec_.reset();
}

// Marks of two source routes move together; only idruta changes; no mark is left.
void TstRouteChange::moveMarked()
{
    // Two mark calls add and the third removes 404, so four marks remain across routes 4 and 5.
    // The target, given with spaces, still resolves to route 9.
    RouteChange rc(*conn_);
    rc.start();
    rc.mark({401, 403, 404}, true);
    rc.mark({502, 503}, true);
    rc.mark({404}, false);
    QCOMPARE(conn_->value(QString::fromLatin1(kMarked)), QStringLiteral("401 403 502 503"));
    QCOMPARE(rc.moveMarked(QStringLiteral(" 9 ")), 4);
    // Only idruta changes; each contract keeps its consecutivo.
    QCOMPARE(testdb::value(p_, QString::fromLatin1(kRoutes)),
             QStringLiteral("401:9:1 402:4:2 403:9:3 404:4:4 501:5:1 502:9:2 503:9:3"));
    // The move empties the marks.
    QCOMPARE(conn_->value(QString::fromLatin1(kMarked)), QString());
    // Every route id, ascending, including the empty targets 7 and 9.
    QCOMPARE(rc.routes(), (QList<int>{4, 5, 7, 9}));
}

void TstRouteChange::refusedTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    // Empty and blank targets get the selection message. Text that is not an existing route id
    // gets the second message: an unknown number, non-numeric text, or a number past int range.
    QTest::newRow("empty") << "" << "Debe seleccionar una ruta de destino";
    QTest::newRow("blank") << "  " << "Debe seleccionar una ruta de destino";
    QTest::newRow("no such route") << "8" << "La ruta de destino no existe.";
    QTest::newRow("not a number") << "7'; drop table contrato; --" << "La ruta de destino no existe.";
    QTest::newRow("out of range") << "99999999999" << "La ruta de destino no existe.";
}

void TstRouteChange::refusedTarget()
{
    QFETCH(QString, target);
    RouteChange rc(*conn_);
    rc.start();
    rc.mark({401, 402}, true);
    // moveRefusal returns the message without moving. moveMarked must throw the same text as
    // db::Error, leaving routes and marks as they were.
    QTEST(rc.moveRefusal(target), "message");
    try {
        rc.moveMarked(target);
        QFAIL("moved to a refused route");
    } catch (const db::Error &e) {
        QTEST(e.message(), "message");
    }
    QCOMPARE(testdb::value(p_, QString::fromLatin1(kRoutes)),
             QStringLiteral("401:4:1 402:4:2 403:4:3 404:4:4 501:5:1 502:5:2 503:5:3"));
    QCOMPARE(conn_->value(QString::fromLatin1(kMarked)), QStringLiteral("401 402"));
}

// Showing the window many times never changes the table contrato (no column added or dropped):
// marks are emptied, nothing else.
void TstRouteChange::columnCreatedOnce()
{
    // Counts the columns of contrato. It must not change, however often the marks are started
    // afresh.
    const QString attrs = QStringLiteral("select count(*) from pg_attribute where attrelid = 'contrato'::regclass "
                                         "and attnum > 0");
    const QString after = testdb::value(p_, attrs);
    RouteChange rc(*conn_);
    rc.start();
    // Fifty rounds of a new mark followed by start. Each start must only empty the marks.
    for (int i = 0; i < 50; ++i) {
        rc.mark({401}, true);
        rc.start();
    }
    QCOMPARE(testdb::value(p_, attrs), after);
    QCOMPARE(conn_->value(QString::fromLatin1(kMarked)), QString());
}

void TstRouteChange::sortText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("left");
    // The field is lowered and quoted as an identifier with an embedded quote doubled. A direction
    // other than ASC or DESC becomes ASC. Marked contracts are excluded and selec is false for
    // every listed row.
    const QString left = QStringLiteral("select c.*, false as selec from contrato c where not exists "
                                        "(select 1 from pg_temp.contrato_marca m where m.contrato = c.contrato) "
                                        "and c.idruta=:idruta order by ");
    QTest::newRow("default") << "contrato" << " ASC" << left + "\"contrato\" ASC";
    QTest::newRow("name desc") << "Nombre" << " DESC" << left + "\"nombre\" DESC";
    QTest::newRow("odd direction") << "idruta" << "; delete" << left + "\"idruta\" ASC";
    QTest::newRow("quote in field") << "a\"b" << " ASC" << left + "\"a\"\"b\" ASC";
}

void TstRouteChange::sortText()
{
    QFETCH(QString, field);
    QFETCH(QString, direction);
    QTEST(unmarkedContractsSql(field, direction), "left");
    QCOMPARE(toggledDirection(QStringLiteral(" ASC")), QStringLiteral(" DESC"));
    QCOMPARE(toggledDirection(QStringLiteral(" DESC")), QStringLiteral(" ASC"));
    // An empty direction toggles to ASC.
    QCOMPARE(toggledDirection(QString()), QStringLiteral(" ASC"));
}

// The window: marks from grid selections, the move, sorting by a title, and a new showing that
// starts with no marks.
void TstRouteChange::window()
{
    // Adds a shared selec column with 501 set, so the test can show that the window ignores it.
    testdb::exec(p_, QStringLiteral("ALTER TABLE contrato ADD COLUMN selec boolean DEFAULT false;"
                                    "UPDATE contrato SET selec = true WHERE contrato = 501"));
    TCRuta w(*conn_);
    w.show();
    QCOMPARE(conn_->value(QString::fromLatin1(kMarked)), QString());
    QCOMPARE(w.ComboRuta->count(), 4);
    // Four routes are listed and the first, 4, is shown.
    QCOMPARE(w.ComboRuta->currentText(), QStringLiteral("4"));
    QCOMPARE(listed(w.ContratoNoSel), (QList<int>{401, 402, 403, 404}));
    QCOMPARE(listed(w.ContratoSel), QList<int>{});

    // Button4 moves the selected rows to the marked grid, and Button5 below takes 404 back.
    select(w.DBGrid1, w.ContratoNoSel, {401, 403, 404});
    w.Button4->click();
    QCOMPARE(listed(w.ContratoNoSel), QList<int>{402});
    QCOMPARE(listed(w.ContratoSel), (QList<int>{401, 403, 404}));
    select(w.DBGrid2, w.ContratoSel, {404});
    w.Button5->click();
    QCOMPARE(listed(w.ContratoSel), (QList<int>{401, 403}));

    // Index 1 is route 5. Only route 5 is listed on the left, while the marks from route 4 stay on
    // the right.
    w.ComboRuta->setCurrentIndex(1); // route 5
    QCOMPARE(listed(w.ContratoNoSel), (QList<int>{501, 502, 503}));
    // The old shared column (501 still true there) is left out: selec is this clerk's mark.
    w.ContratoNoSel->first();
    QCOMPARE(w.ContratoNoSel->value(QStringLiteral("selec")).toBool(), false);
    w.ContratoSel->first();
    QCOMPARE(w.ContratoSel->value(QStringLiteral("selec")).toBool(), true);
    // Counts the table's live columns, the added selec included, to compare with the field counts
    // of both grids.
    const int columns = testdb::value(p_, QStringLiteral("select count(*) from pg_attribute where attrelid = "
                                                         "'contrato'::regclass and attnum > 0 and not attisdropped"))
                            .toInt();
    QCOMPARE(w.ContratoNoSel->fieldCount(), columns);
    QCOMPARE(w.ContratoSel->fieldCount(), columns);
    // The first click on Contrato flips the default ascending order to descending and the second
    // flips it back. Nombre sorts ascending, which for EVA, FELIX and GINA is the same order.
    emit w.DBGrid1->titleClicked(1); // "Contrato": descending
    QCOMPARE(listed(w.ContratoNoSel), (QList<int>{503, 502, 501}));
    emit w.DBGrid1->titleClicked(1);
    QCOMPARE(listed(w.ContratoNoSel), (QList<int>{501, 502, 503}));
    emit w.DBGrid1->titleClicked(2); // "Nombre": ascending
    QCOMPARE(listed(w.ContratoNoSel), (QList<int>{501, 502, 503}));
    // Button2 selects every row of route 5, then Button4 marks them.
    w.Button2->click(); // all of route 5
    w.Button4->click();
    QCOMPARE(listed(w.ContratoSel), (QList<int>{401, 403, 501, 502, 503}));

    // The move to 9 raises no prompt, empties the marked list and keeps the window open.
    w.ComboRuta2->setCurrentText(QStringLiteral("9"));
    w.Button8->click();
    QVERIFY2(rec_->log.isEmpty(), qPrintable(rec_->log.join(QLatin1Char('|'))));
    QCOMPARE(testdb::value(p_, QString::fromLatin1(kRoutes)),
             QStringLiteral("401:9:1 402:4:2 403:9:3 404:4:4 501:9:1 502:9:2 503:9:3"));
    QCOMPARE(listed(w.ContratoSel), QList<int>{});
    QVERIFY(w.isVisible());

    // Marks left when the window is closed by its frame are gone at the next showing.
    select(w.DBGrid1, w.ContratoNoSel, {});
    // Back on route 4, where 402 and 404 remain. They are marked, then hiding and showing must
    // clear the marks.
    w.ComboRuta->setCurrentIndex(0);
    w.Button2->click();
    w.Button4->click();
    QCOMPARE(conn_->value(QString::fromLatin1(kMarked)), QStringLiteral("402 404"));
    w.hide();
    w.show();
    QCOMPARE(conn_->value(QString::fromLatin1(kMarked)), QString());
    QCOMPARE(listed(w.ContratoSel), QList<int>{});

    // "Cancelar": no marks, window closed.
    w.Button2->click();
    w.Button4->click();
    // Cancelar empties the marks and hides the window.
    w.Button9->click();
    QCOMPARE(conn_->value(QString::fromLatin1(kMarked)), QString());
    QVERIFY(!w.isVisible());
}

// A message box closing re-activates the window; the marks stay and a following move takes them.
void TstRouteChange::windowMessageKeepsMarks()
{
    TCRuta w(*conn_);
    w.show();
    select(w.DBGrid1, w.ContratoNoSel, {402, 403});
    w.Button4->click();
    w.ComboRuta2->setCurrentText(QString());
    // The empty target raises its prompt. The deactivate and activate pair is what the window
    // receives around a message box, and the marks must survive it.
    w.Button8->click();
    QCOMPARE(rec_->log, QStringList{QStringLiteral("Debe seleccionar una ruta de destino")});
    QEvent deactivate(QEvent::WindowDeactivate), activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &deactivate);
    QApplication::sendEvent(&w, &activate);
    QCOMPARE(conn_->value(QString::fromLatin1(kMarked)), QStringLiteral("402 403"));
    QCOMPARE(listed(w.ContratoSel), (QList<int>{402, 403}));

    rec_->clear();
    // Route 8 does not exist, so the prompt changes and the marks stay again.
    w.ComboRuta2->setCurrentText(QStringLiteral("8"));
    w.Button8->click();
    QCOMPARE(rec_->log, QStringList{QStringLiteral("La ruta de destino no existe.")});
    QCOMPARE(conn_->value(QString::fromLatin1(kMarked)), QStringLiteral("402 403"));

    // Moving to 7 takes the kept marks, 402 and 403, with their consecutivo unchanged.
    w.ComboRuta2->setCurrentText(QStringLiteral("7"));
    w.Button8->click();
    QCOMPARE(testdb::value(p_, QString::fromLatin1(kRoutes)),
             QStringLiteral("401:4:1 402:7:2 403:7:3 404:4:4 501:5:1 502:5:2 503:5:3"));
}

// Titles start bold; a click leaves only the clicked title of that grid bold.
void TstRouteChange::onlyClickedTitleBold()
{
    // Lists which of the first four title columns are bold.
    const auto bold = [](db::DBGrid *grid) {
        QList<int> out;
        for (int c = 0; c < 4; ++c)
            if (grid->isTitleBold(c))
                out << c;
        return out;
    };
    TCRuta w(*conn_);
    w.show();
    QCOMPARE(bold(w.DBGrid1), (QList<int>{0, 1, 2, 3}));
    QCOMPARE(bold(w.DBGrid2), (QList<int>{0, 1, 2, 3}));
    // A click changes only its own grid's titles.
    emit w.DBGrid1->titleClicked(2);
    QCOMPARE(bold(w.DBGrid1), QList<int>{2});
    QCOMPARE(bold(w.DBGrid2), (QList<int>{0, 1, 2, 3}));
    emit w.DBGrid1->titleClicked(1);
    QCOMPARE(bold(w.DBGrid1), QList<int>{1});
    emit w.DBGrid2->titleClicked(3);
    QCOMPARE(bold(w.DBGrid2), QList<int>{3});
    QCOMPARE(bold(w.DBGrid1), QList<int>{1});
    // What the header draws.
    QVERIFY(w.DBGrid1->model()->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!w.DBGrid1->model()->headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
}

// Two clerks on one office: each one's marks are his own. Showing, "Cancelar" and "Aceptar" of
// one clerk leave the other's marks alone, and each moves exactly what he marked.
void TstRouteChange::twoClerks()
{
    // A second connection is a second session with its own temporary marks table.
    db::Connection connB;
    testdb::configure(connB, p_);
    TCRuta a(*conn_), b(connB);
    a.show();
    select(a.DBGrid1, a.ContratoNoSel, {401, 402});
    a.Button4->click();
    QCOMPARE(listed(a.ContratoSel), (QList<int>{401, 402}));

    b.show();
    // b still sees all of route 4. A contract leaves the left list only for the clerk who marked
    // it.
    QCOMPARE(listed(b.ContratoNoSel), (QList<int>{401, 402, 403, 404}));
    QCOMPARE(listed(b.ContratoSel), QList<int>{});
    select(b.DBGrid1, b.ContratoNoSel, {403});
    b.Button4->click();
    // b cancels 403, shows the window again and marks 501 on route 5.
    b.Button9->click(); // "Cancelar"
    b.show();
    b.ComboRuta->setCurrentIndex(1); // route 5
    select(b.DBGrid1, b.ContratoNoSel, {501});
    b.Button4->click();
    QCOMPARE(listed(b.ContratoSel), QList<int>{501});

    // Reloading must keep a's marks after b's showing, cancel and new mark.
    a.Button1->click(); // "Ver contratos"
    QCOMPARE(listed(a.ContratoNoSel), (QList<int>{403, 404}));
    QCOMPARE(listed(a.ContratoSel), (QList<int>{401, 402}));
    a.ComboRuta2->setCurrentText(QStringLiteral("9"));
    a.Button8->click();
    QVERIFY2(rec_->log.isEmpty(), qPrintable(rec_->log.join(QLatin1Char('|'))));
    // Only a's 401 and 402 moved; b's 501 stays on route 5.
    QCOMPARE(testdb::value(p_, QString::fromLatin1(kRoutes)),
             QStringLiteral("401:9:1 402:9:2 403:4:3 404:4:4 501:5:1 502:5:2 503:5:3"));
    QCOMPARE(listed(a.ContratoSel), QList<int>{});

    b.Button1->click();
    // b's mark 501 survives a's move, and b's move to 7 takes only it.
    QCOMPARE(listed(b.ContratoSel), QList<int>{501});
    b.ComboRuta2->setCurrentText(QStringLiteral("7"));
    b.Button8->click();
    QVERIFY2(rec_->log.isEmpty(), qPrintable(rec_->log.join(QLatin1Char('|'))));
    QCOMPARE(testdb::value(p_, QString::fromLatin1(kRoutes)),
             QStringLiteral("401:9:1 402:9:2 403:4:3 404:4:4 501:7:1 502:5:2 503:5:3"));
    connB.close();
}

QTEST_MAIN(TstRouteChange)
#include "tst_routechange.moc"
