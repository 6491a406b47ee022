/*
 * Tests the folio rules: a folio is two letters from a 27-letter alphabet, with Ñ right after N,
 * followed by six digits from 000001 to 999999. Series advance letter by letter and wrap from ZZ
 * to AA, stepping moves a folio any number of places across series, and the range check accepts a
 * first and last folio only when they span exactly the given number of rows. wholeCycle ties
 * single steps to long jumps through all 729 series.
 */
#include "billing/rules/folio.h"

#include <QtTest>

using namespace billing;

class TstFolio : public QObject {
    Q_OBJECT
private slots:
    void series_data();
    void series();
    void stepping_data();
    void stepping();
    void validity_data();
    void validity();
    void range_data();
    void range();
    void wholeCycle();
};

void TstFolio::series_data()
{
    QTest::addColumn<QString>("folio");
    QTest::addColumn<QString>("next");
    QTest::newRow("AN -> AÑ") << "AN123456" << "AÑ000001";
    QTest::newRow("AÑ -> AO") << "AÑ123456" << "AO000001";
    // The second letter wraps from Z to A and carries into the first, whatever the digits.
    QTest::newRow("AZ -> BA") << "AZ999999" << "BA000001";
    QTest::newRow("NZ -> ÑA") << "NZ000001" << "ÑA000001";
    QTest::newRow("ÑZ -> OA") << "ÑZ000001" << "OA000001";
    QTest::newRow("ZZ -> AA") << "ZZ999999" << "AA000001";
    QTest::newRow("KM -> KN") << "KM999999" << "KN000001";
    // A second character outside the alphabet restarts at A with the same first letter; a bad
    // first one starts over at AA.
    QTest::newRow("second outside the alphabet") << "K?000001" << "KA000001";
    QTest::newRow("first outside the alphabet") << "?Z000001" << "AA000001";
}

void TstFolio::series()
{
    QFETCH(QString, folio);
    QFETCH(QString, next);
    QCOMPARE(nextSeries(folio), next);
}

void TstFolio::stepping_data()
{
    QTest::addColumn<QString>("folio");
    QTest::addColumn<qint64>("steps");
    QTest::addColumn<QString>("result");
    QTest::newRow("next") << "KM000001" << qint64(1) << "KM000002";
    QTest::newRow("itself") << "KM000001" << qint64(0) << "KM000001";
    // Digits never pass 999999 or show 000000: the step after 999999 is the next series at 000001.
    QTest::newRow("999999 -> next series") << "KM999999" << qint64(1) << "KN000001";
    QTest::newRow("across N to Ñ") << "AN999999" << qint64(1) << "AÑ000001";
    QTest::newRow("ZZ999999 -> AA000001") << "ZZ999999" << qint64(1) << "AA000001";
    QTest::newRow("3 steps across a series") << "KM999998" << qint64(3) << "KN000002";
    // Each series holds 999999 folios, so that many steps reach the same number in the next
    // series: AZ500000 becomes BA500000.
    QTest::newRow("a whole series") << "AZ500000" << qint64(999999) << "BA500000";
    QTest::newRow("two series, through Ñ") << "KM000001" << qint64(2 * 999999) << "KÑ000001";
    // One step reaches AÑ000001 and the remaining 999999 land on AO000001.
    QTest::newRow("a million from AN999999") << "AN999999" << qint64(1000000) << "AO000001";
    QTest::newRow("over ZZ") << "ZZ999998" << qint64(2) << "AA000001";
    QTest::newRow("Ñ in the first letter") << "ÑZ999999" << qint64(1) << "OA000001";
    // An invalid folio or a negative step count gives an empty string.
    QTest::newRow("invalid") << "KM000000" << qint64(1) << "";
    QTest::newRow("negative steps") << "KM000005" << qint64(-1) << "";
}

void TstFolio::stepping()
{
    QFETCH(QString, folio);
    QFETCH(qint64, steps);
    QFETCH(QString, result);
    QCOMPARE(folioAfter(folio, steps), result);
    // nextFolio agrees with a single step of folioAfter.
    if (steps == 1)
        QCOMPARE(nextFolio(folio), result);
    if (!result.isEmpty())
        QCOMPARE(result.size(), 8);
}

