#pragma once
// Values of dataset cells: the field type of a column, a fetched cell in the field's stored form,
// the order of two values, and ";"-separated field name lists.

#include "platform/db/field.h"

#include <QStringList>
#include <QVariant>

namespace db::cell {

// PostgreSQL type oids we map.
enum : unsigned {
    BOOLOID = 16, INT8OID = 20, INT2OID = 21, INT4OID = 23, TEXTOID = 25, OIDOID = 26, FLOAT4OID = 700,
    FLOAT8OID = 701, BPCHAROID = 1042, VARCHAROID = 1043, DATEOID = 1082, TIMEOID = 1083, TIMESTAMPOID = 1114,
    TIMESTAMPTZOID = 1184, NUMERICOID = 1700
};

FieldType typeOf(unsigned oid);
// The value of a fetched cell (text format) in the field's stored form.
QVariant fromText(const char *s, int len, FieldType t);
QStringList splitNames(const QString &names);
bool isStringType(FieldType t);
// Orders two non-null values of one field type.
int compareValues(const QVariant &a, const QVariant &b, FieldType t, bool caseInsensitive = true);

} // namespace db::cell
