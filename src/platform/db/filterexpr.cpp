/*
 * Compiles a filter text into a tree once and then tests dataset rows against it. Parser reads the
 * text token by token with recursive descent: OR binds loosest, then AND, NOT, comparisons, LIKE
 * and IS NULL, then + and -, then * and /, then signs. Field names are turned into Field pointers
 * at parse time through the resolver. matches() evaluates the tree with the getter, which supplies
 * each field's value for the current row. Evaluation uses three-valued logic, where null means
 * unknown. Any parse or evaluation problem raises db::Error with a message in Spanish.
 */
#include "platform/db/filterexpr.h"

#include "platform/db/errors.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace db {

namespace {

// A value during evaluation: kind says which member holds it, and a default Val is Null, which
// stands for SQL-style unknown. Bool only comes from conditions, since fields never produce it.
struct Val {
    enum Kind { Null, Bool, Num, Str, Date } kind = Null;
    bool b = false;
    double n = 0;
    QString s;
    QDateTime d;
    static Val boolean(bool v) { Val x; x.kind = Bool; x.b = v; return x; }
    static Val num(double v) { Val x; x.kind = Num; x.n = v; return x; }
    static Val str(const QString &v) { Val x; x.kind = Str; x.s = v; return x; }
    static Val date(const QDateTime &v) { Val x; x.kind = Date; x.d = v; return x; }
};

bool toNumber(const QString &s, double *out)
{
    bool ok = false;
    *out = s.trimmed().toDouble(&ok);
    return ok;
}

// An invalid or null variant becomes Null. Integer and numeric types become doubles, and a Date
// becomes a date-time at midnight so it compares with DateTime values. Every other type, booleans
// included, stays text: a boolean field yields "1" or "0".
Val fromVariant(const Field &f, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (f.type()) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Numeric:
        return Val::num(v.toDouble());
    case FieldType::Date:
        return Val::date(QDateTime(v.toDate(), QTime(0, 0)));
    case FieldType::DateTime:
        return Val::date(v.toDateTime());
    default:
        return Val::str(v.toString());
    }
}

// An empty token text is the end of input, so error messages name that instead of an empty pair of
// quotes.
QString describe(const QString &tok) { return tok.isEmpty() ? QStringLiteral("el final") : QLatin1Char('\'') + tok + QLatin1Char('\''); }

} // namespace

// op selects the members in use. Lit uses lit. FieldRef uses field. Cmp uses sym, a and b. Like
// uses a, b, re and negate. IsNull uses a and negate. Not and Neg use a. Or and And use terms.
// Arith uses terms and syms.
struct FilterExpr::Node {
    enum Op { Lit, FieldRef, Or, And, Not, Cmp, Like, IsNull, Arith, Neg } op = Lit;
    QString sym;              // comparison operator
    Val lit;
    const Field *field = nullptr;
    bool negate = false;      // NOT LIKE, IS NOT NULL
    QRegularExpression re;    // LIKE with a literal pattern
    // The single or paired operands of Not, Neg, IsNull, Cmp and Like; each node owns its
    // children.
    std::unique_ptr<Node> a, b;
    // AND and OR chains, and arithmetic chains (terms[0] syms[0] terms[1] ...), are flat lists:
    // walking them needs no recursion however long they are.
    std::vector<std::unique_ptr<Node>> terms;
    // Operator between terms[i] and terms[i+1], so syms always has one entry fewer than terms.
    std::vector<QChar> syms;
};

namespace {

using Node = FilterExpr::Node;
using NodeP = std::unique_ptr<Node>;

// pos is the 0-based offset where the token starts, which error messages report. A bracketed name
// stores -1 - offset instead, so primary() can tell it apart from a bare reserved word.
struct Token {
    enum Kind { End, Name, Number, String, Symbol, Date } kind = End;
    QString text;
    int pos = 0;
};

// Nesting allowed for parentheses, NOT and signs; deeper texts are refused.
constexpr int maxDepth = 100;

class Parser
{
public:
    // Reads the first token at once, so tok_ always holds the lookahead that the parse functions
    // inspect.
    Parser(const QString &text, const FilterExpr::Resolver &resolve) : t_(text), resolve_(resolve) { advance(); }

