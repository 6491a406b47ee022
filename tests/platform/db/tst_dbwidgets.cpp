// Data-aware controls and the general error handler.

#include "fakeprompts.h"
#include "gridfit.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"
#include "testconn.h"
#include "testdb.h"

#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QThread>
#include <QtTest>

#include <optional>

// Each private slot is a test function, run in declaration order; initTestCase runs once before
// all of them, while init and cleanup wrap every test function and every data row of the
// data-driven ones.
class TstDbWidgets : public QObject
{
    Q_OBJECT

private:
    // Filled once by initTestCase. Each test applies it to its own db::Connection through
    // toTestDatabase and passes it to testdb::exec, value and column to build tables and read back
    // what was written.
    testdb::Params p_;
    // Emplaced in init and reset in cleanup, so messages gathered by one test or data row never
    // reach another's comparisons of errors.
    std::optional<testdb::Recorder> rec_;   // one per test function

    // Gives every test one call that points its connection at the database made in initTestCase;
    // it only reads the parameters, hence const.
    void toTestDatabase(db::Connection &c) const
    {
        testdb::configure(c, p_);
    }

private slots:
    void initTestCase()
    {
        // The table built here is shared by typedTextIsPosted, readOnlyFieldsDisableTheirControls,
        // selectingRowsLeavesTitlesAlone and navigatorHook. The values typedTextIsPosted writes
        // into it stay for the later tests, none of which compares names or dates.
        p_ = testdb::fresh(QStringLiteral("tst_platform_db_widgets"), QStringLiteral("template1"));
        testdb::exec(p_, "CREATE TABLE lector (id int PRIMARY KEY, nombre varchar(35), fecha date);"
                         "INSERT INTO lector VALUES (1, 'ana', '2024-01-31'), (2, 'beto', null)");
    }

    // QtTest calls init and cleanup around each data row too, so each row of
    // widthsMeasuredWhenRowsAreRead and oneCurrentRecord starts with an empty recorder.
    void init() { rec_.emplace(); }
    void cleanup() { rec_.reset(); }

    void typedTextIsPosted()
    {
        // Checks that text typed into edits reaches the dataset on post, and that a label and a
        // grid on the same DataSource follow. A date that fails the mask goes through db::guard
        // and leaves the record editable.
        db::Connection c;
        toTestDatabase(c);
        db::Dataset ds(&c, "select * from lector order by id");
        // The field is defined before open, so the mask is in place when the rows arrive; post
        // rejects a date whose mask positions are not all filled.
        ds.define("fecha").setEditMask("!99/99/00;1;_");
        db::DataSource src(&ds);
        QWidget w;
        // The column is named "nombre", yet the edit shows the first row's value, so binding to
        // "Nombre" finds the field regardless of case.
        auto *name = new db::DBEdit(&src, "Nombre", &w);
        name->setUpperCase(true);
        auto *date = new db::DBEdit(&src, "fecha", &w);
        auto *label = new db::DBLabel(&src, "nombre", &w);
        auto *grid = new db::DBGrid(&w);
        grid->setDataSource(&src);
        ds.open();
        // The controls were bound before open and still show the first row, so they pick up values
        // when the dataset opens rather than when they are bound.
        QCOMPARE(name->text(), QString("ana"));
        QCOMPARE(grid->model()->rowCount(), 2);

        // Focus and selectAll make the typed keys replace the shown text instead of appending. The
        // first key moves the dataset from Browse to Edit.
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, "luisa");
        QCOMPARE(ds.state(), db::Dataset::Edit);
        QCOMPARE(name->text(), QString("LUISA"));
        ds.post();   // the edit's pending text goes in first
        QCOMPARE(testdb::value(p_, "select nombre from lector where id = 1"), QString("LUISA"));
        // The label reads the same field, so after post it shows the upper-cased text that was
        // stored.
        QCOMPARE(label->text(), QString("LUISA"));

