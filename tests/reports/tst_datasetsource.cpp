// Reports over db::Dataset rows: the visible rows in their order, values as the dataset holds them,
// exact decimal totals, and the dataset's own cursor left where it was.

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/textexport.h"

#include "testconn.h"
#include "testdb.h"

#include <QtTest>

using namespace rpt;

class TstDatasetSource : public QObject {
    Q_OBJECT

    testdb::Params p_;
    db::Connection conn_;

private slots:
    void initTestCase()
    {
        // Five rows cover a NULL amount (Carlos), a NULL date and count (Berta, Carlos) and one
        // amount too large to keep its cents in a double (Dora).
        p_ = testdb::fresh(QStringLiteral("tst_reports_datasetsource"));
        testdb::exec(p_, QStringLiteral(
            "create table pago (id integer primary key, nombre varchar(20), importe numeric(14,2),"
            " activo boolean, fecha date, cantidad bigint);"
            "insert into pago values"
            " (1, 'Ana', 0.10, true, '2024-03-01', 1),"
            " (2, 'Berta', 0.20, false, null, 2),"
            " (3, 'Carlos', null, true, '2024-03-05', null),"
            " (4, 'Dora', 12345678901.23, false, '2024-03-09', 4),"
            " (5, 'Eva', 0.01, true, '2024-03-10', 5);"));
        testdb::configure(conn_, p_);
        // The connection is opened once for all tests; each test builds its own Dataset on it.
        conn_.open();
    }

    // Walks the sorted and filtered rows; the dataset's cursor stays on its row, twice over.
    void walksVisibleRowsWithoutMovingTheCursor()
    {
        db::Dataset ds(&conn_, QStringLiteral("select * from pago order by id"));
        ds.open();
        // Descending sort plus a filter that drops id 4 leaves the visible order 5, 3, 2, 1, that
        // is Eva, Carlos, Berta, Ana.
        ds.setSort(QStringLiteral("id DESC"));
        ds.setFilter(QStringLiteral("id <> 4"));
        ds.setFiltered(true);
        ds.setRecNo(2);
        const QVariant before = ds.value(QStringLiteral("id"));
        int scrolls = 0;
        // Counts scroll events, so the test can show that walking the source never scrolls the
        // dataset.
        ds.afterScroll = [&](db::Dataset &) { ++scrolls; };

        DatasetSource src(ds, QStringLiteral("Q"));
        QCOMPARE(src.name(), QStringLiteral("Q"));
        QCOMPARE(src.fieldNames(),
                 QStringList({"id", "nombre", "importe", "activo", "fecha", "cantidad"}));
        for (int pass = 0; pass < 2; ++pass) {
            QStringList names;
            // Looks the field up as NOMBRE, so field names are matched regardless of case.
            for (src.first(); !src.eof(); src.next())
                names << src.value(QStringLiteral("NOMBRE")).toString();
            QCOMPARE(names, QStringList({"Eva", "Carlos", "Berta", "Ana"}));
            src.next();   // past the end stays at the end
            QVERIFY(src.eof());
            // Past the end, value() returns an invalid QVariant rather than the last row.
            QVERIFY(!src.value(0).isValid());
        }
        // After two full walks the dataset is still on the row that setRecNo(2) chose, with no
        // scroll events fired.
        QCOMPARE(ds.recNo(), 2);
        QCOMPARE(ds.value(QStringLiteral("id")), before);
        QCOMPARE(scrolls, 0);
    }

