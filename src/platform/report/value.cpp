#include "platform/report/value.h"

namespace rpt {

Value Value::number(const Decimal &d)
{
    Value v;
    v.kind = Number;
    v.dec = d;
    v.exact = true;
    return v;
}

Value Value::number(double d)
{
    Value v;
    v.kind = Number;
    // A double that the Decimal cannot hold stays a double and is marked inexact, so any reader
    // must check exact before using dec.
    if (Decimal::fromDouble(d, &v.dec)) {
        v.exact = true;
    } else {
        v.exact = false;
        v.dbl = d;
    }
    return v;
}

Value Value::string(const QString &s)
{
    Value v;
    v.kind = Text;
    v.text = s;
    return v;
}

Value Value::boolean(bool b)
{
    Value v;
    v.kind = Bool;
    v.flag = b;
    return v;
}

namespace {

bool isNumericType(int id)
{
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace

Value Value::fromVariant(const QVariant &v, QMetaType declared)
{
    if (!v.isValid() || v.isNull())
        return null();
    const int id = v.metaType().id();
    if (id == qMetaTypeId<Decimal>())
        return number(v.value<Decimal>());
    switch (id) {
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Long: case QMetaType::LongLong:
        // Signed integers fit through toLongLong(). Unsigned ones are parsed from their text so
        // that values above the signed range do not wrap, with a fallback to a double when parsing
        // fails.
        return number(Decimal::fromInt(v.toLongLong()));
    case QMetaType::UInt: case QMetaType::UShort: case QMetaType::ULong: case QMetaType::ULongLong: {
        Decimal d;
        if (Decimal::parse(v.toString(), &d))
            return number(d);
        return number(v.toDouble());
    }
    case QMetaType::Double: case QMetaType::Float:
        return number(v.toDouble());
    case QMetaType::Bool:
        return boolean(v.toBool());
    case QMetaType::QDate: {
        Value r;
        r.kind = Date;
        // A plain date becomes midnight with hasTime false, so toText() prints it without a time.
        r.when = QDateTime(v.toDate(), QTime(0, 0));
        return r;
    }
    case QMetaType::QDateTime: {
        Value r;
        r.kind = Date;
        r.when = v.toDateTime();
        // A date-time at exactly 00:00 is printed like a plain date.
        r.hasTime = r.when.time() != QTime(0, 0);
        return r;
    }
    default:
        break;
    }
    const QString s = v.toString();
    // Only text from a field declared numeric becomes a number: "1.005" in such a field is the
    // exact decimal 1.005, while the same text elsewhere stays Text.
    if (declared.isValid() && isNumericType(declared.id())) {
        Decimal d;
        if (Decimal::parse(s, &d))
            return number(d);
    }
    return string(s);
}

bool Value::toNumber(Value *out) const
{
    switch (kind) {
    case Null:
        *out = number(Decimal());
        return true;
    case Number:
        *out = *this;
        return true;
    case Bool:
        *out = number(Decimal::fromInt(flag ? 1 : 0));
        return true;
    case Text: {
        Decimal d;
        // Blank text counts as zero; any other text that does not parse makes the conversion fail.
        if (text.trimmed().isEmpty()) {
            *out = number(Decimal());
            return true;
        }
        if (Decimal::parse(text, &d)) {
            *out = number(d);
            return true;
        }
        return false;
    }
    case Date:
        return false;
    }
    return false;
}

double Value::toDouble() const
{
    Value n;
    // Values that are not numbers, such as dates or non-numeric text, read as 0.
    if (!toNumber(&n))
        return 0;
    return n.exact ? n.dec.toDouble() : n.dbl;
}

bool Value::toBool() const
{
    switch (kind) {
    case Null: return false;
    case Bool: return flag;
    case Number: return exact ? !dec.isZero() : dbl != 0;
    // Any non-empty text is true, including "0" and "False".
    case Text: return !text.isEmpty();
    case Date: return when.isValid();
    }
    return false;
}

QString Value::toText() const
{
    switch (kind) {
    case Null: return QString();
    // Exact numbers are rounded as Decimals before they are printed; inexact doubles use the %g
    // format with the same 15-digit limit.
    case Number: return exact ? dec.roundedSignificant(15).toString() : QString::number(dbl, 'g', 15);
    case Text: return text;
    case Bool: return flag ? QStringLiteral("True") : QStringLiteral("False");
    case Date:
        return when.toString(hasTime ? QStringLiteral("dd/MM/yyyy hh:mm:ss") : QStringLiteral("dd/MM/yyyy"));
    }
    return QString();
}

} // namespace rpt
