// The audit-log viewer: combos, filters with their values bound, first order, sorting by titles,
// the activation, and the printed rows.

#include "closingpreview.h"
#include "fakeprompts.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dbwidgets.h"
#include "platform/report/textexport.h"
#include "reports/tfrmbit.h"
#include "reports/tfrmbitprint.h"
#include "testconn.h"
#include "testdb.h"

#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

using namespace reports;

namespace {

// One field's displayed text for each row of the view, in view order, which the filter and sort
// checks compare. A closed dataset gives an empty list, not an error.
QStringList columna(db::Dataset &ds, const QString &campo)
{
    QStringList out;
    if (!ds.isOpen())
        return out;
    for (int i = 0; i < ds.viewCount(); ++i)
        out << ds.viewText(i, ds.fieldByName(campo));
    return out;
}

// Entries in index order; a combo's edit text that is not an entry is not included.
QStringList items(const QComboBox *cb)
{
    QStringList out;
    for (int i = 0; i < cb->count(); ++i)
        out << cb->itemText(i);
    return out;
}

} // namespace

// Slots run in declaration order and share bit_. Each slot sets the combos it needs through elige,
// and emptyLog comes last because it deletes the log.
class TstBitacora : public QObject
{
    Q_OBJECT

    testdb::Params p_;
    db::Connection conn_;
    // fake_ collects the prompts shown while guard_ lives; the slots check its messages to prove
    // no message box appeared.
    testdb::FakePrompts fake_;
    std::unique_ptr<sys::ScopedPrompts> guard_;
    std::unique_ptr<TfrmBit> bit_;

    void elige(const QStringList &textos)
    {
        QComboBox *cbs[] = {bit_->ComboAno,     bit_->ComboMes,    bit_->ComboFecha, bit_->ComboHora,
                            bit_->ComboUsuario, bit_->ComboAccion, bit_->ComboTabla, bit_->ComboContrato};
        for (int i = 0; i < 8; ++i)
            cbs[i]->setEditText(textos.value(i, QStringLiteral("Todo")));
    }

private slots:
    void initTestCase()
    {
        // Installed before any window exists, so every prompt goes to fake_.
        guard_ = std::make_unique<sys::ScopedPrompts>(fake_);
        p_ = testdb::fresh(QStringLiteral("tst_reports_bitacora"));
        // Ids out of time order on purpose.
        testdb::exec(p_, R"(insert into usuario_bitacora (id, fecha, usuario, accion, tabla, contrato, detalles) values
            (1, '2024-03-05 09:15:00', 'ana', 'Inserta', 'contrato', 1001, 'det-a'),
            (2, '2024-03-05 09:59:59', 'luis', 'Modifica', 'contrato', 1002, 'det-b'),
            (3, '2024-03-05 10:00:00', 'ana', 'Borra', 'ruta', null, 'det-c'),
            (4, '2024-03-20 08:00:00', 'o''brien', 'Entrada', null, null, 'det-d'),
            (5, '2024-02-10 09:30:00', 'ana', 'Inserta', 'contrato', 1001, 'det-e'),
            (6, '2023-12-31 23:59:59', 'luis', 'Salir', null, null, 'det-f'),
            (7, '2024-03-05 09:00:00', 'luis', 'Inserta', 'contrato', 1003, 'det-g'))");
        testdb::configure(conn_, p_);
        // An empty ReportContext; only viewedThroughTheContext builds one with a logo and a
        // preview.
        bit_ = std::make_unique<TfrmBit>(&conn_, ReportContext());
    }
    void cleanupTestCase()
    {
        // The window goes first, while the prompt guard is still alive.
        bit_.reset();
        guard_.reset();
    }
    // Each slot's message checks count only its own prompts.
    void init() { fake_.messages.clear(); }

