#pragma once
// How wide the values of a grid's columns are: sums of character advances in one font, and the pass
// that finds the widest value of each column, each value's sum found the cheapest way its field
// allows.

#include <QByteArrayView>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <vector>

namespace db {

class Dataset;
class Field;

// Sums of character advances in one font, each character's advance asked of the font once.
class Advances
{
public:
    explicit Advances(const QFont &font) : fm_(font), low_(kLow, -1) {}

    qreal of(const QString &t)
    {
        qreal sum = 0;
        for (const QChar ch : t)
            sum += of(ch);
        return sum;
    }

    // Every digit as wide as the others (to the last bit): numbers of one shape are as wide.
    bool digitsAlike()
    {
        for (char16_t d = u'1'; d <= u'9'; ++d)
            if (of(QChar(d)) != of(QChar(u'0')))
                return false;
        return true;
    }

    // The same sum over UTF-8 text, without making a string of it.
    qreal ofUtf8(QByteArrayView t)
    {
        qreal sum = 0;
        const auto *p = reinterpret_cast<const unsigned char *>(t.data());
        const auto *end = p + t.size();
        while (p < end) {
            const unsigned b = *p;
            if (b < 0x80) {
                sum += of(QChar(char16_t(b)));
                ++p;
                continue;
            }
            const int n = b >= 0xF8 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
            if (n < 0 || end - p <= n)
                return of(QString::fromUtf8(t));
            char32_t cp = b & (0x3F >> n);
            for (int i = 1; i <= n; ++i) {
                if ((p[i] & 0xC0) != 0x80)
                    return of(QString::fromUtf8(t));
                cp = (cp << 6) | (p[i] & 0x3F);
            }
            if (cp < 0x80 || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
                (cp >= 0xD800 && cp < 0xE000))
                return of(QString::fromUtf8(t));
            if (cp >= 0x10000) {
                sum += of(QChar::highSurrogate(cp));
                sum += of(QChar::lowSurrogate(cp));
            } else {
                sum += of(QChar(char16_t(cp)));
            }
            p += n + 1;
        }
        return sum;
    }

private:
    qreal of(QChar ch)
    {
        const char16_t u = ch.unicode();
        if (u < kLow) {
            qreal &a = low_[u];
            if (a < 0)
                a = fm_.horizontalAdvance(ch);
            return a;
        }
        auto it = high_.constFind(ch);
        if (it == high_.constEnd())
            it = high_.insert(ch, fm_.horizontalAdvance(ch));
        return *it;
    }

    static constexpr int kLow = 0x800;
    QFontMetricsF fm_;
    std::vector<qreal> low_;
    QHash<QChar, qreal> high_;
};

// One column to measure, and what the pass found: its widest value's sum of advances (-1: no rows)
// and that value's row.
struct ColumnWidest {
    int column;
    const Field *field;
    qreal widest = -1;
    int row = -1;
};

// Each column's widest value among the `rows` visible rows of `ds`, in one pass over them in the
// order the dataset holds them (quicker to read than a sorted order); among values as wide, the row
// shown first. A value `cap` wide is cut anyway: a column whose value reaches it is done.
void findWidest(const Dataset &ds, int rows, std::vector<ColumnWidest> &cols, Advances &advances, qreal cap);

} // namespace db
