#pragma once
// Report expressions: field references (Field, DataSet.Field), numbers, 'texts', + - * /,
// comparisons, AND/OR/NOT, IF, STR, COPY, PAGENUMBER, REPORTTITLE, COLUMNNUMBER, SUM(expr), COUNT.
// NULL is 0 in arithmetic and "" in text; a division by zero gives 0.

#include "platform/report/value.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariantList>

#include <memory>

namespace rpt {

class DataSource;

// The sources an expression may name. `main` is the report's own (unqualified names look there
// first); `extras` are the further named sources.
struct Sources {
    QString mainName;
    DataSource *main = nullptr;
    QHash<QString, DataSource *> extras;   // key: name in lower case
};

struct EvalContext {
    int pageNumber = 1;
    QString reportTitle;
    // When set, the main source's fields are read from this row instead of the cursor
    // (footers and the summary print after the cursor has moved on).
    const QVariantList *mainRow = nullptr;
};

class Expression {
public:
    Expression();
    ~Expression();
    Expression(const Expression &) = delete;
    Expression &operator=(const Expression &) = delete;

    // Parses `text`; on failure returns false with a Spanish message in `error`.
    bool parse(const QString &text, QString *error);
    // Resolves field references; an unknown field or source is an error.
    bool bind(const Sources &sources, QString *error);

    Value evaluate(const EvalContext &ctx) const;

    bool hasAggregates() const;
    // Adds the current row to every SUM and COUNT of the expression.
    void accumulate(const EvalContext &ctx);
    void resetAggregates();

    QString text() const { return text_; }

    struct Node;

private:
    QString text_;
    std::unique_ptr<Node> root_;
};

} // namespace rpt