    // The combos' first entries, and every row in time order although the combos show a month.
    void activation()
    {
        bit_->FormActivate();
        QCOMPARE(bit_->windowTitle(), QStringLiteral("Bitácora de sucesos"));
        QCOMPARE(items(bit_->ComboAno), (QStringList{"2023", "2024"}));
        QCOMPARE(items(bit_->ComboMes), (QStringList{"02", "03", "12"}));
        QCOMPARE(bit_->ComboAno->currentText(), QStringLiteral("2023"));
        QCOMPARE(bit_->ComboMes->currentText(), QStringLiteral("02"));
        QCOMPARE(items(bit_->ComboHora), (QStringList{"Todo", "08", "09", "10", "23"}));
        QCOMPARE(items(bit_->ComboContrato), (QStringList{"Todo", "1001", "1002", "1003"}));
        for (QComboBox *cb : {bit_->ComboFecha, bit_->ComboUsuario, bit_->ComboAccion, bit_->ComboTabla})
            QCOMPARE(cb->currentText(), QStringLiteral("Todo"));
        // Ids 6, 5, 7, 1, 2, 3, 4 are in time order, giving det-f through det-d.
        QCOMPARE(columna(*bit_->QBitacora, "detalles"),
                 (QStringList{"det-f", "det-e", "det-g", "det-a", "det-b", "det-c", "det-d"}));
        // Dates show as dd/MM/yyyy, with the time in a separate hora field.
        QCOMPARE(columna(*bit_->QBitacora, "fecha").first(), QStringLiteral("31/12/2023"));
        QCOMPARE(columna(*bit_->QBitacora, "hora").first(), QStringLiteral("23:59:59"));
        QVERIFY(fake_.messages.isEmpty());
    }

    void filters_data()
    {
        QTest::addColumn<QStringList>("combos");   // year, month, date, hour, user, action, table, contract
        QTest::addColumn<QStringList>("filas");
        QTest::newRow("mes") << QStringList{"2024", "03"} << QStringList{"det-g", "det-a", "det-b", "det-c", "det-d"};
        // 09:00:00, 09:15:00 and 09:59:59 are kept, and 10:00:00 is left out.
        QTest::newRow("hora 09") << QStringList{"2024", "03", "Todo", "09"} << QStringList{"det-g", "det-a", "det-b"};
        QTest::newRow("usuario") << QStringList{"2024", "03", "Todo", "Todo", "ana"} << QStringList{"det-a", "det-c"};
        // A user name containing a quote must match literally. The typed text with quotes and an
        // or must match no user rather than widen the filter.
        QTest::newRow("usuario con comilla") << QStringList{"2024", "03", "Todo", "Todo", "o'brien"}
                                             << QStringList{"det-d"};
        QTest::newRow("comilla tecleada") << QStringList{"2024", "03", "Todo", "Todo", "x' or '1'='1"} << QStringList{};
        QTest::newRow("contrato") << QStringList{"2024", "03", "Todo", "Todo", "Todo", "Todo", "Todo", "1001"}
                                  << QStringList{"det-a"};
        // A non-numeric contract gives no rows and no message.
        QTest::newRow("contrato no numerico")
            << QStringList{"2024", "03", "Todo", "Todo", "Todo", "Todo", "Todo", "10x"} << QStringList{};
        QTest::newRow("dia y tabla") << QStringList{"2024", "03", "05/03/2024", "Todo", "Todo", "Todo", "contrato"}
                                     << QStringList{"det-g", "det-a", "det-b"};
        QTest::newRow("dia y accion") << QStringList{"2024", "03", "05/03/2024", "Todo", "Todo", "Inserta"}
                                      << QStringList{"det-g", "det-a"};
        QTest::newRow("dia imposible") << QStringList{"2024", "02", "31/02/2024"} << QStringList{};
        QTest::newRow("fin de año") << QStringList{"2023", "12"} << QStringList{"det-f"};
        // The month must be written with two digits: "3" finds none of the March rows.
        QTest::newRow("mes sin cero") << QStringList{"2024", "3"} << QStringList{};
        // An empty year and month give no rows, not every row.
        QTest::newRow("sin año") << QStringList{"", ""} << QStringList{};
        // Dates that do not exist, or end past year 9999: no rows and no message.
        QTest::newRow("año 0000") << QStringList{"0000", "03"} << QStringList{};
        QTest::newRow("dia del año 0000") << QStringList{"2024", "03", "05/03/0000"} << QStringList{};
        QTest::newRow("último mes") << QStringList{"9999", "12"} << QStringList{};
        QTest::newRow("último día") << QStringList{"9999", "12", "31/12/9999"} << QStringList{};
    }
    void filters()
    {
        QFETCH(QStringList, combos);
        QFETCH(QStringList, filas);
        elige(combos);
        // Only the click runs the filter.
        bit_->BSeleccionar->click();
        QCOMPARE(columna(*bit_->QBitacora, "detalles"), filas);
        QVERIFY(fake_.messages.isEmpty());
    }