    // An empty or blank text is refused. The whole input must be one condition: any token left
    // after it, as in "A = 1 B", is an error.
    NodeP parse()
    {
        if (tok_.kind == Token::End)
            fail(QStringLiteral("el filtro está vacío"));
        NodeP n = cond(orExpr());
        if (tok_.kind != Token::End)
            fail(QStringLiteral("sobra %1").arg(describe(tok_.text)));
        return n;
    }

private:
    // Positions are reported 1-based from the current lookahead token.
    [[noreturn]] void fail(const QString &what)
    {
        throw Error(QStringLiteral("Filtro incorrecto: %1 (posición %2).").arg(what).arg(tok_.pos + 1));
    }

    // Keywords match in any case, so "Or", "OR" and "or" all work.
    bool isKeyword(const char *kw) const
    {
        return tok_.kind == Token::Name && tok_.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char *s) const { return tok_.kind == Token::Symbol && tok_.text == QLatin1String(s); }

    // One more level of nesting for as long as it lives.
    struct Level {
        // Raises when the counter passes maxDepth, which bounds the recursion of notExpr, unary
        // and parentheses. The destructor gives the level back when the construct has been read.
        explicit Level(Parser &p) : p_(p)
        {
            if (++p_.depth_ > maxDepth)
                p_.fail(QStringLiteral("hay demasiados niveles anidados"));
        }
        ~Level() { --p_.depth_; }
        Parser &p_;
    };

