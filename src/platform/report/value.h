#pragma once
// A typed value as report expressions see it: NULL, number, text, boolean or date.

#include "platform/report/decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace rpt {

struct Value {
    enum Kind { Null, Number, Text, Bool, Date };

    Kind kind = Null;
    Decimal dec;          // the number when exact
    double dbl = 0;       // the number when not exact (beyond the decimal's range)
    bool exact = true;
    QString text;
    bool flag = false;
    QDateTime when;       // Date: time 00:00 for a plain date
    bool hasTime = false;

    static Value null() { return {}; }
    static Value number(const Decimal &d);
    static Value number(double d);
    static Value string(const QString &s);
    static Value boolean(bool b);
    // `declared` numeric with a text value reads the text as an exact decimal.
    static Value fromVariant(const QVariant &v, QMetaType declared = QMetaType());

    bool isNull() const { return kind == Null; }
    // NULL counts as 0, true as 1, numeric text as its number; false when not a number.
    bool toNumber(Value *out) const;
    double toDouble() const;
    bool toBool() const;
    // Text without a mask: NULL is "", numbers plain with "." and at most 15 significant digits
    // (no residue of binary fractions: 240.00000000000003 is "240"), dates dd/mm/yyyy.
    QString toText() const;
};

} // namespace rpt
