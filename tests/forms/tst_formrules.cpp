// Rules of the browse window, the filter dialog and the list report that need no screen.

#include "forms/formrules.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

#include <QtTest>

using namespace forms;

class TstFormRules : public QObject
{
    Q_OBJECT

private slots:
    void filterValues_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("condicion");
        QTest::newRow("texto") << int(db::FieldType::String) << "Beta" << "'Beta'" << "nombre = 'Beta'";
        // Text is quoted with each apostrophe doubled: "O'Neil" gives "'O''Neil'", and the two
        // apostrophes of "a''b" become four.
        QTest::newRow("apostrofo") << int(db::FieldType::String) << "O'Neil" << "'O''Neil'" << "nombre = 'O''Neil'";
        QTest::newRow("dos apostrofos") << int(db::FieldType::String) << "a''b" << "'a''''b'" << "nombre = 'a''''b'";
        QTest::newRow("entero") << int(db::FieldType::Integer) << "25" << "25" << "nombre = 25";
        // The value turns the decimal comma into a point, while the condition keeps the text as it
        // was typed.
        QTest::newRow("coma decimal") << int(db::FieldType::Float) << "12,5" << "12.5" << "nombre = 12,5";
        // A date goes quoted, so the filter reads it as a date and not as 31 / 1 / 2024.
        QTest::newRow("fecha") << int(db::FieldType::Date) << "31/01/2024" << "'31/01/2024'" << "nombre = '31/01/2024'";
        // A logical value goes unquoted, as typed.
        QTest::newRow("logico") << int(db::FieldType::Boolean) << "1" << "1" << "nombre = 1";
    }
    void filterValues()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QString, valor);
        QFETCH(QString, condicion);
        // The field belongs to no dataset; only its name and type matter to the two functions.
        db::Field f(nullptr, QStringLiteral("nombre"), db::FieldKind::Data, db::FieldType(type));
        QCOMPARE(formatoValor(f, text), valor);
        QCOMPARE(condicionSeleccion(f, QStringLiteral("nombre"), text), condicion);
    }

    void filterTextBuilding()
    {
        // An empty filter gives the word with a leading space, a filter of one space gives the
        // word alone, and otherwise one space joins the two.
        QCOMPARE(agregaAFiltro(QString(), QStringLiteral("nombre")), QStringLiteral(" nombre"));
        QCOMPARE(agregaAFiltro(QStringLiteral(" "), QStringLiteral("nombre")), QStringLiteral("nombre"));
        QCOMPARE(agregaAFiltro(QStringLiteral("nombre"), QStringLiteral("=")), QStringLiteral("nombre ="));
        // With the flag set the new condition is joined to the filter with "and"; without it the
        // new condition replaces the filter.
        QCOMPARE(filtroConCondicion(QStringLiteral("a = 1"), true, QStringLiteral("b = 2")),
                 QStringLiteral("a = 1 and b = 2"));
        QCOMPARE(filtroConCondicion(QStringLiteral("a = 1"), false, QStringLiteral("b = 2")), QStringLiteral("b = 2"));
    }

    void sortAfterTitleClick_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("nuevo");
        // A column chosen without a direction and an ascending one go to DESC, a descending one to
        // ASC, and another column or no order at all start at ASC.
        QTest::newRow("tras elegir la columna") << "nombre" << "nombre DESC";
        QTest::newRow("descendente") << "nombre DESC" << "nombre ASC";
        QTest::newRow("ascendente") << "nombre ASC" << "nombre DESC";
        QTest::newRow("otra columna") << "id DESC" << "nombre ASC";
        QTest::newRow("sin orden") << "" << "nombre ASC";
    }
    void sortAfterTitleClick()
    {
        QFETCH(QString, actual);
        QFETCH(QString, nuevo);
        QCOMPARE(ordenTrasClic(actual, QStringLiteral("nombre")), nuevo);
    }

    void columnWidths_data()
    {
        QTest::addColumn<int>("displayWidth");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        // The expected widths are the larger of displayWidth × 8 and name length × 9: "id" 80 vs
        // 18, "fecha_emision" 80 vs 117, "nombre" with 6: 48 vs 54, with 7: 56 vs 54.
        QTest::newRow("ancho gana") << 10 << "id" << 80;
        QTest::newRow("nombre gana") << 10 << "fecha_emision" << 117;
        QTest::newRow("empate: nombre") << 6 << "nombre" << 54;
        QTest::newRow("uno mas") << 7 << "nombre" << 56;
    }
    void columnWidths()
    {
        QFETCH(int, displayWidth);
        QFETCH(QString, name);
        QFETCH(int, width);
        QCOMPARE(anchoColumna(displayWidth, name), width);
    }

    // Apply A, B; back twice; forward once: each step applies a filter that was applied, and the
    // steps stop where the applied filters end.
    void historySteps()
    {
        FilterHistory h;
        QVERIFY(!h.canPrevious());
        QVERIFY(!h.canNext());
        h.add(QStringLiteral("A"));
        h.add(QStringLiteral("B"));
        QVERIFY(h.canPrevious());
        QVERIFY(!h.canNext());
        QCOMPARE(h.previous(), QStringLiteral("B"));   // the first step back re-applies the last one
        QVERIFY(!h.canNext());                         // nothing after B: no empty entry is reached
        QCOMPARE(h.previous(), QStringLiteral("A"));
        QVERIFY(!h.canPrevious());
        QVERIFY(h.canNext());
        QCOMPARE(h.next(), QStringLiteral("B"));
        QVERIFY(!h.canNext());
        // Stepping forward past the last filter gives an empty string.
        QCOMPARE(h.next(), QString());
    }

    void historyHasNoFixedLimit()
    {
        FilterHistory h;
        // 300 filters added; all are kept and the position ends after the last one.
        for (int i = 0; i < 300; ++i)
            h.add(QStringLiteral("id = %1").arg(i));
        QCOMPARE(h.count(), 300);
        QCOMPARE(h.position(), 300);
        QCOMPARE(h.previous(), QStringLiteral("id = 299"));
        int steps = 1;
        QString last;
        while (h.canPrevious()) {
            last = h.previous();
            ++steps;
        }
        // Counting the first step, 300 steps back visit each filter once and end at the first one
        // added.
        QCOMPARE(steps, 300);
        QCOMPARE(last, QStringLiteral("id = 0"));
    }
};

QTEST_GUILESS_MAIN(TstFormRules)
#include "tst_formrules.moc"