        // A date that does not fit the mask: the handler shows the mask message, nothing is written.
        ds.next();
        // next moves the dataset to the second record, and the grid's current row follows it to
        // view row 1.
        QCOMPARE(grid->currentIndex().row(), 1);
        date->setFocus();
        // Typing starts at the first mask position. "3112" fills only the day and month, so the
        // year part stays blank and the post below must fail.
        date->setCursorPosition(0);
        QTest::keyClicks(date, "3112");
        // guard returns false because the post threw. The message goes to the recorder, and the
        // dataset keeps its Edit state and the typed text.
        QVERIFY(!db::guard([&] { ds.post(); }));
        QCOMPARE(rec_->errors, QStringList({"El campo no está correctamente escrito."}));
        QCOMPARE(ds.state(), db::Dataset::Edit);
        // Two more digits complete the year. The second post passes the mask and the server stores
        // 2024-12-31, read back as text.
        QTest::keyClicks(date, "24");
        ds.post();
        QCOMPARE(testdb::value(p_, "select fecha::text from lector where id = 2"), QString("2024-12-31"));
    }

    // Controls bound to a read-only field do not let it be changed; the window's own enabling does
    // not undo that, and is given back when the field is writable again.
    void readOnlyFieldsDisableTheirControls()
    {
        // Two datasets run the same query: list only feeds the lookup's choices, while ds is the
        // one edited and bound to every control.
        db::Connection c;
        toTestDatabase(c);
        db::Dataset list(&c, "select * from lector order by id");
        db::Dataset ds(&c, "select * from lector order by id");
        db::DataSource src(&ds);
        QWidget w;
        auto *edit = new db::DBEdit(&src, "nombre", &w);
        auto *combo = new db::DBComboBox(&w);
        combo->addItems({"ana", "beto"});
        // The combo's items are added before bind; the combo stays bound to nombre while its
        // enabled state is driven by the field's read-only flag.
        combo->bind(&src, "nombre");
        auto *lookup = new db::DBLookupComboBox(&w);
        list.open();
        lookup->bind(&src, "id", &list, "id", "nombre");
        auto *grid = new db::DBGrid(&w);
        grid->setDataSource(&src);
        grid->setEditing(true);
        lookup->setEnabled(false);   // the window wants this one disabled anyway
        ds.open();
        // Read-only is set after open, and edit() then puts the record into Edit. Each control
        // must reflect the flag of the field it shows.
        ds.fieldByName("nombre").setReadOnly(true);
        ds.fieldByName("id").setReadOnly(true);
        ds.edit();
        QVERIFY(edit->isReadOnly());
        QVERIFY(!combo->isEnabled());
        QVERIFY(!lookup->isEnabled());
        // Column 1 of the grid is nombre (the columns follow id, nombre, fecha). Its cell is not
        // editable even though the grid has setEditing(true).
        QVERIFY(!(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable));
        // A window's own setEnabled(true) does not override a read-only field while the field
        // stays read-only.
        combo->setEnabled(true);     // the window asks: still disabled
        QVERIFY(!combo->isEnabled());
        // The record is cancelled before the flags are cleared, then edited again, so the controls
        // are checked on a fresh edit.
        ds.cancel();
        ds.fieldByName("nombre").setReadOnly(false);
        ds.fieldByName("id").setReadOnly(false);
        ds.edit();
        QVERIFY(!edit->isReadOnly());
        // The combo comes back enabled because the window's last request for it was enabled. The
        // lookup stays disabled because the window disabled it itself before the dataset opened.
        QVERIFY(combo->isEnabled());
        QVERIFY(!lookup->isEnabled());
        ds.cancel();
    }

    void guardAndNotify()
    {
        // guard returns true only when the callable returns normally. Any exception gives false:
        // db::Error and std::runtime_error add their message to the recorder, and db::Abort adds
        // nothing.
        QVERIFY(db::guard([] {}));
        QVERIFY(!db::guard([] { throw db::Error("Fallo de prueba."); }));
        QVERIFY(!db::guard([] { throw db::Abort(); }));   // silent
        QVERIFY(!db::guard([] { throw std::runtime_error("otro"); }));
        // Three calls threw but only two messages appear, in order, because the Abort was silent.
        QCOMPARE(rec_->errors, QStringList({"Fallo de prueba.", "otro"}));

        QPushButton b;
        int after = 0;
        // connectGuarded catches the exception the slot throws and records its message, so it does
        // not leave the click. The lambda takes bool to match clicked(bool).
        db::connectGuarded(&b, &QPushButton::clicked, &b, [&](bool) {
            throw db::Error("Desde un botón.");
        });
        // This plain connection is made after the guarded one. A count of 1 proves the exception
        // did not stop the later slots.
        QObject::connect(&b, &QPushButton::clicked, [&] { ++after; });
        b.click();
        QCOMPARE(rec_->errors.last(), QString("Desde un botón."));
        QCOMPARE(after, 1);   // the other slots still ran
    }

    void selectionFollowsItsRows()
    {
        // Dropping first lets the test run again on the same database; each later test rebuilds
        // its own table the same way.
        testdb::exec(p_, "DROP TABLE IF EXISTS sel; CREATE TABLE sel (id int PRIMARY KEY);"
                         "INSERT INTO sel VALUES (1), (2), (3), (4)");
        db::Connection c;
        toTestDatabase(c);
        db::Dataset ds(&c, "select * from sel order by id");
        db::DataSource src(&ds);
        db::DBGrid grid;
        grid.setDataSource(&src);
        grid.setMultiSelect(true);
        // The Fatal tester ends the run at the first breach of Qt's model contract during open,
        // sort or refresh.
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        ds.open();
        const db::Field &id = ds.fieldByName("id");
        // Maps each highlighted view row to its id through the dataset's view, which is what the
        // user sees as selected.
        auto shown = [&] {
            QList<int> ids;
            for (const QModelIndex &i : grid.selectionModel()->selectedRows())
                ids << ds.viewValue(i.row(), id).toInt();
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        // Walks the grid's stored bookmarks and reads each record's id. gotoBookmark moves the
        // current record, so calling this changes the dataset's position.
        auto chosen = [&] {
            QList<int> ids;
            for (db::Dataset::Bookmark b : grid.selectedRows()) {
                ds.gotoBookmark(b);
                ids << ds.value("id").toInt();
            }
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        // A click on the second row, a Ctrl+click on the fourth.
        grid.selectionModel()->select(grid.model()->index(1, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Rows 1 and 3 are view positions in ascending order, so the chosen ids are 2 and 4.
        grid.selectionModel()->select(grid.model()->index(3, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(chosen(), QList<int>({2, 4}));
        // A new order keeps the same rows selected, and shows them so.
        ds.setSort("id DESC");
        // After the descending sort the view reads 4, 3, 2, 1, so id 4 is at view row 0 and id 2
        // at row 2. The highlight must move with those records.
        QCOMPARE(shown(), QList<int>({2, 4}));
        QCOMPARE(chosen(), QList<int>({2, 4}));
        // Rows read again: what would be deleted is what is shown selected.
        testdb::exec(p_, "INSERT INTO sel VALUES (0)");
        // A row added behind the dataset's back appears only after refresh. The test only requires
        // the stored selection and the highlight to agree, not that ids 2 and 4 survive.
        ds.refresh();
        QCOMPARE(chosen(), shown());
    }

    void gridEditsTheStoredValue()
    {
        // Column types differ on purpose: numeric(19,4) keeps four decimals and float8 stores
        // 2.675 as is, while the display format rounds both to two decimals.
        testdb::exec(p_, "DROP TABLE IF EXISTS tarifa; CREATE TABLE tarifa (id int PRIMARY KEY, "
                         "importe numeric(19,4), tasa float8);"
                         "INSERT INTO tarifa VALUES (1, 12.3456, 0.125), (2, 7.5, 2.675)");
        db::Connection c;
        toTestDatabase(c);
        db::Dataset ds(&c, "select * from tarifa order by id");
        ds.define("importe").setDisplayFormat("0.00");
        ds.define("tasa").setDisplayFormat("0.00");
        db::DataSource src(&ds);
        db::DBGrid grid;
        grid.setDataSource(&src);
        grid.setEditing(true);
        ds.open();
        QAbstractItemModel *m = grid.model();
        // The display role uses the format, so 12.3456 is shown as 12.35.
        QCOMPARE(m->data(m->index(0, 1)).toString(), QString("12.35"));   // shown rounded
        // Opening a cell's editor and leaving it as it is changes nothing, on any row.
        for (int row : {1, 0})
            for (int col : {1, 2}) {
                // Every cell is written back with its own EditRole value. If that role gave the
                // rounded display text, the post would store 12.35 in place of 12.3456.
                const QModelIndex i = m->index(row, col);
                QVERIFY(m->setData(i, m->data(i, Qt::EditRole), Qt::EditRole));
            }
        // Post writes the edited record. The text read back shows full precision, and
        // numeric(19,4) pads 7.5 to 7.5000.
        ds.post();
        QCOMPARE(testdb::column(p_, "select importe::text || ' ' || tasa::text from tarifa order by id"),
                 QStringList({"12.3456 0.125", "7.5000 2.675"}));
    }

    // Every column of a grid holds its title and its widest value (dates, long titles, long
    // names), also after the rows change; a column given a width keeps it.
    void columnsHoldTitleAndWidestValue()
    {
        // The second row is built to widen every column: a null ci under a title longer than its
        // values, a long name, a large amount, and the one-letter title "A" over a boolean.
        testdb::exec(p_, "DROP TABLE IF EXISTS persona; CREATE TABLE persona (id int PRIMARY KEY, ci varchar(11), "
                         "nombre varchar(60), fecha date, importe numeric(12,2), activo boolean);"
                         "INSERT INTO persona VALUES (1, '8501', 'ana', '2023-12-15', 5, true),"
                         "(2, null, 'MARÍA DE LOS ÁNGELES WWWWWWWWWW', '2024-10-28', 88888888.88, false)");
        db::Connection c;
        toTestDatabase(c);
        db::Dataset ds(&c, "select * from persona order by id");
        ds.define("ci").setDisplayLabel("Carnet de Identidad");
        ds.define("importe").setDisplayFormat("0.00");
        ds.define("activo").setDisplayLabel("A");
        db::DataSource src(&ds);
        db::DBGrid grid;
        grid.setDataSource(&src);
        // The grid is sized and shown before open, so widths are fitted on a visible widget; an
        // empty result from testdb::clippedCells is the pass condition after each step.
        grid.resize(900, 300);
        grid.show();
        ds.open();
        QAbstractItemModel *m = grid.model();
        QCOMPARE(testdb::clippedCells(grid), QString());   // opened
        // The date column is not wider than its date needs.
        const int fecha = 3;
        // Column 3 is fecha (id, ci, nombre, fecha). Its date shows as day/month/year.
        QCOMPARE(m->data(m->index(0, fecha)).toString(), QString("15/12/2023"));
        // One pixel of slack over the cell's size hint is allowed; anything wider would mean the
        // column was not fitted to its date.
        QVERIFY(grid.columnWidth(fecha) <= grid.sizeHintForIndex(m->index(0, fecha)).width() + 1);

        // A longer name written from outside only reaches the grid through refresh, which must fit
        // the name column again.
        testdb::exec(p_, "UPDATE persona SET nombre = 'JOSÉ ANTONIO DE LA CARIDAD WWWWWWWWWWWWWWWW' WHERE id = 1");
        ds.refresh();
        QCOMPARE(testdb::clippedCells(grid), QString());   // refreshed
        // A bold title is wider than the plain one, so column 2 must widen to hold it.
        grid.setTitleBold(2, true);
        QCOMPARE(testdb::clippedCells(grid), QString());   // bold title
        ds.edit();
        QCOMPARE(testdb::clippedCells(grid), QString());   // still fitted in edit state
        ds.cancel();

        db::DBGrid fixed;
        fixed.setDataSource(&src);
        // A width given to addColumn is kept as given rather than fitted to the values.
        fixed.addColumn("nombre", "Nombre", 40);
        QCOMPARE(fixed.columnWidth(0), 40);
    }

    // The grid reads every row to fit its columns only when the rows are read or filtered anew, or
    // written together with the server's values taken (no reset); an edit, a post, a cancel, an insert,
    // a delete and a scroll follow the rows one by one (no reset of the grid's model), a sort shows the
    // rows again without measuring them, and each keeps the rows
    // shown, the current row, the selection and the widths right (the same as a grid fitted afresh).
    void widthsMeasuredWhenRowsAreRead_data()
    {
        // measures means the grid's count of full passes over all rows grew; resets means the
        // model emitted modelReset. Eight steps do neither, sort resets without measuring, a batch
        // send measures without a reset, and refresh, filter and reopen do both.
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("measures");
        QTest::addColumn<bool>("resets");
        for (const char *step : {"edit", "post", "cancel", "insert", "cancel insert", "post insert", "delete",
                                 "scroll"})
            QTest::newRow(step) << QString(step) << false << false;
        QTest::newRow("sort") << QString("sort") << false << true;
        QTest::newRow("batch send") << QString("batch send") << true << false;
        for (const char *step : {"refresh", "filter", "reopen"})
            QTest::newRow(step) << QString(step) << true << true;
    }

    void widthsMeasuredWhenRowsAreRead()
    {
        QFETCH(QString, step);
        QFETCH(bool, measures);
        QFETCH(bool, resets);
        testdb::exec(p_, "DROP TABLE IF EXISTS socio; CREATE TABLE socio (id int PRIMARY KEY, nombre varchar(60), "
                         "barrio varchar(20));"
                         "INSERT INTO socio VALUES (1, 'ana', 'Centro'), (2, 'BERTA MARÍA', 'Reparto Sur'),"
                         "(3, 'luis', 'Centro'), (4, 'JOSÉ ÁNGEL', 'Norte'), (5, 'eva', null)");
        db::Connection c;
        toTestDatabase(c);
        db::Dataset ds(&c, "select * from socio order by id");
        // The calculated field and its handler are set before open, so every row has zona when the
        // grid first measures.
        ds.addCalculated("zona");   // texts shared by the rows of one neighbourhood
        ds.onCalcFields = [](db::Dataset &d) {
            const QString barrio = d.value("barrio").toString();
            // Row 5 has a null barrio, so its zona is the long fixed text; other rows upper-case
            // their neighbourhood.
            d.setValue("zona", barrio.isEmpty() ? QString("SIN BARRIO ASIGNADO") : barrio.toUpper());
        };
        db::DataSource src(&ds);
        db::DBGrid grid;
        grid.setDataSource(&src);
        grid.setMultiSelect(true);
        grid.resize(700, 300);
        grid.show();
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        ds.open();
        for (int row : {1, 3})
            grid.selectionModel()->select(grid.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // recNo counts from 1, as navigatorHook shows, so the current record is id 3 at view row
        // 2. Rows 1 and 3 are selected.
        ds.setRecNo(3);
        // The count after open is the baseline; each step is judged only on whether it grew.
        const int before = grid.fullMeasures();
        QVERIFY(before > 0);
        // The spy is attached after open, so the reset from opening is not counted.
        QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);

        const QString wide = "MARÍA DE LA CARIDAD WWWWWWWWWWWW";
        // Shared by the edit, post, cancel and insert steps. An insert also sets id 9, because id
        // is the primary key.
        auto write = [&](bool insert) {
            insert ? ds.insert() : ds.edit();
            if (insert)
                ds.setValue("id", 9);
            ds.setValue("nombre", wide);
        };
        if (step == "edit")
            ds.edit();
        else if (step == "post" || step == "post insert") {
            write(step == "post insert");
            ds.post();
        } else if (step == "cancel") {
            write(false);
            ds.cancel();
        } else if (step == "insert")
            ds.insert();
        else if (step == "cancel insert") {
            ds.insert();
            ds.cancel();
        } else if (step == "delete")
            ds.deleteRecord();
        else if (step == "sort")
            ds.setSort("nombre DESC");
        else if (step == "batch send") {
            // The server gives the new row a value wider than the column.
            testdb::exec(p_, "ALTER TABLE socio ALTER barrio SET DEFAULT 'Reparto Las Américas'");
            // Under BatchOptimistic, post keeps the new row in the dataset and updateBatch sends
            // it. The comparison below shows the server's column default came back into the
            // record.
            ds.setLockType(db::Dataset::BatchOptimistic);
            ds.insert();
            ds.setValue("id", 9);
            ds.post();
            ds.updateBatch();
            QCOMPARE(ds.value("barrio").toString(), QString("Reparto Las Américas"));
        }
        else if (step == "scroll") {
            // Moves to both ends and back to the second record without changing any row.
            ds.last();
            ds.first();
            ds.next();
        } else if (step == "refresh") {
            // Row 5 gets a neighbourhood wider than any shown, so the refreshed grid must widen
            // that column.
            testdb::exec(p_, "UPDATE socio SET barrio = 'Reparto Las Américas' WHERE id = 5");
            ds.refresh();
        } else if (step == "filter") {
            ds.setFilter("id > 2");
            ds.setFiltered(true);
        } else if (step == "reopen") {
            ds.close();
            ds.open();
        }
        // Only whether the count grew is compared, not by how much.
        QCOMPARE(grid.fullMeasures() > before, measures);
        QCOMPARE(!reset.isEmpty(), resets);

        // The rows shown are the dataset's, in its order, with its current row.
        QAbstractItemModel *m = grid.model();
        // viewCount counts the rows left after filter and sort, which is what the model must show.
        QCOMPARE(m->rowCount(), ds.viewCount());
        const db::Field &nombre = ds.fieldByName("nombre");
        for (int row = 0; row < m->rowCount(); ++row)
            QCOMPARE(m->data(m->index(row, 1)).toString(), ds.viewText(row, nombre));
        QCOMPARE(grid.currentIndex().row(), ds.currentViewRow());
        // The rows shown selected are the ones chosen (a row deleted or read again is forgotten).
        QSet<int> shown, chosen;
        // Sets are compared because neither list promises an order; both are reduced to bookmarks.
        for (const QModelIndex &i : grid.selectionModel()->selectedRows())
            shown << ds.viewBookmark(i.row());
        for (db::Dataset::Bookmark b : grid.selectedRows())
            chosen << b;
        QCOMPARE(shown, chosen);
        // Widths: every value fits, as in a grid fitted now.
        QCOMPARE(testdb::clippedCells(grid), QString());
        // A grid fitted from scratch on the same source and size is the reference. Equal widths
        // prove the step's updates gave the same result as a full fit.
        db::DBGrid fresh;
        fresh.setDataSource(&src);
        fresh.resize(700, 300);
        fresh.show();
        for (int col = 0; col < m->columnCount(); ++col)
            QCOMPARE(grid.columnWidth(col), fresh.columnWidth(col));
        // Leaves the dataset in Browse after the edit and insert steps before the objects go out
        // of scope.
        if (ds.isEditing())
            ds.cancel();
    }

    // After every step, in read order, sorted and filtered: the grid's model keeps Qt's contract (its
    // tester stops the program otherwise), its rows are the dataset's, and the dataset's current
    // record, the grid's current row and its highlight name the same record; a view without rows
    // has none.
    void oneCurrentRecord_data()
    {
        // Three views times 23 steps give 69 rows, each named "view, step".
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("step");
        for (const char *view : {"as read", "sorted", "filtered"})
            for (const char *step : {"open", "filter", "unfilter", "sort", "sort desc", "insert", "append",
                                     "cancel insert", "post insert", "edit", "post", "cancel", "delete",
                                     "batch send", "batch cancel", "refresh", "requery while editing",
                                     "deleted by another, refresh", "post refused", "insert refused",
                                     "post on a lost connection", "hidden batch insert, unsorted",
                                     "hidden batch insert, sorted desc"})
                QTest::addRow("%s, %s", view, step) << QString(view) << QString(step);
    }
    void oneCurrentRecord()
    {
        QFETCH(QString, view);
        QFETCH(QString, step);
        // The CHECK makes the server refuse the name MAL, which is what the "post refused" step
        // relies on.
        testdb::exec(p_, "DROP TABLE IF EXISTS uno; CREATE TABLE uno (id int PRIMARY KEY, "
                         "nombre varchar(30) CHECK (nombre <> 'MAL'));"
                         "INSERT INTO uno VALUES (1, 'ANA'), (2, 'BETO'), (3, 'CARLOS'), (4, 'DORA'), (5, 'EVA'),"
                         "(6, 'FELIX')");
        db::Connection c;
        toTestDatabase(c);
        db::Dataset ds(&c, "select * from uno order by id");
        db::DataSource src(&ds);
        db::DBGrid grid;
        grid.setDataSource(&src);
        grid.setMultiSelect(true);
        grid.resize(400, 300);
        grid.show();
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        ds.open();
        // The clicked third row differs by view. As read it is id 3; sorted by name descending
        // (FELIX, EVA, DORA…) it is id 4; filtered without id 2 (1, 3, 4, 5, 6) it is id 4 too.
        if (view == "sorted")
            ds.setSort("nombre DESC");
        if (view == "filtered") {
            ds.setFilter("id <> 2");
            ds.setFiltered(true);
        }
        // The clerk clicks the third row.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(2, 1)).center());
        // The mouse click moves the dataset, not only the grid, so the dataset's current view row
        // becomes 2.
        QCOMPARE(ds.currentViewRow(), 2);
        const db::Field &id = ds.fieldByName("id"), &nombre = ds.fieldByName("nombre");
        // "current id / highlighted ids" as the dataset, the grid's rows and its current row see them.
        auto seen = [&] {
            // Returns "current id / highlighted ids", for example "4 / 4". On the first mismatch
            // in row count, shown text or current row, it returns a description of that mismatch
            // instead.
            QAbstractItemModel *m = grid.model();
            if (m->rowCount() != ds.viewCount())
                return QString("%1 rows shown of %2").arg(m->rowCount()).arg(ds.viewCount());
            for (int row = 0; row < m->rowCount(); ++row)
                if (m->data(m->index(row, 1)).toString() != ds.viewText(row, nombre))
                    return QString("row %1 shows %2").arg(row).arg(m->data(m->index(row, 1)).toString());
            const int r = ds.currentViewRow();
            if (grid.currentIndex().row() != r)
                return QString("grid on row %1, dataset on %2").arg(grid.currentIndex().row()).arg(r);
            // The bookmark check is skipped in Insert state; there the new record is compared only
            // by the id its view row shows.
            if (r >= 0 && ds.state() != db::Dataset::Insert && ds.viewBookmark(r) != ds.bookmark())
                return QString("row %1 is not the dataset's record").arg(r);
            QStringList sel;
            for (const QModelIndex &i : grid.selectionModel()->selectedRows())
                sel << ds.viewValue(i.row(), id).toString();
            return (r < 0 ? QString("-") : ds.viewValue(r, id).toString()) + " / " + sel.join(',');
        };
        // Passes only when exactly one row is highlighted and it is the dataset's current record.
        auto same = [&](const QString &was) { return was == QString("%1 / %1").arg(ds.value("id").toString()); };
        QVERIFY2(same(seen()), qPrintable(seen()));

        // The id is taken before the step, for the steps that hide, requery or delete that record.
        const QString current = ds.value("id").toString();
        auto write = [&](const QString &name) {
            ds.edit();
            ds.setValue("nombre", name);
        };
        // Posts a new record (id 9, ZOE) that stays pending under BatchOptimistic. The batch steps
        // then move to the prior record and delete it before sending or discarding both changes.
        auto batchInsert = [&] {
            ds.setLockType(db::Dataset::BatchOptimistic);
            ds.insert();
            ds.setValue("id", 9);
            ds.setValue("nombre", "ZOE");
            ds.post();
        };
        if (step == "open") {
            ds.close();
            ds.open();
        } else if (step == "filter") {
            // Hiding the current record forces the dataset onto another one, and the grid's row
            // and highlight must follow.
            ds.setFilter("id <> " + current);   // hides the current record
            ds.setFiltered(true);
        } else if (step == "unfilter")
            ds.setFiltered(false);
        else if (step == "sort")
            ds.setSort("nombre");
        else if (step == "sort desc")
            ds.setSort("nombre DESC");
        else if (step == "insert")
            ds.insert();
        else if (step == "append")
            ds.append();
        else if (step == "cancel insert") {
            ds.insert();
            ds.cancel();
        } else if (step == "post insert") {
            ds.insert();
            ds.setValue("id", 9);
            ds.setValue("nombre", "ZOE");
            ds.post();
            QCOMPARE(ds.value("id").toInt(), 9);   // the new record is current, wherever it shows
        } else if (step == "edit")
            write("OTTO");
        else if (step == "post") {
            write("OTTO");
            ds.post();
        } else if (step == "cancel") {
            write("OTTO");
            ds.cancel();
        } else if (step == "delete")
            ds.deleteRecord();
        else if (step == "batch send") {
            batchInsert();
            ds.prior();
            ds.deleteRecord();
            ds.updateBatch();
        } else if (step == "batch cancel") {
            batchInsert();
            ds.prior();
            ds.deleteRecord();
            ds.cancelBatch();
        } else if (step == "refresh") {
            // In the sorted view ZACARIAS lands first and ABEL last; as read, both come after the
            // six existing rows.
            testdb::exec(p_, "INSERT INTO uno VALUES (7, 'ABEL'), (8, 'ZACARIAS')");
            ds.refresh();
        } else if (step == "requery while editing") {
            // The server holds OTTO afterwards, so refresh writes the pending edit before reading
            // the rows again.
            write("OTTO");
            ds.refresh();
            QCOMPARE(testdb::value(p_, "select nombre from uno where id = " + current), QString("OTTO"));
        } else if (step == "deleted by another, refresh") {
            // Another session removes the current record, and the refresh must leave the dataset
            // on a record that still exists.
            testdb::exec(p_, "DELETE FROM uno WHERE id = " + current);
            ds.refresh();
        } else if (step == "post refused") {
            // The server refuses MAL and post throws db::Error. The record stays in Edit, and the
            // grid must still agree with it before the cancel.
            write("MAL");
            QVERIFY_THROWS_EXCEPTION(db::Error, ds.post());
            QVERIFY2(same(seen()), qPrintable(seen()));
            ds.cancel();
        } else if (step == "insert refused") {
            ds.insert();
            // Id 1 already exists, so the primary key refuses the insert. The dataset stays in
            // Insert with the grid and highlight unchanged.
            ds.setValue("id", 1);
            QVERIFY_THROWS_EXCEPTION(db::Error, ds.post());
            QCOMPARE(ds.state(), db::Dataset::Insert);
            QVERIFY2(same(seen()), qPrintable(seen()));
            ds.cancel();
        } else if (step == "post on a lost connection") {
            // The session ends right before the statement, inside the write's transaction.
            const QString pid = c.value("SELECT pg_backend_pid()");
            // beforeWrite runs inside the write's transaction. It ends this connection's server
            // session through testdb rather than c, then polls pg_stat_activity up to 200 times at
            // 10 ms until that pid is gone, so the statement meets a dead session.
            ds.beforeWrite = [&](db::Dataset &) {
                testdb::value(p_, "SELECT pg_terminate_backend(" + pid + ")");
                for (int i = 0; i < 200 && testdb::value(p_, "SELECT count(*) FROM pg_stat_activity WHERE pid = " +
                                                                 pid) != "0";
                     ++i)
                    QThread::msleep(10);
            };
            write("OTTO");
            QVERIFY_THROWS_EXCEPTION(db::Error, ds.post());
            QVERIFY2(same(seen()), qPrintable(seen()));
            ds.cancel();
        } else if (step.startsWith("hidden batch insert")) {
            // Filtered to show nothing, a record begun, written and posted by a new order: the filter
            // hides it whatever the order, and the view has no current row.
            ds.setLockType(db::Dataset::BatchOptimistic);
            // With the filter hiding every row, edit() on the empty view begins an insert, as the
            // state check shows.
            ds.setFilter("id < 0");
            ds.setFiltered(true);
            ds.edit();
            QCOMPARE(ds.state(), db::Dataset::Insert);
            ds.setValue("id", 9);
            ds.setValue("nombre", "ZOE");
            // An empty sort string gives the unsorted variant; either way the new record stays
            // hidden by the filter.
            ds.setSort(step.endsWith("desc") ? "nombre DESC" : "");
            QCOMPARE(ds.viewCount(), 0);
            QCOMPARE(ds.currentViewRow(), -1);
            QCOMPARE(seen(), QString("- / "));
            QVERIFY(ds.hasPendingChanges());
            // Returns early because the usual check expects the current id to be highlighted,
            // while here the view has no current row; the exact "- / " was checked instead.
            return;
        }
        // Every other step ends with the same check, then leaves Browse state behind.
        QVERIFY2(same(seen()), qPrintable(seen()));
        if (ds.isEditing())
            ds.cancel();
    }

    // Selecting rows leaves the column titles as they are drawn (no bold, clipped titles).
    void selectingRowsLeavesTitlesAlone()
    {
        db::Connection c;
        toTestDatabase(c);
        // The alias gives a title longer than its values, which is where a bold or clipped title
        // would show.
        db::Dataset ds(&c, "select id, nombre as \"Carnet de Identidad\" from lector order by id");
        db::DataSource src(&ds);
        db::DBGrid grid;
        grid.setDataSource(&src);
        grid.setMultiSelect(true);
        grid.resize(500, 200);
        grid.show();
        ds.open();
        // The header is grabbed only once the window is exposed, so both images are painted
        // headers; they must match pixel for pixel.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QImage before = grid.horizontalHeader()->grab().toImage();
        grid.selectRow(1);
        QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
        QCOMPARE(grid.horizontalHeader()->grab().toImage(), before);
    }

    // A flag box follows the row's "1"/"0"; only the user's click writes, into the record it puts
    // into edit; a read-only flag cannot be clicked.
    void checkBoxWritesItsFlag()
    {
        // Null is included to show that it reads as unchecked, like false.
        testdb::exec(p_, "DROP TABLE IF EXISTS ruta; CREATE TABLE ruta (idruta int PRIMARY KEY, procesado boolean);"
                         "INSERT INTO ruta VALUES (1, true), (2, false), (3, null)");
        db::Connection c;
        toTestDatabase(c);
        db::Dataset ds(&c, "select * from ruta order by idruta");
        db::DataSource src(&ds);
        db::DBCheckBox box("Procesada");
        box.bind(&src, "procesado");
        // Before open the box is bound but has no row, and it shows unchecked.
        QVERIFY(!box.isChecked());
        ds.open();
        QList<bool> shown;
        // Walking every row only reads the flag; the state check after it shows nothing was put
        // into edit.
        for (; !ds.eof(); ds.next())
            shown << box.isChecked();
        QCOMPARE(shown, QList<bool>({true, false, false}));
        QCOMPARE(ds.state(), db::Dataset::Browse);   // following the rows wrote nothing

        ds.first();
        // The first row was true. A click puts that record into Edit and sets the field to "0".
        box.click();
        QCOMPARE(ds.state(), db::Dataset::Edit);
        QCOMPARE(ds.fieldByName("procesado").asString(), QString("0"));
        ds.post();
        ds.next();
        // The second row was false, so the click makes it "1". The database then shows 0 and 1 for
        // ids 1 and 2, and the box stays checked.
        box.click();
        ds.post();
        QCOMPARE(testdb::column(p_, "select procesado::int::text from ruta where idruta < 3 order by idruta"),
                 QStringList({"0", "1"}));
        QVERIFY(box.isChecked());

        // Once the flag is read-only, moving to the third row leaves the box disabled, and nothing
        // is reported as an error.
        ds.fieldByName("procesado").setReadOnly(true);
        ds.next();
        QVERIFY(!box.isEnabled());
        QVERIFY(rec_->errors.isEmpty());
    }

    void navigatorHook()
    {
        db::Connection c;
        toTestDatabase(c);
        db::Dataset ds(&c, "select * from lector order by id");
        db::DataSource src(&ds);
        db::DBNavigator nav;
        nav.setDataSource(&src);
        ds.open();
        QList<db::DBNavigator::Button> seen;
        // beforeAction receives each button before its action runs; setting abort to true for
        // Delete keeps that record.
        nav.beforeAction = [&](db::DBNavigator::Button b, bool &abort) {
            seen << b;
            abort = b == db::DBNavigator::Delete;
        };
        nav.button(db::DBNavigator::Next)->click();
        // recNo counts from 1, so one Next from the first record gives 2.
        QCOMPARE(ds.recNo(), 2);
        nav.button(db::DBNavigator::Delete)->click();
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(seen, QList<db::DBNavigator::Button>({db::DBNavigator::Next, db::DBNavigator::Delete}));
        // The second record is already the last, so this Next reaches eof and disables the Next
        // button.
        nav.button(db::DBNavigator::Next)->click();   // past the last row
        QVERIFY(ds.eof());
        QVERIFY(!nav.button(db::DBNavigator::Next)->isEnabled());
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot. The moc
// include is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstDbWidgets)
#include "tst_dbwidgets.moc"
