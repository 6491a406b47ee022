/*
 * Maps PostgreSQL column type oids to a FieldType, turns a cell's text-format bytes into a
 * QVariant of that type, orders two such values and splits ";"-separated name lists. The type
 * chosen by typeOf decides both how fromText stores a cell and how compareValues orders it, so the
 * two must agree on each type's form.
 */
#include "platform/db/cellvalue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>

namespace db::cell {

// BPCHAR, VARCHAR and any oid not listed fall to String; TEXT alone becomes Memo.
FieldType typeOf(unsigned oid)
{
    switch (oid) {
    case BOOLOID: return FieldType::Boolean;
    case INT8OID: return FieldType::LargeInt;
    case INT2OID:
    case INT4OID:
    case OIDOID: return FieldType::Integer;
    case FLOAT4OID:
    case FLOAT8OID: return FieldType::Float;
    case NUMERICOID: return FieldType::Numeric;
    case DATEOID: return FieldType::Date;
    case TIMEOID: return FieldType::Time;
    case TIMESTAMPOID:
    case TIMESTAMPTZOID: return FieldType::DateTime;
    case TEXTOID: return FieldType::Memo;
    default: return FieldType::String;
    }
}

QVariant fromText(const char *s, int len, FieldType t)
{
    switch (t) {
    case FieldType::Boolean:
        // Booleans are kept as the text "1" or "0", read from the first byte ('t' for true), which
        // is why isStringType counts Boolean as text.
        return QString(QLatin1Char(s[0] == 't' ? '1' : '0'));
    case FieldType::Integer:
        return QByteArray::fromRawData(s, len).toInt();
    case FieldType::LargeInt:
        return QByteArray::fromRawData(s, len).toLongLong();
    case FieldType::Float:
        return QByteArray::fromRawData(s, len).toDouble();
    case FieldType::Numeric:
        // Numeric keeps the exact text so no digits are lost; compareValues converts it to double
        // only to order it.
        return QString::fromLatin1(s, len);
    case FieldType::Date:
        return QDate::fromString(QLatin1String(s, len), Qt::ISODate);
    case FieldType::Time:
        return QTime::fromString(QLatin1String(s, len), Qt::ISODateWithMs);
    case FieldType::DateTime: {
        QString x = QString::fromLatin1(s, len);
        if (x.size() > 10 && x[10] == QLatin1Char(' '))
            x[10] = QLatin1Char('T');
        // A '-' in the date part also matches, so only a sign after index 10 counts as a zone
        // offset. Example: "YYYY-MM-DDThh:mm:ss+02" has 22 characters with '+' at 19; 22 − 19 = 3,
        // so ":00" is appended to give the "+02:00" form the ISO parser reads.
        const int sign = std::max(x.lastIndexOf(QLatin1Char('+')), x.lastIndexOf(QLatin1Char('-')));
        if (sign > 10 && x.size() - sign == 3)
            x += QLatin1String(":00");
        return QDateTime::fromString(x, Qt::ISODateWithMs);
    }
    default:
        return QString::fromUtf8(s, len);
    }
}

QStringList splitNames(const QString &names)
{
    if (!names.contains(QLatin1Char(';'))) {
        // One name (a key, a result field), asked for on every row of a lookup.
        const QString n = names.trimmed();
        return n.isEmpty() ? QStringList() : QStringList(n);
    }
    QStringList out;
    // Empty parts and parts of only spaces are dropped, so "a; ;b;" gives the list a, b.
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            out << n.trimmed();
    return out;
}

bool isStringType(FieldType t) { return t == FieldType::String || t == FieldType::Memo || t == FieldType::Boolean; }

int compareValues(const QVariant &a, const QVariant &b, FieldType t, bool caseInsensitive)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::LargeInt: {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Float:
    case FieldType::Numeric: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return QVariant::compare(a, b) == QPartialOrdering::Less ? -1 : (QVariant::compare(a, b) == QPartialOrdering::Greater ? 1 : 0);
    default:
        // QString::compare may return any negative or positive number here, not only -1 or 1, so
        // only the sign of the result is meaningful.
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
}

} // namespace db::cell
