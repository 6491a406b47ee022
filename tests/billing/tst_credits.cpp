/*
 * Drives applyCredit over a table of water and sewerage amounts and credits: the credit pays water
 * first and then sewerage, the discount is what it paid, and a zero or negative credit changes
 * nothing.
 */
#include "billing/rules/credits.h"

#include <QtTest>

using namespace billing;

class TstCredits : public QObject {
    Q_OBJECT
private slots:
    void apply_data();
    void apply();
};

void TstCredits::apply_data()
{
    QTest::addColumn<double>("water");
    QTest::addColumn<double>("sewerage");
    QTest::addColumn<double>("credit");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<double>("waterLeft");
    QTest::addColumn<double>("sewerageLeft");
    QTest::addColumn<double>("creditLeft");
    QTest::addColumn<double>("discount");

    QTest::newRow("covers the bill") << 6.0 << 3.0 << 10.0 << true << 0.0 << 0.0 << 1.0 << 9.0;
    QTest::newRow("exactly the bill") << 6.0 << 3.0 << 9.0 << true << 0.0 << 0.0 << 0.0 << 9.0;
    // Credit 4 against water 6 leaves water 2 and sewerage untouched at 3, because water is paid
    // before sewerage.
    QTest::newRow("part of the water") << 6.0 << 3.0 << 4.0 << true << 2.0 << 3.0 << 0.0 << 4.0;
    QTest::newRow("water and part of sewerage")
        << 6.0 << 3.0 << 7.5 << true << 0.0 << 1.5 << 0.0 << 7.5;
    QTest::newRow("exactly the water") << 6.0 << 3.0 << 6.0 << true << 0.0 << 3.0 << 0.0 << 6.0;
    QTest::newRow("sewerage only") << 0.0 << 3.0 << 1.0 << true << 0.0 << 2.0 << 0.0 << 1.0;
    // Flat amounts are stored unrounded: 3 x 0.1 = 0.30000000000000004.
    QTest::newRow("unrounded amounts, covered")
        << 3 * 0.1 << 0.2 << 0.5 << true << 0.0 << 0.0 << 0.0 << 0.5;
    QTest::newRow("unrounded water, part")
        << 3 * 0.1 << 0.0 << 0.1 << true << 0.2 << 0.0 << 0.0 << 0.1;
    // 4 x 1.1 + 4 x 0.35 is 5.8 in cents, so a credit of 10 pays 5.8 and keeps 4.2.
    QTest::newRow("unrounded bill rounded to cents")
        << 4 * 1.1 << 4 * 0.35 << 10.0 << true << 0.0 << 0.0 << 4.2 << 5.8;
    QTest::newRow("cents left on the credit")
        << 12.34 << 0.0 << 20.0 << true << 0.0 << 0.0 << 7.66 << 12.34;
    QTest::newRow("no credit") << 6.0 << 3.0 << 0.0 << false << 6.0 << 3.0 << 0.0 << 0.0;
    // A negative credit is returned as it came, with nothing applied.
    QTest::newRow("negative credit") << 6.0 << 3.0 << -2.0 << false << 6.0 << 3.0 << -2.0 << 0.0;
}

void TstCredits::apply()
{
    QFETCH(double, water);
    QFETCH(double, sewerage);
    QFETCH(double, credit);
    const CreditApplication a = applyCredit(water, sewerage, credit);
    QTEST(a.applied, "applied");
    QTEST(a.water, "waterLeft");
    QTEST(a.sewerage, "sewerageLeft");
    QTEST(a.credit, "creditLeft");
    QTEST(a.discount, "discount");
    // Money is neither made nor lost: what was billed is what is left plus what the credit paid.
    if (a.applied)
        QCOMPARE(std::round((a.water + a.sewerage + a.discount) * 100),
                 std::round((water + sewerage) * 100));
}

QTEST_GUILESS_MAIN(TstCredits)
#include "tst_credits.moc"