    // Replaces tok_ with the next token and moves i_ past it. At the end of the text it leaves an
    // End token whose pos is the text's length.
    void advance()
    {
        while (i_ < t_.size() && t_[i_].isSpace())
            ++i_;
        tok_ = Token();
        tok_.pos = i_;
        if (i_ >= t_.size())
            return;
        const QChar c = t_[i_];
        // Quoted text: a doubled quote inside stands for one quote, so 'O''Brien' reads as
        // O'Brien. A text that never closes is an error.
        if (c == QLatin1Char('\'')) {
            QString s;
            ++i_;
            for (;;) {
                if (i_ >= t_.size())
                    fail(QStringLiteral("falta la comilla de cierre"));
                if (t_[i_] == QLatin1Char('\'')) {
                    if (i_ + 1 < t_.size() && t_[i_ + 1] == QLatin1Char('\'')) {
                        s += QLatin1Char('\'');
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                s += t_[i_++];
            }
            tok_.kind = Token::String;
            tok_.text = s;
        } else if (c == QLatin1Char('[')) {
            // Everything up to the first ']' is the name, so [Fecha alta] can hold spaces.
            // Keywords in brackets are still names for primary().
            const int end = t_.indexOf(QLatin1Char(']'), i_);
            if (end < 0)
                fail(QStringLiteral("falta el corchete de cierre"));
            tok_.kind = Token::Name;
            tok_.text = t_.mid(i_ + 1, end - i_ - 1);
            tok_.pos = -1 - tok_.pos; // bracketed: never a keyword
            i_ = end + 1;
        } else if (c.isDigit() && readDate()) {
            return;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i_ + 1 < t_.size() && t_[i_ + 1].isDigit())) {
            const int start = i_;
            while (i_ < t_.size() && (t_[i_].isDigit() || t_[i_] == QLatin1Char('.')))
                ++i_;
            tok_.kind = Token::Number;
            tok_.text = t_.mid(start, i_ - start);
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = i_;
            while (i_ < t_.size() && (t_[i_].isLetterOrNumber() || t_[i_] == QLatin1Char('_')))
                ++i_;
            tok_.kind = Token::Name;
            tok_.text = t_.mid(start, i_ - start);
        } else {
            // Two-character operators are checked first so that "<=" is not read as "<" then "=".
            // "!=" is stored as "<>", so later code sees only one not-equal symbol.
            static const char *two[] = {"<>", "<=", ">=", "!="};
            for (const char *s : two) {
                if (t_.mid(i_, 2) == QLatin1String(s)) {
                    tok_.kind = Token::Symbol;
                    tok_.text = QLatin1String(s) == QLatin1String("!=") ? QStringLiteral("<>") : QLatin1String(s);
                    i_ += 2;
                    return;
                }
            }
            if (!QStringLiteral("=<>()+-*/").contains(c))
                fail(QStringLiteral("carácter no válido '%1'").arg(c));
            tok_.kind = Token::Symbol;
            tok_.text = c;
            ++i_;
        }
    }

    // An unquoted dd/mm/yyyy is a date, not two divisions.
    bool readDate()
    {
        // Day and month take one or two digits and the year exactly four. "10/2/3" fails here and
        // lexes as the numbers 10, 2 and 3 with divisions between them. A fifth year digit or a
        // trailing point also rejects the date.
        int j = i_;
        auto digits = [&](int min, int max) {
            const int start = j;
            while (j < t_.size() && t_[j].isDigit() && j - start < max)
                ++j;
            return j - start >= min;
        };
        auto slash = [&] { return j < t_.size() && t_[j] == QLatin1Char('/') && ++j; };
        if (!(digits(1, 2) && slash() && digits(1, 2) && slash() && digits(4, 4)))
            return false;
        if (j < t_.size() && (t_[j].isDigit() || t_[j] == QLatin1Char('.')))
            return false;
        tok_.kind = Token::Date;
        tok_.text = t_.mid(i_, j - i_);
        i_ = j;
        return true;
    }

    // Operands of AND, OR and NOT, and the whole expression, must be conditions.
    NodeP cond(NodeP n)
    {
        // Only nodes that yield true, false or unknown are accepted. "Precio + 1" alone, or as an
        // operand of AND, fails here at parse time instead of during evaluation.
        static const Node::Op ops[] = {Node::Or, Node::And, Node::Not, Node::Cmp, Node::Like, Node::IsNull};
        if (std::find(std::begin(ops), std::end(ops), n->op) == std::end(ops))
            fail(QStringLiteral("se esperaba una condición (por ejemplo Campo = valor)"));
        return n;
    }

    NodeP make(Node::Op op, NodeP a = nullptr, NodeP b = nullptr)
    {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }

    // A single operand is returned as it is. Two or more are gathered into one flat Or node, so
    // "A=1 OR B=2 OR C=3" has three terms and no nested Or.
    NodeP orExpr()
    {
        NodeP n = andExpr();
        if (!isKeyword("or"))
            return n;
        NodeP chain = make(Node::Or);
        chain->terms.push_back(cond(std::move(n)));
        while (isKeyword("or")) {
            advance();
            chain->terms.push_back(cond(andExpr()));
        }
        return chain;
    }

    // Same shape as orExpr one level down: AND binds tighter, so "A=1 OR B=2 AND C=3" groups B and
    // C together.
    NodeP andExpr()
    {
        NodeP n = notExpr();
        if (!isKeyword("and"))
            return n;
        NodeP chain = make(Node::And);
        chain->terms.push_back(cond(std::move(n)));
        while (isKeyword("and")) {
            advance();
            chain->terms.push_back(cond(notExpr()));
        }
        return chain;
    }

    // Each NOT costs one nesting level, so a long run of NOTs hits maxDepth instead of exhausting
    // the stack.
    NodeP notExpr()
    {
        if (isKeyword("not")) {
            Level level(*this);
            advance();
            return make(Node::Not, cond(notExpr()));
        }
        return comparison();
    }

    // Only a bare field reference counts; an arithmetic result is never treated as a date here.
    static bool isDateField(const Node *n)
    {
        return n->op == Node::FieldRef &&
               (n->field->type() == FieldType::Date || n->field->type() == FieldType::DateTime);
    }

    // A quoted text compared with a date field is a date.
    void coerceDate(Node *lit)
    {
        // Only a quoted literal is changed; numbers, fields and expressions are left for
        // compare(). A text that is not a date raises at once, without a position.
        if (lit->op != Node::Lit || lit->lit.kind != Val::Str)
            return;
        QDateTime d;
        if (!parseDateTime(lit->lit.s, &d))
            throw Error(QStringLiteral("Filtro incorrecto: '%1' no es una fecha válida (dd/mm/aaaa).").arg(lit->lit.s));
        lit->lit = Val::date(d);
    }

    // Reads at most one comparison, LIKE or IS test after the left operand, so "A = B = C" leaves
    // "= C" unread and parse() reports it as surplus.
    NodeP comparison()
    {
        NodeP left = additive();
        if (tok_.kind == Token::Symbol && QStringList({"=", "<>", "<", ">", "<=", ">="}).contains(tok_.text)) {
            const QString op = tok_.text;
            advance();
            // "= NULL" and "<> NULL" are read as IS NULL and IS NOT NULL, because a normal
            // comparison with null would always be unknown.
            if (isKeyword("null") && (op == QLatin1String("=") || op == QLatin1String("<>"))) {
                advance();
                NodeP n = make(Node::IsNull, std::move(left));
                n->negate = op == QLatin1String("<>");
                return n;
            }
            NodeP right = additive();
            // The date coercion runs in both directions, so 'dd/mm/yyyy' = Fecha works as well as
            // Fecha = 'dd/mm/yyyy'.
            if (isDateField(left.get()))
                coerceDate(right.get());
            if (isDateField(right.get()))
                coerceDate(left.get());
            NodeP n = make(Node::Cmp, std::move(left), std::move(right));
            n->sym = op;
            return n;
        }
        // NOT after an operand is only valid as NOT LIKE; a leading NOT was already taken by
        // notExpr.
        bool negate = false;
        if (isKeyword("not")) {
            advance();
            if (!isKeyword("like"))
                fail(QStringLiteral("se esperaba LIKE después de NOT"));
            negate = true;
        }
        if (isKeyword("like")) {
            advance();
            NodeP right = additive();
            NodeP n = make(Node::Like, std::move(left), std::move(right));
            n->negate = negate;
            // A literal pattern is compiled once here. Any other pattern operand is compiled again
            // on each evaluation.
            if (n->b->op == Node::Lit) {
                if (n->b->lit.kind != Val::Str)
                    fail(QStringLiteral("LIKE necesita un texto entre comillas"));
                n->re = likePattern(n->b->lit.s);
            }
            return n;
        }
        if (isKeyword("is")) {
            advance();
            bool neg = false;
            if (isKeyword("not")) {
                neg = true;
                advance();
            }
            if (!isKeyword("null"))
                fail(QStringLiteral("se esperaba NULL después de IS"));
            advance();
            NodeP n = make(Node::IsNull, std::move(left));
            n->negate = neg;
            return n;
        }
        return left;
    }

    // A chain of operands joined by the operators `ops`, read left to right.
    NodeP chain(const char *ops, NodeP (Parser::*operand)())
    {
        // Builds a flat Arith node only when at least one operator follows. Precedence comes from
        // the operand function: "2 + 3 * 4" gives terms [2, (3*4)] with syms ['+'], so the result
        // is 14. "10 - 4 - 3" gives three terms and evaluates left to right to 3.
        NodeP n = (this->*operand)();
        auto isOp = [&] { return tok_.kind == Token::Symbol && tok_.text.size() == 1 && QLatin1String(ops).contains(tok_.text[0]); };
        if (!isOp())
            return n;
        NodeP c = make(Node::Arith);
        c->terms.push_back(std::move(n));
        while (isOp()) {
            c->syms.push_back(tok_.text[0]);
            advance();
            c->terms.push_back((this->*operand)());
        }
        return c;
    }

    NodeP additive() { return chain("+-", &Parser::term); }
    NodeP term() { return chain("*/", &Parser::unary); }

    // A plus sign is dropped, and a minus wraps its operand in Neg. "- -5" therefore becomes
    // Neg(Neg(5)), costing two nesting levels.
    NodeP unary()
    {
        if (isSymbol("-") || isSymbol("+")) {
            Level level(*this);
            const bool minus = isSymbol("-");
            advance();
            NodeP n = unary();
            return minus ? make(Node::Neg, std::move(n)) : std::move(n);
        }
        return primary();
    }

    NodeP primary()
    {
        NodeP n;
        switch (tok_.kind) {
        case Token::Number: {
            bool ok = false;
            const double v = tok_.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("número no válido %1").arg(describe(tok_.text)));
            n = make(Node::Lit);
            n->lit = Val::num(v);
            advance();
            return n;
        }
        case Token::String:
            n = make(Node::Lit);
            n->lit = Val::str(tok_.text);
            advance();
            return n;
        case Token::Date: {
            QDateTime d;
            if (!parseDateTime(tok_.text, &d))
                fail(QStringLiteral("'%1' no es una fecha válida (dd/mm/aaaa)").arg(tok_.text));
            n = make(Node::Lit);
            n->lit = Val::date(d);
            advance();
            return n;
        }
        case Token::Name: {
            static const QStringList reserved = {"and", "or", "not", "like", "is", "null"};
            // A bare NULL is a Null literal. Other bare reserved words cannot start a value; in
            // brackets they are looked up as field names.
            if (tok_.pos >= 0 && reserved.contains(tok_.text.toLower())) {
                if (tok_.text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
                    advance();
                    return make(Node::Lit);
                }
                fail(QStringLiteral("se esperaba un valor y se encontró %1").arg(describe(tok_.text)));
            }
            // Names are resolved once, while parsing, so an unknown field fails at construction
            // and not on the first row.
            const Field *f = resolve_(tok_.text);
            if (!f)
                fail(QStringLiteral("no existe el campo '%1'").arg(tok_.text));
            n = make(Node::FieldRef);
            n->field = f;
            advance();
            return n;
        }
        case Token::Symbol:
            // A parenthesised part goes back to the top level, orExpr. Whether it must be a
            // condition is decided by the caller through cond().
            if (isSymbol("(")) {
                Level level(*this);
                advance();
                n = orExpr();
                if (!isSymbol(")"))
                    fail(QStringLiteral("falta ')' y se encontró %1").arg(describe(tok_.text)));
                advance();
                return n;
            }
            break;
        case Token::End:
            break;
        }
        // Reached for End, for a symbol other than "(" and for a closing ")" with nothing before
        // it.
        fail(QStringLiteral("se esperaba un valor y se encontró %1").arg(describe(tok_.text)));
    }

public:
    // Translates LIKE wildcards: % and * match any run of characters and _ matches one, while
    // every other character is escaped. The whole text must match, ignoring case, so 'ab%' matches
    // "ABC" but not "xabc".
    static QRegularExpression likePattern(const QString &p)
    {
        QString re;
        for (const QChar c : p) {
            if (c == QLatin1Char('%') || c == QLatin1Char('*'))
                re += QLatin1String(".*");
            else if (c == QLatin1Char('_'))
                re += QLatin1Char('.');
            else
                re += QRegularExpression::escape(QString(c));
        }
        return QRegularExpression(QRegularExpression::anchoredPattern(re),
                                  QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption);
    }

private:
    QString t_;
    // Held by reference, so the resolver must outlive the Parser. Here the Parser lives only
    // inside the FilterExpr constructor.
    const FilterExpr::Resolver &resolve_;
    int i_ = 0;
    int depth_ = 0;
    Token tok_;
};

// -1, 0, 1, or 2 when the values cannot be compared.
int compare(const Val &x, const Val &y)
{
    // Mixed kinds are coerced where possible. For example Num 1 against Str "1" compares as
    // numbers and gives 0, which is how a boolean field's "1" equals 1.
    auto sign = [](double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); };
    // Numbers and dates never mix, since a date has no numeric value here.
    if ((x.kind == Val::Num && y.kind == Val::Date) || (x.kind == Val::Date && y.kind == Val::Num))
        return 2;
    if (x.kind == Val::Num && y.kind == Val::Num)
        return sign(x.n - y.n);
    if (x.kind == Val::Date && y.kind == Val::Date)
        return x.d < y.d ? -1 : (y.d < x.d ? 1 : 0);
    // Num against text that is not a number falls back to text comparison, with the number printed
    // to 15 significant digits. Num 5 against "abc" compares "5" with "abc".
    if (x.kind == Val::Num || y.kind == Val::Num) {
        const Val &s = x.kind == Val::Num ? y : x;
        double other = 0;
        if (s.kind == Val::Str && toNumber(s.s, &other))
            return x.kind == Val::Num ? sign(x.n - other) : sign(other - y.n);
        if (s.kind == Val::Bool)
            return x.kind == Val::Num ? sign(x.n - (s.b ? 1 : 0)) : sign((s.b ? 1 : 0) - y.n);
        const QString a = x.kind == Val::Num ? QString::number(x.n, 'g', 15) : x.s;
        const QString b = y.kind == Val::Num ? QString::number(y.n, 'g', 15) : y.s;
        return sign(a.compare(b, Qt::CaseInsensitive));
    }
    // A date against text parses the text as a date. A bool or unparseable text cannot be
    // compared.
    if (x.kind == Val::Date || y.kind == Val::Date) {
        const Val &s = x.kind == Val::Date ? y : x;
        QDateTime d;
        if (s.kind != Val::Str || !parseDateTime(s.s, &d))
            return 2;
        return x.kind == Val::Date ? (x.d < d ? -1 : (d < x.d ? 1 : 0)) : (d < y.d ? -1 : (y.d < d ? 1 : 0));
    }
    // A condition result compares only with another one; false sorts before true.
    if (x.kind == Val::Bool || y.kind == Val::Bool) {
        if (x.kind != y.kind)
            return 2;
        return int(x.b) - int(y.b);
    }
    // Both are text here; case is ignored, so 'ana' = 'ANA' holds.
    return sign(x.s.compare(y.s, Qt::CaseInsensitive));
}

