/*
 * Data-driven checks of the progressive per-person tariff. The rows show pricePerPerson splitting
 * consumption evenly among persons and charging each share block by block, and meteredAmount
 * multiplying that price back by persons and rounding to cents. Each _data slot adds named columns
 * and rows, and its paired slot fetches them by the same names once per row. The refusal rows
 * check that both functions return an empty optional for the same inputs.
 */
#include "billing/rules/tariff.h"

#include <QtTest>

using namespace billing;

using Blocks = QVector<TariffBlock>;
// Registers the block list with Qt's meta-type system, which QTest::addColumn<Blocks> and QFETCH
// need in order to store and read rows.
Q_DECLARE_METATYPE(Blocks)

namespace {

// (0, 5, 0.25), (5, 10, 0.50)
Blocks closedBlocks()
{
    return {{0, 5, 0.25}, {5, 10, 0.50}};
}

// (0, 5, 0.25), (5, 10, 0.50), (10, open, 1.00)
Blocks withOpenBlock()
{
    // An upper bound of 0 marks the open last block; the single-block rows further down use the
    // same marker.
    return {{0, 5, 0.25}, {5, 10, 0.50}, {10, 0, 1.00}};
}

} // namespace

class TstTariff : public QObject {
    Q_OBJECT
private slots:
    void contractAmount_data();
    void contractAmount();
    void perPersonPrice_data();
    void perPersonPrice();
    void refusals_data();
    void refusals();
};

// The amount a metered contract stores: price per person x persons, rounded to cents.
void TstTariff::contractAmount_data()
{
    QTest::addColumn<Blocks>("blocks");
    QTest::addColumn<int>("persons");
    QTest::addColumn<double>("consumption");
    QTest::addColumn<double>("amount");

    // Per person 8 m3 gives 5 x 0.25 + 3 x 0.50 = 2.75, and 4 persons give 11.00.
    QTest::newRow("4 persons, 32 m3: second block") << closedBlocks() << 4 << 32.0 << 11.00;
    QTest::newRow("3 persons, 9 m3: first block") << closedBlocks() << 3 << 9.0 << 2.25;
    QTest::newRow("2 persons, 10 m3: on the first upper bound")
        << closedBlocks() << 2 << 10.0 << 2.50;
    QTest::newRow("on the last upper bound") << closedBlocks() << 1 << 10.0 << 3.75;
    // Same result as the first row, so blocks are ordered by their bounds, not taken in list
    // order.
    QTest::newRow("rows in any order") << Blocks{{5, 10, 0.50}, {0, 5, 0.25}} << 4 << 32.0
                                       << 11.00;
    QTest::newRow("no consumption") << closedBlocks() << 3 << 0.0 << 0.0;
    // Negative consumption is charged as zero rather than refused.
    QTest::newRow("negative consumption") << closedBlocks() << 3 << -4.0 << 0.0;
    // An empty tariff yields zero here, while the refusal rows at 12 m3 refuse it.
    QTest::newRow("no consumption, empty tariff") << Blocks() << 3 << 0.0 << 0.0;
    // Per person 12 over an open block: 1.25 + 2.50 + 2.00, the whole block before it.
    QTest::newRow("progressive into the open block") << withOpenBlock() << 1 << 12.0 << 5.75;
    QTest::newRow("open block, 3 persons") << withOpenBlock() << 3 << 36.0 << 17.25;
    // Per person 8 m3 never reaches the open block: 2.75 x 2 = 5.50.
    QTest::newRow("below the open block") << withOpenBlock() << 2 << 16.0 << 5.50;
    // Beyond the last closed block: the excess at its price. 12 -> 1.25 + 2.50 + 2 x 0.50.
    QTest::newRow("excess beyond the last block") << closedBlocks() << 1 << 12.0 << 4.75;
    // Per person 15 m3 gives 1.25 + 2.50 + 5 x 0.50 = 6.25, and 4 persons give 25.00.
    QTest::newRow("excess, 4 persons") << closedBlocks() << 4 << 60.0 << 25.00;
    // 7 / 3 = 2.333.. x 0.25 x 3 = 1.75 (cents survive the division by persons).
    QTest::newRow("share not exact") << closedBlocks() << 3 << 7.0 << 1.75;
    // 1 / 8 x 0.25 x 8 = 0.25; 1 m3 at 0.125 per m3 for one person: half a cent goes to even.
    QTest::newRow("half cent to even") << Blocks{{0, 0, 0.125}} << 1 << 1.0 << 0.12;
    QTest::newRow("half cent to even, up") << Blocks{{0, 0, 0.375}} << 1 << 1.0 << 0.38;
}

void TstTariff::contractAmount()
{
    QFETCH(Blocks, blocks);
    QFETCH(int, persons);
    QFETCH(double, consumption);
    QFETCH(double, amount);
    // Every row here must produce a value; refusals are tested in their own slot.
    const std::optional<double> got = meteredAmount(blocks, persons, consumption);
    QVERIFY(got.has_value());
    QCOMPARE(*got, amount);
}

void TstTariff::perPersonPrice_data()
{
    QTest::addColumn<Blocks>("blocks");
    QTest::addColumn<int>("persons");
    QTest::addColumn<double>("consumption");
    QTest::addColumn<double>("price");

    QTest::newRow("worked example 8 per person") << closedBlocks() << 4 << 32.0 << 2.75;
    QTest::newRow("zero with a block from 0") << closedBlocks() << 2 << 0.0 << 0.0;
    // Lower and upper bound 0 form one open block: 7.5 m3 each x 0.40 = 3.00.
    QTest::newRow("open first block") << Blocks{{0, 0, 0.40}} << 2 << 15.0 << 3.00;
    // A first block starting at 2 leaves the first 2 m3 uncharged: 5 x 0.40 = 2.00.
    QTest::newRow("open first block from 2") << Blocks{{2, 0, 0.40}} << 1 << 7.0 << 2.00;
    // The open block listed first is still priced last: 10 x 0.10 + 1 x 1.00 = 2.00.
    QTest::newRow("open block sorted last") << Blocks{{10, 0, 1.00}, {0, 10, 0.10}} << 1 << 11.0
                                            << 2.00;
}

void TstTariff::perPersonPrice()
{
    QFETCH(Blocks, blocks);
    QFETCH(int, persons);
    QFETCH(double, consumption);
    QFETCH(double, price);
    const std::optional<double> got = pricePerPerson(blocks, persons, consumption);
    QVERIFY(got.has_value());
    QCOMPARE(*got, price);
}

void TstTariff::refusals_data()
{
    QTest::addColumn<Blocks>("blocks");
    QTest::addColumn<int>("persons");
    QTest::newRow("empty tariff") << Blocks() << 3;
    QTest::newRow("no persons") << closedBlocks() << 0;
    QTest::newRow("negative persons") << closedBlocks() << -1;
}

// No amount at all, never a partial one; the caller shows the tariff message and stores nothing.
void TstTariff::refusals()
{
    QFETCH(Blocks, blocks);
    QFETCH(int, persons);
    // Consumption is fixed at 12 m3, so an empty tariff is refused rather than yielding zero.
    QVERIFY(!pricePerPerson(blocks, persons, 12.0));
    QVERIFY(!meteredAmount(blocks, persons, 12.0));
    QCOMPARE(tariffErrorText(),
             QStringLiteral("Ocurrió un error en los cálculos. Puede ser en las tarifas."));
}

QTEST_GUILESS_MAIN(TstTariff)
#include "tst_tariff.moc"
