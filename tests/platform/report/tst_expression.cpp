// Expressions, aggregates, masks and exact decimals of the report engine.

#include "platform/report/expression.h"
#include "platform/report/mask.h"
#include "platform/report/source.h"

#include <QLocale>
#include <QtTest>

#include <limits>

using namespace rpt;

// Tests the expression engine end to end: parse, then bind against named sources, then accumulate
// or evaluate, then format with applyMask. It also tests the exact Decimal type that carries
// numbers through these steps.
class TstExpression : public QObject {
    Q_OBJECT

private:
    // One row built for the evaluate rows. "b" and "vale" are null, "z" is zero for the division
    // case, and "n" holds a number as text. "Nombre" differs only in case from the extra source's
    // "nombre", which tests that the main source is searched first.
    TableSource main_{{"a", "b", "c", "s", "n", "z", "vale", "Nombre"},
                      {{10, QVariant(), 2.5, "abc", "1.005", 0, QVariant(), "Ana"}}};
    // The extra source supplies "idueb" only here, so an unqualified "idueb" must fall back to it.
    TableSource extra_{{"nombre", "idueb"}, {{"Oficina Centro", 3}}};

    // Builds a fresh Sources each time from pointers to the member tables. The pointers stay valid
    // while the test object lives.
    Sources sources()
    {
        Sources s;
        s.mainName = "Q";
        s.main = &main_;
        // Registered as "k" while the expressions write "K.idueb", so source names must match
        // regardless of case.
        s.extras.insert("k", &extra_);
        return s;
    }

private slots:
    void initTestCase()
    {
        // A comma-decimal locale must not leak into the report's numbers.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        // Declares "n" a double although its cell holds the text "1.005". The "exact numeric text"
        // rows expect 1.01 under mask 0.00, which is the half-up rounding of that decimal text.
        main_.setFieldType("n", QMetaType(QMetaType::Double));
    }