// Binary step of an arithmetic chain. Text that reads as a number takes part as that number, so
// "2" + 3 is 5. Only + on two texts concatenates: 'a' + 'b' is "ab".
Val arith(QChar op, const Val &a, const Val &b)
{
    // A null right operand makes the result unknown before any type check.
    if (b.kind == Val::Null)
        return {};
    if (op == QLatin1Char('+') && a.kind == Val::Str && b.kind == Val::Str)
        return Val::str(a.s + b.s);
    double x, y;
    auto num = [](const Val &v, double *out) {
        if (v.kind == Val::Num) {
            *out = v.n;
            return true;
        }
        return v.kind == Val::Str && toNumber(v.s, out);
    };
    if (!num(a, &x) || !num(b, &y))
        throw Error(QStringLiteral("Filtro incorrecto: la operación %1 necesita números.").arg(op));
    if (op == QLatin1Char('+'))
        return Val::num(x + y);
    if (op == QLatin1Char('-'))
        return Val::num(x - y);
    if (op == QLatin1Char('*'))
        return Val::num(x * y);
    // Division by zero yields null rather than raising or producing infinity.
    if (y == 0)
        return {};
    return Val::num(x / y);
}

// Recursive walk of the tree. Flat And, Or and Arith nodes loop over their terms, so long chains
// add no stack depth.
Val eval(const Node *n, const FilterExpr::Getter &get)
{
    switch (n->op) {
    case Node::Lit:
        return n->lit;
    case Node::FieldRef:
        return fromVariant(*n->field, get(*n->field));
    case Node::Or:
    case Node::And: {
        // false AND x is false, true OR x is true, also when x is unknown (null).
        const bool isAnd = n->op == Node::And;
        bool unknown = false;
        for (const auto &t : n->terms) {
            const Val v = eval(t.get(), get);
            // An unknown term does not decide the result yet, but it is remembered.
            if (v.kind == Val::Null) {
                unknown = true;
                continue;
            }
            if (v.kind != Val::Bool)
                throw Error(QStringLiteral("Filtro incorrecto: AND y OR unen condiciones."));
            // The first deciding term ends the walk, and later terms are not evaluated. For
            // example null AND false gives false, and null OR true gives true.
            if (v.b != isAnd)
                return v;
        }
        // No term decided it: null AND true gives null, and true AND true gives true.
        return unknown ? Val() : Val::boolean(isAnd);
    }
    case Node::Not: {
        const Val a = eval(n->a.get(), get);
        if (a.kind == Val::Null)
            return {};
        if (a.kind != Val::Bool)
            throw Error(QStringLiteral("Filtro incorrecto: NOT se aplica a una condición."));
        return Val::boolean(!a.b);
    }
    case Node::IsNull: {
        const Val a = eval(n->a.get(), get);
        // Never unknown: a null operand gives true, or false with negate.
        return Val::boolean((a.kind == Val::Null) != n->negate);
    }
    case Node::Cmp: {
        const Val a = eval(n->a.get(), get), b = eval(n->b.get(), get);
        // Any null side makes the comparison unknown, so Precio > 10 on a row with no Precio is
        // neither true nor false.
        if (a.kind == Val::Null || b.kind == Val::Null)
            return {};
        const int c = compare(a, b);
        if (c == 2)
            throw Error(QStringLiteral("Filtro incorrecto: no se pueden comparar los valores."));
        const QString &s = n->sym;
        bool r = false;
        if (s == QLatin1String("="))
            r = c == 0;
        else if (s == QLatin1String("<>"))
            r = c != 0;
        else if (s == QLatin1String("<"))
            r = c < 0;
        else if (s == QLatin1String(">"))
            r = c > 0;
        else if (s == QLatin1String("<="))
            r = c <= 0;
        else
            r = c >= 0;
        return Val::boolean(r);
    }
    case Node::Like: {
        const Val a = eval(n->a.get(), get);
        if (a.kind == Val::Null)
            return {};
        // Numbers are matched against their 15-digit text. Dates use day/month/year, and the time
        // is added only when it is not midnight.
        QString text = a.kind == Val::Num ? QString::number(a.n, 'g', 15) : a.s;
        if (a.kind == Val::Date)
            text = a.d.time() == QTime(0, 0) ? a.d.toString(QStringLiteral("dd/MM/yyyy"))
                                              : a.d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        bool m;
        // A null pattern makes the LIKE unknown, the same as a null subject.
        if (n->b->op == Node::Lit) {
            m = n->re.match(text).hasMatch();
        } else {
            const Val p = eval(n->b.get(), get);
            if (p.kind == Val::Null)
                return {};
            m = Parser::likePattern(p.s).match(text).hasMatch();
        }
        return Val::boolean(m != n->negate);
    }
    case Node::Neg: {
        const Val a = eval(n->a.get(), get);
        if (a.kind == Val::Null)
            return {};
        double d;
        if (a.kind == Val::Num)
            return Val::num(-a.n);
        if (a.kind == Val::Str && toNumber(a.s, &d))
            return Val::num(-d);
        throw Error(QStringLiteral("Filtro incorrecto: el signo menos necesita un número."));
    }
    case Node::Arith: {
        // The chain is folded from the left. Once the running value is null it stays null to the
        // end.
        Val a = eval(n->terms[0].get(), get);
        for (size_t i = 1; i < n->terms.size(); ++i) {
            const Val b = eval(n->terms[i].get(), get);
            if (a.kind == Val::Null)
                continue;   // null stays null, but every operand is still checked
            a = arith(n->syms[i - 1], a, b);
        }
        return a;
    }
    }
    return {};
}

} // namespace

// Parses at construction time, so a bad text raises db::Error here and a built FilterExpr always
// has a tree.
FilterExpr::FilterExpr(const QString &text, const Resolver &resolve) : root_(Parser(text, resolve).parse()) {}
FilterExpr::~FilterExpr() = default;
FilterExpr::FilterExpr(FilterExpr &&) noexcept = default;
FilterExpr &FilterExpr::operator=(FilterExpr &&) noexcept = default;

// Value is called for each field the tree reads, and may be called again for later rows of the
// same FilterExpr.
bool FilterExpr::matches(const Getter &value) const
{
    const Val v = eval(root_.get(), value);
    // An unknown result excludes the row, just as false does.
    if (v.kind == Val::Null)
        return false;
    if (v.kind != Val::Bool)
        throw Error(QStringLiteral("Filtro incorrecto: la expresión no es una condición."));
    return v.b;
}

} // namespace db
