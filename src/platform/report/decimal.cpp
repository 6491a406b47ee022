#include "platform/report/decimal.h"

#include <QLocale>

#include <cmath>

namespace rpt {

namespace {

constexpr int kMaxScale = 30;

__int128 pow10(int n)
{
    __int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// |v| < 10^37 keeps every operation below clear of overflow checks we skip.
bool inRange(__int128 v)
{
    static const __int128 limit = pow10(37);
    return v < limit && v > -limit;
}

QString digits(__int128 v)   // v >= 0
{
    if (v == 0)
        return QStringLiteral("0");
    char buf[48];
    int n = 0;
    while (v > 0) {
        buf[n++] = char('0' + int(v % 10));
        v /= 10;
    }
    QString s;
    s.reserve(n);
    while (n > 0)
        s.append(QLatin1Char(buf[--n]));
    return s;
}

} // namespace

DecimalOverflow::DecimalOverflow()
    : std::overflow_error("El número es demasiado grande para el reporte.")
{
}

Decimal Decimal::fromInt(qint64 v)
{
    Decimal d;
    d.m_ = v;
    return d;
}

bool Decimal::parse(QStringView text, Decimal *out)
{
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool neg = false;
    if (t[0] == u'-' || t[0] == u'+') {
        neg = t[0] == u'-';
        ++i;
    }
    __int128 m = 0;
    int scale = 0, ndigits = 0;
    bool dot = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            if (m == 0 && c == u'0' && !dot) {
                ++ndigits;
                continue;
            }
            m = m * 10 + (c.unicode() - '0');
            if (!inRange(m))
                return false;
            ++ndigits;
            if (dot)
                ++scale;
        } else if (c == u'.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    if (ndigits == 0)
        return false;
    int exp = 0;
    if (i < t.size()) {
        if (t[i] != u'e' && t[i] != u'E')
            return false;
        bool ok = false;
        exp = t.mid(i + 1).toInt(&ok);
        if (!ok || exp > 36 || exp < -36)
            return false;
    }
    scale -= exp;
    while (scale < 0) {
        m *= 10;
        if (!inRange(m))
            return false;
        ++scale;
    }
    while (scale > kMaxScale) {   // beyond what a report shows
        m /= 10;
        --scale;
    }
    Decimal d;
    d.m_ = neg ? -m : m;
    d.s_ = scale;
    d.normalize();
    *out = d;
    return true;
}

bool Decimal::fromDouble(double v, Decimal *out)
{
    if (!std::isfinite(v))
        return false;
    return parse(QString::number(v, 'g', QLocale::FloatingPointShortest), out);
}

void Decimal::normalize()
{
    while (s_ > 0 && m_ % 10 == 0) {
        m_ /= 10;
        --s_;
    }
}

// The mantissa at `scale` decimals: scaled up when it fits (checked before multiplying), rounded
// when the scale is below this one's.
bool Decimal::mantissaAt(int scale, __int128 *m) const
{
    if (scale < s_) {
        const Decimal r = rounded(scale);
        return r.mantissaAt(scale, m);
    }
    static const __int128 limit = pow10(37);
    const __int128 factor = pow10(scale - s_);   // at most 10^30
    const __int128 a = m_ < 0 ? -m_ : m_;
    if (a != 0 && a >= limit / factor)
        return false;
    *m = m_ * factor;
    return true;
}

// Both mantissas at a common scale: the finer one's, or less (rounding its last decimals away)
// when that would not fit; never below the coarser one's scale.
bool Decimal::align(const Decimal &o, __int128 *a, __int128 *b, int *scale) const
{
    for (int s = qMax(s_, o.s_); s >= qMin(s_, o.s_); --s) {
        if (mantissaAt(s, a) && o.mantissaAt(s, b)) {
            *scale = s;
            return true;
        }
    }
    return false;
}

bool Decimal::add(const Decimal &o, Decimal *out) const
{
    __int128 a, b;
    int s;
    if (!align(o, &a, &b, &s) || !inRange(a + b))
        return false;
    Decimal d;
    d.m_ = a + b;
    d.s_ = s;
    d.normalize();
    *out = d;
    return true;
}

bool Decimal::sub(const Decimal &o, Decimal *out) const
{
    return add(o.negated(), out);
}

bool Decimal::mul(const Decimal &o, Decimal *out) const
{
    // When the mantissas' product does not fit 128 bits, the last decimals of the factor with more
    // digits go first (an error far below its 19 significant digits); a factor whose decimals
    // would carry weight is not rounded: that is an overflow.
    Decimal x = *this, y = o;
    __int128 r;
    while (__builtin_mul_overflow(x.m_, y.m_, &r)) {
        const __int128 ax = x.m_ < 0 ? -x.m_ : x.m_, ay = y.m_ < 0 ? -y.m_ : y.m_;
        Decimal &longer = ax >= ay ? x : y;
        Decimal &shorter = ax >= ay ? y : x;
        static const __int128 safe = pow10(15);
        Decimal &cut = longer.s_ > 0 ? longer : shorter;
        if (cut.s_ == 0 || (&cut == &shorter && (ay < ax ? ay : ax) < safe))
            return false;
        cut = cut.rounded(cut.s_ - 1);
    }
    // The exact product, rounded to fewer decimals while it is out of range.
    Decimal d;
    d.m_ = r;
    d.s_ = x.s_ + y.s_;
    while (d.s_ > 0 && (d.s_ > kMaxScale || !inRange(d.m_)))
        d = d.rounded(d.s_ - 1);
    if (!inRange(d.m_))
        return false;
    d.normalize();
    *out = d;
    return true;
}

Decimal Decimal::operator+(const Decimal &o) const
{
    Decimal r;
    if (!add(o, &r))
        throw DecimalOverflow();
    return r;
}

Decimal Decimal::operator-(const Decimal &o) const
{
    Decimal r;
    if (!sub(o, &r))
        throw DecimalOverflow();
    return r;
}

Decimal Decimal::operator*(const Decimal &o) const
{
    Decimal r;
    if (!mul(o, &r))
        throw DecimalOverflow();
    return r;
}

Decimal Decimal::negated() const
{
    Decimal d = *this;
    d.m_ = -m_;
    return d;
}

int Decimal::compare(const Decimal &o) const
{
    __int128 a, b;
    int s;
    if (!align(o, &a, &b, &s)) {
        const double x = toDouble(), y = o.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a < b ? -1 : (a > b ? 1 : 0);
}

Decimal Decimal::rounded(int places) const
{
    if (places < 0)
        places = 0;
    if (s_ <= places)
        return *this;
    const __int128 div = pow10(s_ - places);
    __int128 q = m_ / div;
    const __int128 r = m_ % div;
    const __int128 absR = r < 0 ? -r : r;
    if (absR * 2 >= div)
        q += m_ < 0 ? -1 : 1;
    Decimal d;
    d.m_ = q;
    d.s_ = places;
    d.normalize();
    return d;
}

Decimal Decimal::roundedSignificant(int digits) const
{
    int n = 0;
    for (__int128 a = m_ < 0 ? -m_ : m_; a > 0; a /= 10)
        ++n;
    return n > digits ? rounded(s_ - (n - digits)) : *this;
}

double Decimal::toDouble() const
{
    // Through the text, so the nearest double is chosen.
    return toString().toDouble();
}

QString Decimal::toFixed(int places) const
{
    const Decimal r = rounded(places);
    QString s = digits(r.m_ < 0 ? -r.m_ : r.m_);
    s.append(QString(places - r.s_, QLatin1Char('0')));
    if (places > 0) {
        if (s.size() <= places)
            s.prepend(QString(places - s.size() + 1, QLatin1Char('0')));
        s.insert(s.size() - places, QLatin1Char('.'));
    }
    if (r.m_ < 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

QString Decimal::toString() const
{
    return toFixed(s_);
}

} // namespace rpt
