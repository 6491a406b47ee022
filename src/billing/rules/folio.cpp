/*
 * Folio arithmetic maps each valid folio to a position in one cycle, series index (first letter *
 * 27 + second letter) times 999999 plus number - 1, and back again. folioAfter, nextFolio and
 * lastFolioForCount all go through that position and wrap modulo kFolioCycle, so ZZ999999 is
 * followed by AA000001. nextSeries works on the letters directly and does not validate.
 * checkFolioRange combines validation with the count check the numbering needs.
 */
#include "billing/rules/folio.h"

namespace billing {

namespace {

// Numbers per series: 000001..999999, 000000 is excluded, hence the "- 1" and "+ 1" when
// converting positions.
constexpr qint64 kPerSeries = 999999;

// -1 for any character outside the alphabet, lower case included, which is how isValidFolio
// rejects such folios.
int letterIndex(QChar c)
{
    return int(folioAlphabet().indexOf(c));
}

// The successor of a letter; A after Z and after anything outside the alphabet.
QChar successor(QChar c)
{
    const QString alphabet = folioAlphabet();
    const qsizetype i = alphabet.indexOf(c);
    if (i < 0 || i + 1 >= alphabet.size())
        return alphabet.at(0);
    return alphabet.at(i + 1);
}

// Digits of characters 3 to 8 as a number; -1 when they are not six digits.
qint64 folioNumber(const QString &folio)
{
    if (folio.size() != 8)
        return -1;
    qint64 n = 0;
    for (int i = 2; i < 8; ++i) {
        const QChar c = folio.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

// Position of a valid folio in the whole cycle AA000001 .. ZZ999999.
qint64 folioPosition(const QString &folio)
{
    // Called only on folios isValidFolio accepted. Example: "AÑ000005" has letters 0 and 14,
    // series 14, position 14 * 999999 + 4 = 13999990.
    const qint64 series = letterIndex(folio.at(0)) * 27 + letterIndex(folio.at(1));
    return series * kPerSeries + (folioNumber(folio) - 1);
}

QString folioAt(qint64 position)
{
    const QString alphabet = folioAlphabet();
    // Wraps past the last folio: position kFolioCycle becomes 0, which is AA000001.
    position %= kFolioCycle;
    const qint64 series = position / kPerSeries;
    const qint64 number = position % kPerSeries + 1;
    return QString(alphabet.at(series / 27)) + alphabet.at(series % 27)
        + QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

} // namespace

QString folioAlphabet()
{
    return QStringLiteral("ABCDEFGHIJKLMNÑOPQRSTUVWXYZ");
}

bool isValidFolio(const QString &folio)
{
    return folio.size() == 8 && letterIndex(folio.at(0)) >= 0 && letterIndex(folio.at(1)) >= 0
        && folioNumber(folio) > 0;
}

QString nextSeries(const QString &folio)
{
    const QChar first = folio.size() > 0 ? folio.at(0) : QChar();
    const QChar second = folio.size() > 1 ? folio.at(1) : QChar();
    QString series;
    // Examples: "KM…" gives "KN000001", "KZ…" gives "LA000001", "ZZ…" gives "AA000001"; the six
    // digits are ignored.
    if (second == QLatin1Char('Z')) {
        if (first == QLatin1Char('Z'))
            series = QStringLiteral("AA");
        else
            series = QString(successor(first)) + QLatin1Char('A');
    } else {
        series = QString(first) + successor(second);
    }
    return series + QStringLiteral("000001");
}

QString nextFolio(const QString &folio)
{
    return folioAfter(folio, 1);
}

QString folioAfter(const QString &folio, qint64 steps)
{
    if (!isValidFolio(folio) || steps < 0)
        return QString();
    // Reducing steps modulo the cycle first keeps the sum below two cycles, well inside qint64,
    // and folioAt wraps the rest.
    return folioAt(folioPosition(folio) + steps % kFolioCycle);
}

QString lastFolioForCount(const QString &first, qint64 count)
{
    if (count < 1)
        return QString();
    // count 1 gives first itself; example: "AA999999" with count 3 gives "AB000002".
    return folioAfter(first, count - 1);
}

FolioRange checkFolioRange(const QString &firstText, const QString &lastText, qint64 rowCount)
{
    FolioRange r;
    r.first = firstText.trimmed().toUpper();
    r.last = lastText.trimmed().toUpper();
    // Tests in order, the first failure sets error; first and last are returned normalised even on
    // error. A count above the cycle would reuse folios, so it is refused like a mismatch;
    // example: "AA000001" with 3 rows needs last "AA000003".
    if (rowCount <= 0)
        r.error = QStringLiteral("No existen recibos a Foliar");
    else if (!isValidFolio(r.first))
        r.error = QStringLiteral("El Folio Inicial debe tener dos letras y seis dígitos "
                                 "(de 000001 a 999999).");
    else if (!isValidFolio(r.last))
        r.error = QStringLiteral("El Folio Final debe tener dos letras y seis dígitos "
                                 "(de 000001 a 999999).");
    else if (rowCount > kFolioCycle || lastFolioForCount(r.first, rowCount) != r.last)
        r.error = QStringLiteral("No Coincide el Folio Final del proceso con el informado. "
                                 "Operación no realizada.");
    return r;
}

} // namespace billing