    // A choice in a combo filters; an activation refills the combos and keeps the grid's statement.
    void choiceAndActivation()
    {
        elige({"2024", "03"});
        bit_->BSeleccionar->click();
        bit_->FormActivate();
        // Activation reset the combos to 2023/02, but the grid keeps the March statement's five
        // rows.
        QCOMPARE(bit_->QBitacora->viewCount(), 5);
        // After the refill, index 1 is 2024 while the month still shows 02, so the user's choice
        // below filters to 2024/02, which is det-e alone.
        bit_->ComboAno->setCurrentIndex(1);
        QCOMPARE(bit_->QBitacora->viewCount(), 5);   // a programmatic change runs nothing
        emit bit_->ComboAno->activated(1);           // the user's choice: 2024 / 02
        QCOMPARE(columna(*bit_->QBitacora, "detalles"), QStringList{"det-e"});
        // Activation again resets the year to 2023, yet the grid keeps the statement last chosen,
        // not one built from the combos.
        bit_->FormActivate();
        QCOMPARE(bit_->ComboAno->currentText(), QStringLiteral("2023"));
        QCOMPARE(columna(*bit_->QBitacora, "detalles"), QStringList{"det-e"});
    }

    // Title clicks: ascending, descending, ascending, the title bold; the date in calendar order.
    void sorting()
    {
        elige({"2024", "03"});
        bit_->BSeleccionar->click();
        // The grid's header is a TituloNegrita; its negrita() must equal the column last clicked.
        auto *titulos = static_cast<TituloNegrita *>(bit_->DBGrid1->horizontalHeader());
        const char *esperado[] = {"usuario ASC", "usuario DESC", "usuario ASC"};
        const char *primero[] = {"ana", "o'brien", "ana"};
        for (int i = 0; i < 3; ++i) {
            // Column 2 is usuario. Clicking the same title toggles the order starting ascending:
            // det-a's user comes first ascending, det-d's user first descending.
            bit_->DBGrid1TitleClick(2);
            QCOMPARE(bit_->QBitacora->sort(), QString::fromLatin1(esperado[i]));
            QCOMPARE(columna(*bit_->QBitacora, "usuario").first(), QString::fromLatin1(primero[i]));
            QCOMPARE(titulos->negrita(), 2);
        }
        // The order stays when the rows are read again.
        bit_->FormActivate();
        QCOMPARE(bit_->QBitacora->sort(), QStringLiteral("usuario ASC"));
        QCOMPARE(columna(*bit_->QBitacora, "usuario").first(), QStringLiteral("ana"));
        QCOMPARE(titulos->negrita(), 2);

        // Every row, over several months and years: the date sorts by the calendar, not as text.
        TfrmBit otro(&conn_, ReportContext());
        otro.FormActivate();
        otro.DBGrid1TitleClick(1);
        otro.DBGrid1TitleClick(0);
        QCOMPARE(static_cast<TituloNegrita *>(otro.DBGrid1->horizontalHeader())->negrita(), 0);
        QCOMPARE(columna(*otro.QBitacora, "detalles").first(), QStringLiteral("det-f"));
        otro.DBGrid1TitleClick(0);
        QCOMPARE(columna(*otro.QBitacora, "detalles").first(), QStringLiteral("det-d"));
    }

