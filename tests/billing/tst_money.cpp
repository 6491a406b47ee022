/*
 * Data-driven checks of the money helpers. roundTo rounds to cents and sends exact halves to the
 * even cent, judging them on the double quotient, while simpleRoundTo sends halves away from zero.
 * formatMoney prints two decimals with no grouping, and amountText prints up to 15 significant
 * digits with no exponent and no trailing zeros. Negative zero comes out of roundTo as +0.0 and
 * out of both text forms as an unsigned zero.
 */
#include "billing/rules/money.h"

#include <QtTest>

using namespace billing;

class TstMoney : public QObject {
    Q_OBJECT
private slots:
    void roundToCents_data();
    void roundToCents();
    void simpleRound_data();
    void simpleRound();
    void format_data();
    void format();
    void amountAsText_data();
    void amountAsText();
};

void TstMoney::roundToCents_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // Exact halves of a cent go to the even cent.
    QTest::newRow("0.125") << 0.125 << 0.12;
    QTest::newRow("0.625") << 0.625 << 0.62;
    QTest::newRow("0.375") << 0.375 << 0.38;
    QTest::newRow("0.015") << 0.015 << 0.02;
    QTest::newRow("0.025") << 0.025 << 0.02;
    QTest::newRow("0.045") << 0.045 << 0.04;
    QTest::newRow("10.025") << 10.025 << 10.02;
    QTest::newRow("100.125") << 100.125 << 100.12;
    // Judged on the double quotient x / 0.01: 2.675 gives exactly 267.5, 0.035 gives
    // 3.5000000000000004, 1.025 gives 102.49999999999999.
    QTest::newRow("2.675") << 2.675 << 2.68;
    QTest::newRow("1.115") << 1.115 << 1.12;
    QTest::newRow("0.035") << 0.035 << 0.04;
    QTest::newRow("1.025") << 1.025 << 1.02;
    // The double nearest 1.005 lies just below it, so the quotient falls short of the half and
    // rounds down.
    QTest::newRow("1.005") << 1.005 << 1.00;
    QTest::newRow("0.285") << 0.285 << 0.28;
    QTest::newRow("2.345") << 2.345 << 2.35;
    // Ordinary values and products.
    QTest::newRow("2.75*4") << 2.75 * 4 << 11.00;
    QTest::newRow("3*0.1") << 3 * 0.1 << 0.30;
    QTest::newRow("57*0.01") << 57 * 0.01 << 0.57;
    QTest::newRow("1.23456") << 1.23456 << 1.23;
    QTest::newRow("1.23556") << 1.23556 << 1.24;
    QTest::newRow("zero") << 0.0 << 0.0;
    // A value that rounds to zero from below must give +0.0, which the signbit check below
    // enforces.
    QTest::newRow("tiny negative") << -0.001 << 0.0;
    // Negative values are mirrored.
    QTest::newRow("-0.125") << -0.125 << -0.12;
    QTest::newRow("-0.375") << -0.375 << -0.38;
    QTest::newRow("-0.025") << -0.025 << -0.02;
    QTest::newRow("-2.675") << -2.675 << -2.68;
    QTest::newRow("-1.23556") << -1.23556 << -1.24;
}

void TstMoney::roundToCents()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    const double r = roundTo(value);
    // Exactly the double nearest the cents value, so that comparisons and texts are stable.
    QCOMPARE(r, expected);
    // QCOMPARE on doubles is a fuzzy comparison, so exact equality is checked as well, with the
    // result printed to 17 digits on failure.
    QVERIFY2(r == expected, qPrintable(QString::number(r, 'g', 17)));
    // A set sign bit is allowed only on a negative result, so -0.0 fails.
    QVERIFY(!std::signbit(r) || r < 0); // never -0.0
}

void TstMoney::simpleRound_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // Halves grow in magnitude here, unlike roundTo: 0.125 gives 0.13 and -0.125 gives -0.13.
    QTest::newRow("0.125 up") << 0.125 << 0.13;
    QTest::newRow("0.625 up") << 0.625 << 0.63;
    QTest::newRow("0.025 up") << 0.025 << 0.03;
    QTest::newRow("0.124 down") << 0.124 << 0.12;
    QTest::newRow("1.005 below half") << 1.005 << 1.00;
    QTest::newRow("count 3") << 3.0 << 3.0;
    // 0.1 + 0.2 is 0.30000000000000004 and must still give 0.30.
    QTest::newRow("sum of floats") << 0.1 + 0.2 << 0.30;
    QTest::newRow("-0.125") << -0.125 << -0.13;
    QTest::newRow("-0.124") << -0.124 << -0.12;
}

void TstMoney::simpleRound()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(simpleRoundTo(value), expected);
}

void TstMoney::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 11.0 << "11.00";
    QTest::newRow("one decimal") << 1.5 << "1.50";
    QTest::newRow("no grouping") << 1234567.8 << "1234567.80";
    // The noise of 57 * 0.01 disappears behind the two decimals.
    QTest::newRow("float noise") << 0.5700000000000001 << "0.57";
    QTest::newRow("zero") << 0.0 << "0.00";
    QTest::newRow("negative zero") << -0.0 << "0.00";
    QTest::newRow("tiny negative") << -0.001 << "0.00";
    QTest::newRow("negative") << -3.1 << "-3.10";
}

void TstMoney::format()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatMoney(value), text);
}

void TstMoney::amountAsText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("12.5") << 12.50 << "12.5";
    QTest::newRow("3") << 3.0 << "3";
    QTest::newRow("0") << 0.0 << "0";
    // Both zeros print as "0".
    QTest::newRow("-0") << -0.0 << "0";
    QTest::newRow("57*0.01") << 57 * 0.01 << "0.57";
    QTest::newRow("3*0.1") << 3 * 0.1 << "0.3";
    QTest::newRow("cents") << 1234.56 << "1234.56";
    QTest::newRow("large") << 123456789012.5 << "123456789012.5";
    // 1e17 must print in full, never as an exponent.
    QTest::newRow("no exponent large") << 1e17 << "100000000000000000";
    QTest::newRow("no exponent small") << 0.00001 << "0.00001";
    // 1/3 is cut at 15 significant digits.
    QTest::newRow("15 digits") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("negative") << -7.25 << "-7.25";
}

void TstMoney::amountAsText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(amountText(value), text);
    // The text reads back as the amount to 15 significant digits.
    QCOMPARE(QString::number(amountText(value).toDouble(), 'g', 15),
             QString::number(value + 0.0, 'g', 15));
}

QTEST_GUILESS_MAIN(TstMoney)
#include "tst_money.moc"