void TstFolio::validity_data()
{
    QTest::addColumn<QString>("folio");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "KM000001" << true;
    QTest::newRow("Ñ") << "KÑ123456" << true;
    QTest::newRow("ÑÑ999999") << "ÑÑ999999" << true;
    QTest::newRow("W") << "WW000010" << true;
    QTest::newRow("000000") << "KM000000" << false;
    QTest::newRow("five digits") << "KM00001" << false;
    QTest::newRow("seven digits") << "KM0000001" << false;
    QTest::newRow("digit as letter") << "K1000001" << false;
    QTest::newRow("letter as digit") << "KM00000A" << false;
    // Only upper case is valid here, while the range check below upper-cases what was typed.
    QTest::newRow("lower case") << "km000001" << false;
    QTest::newRow("accented letter") << "KÁ000001" << false;
    QTest::newRow("blank") << "  000001" << false;
    QTest::newRow("empty mask") << "" << false;
}

void TstFolio::validity()
{
    QFETCH(QString, folio);
    QFETCH(bool, valid);
    QCOMPARE(isValidFolio(folio), valid);
}

void TstFolio::range_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<QString>("error");

    const QString mismatch = QStringLiteral(
        "No Coincide el Folio Final del proceso con el informado. Operación no realizada.");
    const QString badFirst = QStringLiteral(
        "El Folio Inicial debe tener dos letras y seis dígitos (de 000001 a 999999).");
    const QString badLast = QStringLiteral(
        "El Folio Final debe tener dos letras y seis dígitos (de 000001 a 999999).");

    // Both ends count: KM000001 to KM000003 is 3 rows.
    QTest::newRow("3 rows") << "KM000001" << "KM000003" << qint64(3) << "";
    // KM999998, KM999999, KN000001, KN000002: four rows, since 000000 is skipped.
    QTest::newRow("4 rows across series") << "KM999998" << "KN000002" << qint64(4) << "";
    QTest::newRow("1 row") << "KM000005" << "KM000005" << qint64(1) << "";
    QTest::newRow("over ZZ") << "ZZ999999" << "AA000001" << qint64(2) << "";
    // The 999999 folios of KM and then KN000001 make 1000000.
    QTest::newRow("over a whole series") << "KM000001" << "KN000001" << qint64(1000000) << "";
    QTest::newRow("lower case typed") << "kñ000001" << "kñ000003" << qint64(3) << "";
    QTest::newRow("letters of the last differ") << "KM000001" << "XY000003" << qint64(3)
                                                << mismatch;
    QTest::newRow("one too many") << "KM000001" << "KM000004" << qint64(3) << mismatch;
    // The last folio must be where counting the rows from the first ends, series included.
    QTest::newRow("series not advanced") << "KM999998" << "KM000002" << qint64(4) << mismatch;
    QTest::newRow("nothing to number") << "KM000001" << "KM000003" << qint64(0)
                                       << "No existen recibos a Foliar";
    QTest::newRow("first 000000") << "KM000000" << "KM000002" << qint64(3) << badFirst;
    QTest::newRow("first half-typed") << "KM00" << "KM000002" << qint64(3) << badFirst;
    QTest::newRow("last 000000") << "KM999998" << "KN000000" << qint64(3) << badLast;
    QTest::newRow("last letters missing") << "KM000001" << "000003" << qint64(3) << badLast;
    QTest::newRow("last half-typed") << "KM000001" << "KM00" << qint64(3) << badLast;
}

void TstFolio::range()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(qint64, rows);
    QFETCH(QString, error);
    const FolioRange r = checkFolioRange(first, last, rows);
    QCOMPARE(r.error, error);
    if (error.isEmpty()) {
        QCOMPARE(r.first, first.toUpper());
        // A valid range's last folio is what lastFolioForCount gives for the first folio and the
        // count.
        QCOMPARE(lastFolioForCount(r.first, rows), r.last);
    }
}

// Stepping one by one agrees with jumping, through every series once.
void TstFolio::wholeCycle()
{
    QCOMPARE(folioAlphabet().size(), 27);
    QCOMPARE(folioAlphabet().indexOf(QStringLiteral("Ñ")), folioAlphabet().indexOf('N') + 1);
    QString folio = QStringLiteral("AA999999");
    // 27 x 27 = 729 series, each checked as the successor of the last folio of the one before.
    for (int i = 0; i < 27 * 27; ++i) {
        const QString next = nextFolio(folio);
        QCOMPARE(next, nextSeries(folio));
        // Jumping (i + 1) x 999999 from AA999999 lands on the last folio of the (i + 1)th series
        // after AA.
        QCOMPARE(folioAfter(QStringLiteral("AA999999"), qint64(i + 1) * 999999), next.left(2) + "999999");
        folio = next.left(2) + QStringLiteral("999999");
    }
    // After all 729 series the walk is back at AA.
    QCOMPARE(folio, QStringLiteral("AA999999"));
}

QTEST_GUILESS_MAIN(TstFolio)
#include "tst_folio.moc"