    // A failed filter leaves no rows; a later activation runs the last statement that worked.
    void failedFilter()
    {
        elige({"2024", "03", "Todo", "Todo", "ana"});
        bit_->BSeleccionar->click();
        // The rename makes the next click's query fail. It is renamed back before the checks, so
        // later slots still find the table.
        testdb::exec(p_, "alter table usuario_bitacora rename to ub_fuera");
        bit_->BSeleccionar->click();
        testdb::exec(p_, "alter table ub_fuera rename to usuario_bitacora");
        // The failed filter shows exactly one message.
        QCOMPARE(fake_.messages.size(), 1);
        QCOMPARE(bit_->QBitacora->viewCount(), 0);
        QEvent activa(QEvent::WindowActivate);
        QCoreApplication::sendEvent(bit_.get(), &activa);   // the window coming back from the message
        // A second activation must not repeat the message; the det-a and det-c rows of the last
        // working filter return.
        QCoreApplication::sendEvent(bit_.get(), &activa);
        QCOMPARE(columna(*bit_->QBitacora, "detalles"), (QStringList{"det-a", "det-c"}));
        QCOMPARE(fake_.messages.size(), 1);
    }

    // "Ver reporte" filters again and launches the print as every report is launched: the
    // context's logo and preview window, the office's name read from the database.
    void viewedThroughTheContext()
    {
        testdb::exec(p_, "insert into oficina (idoficina, empresa) values (1, 'ACUEDUCTO DEL NORTE')");
        // The oficina row exists only in this slot; the guard deletes it even when a check returns
        // early.
        const auto sinOficina = qScopeGuard([this] { testdb::exec(p_, "delete from oficina"); });
        QImage logo(8, 8, QImage::Format_RGB32);
        logo.fill(Qt::red);
        rpt::PreparedReport shown;
        ReportContext ctx;
        ctx.logo = logo;
        // The callback copies the pages handed to the preview into shown.
        ctx.preview = testdb::closingPreview([&shown](const rpt::PreparedReport &pages) { shown = pages; });
        TfrmBit visor(&conn_, ctx);
        visor.FormActivate();
        // Only five combos are set; action, table and contract keep what activation put there.
        QComboBox *cbs[] = {visor.ComboAno, visor.ComboMes, visor.ComboFecha, visor.ComboHora, visor.ComboUsuario};
        const QStringList textos{"2024", "03", "Todo", "Todo", "luis"};
        for (int i = 0; i < 5; ++i)
            cbs[i]->setEditText(textos.at(i));
        // Filters again with these texts before printing, so det-b and det-g, one user's March
        // rows, are printed and det-a is not.
        visor.VerReporte->click();
        QCOMPARE(shown.pageCount(), 1);
        const QString texto = rpt::exportLines(shown).join('\n');
        for (const char *t : {"det-b", "det-g", "ACUEDUCTO DEL NORTE"})
            QVERIFY2(texto.contains(QString::fromUtf8(t)), qPrintable(texto));
        QVERIFY(!texto.contains("det-a"));
        int images = 0;
        // Counts images whose corner pixel is the logo's red: exactly one copy of the context's
        // logo is drawn.
        for (const rpt::Element &e : shown.pages.first().elements)
            images += e.kind == rpt::Element::Image && e.image.pixelColor(0, 0) == QColor(Qt::red);
        QCOMPARE(images, 1);
        QVERIFY(fake_.messages.isEmpty());
    }