    void evaluate_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        QTest::newRow("int plus float") << "a + c" << "" << "12.5";
        // A null field counts as zero in arithmetic, so 10 - null gives 10.
        QTest::newRow("null is zero") << "a - b" << "" << "10";
        // In text concatenation a null contributes nothing, leaving just "x".
        QTest::newRow("null in text") << "b + 'x'" << "" << "x";
        QTest::newRow("text plus number") << "'Ruta: ' + a" << "" << "Ruta: 10";
        QTest::newRow("division") << "a / 4" << "" << "2.5";
        // Dividing by zero gives zero instead of an error; the mask prints it as 0.00.
        QTest::newRow("division by zero") << "a / z" << "0.00" << "0.00";
        QTest::newRow("division by null") << "a / b" << "" << "0";
        QTest::newRow("precedence") << "2 + 3 * 4" << "" << "14";
        QTest::newRow("parentheses") << "(2 + 3) * 4" << "" << "20";
        QTest::newRow("unary minus") << "-a + 3" << "" << "-7";
        QTest::newRow("decimal literal") << "c * 0.1" << "" << "0.25";
        QTest::newRow("quote in text") << "'it''s'" << "" << "it's";
        // The null "vale" compares equal to 0, so the first branch is taken.
        QTest::newRow("if on null voucher") << "IF(Q.vale = 0,'____',Q.vale)" << "" << "____";
        QTest::newRow("if true branch") << "IF(a > 5, 'si', 'no')" << "" << "si";
        QTest::newRow("if false branch") << "if(a >= 11, 'si', 'no')" << "" << "no";
        QTest::newRow("str and extra source") << "STR(K.idueb)+' '+K.nombre" << "" << "3 Oficina Centro";
        // COPY counts from 1 and clips at the end: from "abc", start 2 length 5 gives "bc".
        QTest::newRow("copy") << "COPY(s, 2, 5)" << "" << "bc";
        QTest::newRow("copy from 1") << "COPY('abcdef',1,3)" << "" << "abc";
        // A start past the end gives the empty string.
        QTest::newRow("copy past end") << "COPY('abc', 5, 2)" << "" << "";
        // Booleans print as True and False when no mask is given.
        QTest::newRow("comparison") << "a * 2 = 20" << "" << "True";
        QTest::newRow("not equal") << "a <> 10" << "" << "False";
        QTest::newRow("and or not") << "a <> 10 OR NOT (c < 3)" << "" << "False";
        QTest::newRow("and") << "(a = 10) AND (s = 'abc')" << "" << "True";
        QTest::newRow("text compare") << "s < 'abd'" << "" << "True";
        QTest::newRow("qualified, any case") << "q.A + Q.c" << "" << "12.5";
        QTest::newRow("main source first") << "Nombre" << "" << "Ana";
        QTest::newRow("field only in extra") << "idueb * 2" << "" << "6";
        // The default EvalContext puts the page number at 1, so the result is 2.
        QTest::newRow("page number") << "PAGENUMBER + 1" << "" << "2";
        QTest::newRow("exact numeric text") << "n" << "0.00" << "1.01";
        QTest::newRow("exact numeric text arithmetic") << "n * 1" << "0.00" << "1.01";
        // Decimal literals are exact, so 0.1 + 0.2 equals 0.3 here, unlike in double arithmetic.
        QTest::newRow("money sum exact") << "0.1 + 0.2 = 0.3" << "" << "True";
        // 10 / 3 = 3.333… and the mask cuts it to two places: 3.33.
        QTest::newRow("masked expression") << "a / 3" << "###0.00" << "3.33";
    }

    // Parse must succeed before bind, and bind before evaluate; each step reports its failure
    // through err.
    void evaluate()
    {
        QFETCH(QString, expr);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        // Both tables are shared by every row, so each is rewound to its single row before
        // evaluating.
        main_.first();
        extra_.first();
        Expression e;
        QString err;
        QVERIFY2(e.parse(expr, &err), qPrintable(err));
        QVERIFY2(e.bind(sources(), &err), qPrintable(err));
        EvalContext ctx;
        QCOMPARE(applyMask(e.evaluate(ctx), mask), expected);
    }

    // Expected values follow from the 3000 rows built below. amt alternates 0.1 and 0.2, giving
    // 1500·0.1 + 1500·0.2 = 450. qty is always 2, giving 6000. 450 / 3000 = 0.15 and 450·100 /
    // 6000 = 7.5.
    void aggregates_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sum") << "SUM(amt)" << "0.00" << "450.00";
        QTest::newRow("count") << "COUNT" << "" << "3000";
        QTest::newRow("count()") << "count()" << "" << "3000";
        QTest::newRow("sum of expression") << "Sum(amt + qty)" << "0.00" << "6450.00";
        QTest::newRow("sum plus sum") << "SUM(amt)+SUM(qty)" << "0.00" << "6450.00";
        QTest::newRow("average") << "SUM(amt)/COUNT" << "0.00" << "0.15";
        QTest::newRow("percentage") << "SUM(amt)*100/SUM(qty)" << "###0.00" << "7.50";
        QTest::newRow("sum of null column") << "sum(nothing)" << "0.00" << "0.00";
        // The null column sums to 0, and division by that zero gives 0, not an error.
        QTest::newRow("percentage of zero total") << "SUM(amt)*100/SUM(nothing)" << "###0.00" << "0.00";
    }

    void aggregates()
    {
        QFETCH(QString, expr);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        TableSource t({"amt", "qty", "nothing"});
        for (int i = 0; i < 3000; ++i)
            t.addRow({i % 2 ? 0.2 : 0.1, 2, QVariant()});
        Sources s;
        s.mainName = "Q";
        s.main = &t;
        Expression e;
        QString err;
        QVERIFY2(e.parse(expr, &err), qPrintable(err));
        QVERIFY2(e.bind(s, &err), qPrintable(err));
        EvalContext ctx;
        // accumulate reads the current row, so the source must be positioned before each call.
        for (t.first(); !t.eof(); t.next())
            e.accumulate(ctx);
        QCOMPARE(applyMask(e.evaluate(ctx), mask), expected);
        // After resetAggregates every aggregate starts again from zero. With no mask each of these
        // expressions prints "0", including the divisions, since 0/0 also yields 0.
        e.resetAggregates();
        QCOMPARE(applyMask(e.evaluate(ctx), QString()), QString("0"));
    }

    // Each fragment is a piece of the error text the expression must produce. Unknown names may
    // only be caught by bind.
    void errors_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("incomplete") << "a +" << "incompleta";
        QTest::newRow("if arguments") << "IF(a, b)" << "IF";
        QTest::newRow("open text") << "'abc" << "sin cerrar";
        // A SUM nested inside a SUM is refused.
        QTest::newRow("nested sum") << "SUM(SUM(a))" << "SUM dentro de SUM";
        QTest::newRow("unknown function") << "FOO(1)" << "FOO";
        QTest::newRow("bad character") << "a $ b" << "$";
        // A second operand with no operator between is refused; the message names the leftover
        // token.
        QTest::newRow("trailing") << "a b" << "b";
        QTest::newRow("unknown field") << "nofield + 1" << "nofield";
        QTest::newRow("unknown source") << "Z.a" << "Z";
        QTest::newRow("unknown field of source") << "K.a" << "K.a";
        QTest::newRow("empty") << "  " << "vacía";
    }

    void errors()
    {
        QFETCH(QString, expr);
        QFETCH(QString, fragment);
        Expression e;
        QString err;
        // The && means bind runs only when parse succeeds. Either step may be the one that
        // rejects.
        const bool ok = e.parse(expr, &err) && e.bind(sources(), &err);
        QVERIFY(!ok);
        // Every message, whether from parse or bind, begins with the same prefix.
        QVERIFY2(err.startsWith("Error en la expresión"), qPrintable(err));
        QVERIFY2(err.contains(fragment), qPrintable(err));
    }

    void masks_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        // The double 1.005 is taken as its shortest decimal form, 1.005, then rounded half away
        // from zero to 1.01.
        QTest::newRow("x.xx5 double") << QVariant(1.005) << "0.00" << "1.01";
        QTest::newRow("2.675 double") << QVariant(2.675) << "0.00" << "2.68";
        QTest::newRow("negative half") << QVariant(-1.005) << "0.00" << "-1.01";
        QTest::newRow("0.125") << QVariant(0.125) << "0.00" << "0.13";
        QTest::newRow("half up to int") << QVariant(0.5) << "0" << "1";
        QTest::newRow("2.5 away from zero") << QVariant(2.5) << "0" << "3";
        QTest::newRow("-2.5 away from zero") << QVariant(-2.5) << "0" << "-3";
        // A negative value that rounds to zero prints without a minus sign.
        QTest::newRow("no negative zero") << QVariant(-0.004) << "0.00" << "0.00";
        QTest::newRow("hash mask") << QVariant(1234.5) << "###0.00" << "1234.50";
        QTest::newRow("long hash mask") << QVariant(7) << "######0.00" << "7.00";
        QTest::newRow("zero with hashes") << QVariant(0) << "#####0.00" << "0.00";
        // The comma grouping and point decimal hold even though the default locale was set to
        // Spanish in initTestCase.
        QTest::newRow("thousands") << QVariant(1234567.891) << "#,##0.00" << "1,234,567.89";
        QTest::newRow("thousands small") << QVariant(-12.5) << "#,##0.00" << "-12.50";
        // With '#' before the point, a zero integer part prints nothing: ".5".
        QTest::newRow("optional decimals") << QVariant(0.5) << "#.##" << ".5";
        QTest::newRow("integer mask on int") << QVariant(42) << "0" << "42";
        QTest::newRow("large integer") << QVariant(qlonglong(123456789012345LL)) << "0.00" << "123456789012345.00";
        QTest::newRow("numeric text") << QVariant(QString("1.005")) << "0.00" << "1.01";
        // Numeric text is rounded exactly beyond double precision: the trailing 565 becomes 57.
        QTest::newRow("numeric text long") << QVariant(QString("12345678901234.565")) << "0.00"
                                           << "12345678901234.57";
        QTest::newRow("plain text kept") << QVariant(QString("abc")) << "0.00" << "abc";
        QTest::newRow("null is empty") << QVariant() << "0.00" << "";
        QTest::newRow("no mask int") << QVariant(12) << "" << "12";
        QTest::newRow("no mask float") << QVariant(12.50) << "" << "12.5";
        // Without a mask a number prints as float-to-text did: at most 15 significant digits, no
        // trailing zeros; amounts and counts as the layouts mask them.
        QTest::newRow("no mask, residue of a sum") << QVariant(0.1 + 0.2) << "" << "0.3";
        // Here 240.00000000000003 rounds to 15 significant digits, and the trailing zeros are then
        // dropped.
        QTest::newRow("no mask, residue above") << QVariant(240.00000000000003) << "" << "240";
        QTest::newRow("no mask, repeating") << QVariant(433.33333333333337) << "" << "433.333333333333";
        // At 15 significant digits the last digit rounds up: …037037 becomes …03704.
        QTest::newRow("no mask, rounded up") << QVariant(203.70370370370372) << "" << "203.703703703704";
        QTest::newRow("no mask, negative residue") << QVariant(-0.1 - 0.2) << "" << "-0.3";
        QTest::newRow("no mask, whole number") << QVariant(15.0) << "" << "15";
        // An integer keeps all 17 digits; the 15-digit limit applies to floating values only.
        QTest::newRow("no mask, long integer whole") << QVariant(qlonglong(12345678901234567LL)) << "" << "12345678901234567";
        QTest::newRow("amount") << QVariant(QString("15.00")) << "0.00" << "15.00";
        QTest::newRow("amount, one decimal") << QVariant(1.8) << "0.00" << "1.80";
        QTest::newRow("negative amount") << QVariant(QString("-253.5")) << "0.00" << "-253.50";
        QTest::newRow("negative amount, residue") << QVariant(-253.50000000000003) << "0.00" << "-253.50";
        QTest::newRow("count") << QVariant(297) << "" << "297";
        // In this mask "mm" is the month: 5 March gives 05/03/2024.
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << "dd/mm/yyyy" << "05/03/2024";
        QTest::newRow("date no mask") << QVariant(QDate(2024, 12, 31)) << "" << "31/12/2024";
        // A date-time under a date mask prints only its date part.
        QTest::newRow("datetime date mask") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(13, 4))) << "dd/mm/yyyy"
                                            << "02/01/2024";
        QTest::newRow("literal suffix") << QVariant(5) << "0.0 %" << "5.0 %";
        // The section after ';' formats negatives and shows no minus sign: -5 gives (5.00).
        QTest::newRow("negative section") << QVariant(-5) << "0.00;(0.00)" << "(5.00)";
    }

    void masks()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        QCOMPARE(applyMask(value, mask), expected);
    }

    // Runs 100000 exact additions: 50000 of 0.1 plus 50000 of 0.2 gives exactly 15000, printed
    // with no decimals.
    void decimalArithmetic()
    {
        Decimal a, b, r;
        QVERIFY(Decimal::parse(u"0.1", &a));
        QVERIFY(Decimal::parse(u"0.2", &b));
        Decimal sum;
        for (int i = 0; i < 100000; ++i) {
            // The result is written into the receiver itself, so add must work with aliased
            // operands.
            QVERIFY(sum.add(i % 2 ? a : b, &sum));
        }
        QCOMPARE(sum.toString(), QString("15000"));
        QVERIFY(Decimal::parse(u"-1e-3", &r));
        QCOMPARE(r.toString(), QString("-0.001"));
        // A comma is never a decimal point here, whatever the locale. Empty text and two points
        // are refused as well.
        QVERIFY(!Decimal::parse(u"1,5", &r));
        QVERIFY(!Decimal::parse(u"", &r));
        QVERIFY(!Decimal::parse(u"1.2.3", &r));
        QVERIFY(Decimal::parse(u"1.234", &a));
        QVERIFY(Decimal::parse(u"-3", &b));
        // 1.234 · -3 = -3.702. rounded(2) gives -3.70, which toString prints as "-3.7" while
        // toFixed keeps both places.
        QVERIFY(a.mul(b, &r));
        QCOMPARE(r.toString(), QString("-3.702"));
        QCOMPARE(r.rounded(2).toString(), QString("-3.7"));
        QCOMPARE(r.toFixed(2), QString("-3.70"));
    }

    void decimalFixed_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("expected");
        QTest::newRow("negative amount") << "-1234.5" << 2 << "-1234.50";
        // Rounding is half away from zero for negatives too: -0.005 gives -0.01.
        QTest::newRow("negative rounded up") << "-0.005" << 2 << "-0.01";
        QTest::newRow("negative rounded to zero") << "-0.004" << 2 << "0.00";
        QTest::newRow("negative whole") << "-7" << 0 << "-7";
        QTest::newRow("positive") << "0.5" << 3 << "0.500";
        QTest::newRow("large") << "340282366" << 2 << "340282366.00";
    }
    void decimalFixed()
    {
        QFETCH(QString, value);
        QFETCH(int, places);
        QFETCH(QString, expected);
        Decimal d;
        QVERIFY(Decimal::parse(value, &d));
        QCOMPARE(d.toFixed(places), expected);
        // The masked form through Value::number must agree on sign with toFixed. -0.004, for
        // example, shows no minus in either.
        QCOMPARE(applyMask(Value::number(d), "#,##0.00").startsWith(u'-'), expected.startsWith(u'-'));
    }

    // A double brings its shortest round-trip decimals, no residue digits beyond them.
    void decimalFromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1.005") << 1.005 << "1.005";
        // Unlike unmasked printing, a Decimal from a double keeps every round-trip digit,
        // including the residue.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("cents") << 340282366.0 << "340282366";
        QTest::newRow("tiny") << 1e-7 << "0.0000001";
        QTest::newRow("negative") << -2.75 << "-2.75";
    }
    void decimalFromDouble()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        Decimal d;
        QVERIFY(Decimal::fromDouble(value, &d));
        QCOMPARE(d.toString(), expected);
        QCOMPARE(d.toDouble(), value);
    }

    // A value that is no number is refused and leaves the decimal as it was.
    void decimalFromNonFinite_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }
    void decimalFromNonFinite()
    {
        QFETCH(double, value);
        Decimal d;
        // Setting 12.50 first shows that the failed call leaves the value untouched. toString
        // prints it as 12.5.
        QVERIFY(Decimal::parse(u"12.50", &d));
        QVERIFY(!Decimal::fromDouble(value, &d));
        QCOMPARE(d.toString(), QString("12.5"));
    }

    // A floating leftover far below the cent next to a large amount: the common scale is lowered
    // instead of scaling the amount past the range.
    void decimalAlignsWithoutOverflow()
    {
        Decimal amount, leftover, r;
        QVERIFY(Decimal::parse(u"340282366.00", &amount));
        // A double residue near 1.42e-14, about twelve orders of magnitude below a cent.
        QVERIFY(Decimal::fromDouble(1.4210854715202004e-14, &leftover));
        QVERIFY(amount.add(leftover, &r));
        QCOMPARE(r.toFixed(2), QString("340282366.00"));
        QVERIFY(leftover.sub(amount, &r));
        QCOMPARE(r.toFixed(2), QString("-340282366.00"));
        // compare returns 1 when the receiver is greater.
        QCOMPARE(amount.compare(leftover), 1);
        QVERIFY(amount.mul(leftover, &r));
        // 340282366 · 1.42108547152e-14 ≈ 4.8357e-6, which is 0.00000484 at eight places.
        QCOMPARE(r.toFixed(8), QString("0.00000484"));

        // The same pair summed through an aggregate must also print without overflow.
        TableSource t({"importe"});
        t.addRow({340282366.00});
        t.addRow({1.4210854715202004e-14});
        Sources s;
        s.mainName = "Q";
        s.main = &t;
        Expression e;
        QString err;
        QVERIFY2(e.parse("SUM(importe)", &err), qPrintable(err));
        QVERIFY2(e.bind(s, &err), qPrintable(err));
        EvalContext ctx;
        for (t.first(); !t.eof(); t.next())
            e.accumulate(ctx);
        QCOMPARE(applyMask(e.evaluate(ctx), "#,##0.00"), QString("340,282,366.00"));
    }

    // Past the exact range the arithmetic raises; the bool forms say so and leave the result alone.
    void decimalOverflowRaises()
    {
        // r starts at 7 so it can be checked that failed operations leave it unchanged.
        Decimal big, r = Decimal::fromInt(7);
        QVERIFY(Decimal::parse(u"9e36", &big));
        // 9e36 + 9e36 = 1.8e37 is past the exact range, so add returns false.
        QVERIFY(!big.add(big, &r));
        QCOMPARE(r.toString(), QString("7"));
        QVERIFY(!big.sub(big.negated(), &r));
        QVERIFY(!big.mul(Decimal::fromInt(2), &r));
        // The operator forms have no bool to return and throw DecimalOverflow instead.
        QVERIFY_THROWS_EXCEPTION(DecimalOverflow, big + big);
        QVERIFY_THROWS_EXCEPTION(DecimalOverflow, big - big.negated());
        QVERIFY_THROWS_EXCEPTION(DecimalOverflow, big * Decimal::fromInt(2));
        QCOMPARE((big - big).toString(), QString("0"));
        // A product past the range in its mantissa but not in its value is exact.
        Decimal half;
        QVERIFY(Decimal::parse(u"0.5", &half));
        // 9e36 · 0.5 = 4.5e36 fits, so the product is exact even though its mantissa exceeded the
        // range during the multiply.
        QCOMPARE((big * half).toString(), QString("4500000000000000000000000000000000000"));
        // Many decimals are no overflow: they are rounded away first.
        Decimal fine;
        QVERIFY(Decimal::parse(u"0.123456789012345678901234567", &fine));
        // The 27 decimals of the factor are rounded away rather than treated as overflow: the
        // product ≈ 15241578753.2.
        QCOMPARE((fine * Decimal::fromInt(123456789012)).toFixed(2), QString("15241578753.20"));

        // An aggregate past the range raises instead of printing a total.
        TableSource t({"importe"});
        // Each row holds 9e36 as a Decimal, so any sum of two rows overflows.
        t.addRow({QVariant::fromValue(big)});
        t.addRow({QVariant::fromValue(big)});
        Sources s;
        s.mainName = "Q";
        s.main = &t;
        // The aggregate overflows once it adds the second row; the plain sum overflows on the
        // first row's 9e36 + 9e36. The throw may come from either accumulate or evaluate.
        for (const char *expr : {"SUM(importe)", "importe + importe"}) {
            Expression e;
            QString err;
            QVERIFY2(e.parse(expr, &err), qPrintable(err));
            QVERIFY2(e.bind(s, &err), qPrintable(err));
            EvalContext ctx;
            QVERIFY_THROWS_EXCEPTION(DecimalOverflow, {
                for (t.first(); !t.eof(); t.next()) {
                    e.accumulate(ctx);
                    e.evaluate(ctx);
                }
            });
        }
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TstExpression)
#include "tst_expression.moc"
