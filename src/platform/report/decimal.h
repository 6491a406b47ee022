#pragma once
// Exact decimal number for report values and totals: sums of amounts stay right to the cent.

#include <QMetaType>
#include <QString>

namespace rpt {

class Decimal {
public:
    Decimal() = default;
    static Decimal fromInt(qint64 v);
    // Parses "-12.345", "1e-3"; "." is the only decimal point. Returns false on anything else.
    static bool parse(QStringView text, Decimal *out);
    // The shortest decimal text that reads back as the same double (1.005 stays 1.005).
    static bool fromDouble(double v, Decimal *out);

    bool add(const Decimal &o, Decimal *out) const;
    bool sub(const Decimal &o, Decimal *out) const;
    bool mul(const Decimal &o, Decimal *out) const;
    Decimal negated() const;
    int compare(const Decimal &o) const;   // -1, 0, 1
    bool isZero() const { return m_ == 0; }
    bool isNegative() const { return m_ < 0; }

    // Rounded half away from zero to `places` decimals (places >= 0).
    Decimal rounded(int places) const;
    double toDouble() const;
    // Plain text without exponent and without trailing fraction zeros: "12.5", "-3", "0".
    QString toString() const;
    // Digits of the absolute value with exactly `places` decimals, after rounding: "1234.50".
    QString toFixed(int places) const;

private:
    bool align(const Decimal &o, __int128 *a, __int128 *b, int *scale) const;
    void normalize();
    __int128 m_ = 0;   // value = m_ / 10^s_
    int s_ = 0;
};

} // namespace rpt

Q_DECLARE_METATYPE(rpt::Decimal)
