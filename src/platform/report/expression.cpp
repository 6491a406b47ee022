/*
 * Turns a text formula into a tree of Nodes, binds its field references to data sources, evaluates
 * the tree against a row context and keeps running SUM and COUNT totals inside the tree itself.
 * Parser first lexes the whole text into tokens, then builds the tree by recursive descent, one
 * method per precedence level. Expression::parse must succeed before bind, and a Field node that
 * bind has not resolved evaluates to an empty Value. accumulate updates the Sum and Count nodes
 * once per call and resetAggregates zeroes them, so each Expression object carries exactly one
 * running total per aggregate node.
 */
#include "platform/report/expression.h"

#include "platform/report/source.h"

#include <vector>

namespace rpt {

// One tree node. op decides which members matter: literal for Literal, the field members for
// Field, and kids for the rest. Binary operators have two kids, Neg, Not, Str and Sum have one, If
// and Copy have three, and Count has none.
struct Expression::Node {
    enum Op {
        Literal, Field, Neg, Not, Add, Sub, Mul, Div, Eq, Ne, Lt, Gt, Le, Ge, And, Or,
        If, Str, Copy, PageNumber, ReportTitle, ColumnNumber, Sum, Count
    };
    Op op = Literal;
    std::vector<std::unique_ptr<Node>> kids;
    Value literal;
    QString dataset, field;   // Field, as written
    // Stays null until bindNode resolves the reference; evalNode then returns an empty Value for
    // this node.
    DataSource *source = nullptr;
    int index = -1;
    QMetaType type;
    // True when the bound source is the main one, so evalNode reads ctx.mainRow instead of the
    // source's current position.
    bool isMain = false;
    // Sum / Count accumulators
    Decimal sum;
    // Only meaningful once sumExact is false; it then holds the whole running total.
    double dsum = 0;
    // Stays true while every added value has been an exact Decimal.
    bool sumExact = true;
    qint64 count = 0;
};

using Node = Expression::Node;

namespace {

// pos is a zero-based offset into the text; message shows it one-based.
struct Token {
    enum Kind { End, Number, String, Ident, Op, LParen, RParen, Comma };
    Kind kind = End;
    QString text;
    int pos = 0;
};

// Holds all tokens in toks_ and walks them with p_. err_ keeps only the first error, so later
// failures in outer rules don't overwrite the real cause.
class Parser {
public:
    explicit Parser(const QString &src) : s_(src) {}