    void valuesAndTypes()
    {
        db::Dataset ds(&conn_, QStringLiteral("select * from pago order by id"));
        ds.open();
        DatasetSource src(ds);
        src.first();
        // Numeric values come back as exact text ("0.10") even though fieldType reports Double, so
        // decimals are never rounded through binary floating point.
        QCOMPARE(src.value(QStringLiteral("importe")), QVariant(QStringLiteral("0.10")));
        // Booleans read as the strings "1" and "0", which is why the activo column is typed
        // QString.
        QCOMPARE(src.value(QStringLiteral("activo")), QVariant(QStringLiteral("1")));
        QCOMPARE(src.value(QStringLiteral("fecha")).toDate(), QDate(2024, 3, 1));
        QCOMPARE(src.value(QStringLiteral("id")).toInt(), 1);
        src.next();
        QCOMPARE(src.value(QStringLiteral("activo")), QVariant(QStringLiteral("0")));
        QVERIFY(src.value(QStringLiteral("fecha")).isNull());
        src.next();
        QVERIFY(src.value(QStringLiteral("importe")).isNull());
        QVERIFY(src.value(QStringLiteral("cantidad")).isNull());
        // An unknown field gives an invalid QVariant, which is different from the null QVariant a
        // SQL NULL gives.
        QVERIFY(!src.value(QStringLiteral("noexiste")).isValid());

        QCOMPARE(src.fieldType(src.fieldIndex("id")).id(), int(QMetaType::Int));
        QCOMPARE(src.fieldType(src.fieldIndex("cantidad")).id(), int(QMetaType::LongLong));
        QCOMPARE(src.fieldType(src.fieldIndex("importe")).id(), int(QMetaType::Double));
        QCOMPARE(src.fieldType(src.fieldIndex("activo")).id(), int(QMetaType::QString));
        QCOMPARE(src.fieldType(src.fieldIndex("fecha")).id(), int(QMetaType::QDate));
        // An index past the last column gives an invalid type.
        QVERIFY(!src.fieldType(99).isValid());
    }

    // Totals over numeric columns print exact to the cent (binary doubles would not), through both
    // forms of field reference; a NULL amount counts as nothing.
    void reportTotalsExactToTheCent()
    {
        db::Dataset ds(&conn_, QStringLiteral("select * from pago order by id"));
        ds.open();
        DatasetSource src(ds, QStringLiteral("Q"));
        Report report;
        report.setMainSource(src.name(), &src);
        Band &detail = report.band(BandType::Detail);
        // Detail fields use both the qualified Q.nombre and the bare importe forms of reference.
        detail.addField("nombre", "Q.nombre", QRectF(0, 0, 120, 16));
        detail.addField("importe", "importe", QRectF(130, 0, 150, 16), "0.00")->setAlignment(Qt::AlignRight);
        Band &summary = report.band(BandType::Summary);
        summary.addExpression("total", "SUM(Q.importe)", QRectF(130, 0, 150, 16), "0.00")
            ->setAlignment(Qt::AlignRight);
        // Only active rows count: Ana 0.10 + Eva 0.01 = 0.11. Carlos is active but NULL, and Dora
        // and Berta are inactive.
        summary.addExpression("chico", "SUM(IF(Q.activo = '1', Q.importe, 0))", QRectF(300, 0, 150, 16), "0.00");
        QVERIFY2(report.prepare(), qPrintable(report.errorString()));
        const QString text = exportLines(report.prepared()).join('\n');
        QVERIFY2(text.contains(QLatin1String("12345678901.23")), qPrintable(text));
        // 0.10 + 0.20 + 0.01 + 12345678901.23 = 12345678901.54, with the NULL of Carlos skipped;
        // doubles would lose the last cent at this size.
        QVERIFY2(text.contains(QLatin1String("12345678901.54")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("0.11")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("Carlos")));
        // Preparing the report leaves the dataset on the row that open() put it on.
        QCOMPARE(ds.recNo(), 1);
    }

    // A closed dataset is simply empty; reopening picks up new rows.
    void closedAndReopened()
    {
        db::Dataset ds(&conn_, QStringLiteral("select id from pago where id < :tope order by id"));
        DatasetSource src(ds);
        src.first();
        // A source over a dataset that was never opened has no rows and no field names.
        QVERIFY(src.eof());
        QVERIFY(src.fieldNames().isEmpty());
        ds.setParam(QStringLiteral("tope"), 3);
        ds.open();
        int n = 0;
        for (src.first(); !src.eof(); src.next())
            ++n;
        // With tope 3 only ids 1 and 2 pass.
        QCOMPARE(n, 2);
        ds.close();
        ds.setParam(QStringLiteral("tope"), 10);
        ds.open();
        n = 0;
        for (src.first(); !src.eof(); src.next())
            ++n;
        // The same source, without being rebuilt, sees all five rows after the dataset is reopened
        // with tope 10.
        QCOMPARE(n, 5);
    }
};

QTEST_MAIN(TstDatasetSource)
#include "tst_datasetsource.moc"
