/*
 * Rounds money amounts to cents and writes them as text: roundTo breaks ties to even,
 * simpleRoundTo sends them away from zero, formatMoney gives two fixed decimals and amountText up
 * to 15 significant digits with no exponent.
 */
#include "billing/rules/money.h"

#include <cmath>

namespace billing {

namespace {

// Nearest integer, ties to even, independent of the floating-point environment.
double roundHalfEven(double q)
{
    const double r = std::round(q); // ties away from zero
    // Only an exact half is a tie: 12.5 gives 2 * round(6.25) = 12, and 13.5 gives 2 * round(6.75)
    // = 14.
    if (std::fabs(q - std::trunc(q)) == 0.5)
        return 2.0 * std::round(q / 2.0);
    return r;
}

} // namespace

double roundTo(double x)
{
    if (!std::isfinite(x))
        return x;
    // + 0.0 turns -0.0 into 0.0.
    return roundHalfEven(x / 0.01) / 100.0 + 0.0;
}

double simpleRoundTo(double x)
{
    if (!std::isfinite(x))
        return x;
    const double q = x / 0.01;
    // A quotient of -12.5 gives trunc(-13.0) = -13, the mirror of 12.5 giving 13.
    const double t = x < 0 ? std::trunc(q - 0.5) : std::trunc(q + 0.5);
    return t / 100.0 + 0.0;
}

QString formatMoney(double x)
{
    QString s = QString::number(x, 'f', 2);
    // A value such as -0.001 still prints its sign.
    if (s == QLatin1String("-0.00"))
        s = QStringLiteral("0.00");
    return s;
}

QString amountText(double x)
{
    if (!std::isfinite(x))
        return QStringLiteral("0");
    // 15 significant digits as d.dddddddddddddde[+-]x, then written out without exponent.
    const QString e = QString::number(x, 'e', 14);
    const int ePos = e.indexOf(QLatin1Char('e'));
    const bool negative = e.startsWith(QLatin1Char('-'));
    QString digits = e.left(ePos);
    digits.remove(QLatin1Char('-'));
    digits.remove(QLatin1Char('.'));
    // For 12.5 the text 1.25000000000000e+01 gives digits 125000000000000 and exponent 1, so the
    // point goes after two digits.
    const int exponent = e.mid(ePos + 1).toInt();

    // Value = 0.d1d2...d15 * 10^(exponent + 1).
    const int pointAt = exponent + 1;
    QString intPart;
    QString fracPart;
    if (pointAt <= 0) {
        intPart = QStringLiteral("0");
        fracPart = QString(-pointAt, QLatin1Char('0')) + digits;
    } else if (pointAt >= digits.size()) {
        intPart = digits + QString(pointAt - digits.size(), QLatin1Char('0'));
    } else {
        intPart = digits.left(pointAt);
        fracPart = digits.mid(pointAt);
    }
    while (fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    QString out = intPart;
    if (!fracPart.isEmpty())
        out += QLatin1Char('.') + fracPart;
    // -0.0 reduces to 0 and stays unsigned.
    if (negative && out != QLatin1String("0"))
        out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace billing