    // Fails if lexing fails, if any rule fails, or if tokens are left after a whole OR expression.
    // For example, "1 2" parses 1 and then reports the leftover "2".
    std::unique_ptr<Node> parse(QString *error)
    {
        if (!lexAll(error))
            return nullptr;
        auto n = parseOr();
        if (n && tok().kind != Token::End)
            fail(QStringLiteral("sobra «%1»").arg(tok().text));
        if (!err_.isEmpty()) {
            *error = err_;
            return nullptr;
        }
        return n;
    }

private:
    bool lexAll(QString *error)
    {
        int i = 0;
        const int n = s_.size();
        while (i < n) {
            const QChar c = s_[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            // A number starts with a digit, or with a dot followed by a digit, and takes any run
            // of digits and dots. Whether that run is a valid number is left to Decimal::parse in
            // parsePrimary.
            if (c.isDigit() || (c == u'.' && i + 1 < n && s_[i + 1].isDigit())) {
                int j = i;
                while (j < n && (s_[j].isDigit() || s_[j] == u'.'))
                    ++j;
                t.kind = Token::Number;
                t.text = s_.mid(i, j - i);
                i = j;
            } else if (c == u'\'') {
                QString text;
                int j = i + 1;
                bool closed = false;
                while (j < n) {
                    if (s_[j] == u'\'') {
                        if (j + 1 < n && s_[j + 1] == u'\'') {
                            text += u'\'';
                            j += 2;
                            continue;
                        }
                        closed = true;
                        ++j;
                        break;
                    }
                    text += s_[j++];
                }
                if (!closed) {
                    *error = message(QStringLiteral("texto sin cerrar"), i);
                    return false;
                }
                t.kind = Token::String;
                t.text = text;
                i = j;
            } else if (c.isLetter() || c == u'_') {
                int j = i;
                while (j < n && (s_[j].isLetterOrNumber() || s_[j] == u'_' || s_[j] == u'.'))
                    ++j;
                t.kind = Token::Ident;
                t.text = s_.mid(i, j - i);
                i = j;
            } else if (c == u'(') {
                t.kind = Token::LParen; t.text = c; ++i;
            } else if (c == u')') {
                t.kind = Token::RParen; t.text = c; ++i;
            } else if (c == u',') {
                t.kind = Token::Comma; t.text = c; ++i;
            } else if (c == u'<' || c == u'>') {
                t.kind = Token::Op;
                t.text = c;
                ++i;
                if (i < n && (s_[i] == u'=' || (c == u'<' && s_[i] == u'>')))
                    t.text += s_[i++];
            } else if (c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'=') {
                t.kind = Token::Op; t.text = c; ++i;
            } else {
                *error = message(QStringLiteral("carácter no válido «%1»").arg(c), i);
                return false;
            }
            toks_.push_back(t);
        }
        // The End sentinel sits at position n, so tok() is always valid and advance never moves
        // past it.
        Token end;
        end.pos = n;
        toks_.push_back(end);
        return true;
    }

    QString message(const QString &what, int pos) const
    {
        return QStringLiteral("Error en la expresión «%1»: %2 (posición %3).").arg(s_, what).arg(pos + 1);
    }

    const Token &tok() const { return toks_[size_t(p_)]; }
    void advance() { if (tok().kind != Token::End) ++p_; }
    // Keywords match case-insensitively, so or, Or and OR are the same.
    bool isKeyword(const char *kw) const
    {
        return tok().kind == Token::Ident && tok().text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char *op) const { return tok().kind == Token::Op && tok().text == QLatin1String(op); }

    // Returns null so a caller can write return fail(...). The error position is the current
    // token's.
    std::unique_ptr<Node> fail(const QString &what)
    {
        if (err_.isEmpty())
            err_ = message(what, tok().pos);
        return nullptr;
    }

    static std::unique_ptr<Node> make(Node::Op op, std::unique_ptr<Node> a = nullptr,
                                      std::unique_ptr<Node> b = nullptr)
    {
        auto n = std::make_unique<Node>();
        n->op = op;
        if (a) n->kids.push_back(std::move(a));
        if (b) n->kids.push_back(std::move(b));
        return n;
    }

    // Precedence from lowest to highest is OR, AND, NOT, comparison, + and -, * and /, unary,
    // primary. The loops build left-associative trees: a - b - c becomes Sub(Sub(a, b), c).
    std::unique_ptr<Node> parseOr()
    {
        auto l = parseAnd();
        while (l && isKeyword("OR")) {
            advance();
            auto r = parseAnd();
            if (!r) return nullptr;
            l = make(Node::Or, std::move(l), std::move(r));
        }
        return l;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto l = parseNot();
        while (l && isKeyword("AND")) {
            advance();
            auto r = parseNot();
            if (!r) return nullptr;
            l = make(Node::And, std::move(l), std::move(r));
        }
        return l;
    }

    // NOT binds more loosely than comparison, so NOT a = b is Not(Eq(a, b)). Repeated NOTs nest.
    std::unique_ptr<Node> parseNot()
    {
        if (isKeyword("NOT")) {
            advance();
            auto e = parseNot();
            return e ? make(Node::Not, std::move(e)) : nullptr;
        }
        return parseCompare();
    }

    // Takes at most one comparison. In a < b < c the trailing "< c" is left over, and parse
    // reports it.
    std::unique_ptr<Node> parseCompare()
    {
        auto l = parseAdd();
        if (!l)
            return nullptr;
        static const struct { const char *op; Node::Op code; } ops[] = {
            {"=", Node::Eq}, {"<>", Node::Ne}, {"<", Node::Lt}, {">", Node::Gt}, {"<=", Node::Le}, {">=", Node::Ge}};
        for (const auto &o : ops) {
            if (isOp(o.op)) {
                advance();
                auto r = parseAdd();
                if (!r) return nullptr;
                return make(o.code, std::move(l), std::move(r));
            }
        }
        return l;
    }

    std::unique_ptr<Node> parseAdd()
    {
        auto l = parseMul();
        while (l && (isOp("+") || isOp("-"))) {
            const Node::Op op = isOp("+") ? Node::Add : Node::Sub;
            advance();
            auto r = parseMul();
            if (!r) return nullptr;
            l = make(op, std::move(l), std::move(r));
        }
        return l;
    }

    std::unique_ptr<Node> parseMul()
    {
        auto l = parseUnary();
        while (l && (isOp("*") || isOp("/"))) {
            const Node::Op op = isOp("*") ? Node::Mul : Node::Div;
            advance();
            auto r = parseUnary();
            if (!r) return nullptr;
            l = make(op, std::move(l), std::move(r));
        }
        return l;
    }

    // Unary minus becomes Neg and unary plus is dropped, so --1 is Neg(Neg(1)) and +x is just x.
    std::unique_ptr<Node> parseUnary()
    {
        if (isOp("-")) {
            advance();
            auto e = parseUnary();
            return e ? make(Node::Neg, std::move(e)) : nullptr;
        }
        if (isOp("+")) {
            advance();
            return parseUnary();
        }
        return parsePrimary();
    }

    bool expect(Token::Kind k, const char *what)
    {
        if (tok().kind != k) {
            fail(QStringLiteral("se esperaba «%1»").arg(QLatin1String(what)));
            return false;
        }
        advance();
        return true;
    }

    // Requires "(" and then exactly count comma-separated arguments. sumDepth_ is raised while
    // SUM's argument is parsed, so parseIdent can reject SUM and COUNT inside it. Anything other
    // than ")" after the last argument reports the expected count.
    std::unique_ptr<Node> parseArgs(Node::Op op, int count, const QString &name)
    {
        if (!expect(Token::LParen, "("))
            return nullptr;
        auto n = make(op);
        for (int i = 0; i < count; ++i) {
            if (i > 0 && !expect(Token::Comma, ","))
                return nullptr;
            if (op == Node::Sum)
                ++sumDepth_;
            auto a = parseOr();
            if (op == Node::Sum)
                --sumDepth_;
            if (!a) return nullptr;
            n->kids.push_back(std::move(a));
        }
        if (tok().kind != Token::RParen)
            return fail(QStringLiteral("%1 lleva %2 argumento(s)").arg(name).arg(count));
        advance();
        return n;
    }

    std::unique_ptr<Node> parsePrimary()
    {
        // A copy of the token, because advance changes what tok() refers to.
        const Token t = tok();
        switch (t.kind) {
        case Token::Number: {
            Decimal d;
            if (!Decimal::parse(t.text, &d))
                return fail(QStringLiteral("número no válido «%1»").arg(t.text));
            advance();
            auto n = make(Node::Literal);
            n->literal = Value::number(d);
            return n;
        }
        case Token::String: {
            advance();
            auto n = make(Node::Literal);
            n->literal = Value::string(t.text);
            return n;
        }
        case Token::LParen: {
            advance();
            auto e = parseOr();
            if (!e) return nullptr;
            if (!expect(Token::RParen, ")"))
                return nullptr;
            return e;
        }
        case Token::Ident:
            return parseIdent(t);
        case Token::End:
            return fail(QStringLiteral("la expresión está incompleta"));
        default:
            return fail(QStringLiteral("no se esperaba «%1»").arg(t.text));
        }
    }

    // Built-in names match case-insensitively, and a call is recognised by a "(" right after the
    // name. IF, STR, COPY and SUM need their parentheses, because parseArgs expects "(". COUNT,
    // PAGENUMBER, REPORTTITLE, COLUMNNUMBER, TRUE and FALSE take optional empty parentheses.
    std::unique_ptr<Node> parseIdent(const Token &t)
    {
        const QString up = t.text.toUpper();
        advance();
        const bool call = tok().kind == Token::LParen;
        if (up == u"IF")
            return parseArgs(Node::If, 3, up);
        if (up == u"STR")
            return parseArgs(Node::Str, 1, up);
        if (up == u"COPY")
            return parseArgs(Node::Copy, 3, up);
        if (up == u"SUM") {
            if (sumDepth_ > 0)
                return fail(QStringLiteral("SUM dentro de SUM"));
            return parseArgs(Node::Sum, 1, up);
        }
        if (up == u"COUNT" || up == u"PAGENUMBER" || up == u"REPORTTITLE" || up == u"COLUMNNUMBER"
            || up == u"TRUE" || up == u"FALSE") {
            if (call) {   // COUNT() is allowed
                advance();
                if (!expect(Token::RParen, ")"))
                    return nullptr;
            }
            if (up == u"COUNT")
                return sumDepth_ > 0 ? fail(QStringLiteral("COUNT dentro de SUM")) : make(Node::Count);
            if (up == u"PAGENUMBER")
                return make(Node::PageNumber);
            if (up == u"REPORTTITLE")
                return make(Node::ReportTitle);
            if (up == u"COLUMNNUMBER")
                return make(Node::ColumnNumber);
            auto n = make(Node::Literal);
            n->literal = Value::boolean(up == u"TRUE");
            return n;
        }
        // An unknown name followed by "(" is an error instead of being read as a field.
        if (call)
            return fail(QStringLiteral("función desconocida «%1»").arg(t.text));
        // A field reference has at most one dot and no empty part. So "a.b" means dataset a and
        // field b, while "a." or "a.b.c" is rejected.
        const QStringList parts = t.text.split(u'.');
        if (parts.size() > 2 || parts.contains(QString()))
            return fail(QStringLiteral("referencia no válida «%1»").arg(t.text));
        auto n = make(Node::Field);
        if (parts.size() == 2) {
            n->dataset = parts[0];
            n->field = parts[1];
        } else {
            n->field = parts[0];
        }
        return n;
    }

    QString s_;
    std::vector<Token> toks_;
    int p_ = 0;
    int sumDepth_ = 0;
    QString err_;
};

// A qualified name looks in the main source when the dataset matches mainName case-insensitively,
// and otherwise in extras under the lower-cased name. An unqualified name tries main first, then
// each extra in the container's iteration order, and the first match wins. The field type is read
// once, here. Recursion stops at the first error, and nodes bound before it keep their binding.
bool bindNode(Node *n, const Sources &src, const QString &text, QString *error)
{
    if (n->op == Node::Field) {
        DataSource *ds = nullptr;
        if (!n->dataset.isEmpty()) {
            if (src.main && n->dataset.compare(src.mainName, Qt::CaseInsensitive) == 0)
                ds = src.main;
            else
                ds = src.extras.value(n->dataset.toLower());
            if (!ds) {
                *error = QStringLiteral("Error en la expresión «%1»: no existe el origen de datos «%2».")
                             .arg(text, n->dataset);
                return false;
            }
            n->index = ds->fieldIndex(n->field);
        } else {
            if (src.main) {
                ds = src.main;
                n->index = ds->fieldIndex(n->field);
            }
            if (n->index < 0) {
                for (auto it = src.extras.cbegin(); it != src.extras.cend(); ++it) {
                    const int i = it.value()->fieldIndex(n->field);
                    if (i >= 0) {
                        ds = it.value();
                        n->index = i;
                        break;
                    }
                }
            }
        }
        if (!ds || n->index < 0) {
            *error = QStringLiteral("Error en la expresión «%1»: no existe el campo «%2».")
                         .arg(text, n->dataset.isEmpty() ? n->field : n->dataset + u'.' + n->field);
            return false;
        }
        n->source = ds;
        n->isMain = ds == src.main;
        n->type = ds->fieldType(n->index);
    }
    for (auto &k : n->kids)
        if (!bindNode(k.get(), src, text, error))
            return false;
    return true;
}

// Anything that doesn't convert to a number counts as an exact zero, so 'abc' * 2 gives 0.
Value numberOrZero(const Value &v)
{
    Value n;
    if (v.toNumber(&n))
        return n;
    return Value::number(Decimal());
}

// Add, Sub and Mul stay in exact Decimal when both sides are exact, and overflow throws instead of
// falling back to double. Division, or any inexact operand, goes through double. A zero divisor
// gives exact 0, so 5 / 0 is 0.
Value arith(Node::Op op, const Value &a0, const Value &b0)
{
    const Value a = numberOrZero(a0), b = numberOrZero(b0);
    if (op != Node::Div && a.exact && b.exact) {
        Decimal r;
        const bool ok =
            op == Node::Add ? a.dec.add(b.dec, &r) : op == Node::Sub ? a.dec.sub(b.dec, &r) : a.dec.mul(b.dec, &r);
        if (!ok)
            throw DecimalOverflow();   // a double here would print a wrong amount
        return Value::number(r);
    }
    const double x = a.exact ? a.dec.toDouble() : a.dbl;
    const double y = b.exact ? b.dec.toDouble() : b.dbl;
    switch (op) {
    case Node::Add: return Value::number(x + y);
    case Node::Sub: return Value::number(x - y);
    case Node::Mul: return Value::number(x * y);
    default:
        if (y == 0)
            return Value::number(Decimal());
        return Value::number(x / y);
    }
}

// Two dates compare by when. If the two values are not both text and both convert to numbers, they
// compare numerically, in Decimal when both are exact. Otherwise their texts compare with
// QString's default case-sensitive order, so '10' < '9'. The result is always -1, 0 or 1.
int compareValues(const Value &a, const Value &b)
{
    if (a.kind == Value::Date && b.kind == Value::Date)
        return a.when < b.when ? -1 : (a.when > b.when ? 1 : 0);
    const bool textA = a.kind == Value::Text, textB = b.kind == Value::Text;
    if (!(textA && textB)) {
        Value x, y;
        if (a.toNumber(&x) && b.toNumber(&y)) {
            if (x.exact && y.exact)
                return x.dec.compare(y.dec);
            const double dx = x.exact ? x.dec.toDouble() : x.dbl;
            const double dy = y.exact ? y.dec.toDouble() : y.dbl;
            return dx < dy ? -1 : (dx > dy ? 1 : 0);
        }
    }
    const int c = QString::compare(a.toText(), b.toText());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

Value evalNode(const Node *n, const EvalContext &ctx)
{
    switch (n->op) {
    case Node::Literal:
        return n->literal;
    case Node::Field: {
        if (!n->source)
            return Value();
        // The main row comes from ctx.mainRow when one is given, and an index past its end reads
        // as a null QVariant. Otherwise the value comes from the source's current position, and an
        // empty Value is returned at eof.
        if (n->isMain && ctx.mainRow)
            return Value::fromVariant(n->index < ctx.mainRow->size() ? ctx.mainRow->at(n->index) : QVariant(), n->type);
        if (n->source->eof())
            return Value();
        return Value::fromVariant(n->source->value(n->index), n->type);
    }
    // Computed as 0 - x, so negation follows arith's exact-or-double rules, including overflow.
    case Node::Neg:
        return arith(Node::Sub, Value::number(Decimal()), evalNode(n->kids[0].get(), ctx));
    case Node::Not:
        return Value::boolean(!evalNode(n->kids[0].get(), ctx).toBool());
    case Node::Add: {
        const Value a = evalNode(n->kids[0].get(), ctx), b = evalNode(n->kids[1].get(), ctx);
        // Text or date on either side turns + into concatenation of both toText() results instead
        // of addition.
        const bool text = (a.kind == Value::Text || b.kind == Value::Text || a.kind == Value::Date
                           || b.kind == Value::Date);
        if (text)
            return Value::string(a.toText() + b.toText());
        return arith(Node::Add, a, b);
    }
    case Node::Sub: case Node::Mul: case Node::Div:
        return arith(n->op, evalNode(n->kids[0].get(), ctx), evalNode(n->kids[1].get(), ctx));
    case Node::Eq: case Node::Ne: case Node::Lt: case Node::Gt: case Node::Le: case Node::Ge: {
        const int c = compareValues(evalNode(n->kids[0].get(), ctx), evalNode(n->kids[1].get(), ctx));
        switch (n->op) {
        case Node::Eq: return Value::boolean(c == 0);
        case Node::Ne: return Value::boolean(c != 0);
        case Node::Lt: return Value::boolean(c < 0);
        case Node::Gt: return Value::boolean(c > 0);
        case Node::Le: return Value::boolean(c <= 0);
        default: return Value::boolean(c >= 0);
        }
    }
    // C++ && and || short-circuit here, so the right side is not evaluated once the left side
    // decides the result.
    case Node::And:
        return Value::boolean(evalNode(n->kids[0].get(), ctx).toBool() && evalNode(n->kids[1].get(), ctx).toBool());
    case Node::Or:
        return Value::boolean(evalNode(n->kids[0].get(), ctx).toBool() || evalNode(n->kids[1].get(), ctx).toBool());
    case Node::If:
        return evalNode(n->kids[0].get(), ctx).toBool() ? evalNode(n->kids[1].get(), ctx)
                                                         : evalNode(n->kids[2].get(), ctx);
    case Node::Str:
        return Value::string(evalNode(n->kids[0].get(), ctx).toText());
    // COPY(s, start, len) uses a one-based start, and start and len are truncated toward zero. A
    // start below 1 acts as 1, and len <= 0 or a start past the end gives an empty string. Trace:
    // COPY('abcdef', 2, 3) gives from = 1 and mid(1, 3) = "bcd".
    case Node::Copy: {
        const QString s = evalNode(n->kids[0].get(), ctx).toText();
        const qint64 start = qint64(evalNode(n->kids[1].get(), ctx).toDouble());
        const qint64 len = qint64(evalNode(n->kids[2].get(), ctx).toDouble());
        if (len <= 0 || start > s.size())
            return Value::string(QString());
        const qint64 from = qMax<qint64>(start, 1) - 1;
        return Value::string(s.mid(int(from), int(qMin<qint64>(len, s.size()))));
    }
    case Node::PageNumber:
        return Value::number(Decimal::fromInt(ctx.pageNumber));
    case Node::ReportTitle:
        return Value::string(ctx.reportTitle);
    case Node::ColumnNumber:
        return Value::number(Decimal::fromInt(1));
    // Sum and Count return whatever accumulate has gathered so far, not a value computed from the
    // current row.
    case Node::Sum:
        return n->sumExact ? Value::number(n->sum) : Value::number(n->dsum);
    case Node::Count:
        return Value::number(Decimal::fromInt(n->count));
    }
    return Value();
}

// True if a Sum or Count node appears anywhere in the subtree.
bool hasAgg(const Node *n)
{
    if (n->op == Node::Sum || n->op == Node::Count)
        return true;
    for (const auto &k : n->kids)
        if (hasAgg(k.get()))
            return true;
    return false;
}

// Each call adds one to every Count node. A Sum node adds its argument evaluated in ctx, with
// non-numbers counting as zero. A Sum does not descend into its own argument, and the parser
// rejects nested aggregates.
void accumulateNode(Node *n, const EvalContext &ctx)
{
    if (n->op == Node::Count) {
        ++n->count;
        return;
    }
    if (n->op == Node::Sum) {
        const Value v = numberOrZero(evalNode(n->kids[0].get(), ctx));
        if (n->sumExact && v.exact) {
            n->sum = n->sum + v.dec;   // raises on overflow rather than going inexact
            return;
        }
        // The first inexact value switches the total to double for good, until reset. For example,
        // exact 1.10 + 2.20 = 3.30, and then adding a double 0.5 gives dsum 3.8.
        if (n->sumExact) {
            n->sumExact = false;
            n->dsum = n->sum.toDouble();
        }
        n->dsum += v.exact ? v.dec.toDouble() : v.dbl;
        return;
    }
    for (auto &k : n->kids)
        accumulateNode(k.get(), ctx);
}

// Zeroes every accumulator in the tree and makes the sums exact again, so the next accumulation
// starts fresh.
void resetNode(Node *n)
{
    n->sum = Decimal();
    n->dsum = 0;
    n->sumExact = true;
    n->count = 0;
    for (auto &k : n->kids)
        resetNode(k.get());
}

} // namespace

Expression::Expression() = default;
Expression::~Expression() = default;

// Clears the old tree first, so a failed parse leaves root_ null and later calls do nothing.
// Whitespace-only text is rejected before lexing. error may be null.
bool Expression::parse(const QString &text, QString *error)
{
    text_ = text;
    root_.reset();
    QString err;
    if (text.trimmed().isEmpty()) {
        err = QStringLiteral("Error en la expresión: está vacía.");
    } else {
        Parser p(text);
        root_ = p.parse(&err);
    }
    if (!root_) {
        if (error)
            *error = err;
        return false;
    }
    return true;
}

// Fails unless a parse has succeeded. On failure, fields resolved before the bad one stay bound.
bool Expression::bind(const Sources &sources, QString *error)
{
    if (!root_) {
        if (error)
            *error = QStringLiteral("Error en la expresión «%1»: no se ha podido leer.").arg(text_);
        return false;
    }
    QString err;
    if (!bindNode(root_.get(), sources, text_, &err)) {
        if (error)
            *error = err;
        return false;
    }
    return true;
}

// Returns an empty Value when no tree exists.
Value Expression::evaluate(const EvalContext &ctx) const
{
    return root_ ? evalNode(root_.get(), ctx) : Value();
}

bool Expression::hasAggregates() const
{
    return root_ && hasAgg(root_.get());
}

// Each call counts as one more for every COUNT in the tree.
void Expression::accumulate(const EvalContext &ctx)
{
    if (root_)
        accumulateNode(root_.get(), ctx);
}

void Expression::resetAggregates()
{
    if (root_)
        resetNode(root_.get());
}

} // namespace rpt
