// The record editor, the browse-and-select window and the filter dialog over a small catalog.

#include "fixture.h"
#include "fakeprompts.h"

#include "forms/tfrmbaseedita.h"
#include "forms/tfrmbasemostrar.h"
#include "forms/tfrmfiltro.h"
#include "platform/db/dbwidgets.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A minimal editor over the catalog, built on TfrmBaseEdita, with three widgets bound to the
// nombre, fecha_emision and activo fields, laid out in that order; the focus test relies on that
// order.
class EdCatalogo : public forms::TfrmBaseEdita
{
public:
    explicit EdCatalogo(db::Dataset *ds)
    {
        // The dataset goes into the form's data source before the widgets are created, so each
        // bound widget is built against a source that already carries it.
        DataSource1->setDataset(ds);
        auto *lay = new QVBoxLayout(FirstControl);
        edNombre = new db::DBEdit(DataSource1, QStringLiteral("nombre"), FirstControl);
        edFecha = new db::DBEdit(DataSource1, QStringLiteral("fecha_emision"), FirstControl);
        combo = new db::DBComboBox(FirstControl);
        // The items are the two values the combo can write into activo; they are added before bind
        // so the choices exist when the field is bound.
        combo->addItems({QStringLiteral("1"), QStringLiteral("0")});
        combo->bind(DataSource1, QStringLiteral("activo"));
        lay->addWidget(edNombre);
        lay->addWidget(edFecha);
        lay->addWidget(combo);
        // edFecha gets the form's date handling, which editorProposesDates drives through
        // AlEntrarFecha and AlSalirFecha.
        bindDateEdit(edFecha);
    }
    // Public so the tests can type into, focus and click the bound widgets directly.
    db::DBEdit *edNombre, *edFecha;
    db::DBComboBox *combo;
};

// Collects nombre for each row of the dataset's current view, in view order, so sort and filter
// results can be compared as plain lists; rows hidden by a filter are not included.
QStringList names(db::Dataset &ds)
{
    QStringList out;
    const db::Field &f = ds.fieldByName(QStringLiteral("nombre"));
    for (int r = 0; r < ds.viewCount(); ++r)
        out << ds.viewValue(r, f).toString();
    return out;
}

} // namespace

// Each test gets a freshly built catalog and a new dataset over it, while the connection lives for
// the whole run.
class TstBrowse : public QObject
{
    Q_OBJECT

    testdb::Params p_;
    // Opened once in initTestCase and shared by every dataset the tests create.
    std::unique_ptr<db::Connection> conn_;
    // Rebuilt in init and destroyed in cleanup, so no test sees another's sort, filter or state.
    std::unique_ptr<db::Dataset> ds_;

    // Counts rows straight from the database rather than through the dataset, so it shows what was
    // really posted; the where text is appended as given, and "true" counts the whole table.
    int rows(const QString &where = QStringLiteral("true"))
    {
        return testdb::value(p_, QStringLiteral("select count(*) from catalogo where ") + where).toInt();
    }

private slots:
    void initTestCase()
    {
        // The connection is opened on this suite's own database.
        p_ = testdb::fresh(QStringLiteral("tst_forms_browse"));
        conn_ = fixture::connect(p_);
    }

    void init()
    {
        // uso, created by failedBatchDeleteLeavesNothingPending, references catalogo, so it is
        // dropped before the catalog is rebuilt.
        testdb::exec(p_, QStringLiteral("drop table if exists uso"));
        // As the assertions below show, the catalog holds five rows: 1 Alfa, 2 Beta, 3 O'Neil, 4
        // Omega and 5 Betania, and id 4 has no fecha_emision.
        fixture::createCatalog(p_);
        // Ordering by id makes grid row r hold id r+1, so selecting rows 1 and 3 means ids 2 and
        // 4.
        ds_ = std::make_unique<db::Dataset>(conn_.get(), QStringLiteral("select * from catalogo order by id"));
        ds_->open();
    }

    void cleanup()
    {
        ds_.reset();
        // IndiceOrden and ValorSeleccionado are static, so they outlive each window; resetting
        // them keeps one test's sort choice and selected value out of the next.
        forms::TfrmBaseMostrar::IndiceOrden = 0;
        forms::TfrmBaseMostrar::ValorSeleccionado.clear();
    }

    // ---- Record editor ----