    // The print: the rows of the last filter without the contract, landscape, its own header.
    void printed()
    {
        elige({"2024", "03", "Todo", "Todo", "ana"});
        bit_->BSeleccionar->click();
        // An empty context, after the filter, so the print holds the det-a and det-c rows. 1001
        // belongs to det-a's row, so its absence shows the contract is left out even where a row
        // has one.
        bit_->frmBitPrint->prepare(ReportContext());
        QCOMPARE(bit_->frmBitPrint->QRep.page().orientation, QPageLayout::Landscape);
        const QString texto = rpt::exportLines(bit_->frmBitPrint->QRep.prepared()).join('\n');
        for (const char *t : {"Bitácora de Sucesos", "Empresa de Acueductos y Alcantarillado:", "Fecha:", "Hora",
                              "Usuario", "Acción", "Tabla", "Detalles", "det-a", "det-c", "05/03/2024"})
            QVERIFY2(texto.contains(QString::fromUtf8(t)), t);
        QVERIFY(!texto.contains("det-b"));
        QVERIFY(!texto.contains("1001"));
    }

    // Every table name of the schema prints whole in its column, in the print's size; details too
    // long for one line go on to the next, never cut.
    void printedTableNamesWhole()
    {
        // Three repeats of the sentence, longer than one printed line, so the detail must wrap.
        const QString detalle = QString("Ruta 1 Personas 3 Acu S Alc S Tipo 1 Cerrado false ").repeated(3).trimmed();
        // One row per base table of the schema, longest name first, each with the long detail.
        db::Dataset q(&conn_, "select '05/03/2024' as fecha, '09:15:00' as hora, 'ana' as usuario, 'Modifica' as accion, "
                              "table_name::varchar as tabla, null::integer as contrato, :detalle::varchar as detalles "
                              "from information_schema.tables where table_schema = 'public' "
                              "and table_type = 'BASE TABLE' order by length(table_name) desc, table_name");
        q.setParam("detalle", detalle);
        q.open();
        QVERIFY(q.viewCount() > 20);
        TfrmBitPrint print(q, &conn_);
        print.prepare(ReportContext());
        QStringList tablas;
        for (const rpt::Page &p : print.QRep.prepared().pages)
            for (const rpt::Element &e : p.elements) {
                if (e.kind != rpt::Element::Text)
                    continue;
                // U+2026 is the ellipsis that a cut text would end with; no text element may end
                // in it.
                QVERIFY2(!e.text.endsWith(QChar(0x2026)), qPrintable(e.text));
                // Only the tabla item's elements are collected, and each must keep the print's
                // 9-point font.
                if (print.QRep.prepared().itemName(e) == "tabla") {
                    tablas << e.text;
                    QCOMPARE(e.font.pointSizeF(), 9.0);
                }
            }
        // The same query and order, so equality means each name was printed once, whole, in row
        // order.
        QCOMPARE(tablas, testdb::column(p_, "select table_name from information_schema.tables where table_schema = "
                                            "'public' and table_type = 'BASE TABLE' order by length(table_name) desc, table_name"));
        const QString texto = rpt::exportLines(print.QRep.prepared()).join(' ').simplified();
        // With the lines joined and spaces simplified, the detail appears once per row, so it was
        // wrapped, not cut.
        QCOMPARE(texto.count(detalle), tablas.size());
    }

    void emptyLog()
    {
        // Deletes every log row; any slot after this one would see an empty log.
        testdb::exec(p_, "delete from usuario_bitacora");
        bit_->FormActivate();
        QCOMPARE(bit_->ComboAno->count(), 0);
        QCOMPARE(bit_->ComboMes->count(), 0);
        QCOMPARE(items(bit_->ComboUsuario), QStringList{"Todo"});
        QCOMPARE(bit_->QBitacora->viewCount(), 0);
        // Filtering with an empty year and month leaves no rows and shows no message.
        bit_->BSeleccionar->click();
        QCOMPARE(bit_->QBitacora->viewCount(), 0);
        bit_->frmBitPrint->prepare(ReportContext());
        // A print with no rows still yields one page.
        QCOMPARE(bit_->frmBitPrint->QRep.prepared().pageCount(), 1);
        QVERIFY(fake_.messages.isEmpty());
    }
};

// A full application object, since the tests build widgets.
QTEST_MAIN(TstBitacora)
#include "tst_bitacora.moc"
