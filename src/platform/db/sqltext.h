#pragma once
// SQL texts with named parameters (":name"), bound by substituting quoted literals.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

// Parameter values by name; names match case-insensitively.
using Params = QVariantHash;

namespace sql {
// Names of the ":name" parameters of a text, in order of first occurrence, as written (casts "::" and
// text inside quotes, quoted identifiers, dollar quotes and comments are not parameters).
QStringList paramNames(const QString &text);
// The text with every parameter occurrence replaced by the literal of its value. A parameter without
// a value in `values` raises db::Error.
QString bind(const QString &text, const Params &values);
// The SQL literal of a value: NULL, a number (a negative one in parentheses), or a quoted string
// ('' doubled); dates in ISO form.
QString literal(const QVariant &v);
// A quoted identifier ("" doubled).
QString ident(const QString &name);
} // namespace sql

} // namespace db