    void editorInsertStartsNextRecord()
    {
        fixture::Recorder rec;
        EdCatalogo ed(ds_.get());
        ed.show();
        // In browse state there is nothing to post, so the click is a no-op.
        ed.BitBtn1Click();   // browse state: nothing, stays open
        QVERIFY(ed.isVisible());
        QCOMPARE(ds_->state(), db::Dataset::Browse);

        // Append puts the dataset in Insert; the name is then typed into the bound edit instead of
        // set on the dataset.
        ds_->append();
        ed.edNombre->setFocus();
        QTest::keyClicks(ed.edNombre, QStringLiteral("Zeta"));
        // Posting in insert state commits Zeta and appends a fresh record instead of closing.
        ed.BitBtn1Click();
        QVERIFY(rec.errors.isEmpty());
        QCOMPARE(rows(QStringLiteral("nombre = 'Zeta'")), 1);
        QCOMPARE(ds_->state(), db::Dataset::Insert);   // the next record is under way
        QVERIFY(ed.isVisible());
        ed.BitBtn2Click();                            // closing drops the empty record
        QVERIFY(!ed.isVisible());
        QCOMPARE(ds_->state(), db::Dataset::Browse);
        // Six in both the table and the dataset: the five seeded rows plus Zeta, and not the
        // dropped empty record.
        QCOMPARE(rows(), 6);
        QCOMPARE(ds_->recordCount(), 6);
    }

    void editorEditPostsAndCloses()
    {
        fixture::Recorder rec;
        EdCatalogo ed(ds_.get());
        QVERIFY(ds_->locate(QStringLiteral("id"), 2));
        // In edit state, unlike insert, posting closes the editor instead of starting another
        // record.
        ds_->edit();
        ed.show();
        // The change is set on the dataset directly, bypassing the bound widgets.
        ds_->setValue(QStringLiteral("nombre"), QStringLiteral("Beta 2"));
        ed.BitBtn1Click();
        QVERIFY(!ed.isVisible());
        QCOMPARE(ds_->state(), db::Dataset::Browse);
        QCOMPARE(testdb::value(p_, "select nombre from catalogo where id = 2"), QStringLiteral("Beta 2"));
    }

    void editorEscCancelsPendingEdit()
    {
        fixture::Recorder rec;
        EdCatalogo ed(ds_.get());
        QVERIFY(ds_->locate(QStringLiteral("id"), 1));
        ds_->edit();
        ed.show();
        ds_->setValue(QStringLiteral("nombre"), QStringLiteral("Cambiado"));
        // Esc in an open drop-down only closes the list.
        ed.combo->showPopup();
        QTest::keyClick(ed.combo, Qt::Key_Escape);
        // The popup is closed explicitly so the next Esc reaches a closed combo, whatever the
        // style did with the first.
        ed.combo->hidePopup();
        QVERIFY(ed.isVisible());
        // Esc in a plain edit closes the editor and cancels the edit; this is checked in both the
        // dataset buffer and the table.
        QTest::keyClick(ed.edNombre, Qt::Key_Escape);
        QVERIFY(!ed.isVisible());
        QCOMPARE(ds_->state(), db::Dataset::Browse);
        QCOMPARE(ds_->value(QStringLiteral("nombre")).toString(), QStringLiteral("Alfa"));
        QCOMPARE(testdb::value(p_, "select nombre from catalogo where id = 1"), QStringLiteral("Alfa"));
    }

