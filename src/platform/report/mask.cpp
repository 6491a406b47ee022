/*
 * Formats a Value for display through a mask. applyMask chooses between plain text, a date mask
 * and a numeric mask. A numeric mask is split into up to three ';' sections (positive, negative,
 * zero), and formatNumber picks one. formatSection then reads that section's placeholders and
 * rounds, trims and groups the digits. A date mask is rewritten letter by letter into a QDateTime
 * format.
 */
#include "platform/report/mask.h"

namespace rpt {

namespace {

// Splits on ';' only outside quotes and keeps the quotes in each section: "0.00;'(-)'0.00" gives
// two sections, and a mask ending in ';' gives an empty last one.
QStringList splitSections(const QString &mask)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

QString groupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    // Puts a comma before each group of three, counted from the right: "1234567" has n = 7, so
    // commas go before indexes 1 and 4, giving "1,234,567".
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

// One section of a numeric mask applied to a non-negative number (the sign is handled outside).
QString formatSection(const Value &num, const QString &section, bool minus)
{
    QString prefix, suffix;
    int minInt = 0, minFrac = 0, maxFrac = 0;
    bool thousands = false, dot = false, seenPlaceholder = false;
    QChar quote;
    // Literal text goes to the prefix until a placeholder is seen, then to the suffix. Each '0'
    // before the point raises the minimum integer digits. Each placeholder after the point adds a
    // fraction digit, and a '0' there lifts the minimum up to that position. For "#,##0.0#" this
    // gives thousands on, minInt 1, maxFrac 2 and minFrac 1.
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenPlaceholder ? suffix : prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (!suffix.isEmpty()) {   // a literal between placeholders: keep it at the end
                continue;
            }
            seenPlaceholder = true;
            if (dot) {
                ++maxFrac;
                if (c == u'0')
                    minFrac = maxFrac;
            } else if (c == u'0') {
                ++minInt;
            }
        } else if (c == u'.' && !dot) {
            dot = true;
            seenPlaceholder = true;
        } else if (c == u',' && !dot) {
            thousands = true;
        } else {
            (seenPlaceholder ? suffix : prefix) += c;
        }
    }
    // A section with no placeholder or point prints only its literal text, such as "'cero'" used
    // as a zero section.
    if (!seenPlaceholder)
        return prefix + suffix;

    QString fixed;
    bool zero;
    if (num.exact) {
        const Decimal r = num.dec.rounded(maxFrac);
        zero = r.isZero();
        fixed = r.abs().toFixed(maxFrac);
    } else {
        const double a = num.dbl < 0 ? -num.dbl : num.dbl;
        fixed = QString::number(a, 'f', maxFrac);
        zero = false;
    }
    QString intPart = fixed, frac;
    const int p = fixed.indexOf(u'.');
    if (p >= 0) {
        intPart = fixed.left(p);
        frac = fixed.mid(p + 1);
    }
    // Trailing zeros beyond the minimum are dropped: 1234.5 through "#,##0.0#" goes from "1234.50"
    // to "1234.5", then to "1,234.5".
    while (frac.size() > minFrac && frac.endsWith(u'0'))
        frac.chop(1);
    // With no '0' before the point, a zero integer part disappears: 0.5 through "#.##" prints
    // ".5".
    if (intPart == u"0" && minInt == 0)
        intPart.clear();
    while (intPart.size() < minInt)
        intPart.prepend(u'0');
    if (thousands)
        intPart = groupThousands(intPart);
    QString out = intPart;
    if (!frac.isEmpty())
        out += u'.' + frac;
    if (minus && !zero)
        out.prepend(u'-');
    return prefix + out + suffix;
}

QString formatNumber(const Value &num, const QString &mask)
{
    const QStringList sections = splitSections(mask);
    const bool negative = num.exact ? num.dec.isNegative() : num.dbl < 0;
    Value abs = num;
    if (negative) {
        if (abs.exact)
            abs.dec = abs.dec.negated();
        else
            abs.dbl = -abs.dbl;
    }
    // The zero section is chosen on the unrounded value and only when it is non-empty. An empty
    // negative section falls back to the first section, which then adds the minus sign.
    if (sections.size() >= 3 && !sections[2].isEmpty()) {
        const bool zero = abs.exact ? abs.dec.isZero() : abs.dbl == 0;
        if (zero)
            return formatSection(abs, sections[2], false);
    }
    if (negative && sections.size() >= 2 && !sections[1].isEmpty())
        return formatSection(abs, sections[1], false);
    return formatSection(abs, sections[0], negative);
}

// Any d or y makes a date mask; "mm" on its own counts only when the mask has no '0' or '#'.
bool isDateMask(const QString &mask)
{
    for (QChar c : mask) {
        const QChar l = c.toLower();
        if (l == u'd' || l == u'y')
            return true;
    }
    return mask.contains(QLatin1String("mm"), Qt::CaseInsensitive) && !mask.contains(u'0') && !mask.contains(u'#');
}

QString formatDate(const QDateTime &when, const QString &mask)
{
    // d, m, y, h, n (minutes), s as the masks write them; everything else is literal.
    QString qt;
    QString literal;
    auto flush = [&]() {
        if (!literal.isEmpty()) {
            qt += u'\'' + QString(literal).replace(u'\'', QLatin1String("''")) + u'\'';
            literal.clear();
        }
    };
    // Maps d, m, y, h and s in either case to Qt's letters, with n for Qt's minutes. Runs of other
    // characters are quoted, with inner quotes doubled, so "dd/mm/yyyy" becomes dd'/'MM'/'yyyy.
    for (QChar c : mask) {
        const QChar l = c.toLower();
        QChar q;
        if (l == u'd') q = u'd';
        else if (l == u'm') q = u'M';
        else if (l == u'y') q = u'y';
        else if (l == u'h') q = u'h';
        else if (l == u'n') q = u'm';
        else if (l == u's') q = u's';
        if (q.isNull()) {
            literal += c;
        } else {
            flush();
            qt += q;
        }
    }
    flush();
    return when.toString(qt);
}

} // namespace

QString applyMask(const Value &v, const QString &mask)
{
    // A date takes only a date mask, and any other value under a date mask shows as plain text.
    // Blank text keeps its spaces, and text that is not a number is left as it is.
    if (mask.isEmpty() || v.isNull())
        return v.toText();
    if (v.kind == Value::Date)
        return isDateMask(mask) ? formatDate(v.when, mask) : v.toText();
    if (isDateMask(mask))
        return v.toText();
    if (v.kind == Value::Text && v.text.trimmed().isEmpty())
        return v.text;
    Value num;
    if (!v.toNumber(&num))
        return v.toText();
    return formatNumber(num, mask);
}

QString applyMask(const QVariant &v, const QString &mask)
{
    return applyMask(Value::fromVariant(v), mask);
}

} // namespace rpt
