#pragma once
// Exact decimal number for report values and totals: sums of amounts stay right to the cent.

#include <QMetaType>
#include <QString>

#include <stdexcept>

namespace rpt {

// A result too large for an exact decimal: raised instead of printing a wrong total.
class DecimalOverflow : public std::overflow_error
{
public:
    DecimalOverflow();
};

class Decimal {
public:
    Decimal() = default;
    static Decimal fromInt(qint64 v);
    // Parses "-12.345", "1e-3"; "." is the only decimal point. Returns false on anything else.
    [[nodiscard]] static bool parse(QStringView text, Decimal *out);
    // The shortest decimal text that reads back as the same double (1.005 stays 1.005, 0.1 + 0.2
    // is 0.30000000000000004): no more decimals than the double holds. False for NaN and infinity.
    [[nodiscard]] static bool fromDouble(double v, Decimal *out);

    // False when the result does not fit (|value| < 10^37 at the scale needed); *out is then unchanged.
    // Decimals beyond what fits are rounded away first, so only the magnitude can overflow.
    [[nodiscard]] bool add(const Decimal &o, Decimal *out) const;
    [[nodiscard]] bool sub(const Decimal &o, Decimal *out) const;
    [[nodiscard]] bool mul(const Decimal &o, Decimal *out) const;
    // The same, raising DecimalOverflow.
    Decimal operator+(const Decimal &o) const;
    Decimal operator-(const Decimal &o) const;
    Decimal operator*(const Decimal &o) const;
    Decimal negated() const;
    Decimal abs() const { return isNegative() ? negated() : *this; }
    int compare(const Decimal &o) const;   // -1, 0, 1
    bool isZero() const { return m_ == 0; }
    bool isNegative() const { return m_ < 0; }

    // Rounded half away from zero to `places` decimals (places >= 0).
    Decimal rounded(int places) const;
    // Rounded half away from zero to at most `digits` significant digits; the integer part is kept
    // whole when it alone has more.
    Decimal roundedSignificant(int digits) const;
    double toDouble() const;
    // Plain text without exponent and without trailing fraction zeros: "12.5", "-3", "0".
    QString toString() const;
    // Exactly `places` decimals, after rounding, with the sign of the rounded value: "-1234.50"
    // ("0.00" for -0.001).
    QString toFixed(int places) const;

private:
    bool align(const Decimal &o, __int128 *a, __int128 *b, int *scale) const;
    bool mantissaAt(int scale, __int128 *m) const;
    void normalize();
    __int128 m_ = 0;   // value = m_ / 10^s_
    int s_ = 0;
};

} // namespace rpt

Q_DECLARE_METATYPE(rpt::Decimal)