    void editorEnterAndArrowsMoveFocus()
    {
        fixture::Recorder rec;
        EdCatalogo ed(ds_.get());
        ed.show();
        ed.activateWindow();
        // The focus assertions need the window active; QTRY_COMPARE polls because focus moves
        // arrive through the event loop.
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ed.edNombre));   // first control
        // Return moves focus to the next control, as Tab would.
        QTest::keyClick(ed.edNombre, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ed.edFecha));
        // Down also moves forward in an edit.
        QTest::keyClick(ed.edFecha, Qt::Key_Down);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ed.combo));
        QTest::keyClick(ed.combo, Qt::Key_Up);       // a combo box keeps Up and Down
        // A short wait lets a wrong focus move show up before asserting that none happened.
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ed.combo));
        // Return on the last control moves on to the post button.
        QTest::keyClick(ed.combo, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ed.BitBtn1));
        ed.reject();
    }

    void editorProposesDates()
    {
        fixture::Recorder rec;
        EdCatalogo ed(ds_.get());
        ed.show();
        ds_->append();
        // On a new record with an empty date, entering the date field proposes today.
        ed.AlEntrarFecha(ed.edFecha);
        QCOMPARE(ds_->fieldByName("fecha_emision").asDate(), QDate::currentDate());
        ds_->setValue(QStringLiteral("fecha_emision"), QDate(2024, 5, 17));
        // Leaving the field records 2024-05-17 as the date to propose for the next new record.
        ed.AlSalirFecha(ed.edFecha);
        ds_->setValue(QStringLiteral("nombre"), QStringLiteral("Nuevo"));
        ed.BitBtn1Click();
        ed.AlEntrarFecha(ed.edFecha);   // the next record gets the last date left
        QCOMPARE(ds_->fieldByName("fecha_emision").asDate(), QDate(2024, 5, 17));
        // Closing drops the fresh record that the post started.
        ed.BitBtn2Click();
        // In edit state nothing is proposed.
        QVERIFY(ds_->locate(QStringLiteral("id"), 4));
        ds_->edit();
        // Id 4's date is null and stays null: nothing is proposed outside insert state.
        ed.AlEntrarFecha(ed.edFecha);
        QVERIFY(ds_->fieldByName("fecha_emision").isNull());
        // Cancel leaves the dataset in browse for cleanup.
        ds_->cancel();
    }

    // ---- Browse window ----

    void sortListAndTitleClicks()
    {
        fixture::Recorder rec;
        forms::TfrmBaseMostrar w;
        // LlenarGrid binds the grid to the dataset and fills the sort list cbxIndex.
        w.LlenarGrid(ds_.get());
        w.show();
        QStringList titles;
        for (int i = 0; i < w.cbxIndex->count(); ++i)
            titles << w.cbxIndex->itemText(i);
        // The sort list holds every field except fecha_emision.
        QCOMPARE(titles, (QStringList{"id", "nombre", "importe", "activo", "cantidad"}));   // no date
        // Filling the grid makes the first entry, id, the index field.
        QCOMPARE(ds_->indexFieldNames(), QStringLiteral("id"));
        // The sorted column, column 0 here, is painted with the palette's tooltip base color.
        QCOMPARE(w.colorColumna(0), QApplication::palette().color(QPalette::ToolTipBase));

        // nombre is grid column 1 and sort list entry 1.
        const int colNombre = 1;
        // The first click on a column sorts it descending and moves both IndiceOrden and the combo
        // to it, so Alfa ends up last.
        w.tituloClic(colNombre);
        QCOMPARE(forms::TfrmBaseMostrar::IndiceOrden, 1);
        QCOMPARE(w.cbxIndex->currentIndex(), 1);
        QCOMPARE(ds_->sort(), QStringLiteral("nombre DESC"));
        QCOMPARE(names(*ds_).last(), QStringLiteral("Alfa"));
        // The highlight moves off column 0.
        QVERIFY(w.colorColumna(0) != w.colorColumna(1));
        // Clicking the same title again toggles the direction.
        w.tituloClic(colNombre);
        QCOMPARE(ds_->sort(), QStringLiteral("nombre ASC"));
        QCOMPARE(names(*ds_).first(), QStringLiteral("Alfa"));
        w.tituloClic(colNombre);
        QCOMPARE(ds_->sort(), QStringLiteral("nombre DESC"));
        // A column drag leaves the order alone.
        w.DBGrid1->horizontalHeader()->moveSection(3, 4);
        // Without the drag this click would flip the sort to ASC, as the second click did; after
        // moveSection the sort stays DESC.
        w.tituloClic(colNombre);
        QCOMPARE(ds_->sort(), QStringLiteral("nombre DESC"));
        w.reject();
    }

    void partialSearchAndFilterBySelection()
    {
        fixture::Recorder rec;
        forms::TfrmBaseMostrar w;
        w.LlenarGrid(ds_.get());
        w.show();
        // Filter by selection starts disabled because no search has been made.
        QVERIFY(!w.btnFiltroSelect->isEnabled());
        // Choosing nombre in the list and ordering by it makes the search box search nombre.
        w.cbxIndex->setCurrentIndex(1);
        w.OrdenaColumna(0, 1);
        // The search is incremental on a prefix: "Be" finds Beta, id 2, ahead of Betania, and
        // "Betan" moves on to Betania, id 5.
        w.edtSearch->setText(QStringLiteral("Be"));
        QCOMPARE(ds_->value("id").toInt(), 2);
        w.edtSearch->setText(QStringLiteral("Beta"));
        QCOMPARE(ds_->value("id").toInt(), 2);
        w.edtSearch->setText(QStringLiteral("Betan"));
        QCOMPARE(ds_->value("id").toInt(), 5);
        w.edtSearch->setText(QStringLiteral("beta"));   // case-sensitive: no match, the row stays
        QCOMPARE(ds_->value("id").toInt(), 5);
        // ValorSeleccionado holds the located row's full value, not the typed text.
        QCOMPARE(forms::TfrmBaseMostrar::ValorSeleccionado, QStringLiteral("Betania"));

        w.edtSearch->setText(QStringLiteral("O'"));
        QCOMPARE(forms::TfrmBaseMostrar::ValorSeleccionado, QStringLiteral("O'Neil"));
        QCOMPARE(w.campoBusqueda(), QStringLiteral("nombre"));
        QVERIFY(w.btnFiltroSelect->isEnabled());
        // The filter is built from the selected value, with its apostrophe doubled inside the
        // quotes.
        w.btnFiltroSelectClick();
        QVERIFY(rec.errors.isEmpty());
        QVERIFY(ds_->isFiltered());
        QCOMPARE(ds_->filter(), QStringLiteral("nombre = 'O''Neil'"));
        QCOMPARE(names(*ds_), QStringList{"O'Neil"});
        // The filter toggle button follows the dataset's filtered state.
        QVERIFY(w.btnFiltra->isChecked());

        // A second filter by selection narrows with " and ".
        w.cbxIndex->setCurrentIndex(2);
        w.OrdenaColumna(1, 2);
        // The prefix is matched against the number's text, so "5.7" finds 5.75.
        w.edtSearch->setText(QStringLiteral("5.7"));
        QCOMPARE(forms::TfrmBaseMostrar::ValorSeleccionado, QStringLiteral("5.75"));
        w.btnFiltroSelectClick();
        // The numeric value goes in unquoted; only O'Neil has importe 5.75, which leaves one row.
        QCOMPARE(ds_->filter(), QStringLiteral("nombre = 'O''Neil' and importe = 5.75"));
        QCOMPARE(ds_->recordCount(), 1);

        // Ctrl+F switches the filter off and on again.
        w.DBGrid1->setFocus();
        // Ctrl+F toggles Filtered but keeps the filter text, so the second press brings the same
        // filter back.
        QTest::keyClick(w.DBGrid1, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!ds_->isFiltered());
        QCOMPARE(ds_->recordCount(), 5);
        QTest::keyClick(w.DBGrid1, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(ds_->isFiltered());

        w.reject();   // closing drops the filter
        QVERIFY(!ds_->isFiltered());
        // Unlike Ctrl+F, closing also clears the filter text.
        QVERIFY(ds_->filter().isEmpty());
        QCOMPARE(ds_->recordCount(), 5);
    }

    void filterBySelectionWithoutSearchChangesNothing()
    {
        fixture::Recorder rec;
        forms::TfrmBaseMostrar w;
        w.LlenarGrid(ds_.get());
        // The filter is set after LlenarGrid and before show, so the window opens already
        // filtered.
        ds_->setFilter(QStringLiteral("cantidad > 3"));
        ds_->setFiltered(true);
        w.show();
        w.DBGrid1->setFocus();
        // Ctrl+S is filter by selection; with no search made it reports one error and leaves the
        // filter unchanged.
        QTest::keyClick(w.DBGrid1, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(rec.errors.size(), 1);   // no field was located
        QVERIFY(ds_->isFiltered());
        QCOMPARE(ds_->filter(), QStringLiteral("cantidad > 3"));
        // Four rows have cantidad above 3.
        QCOMPARE(ds_->recordCount(), 4);
        // The failed attempt does not leave the dataset's controls disabled.
        QVERIFY(!ds_->controlsDisabled());
        w.reject();
    }

    void pickReturnsFirstField()
    {
        fixture::Recorder rec;
        QLineEdit target;
        target.setText(QStringLiteral("sin cambio"));
        {
            forms::TfrmBaseMostrar w;
            // Mostrar does not return until the window closes, so the actions are queued to run
            // from its event loop.
            QTimer::singleShot(0, &w, [&] {
                QVERIFY(w.btnSeleccionar->isVisible());
                QVERIFY(ds_->locate(QStringLiteral("nombre"), QStringLiteral("Omega")));
                // Selecting closes the window and writes the current row's first field, id, into
                // the target: "4" for Omega.
                w.btnSeleccionarClick();
            });
            forms::TfrmBaseMostrar::Mostrar(&w, nullptr, ds_.get(), QStringLiteral("Directivos de la Entidad"), &target, 0);
            QCOMPARE(w.windowTitle(), QStringLiteral("Directivos de la Entidad"));
            QCOMPARE(w.edTitulo->text(), QStringLiteral("Directivos de la Entidad"));
        }
        QCOMPARE(target.text(), QStringLiteral("4"));
        {
            forms::TfrmBaseMostrar w;   // closed with "&Cerrar": the target keeps its text
            QTimer::singleShot(0, &w, [&] { w.BitBtn1->click(); });
            // The target is reset after the timer is queued and before Mostrar runs it.
            target.setText(QStringLiteral("sin cambio"));
            forms::TfrmBaseMostrar::Mostrar(&w, nullptr, ds_.get(), QStringLiteral("Lectores Cobradores"), &target, 0);
        }
        QCOMPARE(target.text(), QStringLiteral("sin cambio"));
    }

    void insertThroughEditorAndInGrid()
    {
        fixture::Recorder rec;
        int inserts = 0;
        // The hook counts inserts only while it is in scope.
        const forms::TfrmBaseMostrar::ScopedInsertHook hook([&] { ++inserts; });
        EdCatalogo ed(ds_.get());
        forms::TfrmBaseMostrar w;
        // Fatal mode makes any model inconsistency during the insert and edit below abort the
        // test.
        QAbstractItemModelTester tester(w.DBGrid1->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // With an editor set, the navigator's insert opens it instead of editing in the grid.
        w.FormaEdicion = &ed;
        w.LlenarGrid(ds_.get());
        w.show();
        // Queued on the editor so it runs while the navigator's insert has the editor open.
        QTimer::singleShot(0, &ed, [&] {
            ds_->setValue(QStringLiteral("nombre"), QStringLiteral("Desde editor"));
            ed.BitBtn1Click();   // posts, starts the next one
            ed.BitBtn2Click();   // closes, dropping it
        });
        w.NavigatorClick(forms::TfrmBaseMostrar::Accion::Insertar);
        QCOMPARE(inserts, 1);
        QCOMPARE(rows(QStringLiteral("nombre = 'Desde editor'")), 1);
        QCOMPARE(ds_->state(), db::Dataset::Browse);

        // Without an editor the grid edits; Ctrl+Enter gives row selection back.
        w.FormaEdicion = nullptr;
        // Without an editor, Editar puts the grid into in-place editing with single-cell
        // selection.
        w.NavigatorClick(forms::TfrmBaseMostrar::Accion::Editar);
        QVERIFY(w.DBGrid1->isEditing());
        QCOMPARE(w.DBGrid1->selectionBehavior(), QAbstractItemView::SelectItems);
        // The dataset edit is cancelled first, so Ctrl+Return has no change to carry.
        ds_->cancel();
        w.DBGrid1->setFocus();
        // Ctrl+Return leaves in-place editing and restores row selection.
        QTest::keyClick(w.DBGrid1, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!w.DBGrid1->isEditing());
        QCOMPARE(w.DBGrid1->selectionBehavior(), QAbstractItemView::SelectRows);
        w.reject();
    }

    void closeWithPendingChangesAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Si cancela") << true << "Alfa";
        // Answering No to abandoning the changes posts them, so the table holds Pendiente; the
        // window closes in both rows.
        QTest::newRow("No confirma") << false << "Pendiente";
    }
    void closeWithPendingChangesAsks()
    {
        QFETCH(bool, yes);
        QFETCH(QString, stored);
        fixture::Recorder rec;
        // This is the reply the recorder gives to the closing question.
        rec.answer = yes;
        forms::TfrmBaseMostrar w;
        w.LlenarGrid(ds_.get());
        w.show();
        QVERIFY(ds_->locate(QStringLiteral("id"), 1));
        ds_->edit();
        ds_->setValue(QStringLiteral("nombre"), QStringLiteral("Pendiente"));
        w.reject();
        QCOMPARE(rec.asked, QStringList{"¿Desea abandonar los cambios que están aún por confirmar?"});
        QVERIFY(!w.isVisible());
        QCOMPARE(testdb::value(p_, "select nombre from catalogo where id = 1"), stored);
    }

    void deleteSelectedRows()
    {
        fixture::Recorder rec;
        forms::TfrmBaseMostrar w;
        w.LlenarGrid(ds_.get());
        w.show();
        // The first deletion is refused at the question, so all five rows stay.
        rec.answer = false;
        w.NavigatorClick(forms::TfrmBaseMostrar::Accion::Eliminar);
        QCOMPARE(rec.asked, QStringList{"¿Desea eliminar el o los artículos seleccionados?"});
        QCOMPARE(rows(), 5);
        rec.answer = true;
        auto *sel = w.DBGrid1->selectionModel();
        sel->clearSelection();
        // Grid rows 1 and 3 are ids 2 and 4.
        for (int r : {1, 3})
            sel->select(w.DBGrid1->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.NavigatorClick(forms::TfrmBaseMostrar::Accion::Eliminar);
        QVERIFY(rec.errors.isEmpty());
        // Ids 2 and 4 are gone.
        QCOMPARE(testdb::column(p_, "select id from catalogo order by id"), (QStringList{"1", "3", "5"}));
        w.reject();
    }

    // A failed multi-row delete in batch mode leaves nothing pending for a later apply.
    void failedBatchDeleteLeavesNothingPending()
    {
        testdb::FakePrompts fake;
        // For the guard's lifetime, prompts go to the fake, which records the question.
        sys::ScopedPrompts guard(fake);
        // The uso row references id 4, so deleting id 4 fails on the foreign key.
        testdb::exec(p_, "create table uso (id int references catalogo (id)); insert into uso values (4)");
        ds_->close();
        // The dataset is closed around the lock type change and reopened in batch mode.
        ds_->setLockType(db::Dataset::BatchOptimistic);
        ds_->open();
        forms::TfrmBaseMostrar w;
        w.LlenarGrid(ds_.get());
        w.show();
        auto *sel = w.DBGrid1->selectionModel();
        sel->clearSelection();
        // Id 2 could be deleted, but id 4 is referenced by uso.
        for (int r : {1, 3})
            sel->select(w.DBGrid1->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY_THROWS_EXCEPTION(db::Error, w.NavigatorClick(forms::TfrmBaseMostrar::Accion::Eliminar));
        QCOMPARE(fake.questions, QStringList{"¿Desea eliminar el o los artículos seleccionados?"});
        // Not even id 2's delete stays pending, so the dataset shows five rows again and the batch
        // update below writes nothing.
        QVERIFY(!ds_->hasPendingChanges());
        QCOMPARE(ds_->recordCount(), 5);
        ds_->updateBatch();
        QCOMPARE(rows(), 5);
        w.reject();
    }

    // "&Seleccionar" shows only when a pick target was given.
    void selectButtonOnlyInPickMode()
    {
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        QLineEdit target;
        // The second null run checks that nothing from the pick-mode run carries over to a new
        // window.
        for (QLineEdit *t : {static_cast<QLineEdit *>(nullptr), &target, static_cast<QLineEdit *>(nullptr)}) {
            forms::TfrmBaseMostrar w;
            // The flag starts as the opposite of the expected value, so the check fails if the
            // timer never ran.
            bool visible = !t;
            QTimer::singleShot(0, &w, [&] {
                visible = w.btnSeleccionar->isVisible();
                w.BitBtn1->click();
            });
            forms::TfrmBaseMostrar::Mostrar(&w, nullptr, ds_.get(), QStringLiteral("Rutas de la Oficina"), t, 0);
            QCOMPARE(visible, t != nullptr);
        }
    }

    // A filter that the rows read again make fail is switched off with its message; the filter
    // button comes up with it.
    void filterFailingOnRefreshIsDropped()
    {
        forms::TfrmBaseMostrar w;
        w.LlenarGrid(ds_.get());
        // Every seeded id is above 0, so the filter passes all rows at first; once a row has id 0,
        // the right side, which multiplies a text field, is reached and fails.
        ds_->setFilter(QStringLiteral("id > 0 or nombre * 1 = 0"));
        ds_->setFiltered(true);
        w.show();
        QVERIFY(w.btnFiltra->isChecked());
        // The change is made in the database behind the dataset, so only the refresh below sees
        // it.
        testdb::exec(p_, "update catalogo set id = 0 where id = 1");
        try {
            w.DBNav->click(db::DBNavigator::Refresh);
            QFAIL("the failing filter was not reported");
        } catch (const db::Error &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Filtro incorrecto")), qPrintable(e.message()));
        }
        QVERIFY(!ds_->isFiltered());
        QVERIFY(!w.btnFiltra->isChecked());
        // With the filter dropped, the grid shows all five rows.
        QCOMPARE(w.DBGrid1->model()->rowCount(), 5);
        w.reject();
    }

    // ---- Filter dialog ----

    // A filter that fails on the rows is refused and the one in force before stays.
    void filterDialogKeepsThePreviousFilterOnFailure()
    {
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        forms::TfrmFiltro f;
        f.setDataset(ds_.get());
        f.show();
        // Memo1 holds the filter text, and btnAplicaFilClick applies it to the dataset.
        f.Memo1->setPlainText(QStringLiteral("cantidad > 3"));
        f.btnAplicaFilClick();
        QCOMPARE(ds_->recordCount(), 4);
        // Comparing a date with text fails on the rows, so this filter is refused.
        f.Memo1->setPlainText(QStringLiteral("fecha_emision = nombre"));
        f.btnAplicaFilClick();
        QCOMPARE(fake.messages, QStringList{"Filtro incorrecto."});
        QVERIFY(ds_->isFiltered());
        QCOMPARE(ds_->filter(), QStringLiteral("cantidad > 3"));
        QCOMPARE(ds_->recordCount(), 4);
        // Only the accepted filter entered the history.
        QCOMPARE(f.historial().count(), 1);
        QCOMPARE(f.Memo1->toPlainText(), QStringLiteral("fecha_emision = nombre"));   // kept to be corrected
        // A refresh keeps the earlier filter in force.
        ds_->refresh();
        QCOMPARE(ds_->recordCount(), 4);

        // Unquoted dates are dates.
        f.Memo1->setPlainText(QStringLiteral("fecha_emision >= 01/02/2024"));
        f.btnAplicaFilClick();
        QCOMPARE(names(*ds_), (QStringList{"Beta", "O'Neil"}));
        f.reject();
    }


    void filterDialogBuildsQuotedValues()
    {
        fixture::Recorder rec;
        forms::TfrmFiltro f;
        ds_->setFilter(QStringLiteral("cantidad > 2"));
        ds_->setFiltered(true);
        f.setDataset(ds_.get());
        f.show();
        // The filter in force when the dataset was given is kept as the initial filter.
        QCOMPARE(f.filtroInicial(), QStringLiteral("cantidad > 2"));
        // The field list has all six fields, the date included, unlike the sort list's five.
        QCOMPARE(int(f.camposFiltro().size()), 6);
        // Clearing empties the text and disables the clear button until there is text again.
        f.btnLimpiarClick();
        QVERIFY(f.Memo1->toPlainText().isEmpty());
        QVERIFY(!f.btnLimpiar->isEnabled());
        // The value added comes from the current record, here id 3, O'Neil.
        QVERIFY(ds_->locate(QStringLiteral("id"), 3));
        f.LBCamposClick(1);                         // nombre
        // The operator index is looked up by its text instead of a fixed position.
        f.LBOperadoresClick(forms::TfrmFiltro::operadores().indexOf(QStringLiteral("=")));
        // Each added condition is appended as " field operator value", with a leading space.
        f.btnAgregarClick();
        // Text values are quoted, with the apostrophe doubled.
        QCOMPARE(f.valorActual(), QStringLiteral("'O''Neil'"));
        QCOMPARE(f.Memo1->toPlainText(), QStringLiteral(" nombre = 'O''Neil'"));
        QVERIFY(f.btnLimpiar->isEnabled());
        f.btnAplicaFilClick();
        QVERIFY(rec.informed.isEmpty());
        QCOMPARE(names(*ds_), QStringList{"O'Neil"});

        // A numeric value goes in unquoted, typed through the search box with completion.
        f.btnLimpiarClick();
        // The current record is still O'Neil, whose importe is 5.75.
        f.LBCamposClick(3);                         // importe
        f.LBOperadoresClick(forms::TfrmFiltro::operadores().indexOf(QStringLiteral(">=")));
        f.btnAgregarClick();
        QCOMPARE(f.Memo1->toPlainText(), QStringLiteral(" importe >= 5.75"));

        // Removing the filter switches it off on the dataset.
        f.btnQuitaFilClick();
        f.LBCamposClick(1);
        f.Edit1->setFocus();
        // Typing "Om" completes to Omega and selects the completed part, so the next keystroke
        // would replace it.
        QTest::keyClicks(f.Edit1, QStringLiteral("Om"));
        QCOMPARE(f.Edit1->text(), QStringLiteral("Omega"));
        QCOMPARE(f.Edit1->selectedText(), QStringLiteral("ega"));
        QCOMPARE(f.valorActual(), QStringLiteral("'Omega'"));
        f.reject();
    }

    void filterDialogHistory()
    {
        fixture::Recorder rec;
        forms::TfrmFiltro f;
        f.setDataset(ds_.get());
        f.show();
        auto apply = [&](const QString &t) {
            f.Memo1->setPlainText(t);
            f.btnAplicaFilClick();
        };
        apply(QStringLiteral("cantidad > 3"));
        apply(QStringLiteral("cantidad > 5"));
        apply(QStringLiteral("nombre = "));   // refused: no history entry
        QCOMPARE(rec.informed, QStringList{"Filtro incorrecto."});
        // The refused filter added no history entry.
        QCOMPARE(f.historial().count(), 2);
        QVERIFY(f.btnFilAnt->isEnabled());
        // At the newest entry there is nothing to step forward to.
        QVERIFY(!f.btnFilSig->isEnabled());

        f.btnFilAntClick();   // re-applies the last one applied
        QCOMPARE(f.Memo1->toPlainText(), QStringLiteral("cantidad > 5"));
        QCOMPARE(ds_->recordCount(), 2);
        QVERIFY(!f.btnFilSig->isEnabled());   // nothing applied after it
        // Called directly while disabled, it leaves both the text and the filter unchanged.
        f.btnFilSigClick();
        QCOMPARE(f.Memo1->toPlainText(), QStringLiteral("cantidad > 5"));
        QCOMPARE(ds_->filter(), QStringLiteral("cantidad > 5"));
        // Stepping back reaches "cantidad > 3" and four rows; at the oldest entry, back is
        // disabled and forward enabled.
        f.btnFilAntClick();
        QCOMPARE(ds_->recordCount(), 4);
        QVERIFY(!f.btnFilAnt->isEnabled());
        QVERIFY(f.btnFilSig->isEnabled());
        f.btnFilSigClick();
        QCOMPARE(ds_->recordCount(), 2);
        QVERIFY(!f.btnFilSig->isEnabled());

        // Removing the filter switches it off but keeps its text on the dataset.
        f.btnQuitaFilClick();
        QVERIFY(!ds_->isFiltered());
        QCOMPARE(ds_->filter(), QStringLiteral("cantidad > 5"));
        f.Button6Click();   // back to the dataset's filter when the dialog opened: none
        QVERIFY(f.Memo1->toPlainText().isEmpty());
        QCOMPARE(ds_->recordCount(), 5);
        f.reject();
    }

    void filterFilesSaveAndLoad()
    {
        fixture::Recorder rec;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("caros.flt"));
        // The chosen name has no extension; the file is written at the name with ".flt" added.
        QString chosen = dir.filePath(QStringLiteral("caros"));
        // The recorder answers the file dialog with whatever chosen holds at that moment.
        rec.choose = [&](const sys::FileRequest &) { return chosen; };
        forms::TfrmFiltro f;
        f.setDataset(ds_.get());
        f.show();
        f.Memo1->setPlainText(QStringLiteral("importe > 5\nand nombre <> 'O''Neil'"));
        f.btnSalvaFilClick();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file uses CRLF line endings and ends with one.
        QCOMPARE(file.readAll(), QByteArray("importe > 5\r\nand nombre <> 'O''Neil'\r\n"));
        file.close();

        // Saving over it asks; No keeps the old file.
        f.Memo1->setPlainText(QStringLiteral("id = 1"));
        rec.answer = false;
        f.btnSalvaFilClick();
        // The overwrite question names the full path, extension included.
        QCOMPARE(rec.asked, QStringList{QStringLiteral("Desea Sobreescribir %1").arg(path)});
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("importe > 5"));
        file.close();

        // Loading replaces the text without applying it; a cancelled choice loads nothing.
        chosen.clear();
        f.btnCargaFilClick();
        QCOMPARE(f.Memo1->toPlainText(), QStringLiteral("id = 1"));
        chosen = path;
        f.btnCargaFilClick();
        // The loaded text has plain newlines again.
        QCOMPARE(f.Memo1->toPlainText(), QStringLiteral("importe > 5\nand nombre <> 'O''Neil'"));
        QVERIFY(!ds_->isFiltered());
        f.btnAplicaFilClick();
        // Alfa and Omega are the rows with importe over 5 other than O'Neil.
        QCOMPARE(names(*ds_), (QStringList{"Alfa", "Omega"}));
        f.reject();
    }
};

// QTEST_MAIN creates the application and runs the slots in order, calling init and cleanup around
// each test.
QTEST_MAIN(TstBrowse)
#include "tst_browse.moc"
