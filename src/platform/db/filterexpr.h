#pragma once
// Client-side filter expressions: field names (case-insensitive, optionally in [brackets]), 'text'
// ('' for a quote), numbers with ".", = <> < > <= >=, LIKE with % * _, IS [NOT] NULL, = NULL,
// AND OR NOT, parentheses and + - * /. An unquoted dd/mm/yyyy is a date, and so is a quoted one
// compared with a date field. Nesting deeper than 100 levels is refused.

#include "platform/db/field.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace db {

class FilterExpr
{
public:
    // Resolves a field name to a field, or nullptr when there is none.
    using Resolver = std::function<const Field *(const QString &name)>;
    // The value of a field in the row being tested.
    using Getter = std::function<QVariant(const Field &)>;

    // Parses `text`; raises db::Error with a Spanish description when it is not a valid expression.
    FilterExpr(const QString &text, const Resolver &resolve);
    ~FilterExpr();
    FilterExpr(FilterExpr &&) noexcept;
    FilterExpr &operator=(FilterExpr &&) noexcept;

    bool matches(const Getter &value) const;   // null results count as false

    struct Node;

private:
    std::unique_ptr<Node> root_;
};

} // namespace db
