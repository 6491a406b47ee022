/*
 * Parses edit masks and checks, converts and strips typed text against them. split separates the
 * body from the save-literals flag and the blank character. walk visits each position of the body,
 * skipping the case marks and unescaping backslashes, so isComplete, isEmpty and stripped read the
 * text one character per mask position. toQtInputMask has its own loop that rewrites the body in
 * QLineEdit's letters.
 */
#include "platform/db/editmask.h"

#include <QStringList>

#include <functional>

namespace db::mask {

namespace {

// Defaults for a mask with no second or third section: literals are saved and '_' is the blank.
struct Parts {
    QString body;
    bool saveLiterals = true;
    QChar blank = QLatin1Char('_');
};

Parts split(const QString &mask)
{
    Parts p;
    // A second section equal to "0" after trimming turns literal saving off; any other text keeps
    // it on. An empty third section keeps '_' as the blank.
    const QStringList s = mask.split(QLatin1Char(';'));
    p.body = s.value(0);
    if (s.size() > 1)
        p.saveLiterals = s[1].trimmed() != QLatin1String("0");
    if (s.size() > 2 && !s[2].isEmpty())
        p.blank = s[2][0];
    return p;
}

// Upper-case letters and '0' must be filled; their lower-case partners and '9' may stay blank.
bool isEditable(QChar c) { return QStringLiteral("09LlAaCc#").contains(c); }
bool isRequired(QChar c) { return QStringLiteral("0LAC").contains(c); }

bool accepts(QChar m, QChar c)
{
    switch (m.unicode()) {
    case '0':
    case '9':
        return c.isDigit();
    case '#':
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
    case 'L':
    case 'l':
        return c.isLetter();
    case 'A':
    case 'a':
        return c.isLetterOrNumber();
    default:
        // 'C', 'c' and any other editable letter accept any character.
        return true;
    }
}

// Calls fn(maskChar, editable) for each position of the mask body.
void walk(const QString &body, const std::function<void(QChar, bool)> &fn)
{
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == QLatin1Char('!') || c == QLatin1Char('>') || c == QLatin1Char('<'))
            continue;
        // A backslash at the very end has no character to escape, so it falls through as a literal
        // position of its own.
        if (c == QLatin1Char('\\') && i + 1 < body.size()) {
            fn(body[++i], false);
            continue;
        }
        fn(c, isEditable(c));
    }
}

} // namespace

QChar blank(const QString &mask) { return split(mask).blank; }

// The meanings of the two digit letters swap in Qt: a required digit '0' becomes Qt's '9', and the
// optional '9' becomes Qt's '0'. Example: "!99/99/00;1;_" gives "00/00/99;_".
QString toQtInputMask(const QString &mask)
{
    const Parts p = split(mask);
    QString out;
    for (int i = 0; i < p.body.size(); ++i) {
        const QChar c = p.body[i];
        switch (c.unicode()) {
        case '!': break;
        case '>': out += QLatin1Char('>'); break;
        case '<': out += QLatin1Char('<'); break;
        case '0': out += QLatin1Char('9'); break;
        case '9': out += QLatin1Char('0'); break;
        case '#': out += QLatin1Char('#'); break;
        case 'L': out += QLatin1Char('A'); break;
        case 'l': out += QLatin1Char('a'); break;
        case 'A': out += QLatin1Char('N'); break;
        case 'a': out += QLatin1Char('n'); break;
        case 'C': out += QLatin1Char('X'); break;
        case 'c': out += QLatin1Char('x'); break;
        // Unlike walk, a trailing backslash adds nothing here.
        case '\\':
            if (i + 1 < p.body.size()) {
                out += QLatin1Char('\\');
                out += p.body[++i];
            }
            break;
        default:
            // Literal characters that Qt would read as mask letters or marks are escaped so they
            // stay literal.
            if (QStringLiteral("90AaNnXxHhBbDd#><!{}[]\\").contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out + QLatin1Char(';') + p.blank;
}

bool isComplete(const QString &mask, const QString &text)
{
    const Parts p = split(mask);
    int pos = 0;
    bool ok = true;
    walk(p.body, [&](QChar m, bool editable) {
        // Text shorter than the mask is padded with spaces, so missing required positions fail.
        const QChar c = pos < text.size() ? text[pos] : QLatin1Char(' ');
        ++pos;
        if (!editable)
            return;
        const bool empty = c == QLatin1Char(' ') || c == p.blank;
        // Literal positions are never compared with the text. A blank position fails only where it
        // is required, and a filled one must suit its letter.
        if (empty ? isRequired(m) : !accepts(m, c))
            ok = false;
    });
    // Text whose trimmed length exceeds the number of positions is rejected. Example: mask "00"
    // with text "123" fails.
    return ok && pos >= text.trimmed().size();
}

bool isEmpty(const QString &mask, const QString &text)
{
    const Parts p = split(mask);
    int pos = 0;
    bool empty = true;
    walk(p.body, [&](QChar, bool editable) {
        const QChar c = pos < text.size() ? text[pos] : QLatin1Char(' ');
        ++pos;
        // Only editable positions count, so "__/__/__" under "99/99/00" is empty.
        if (editable && c != QLatin1Char(' ') && c != p.blank)
            empty = false;
    });
    return empty;
}

QString stripped(const QString &mask, const QString &text)
{
    const Parts p = split(mask);
    QString out;
    int pos = 0;
    walk(p.body, [&](QChar, bool editable) {
        QChar c = pos < text.size() ? text[pos] : QLatin1Char(' ');
        ++pos;
        if (c == p.blank)
            c = QLatin1Char(' ');
        // With saveLiterals off, "12/05/24" under "99/99/00;0;_" gives "120524". Trimming removes
        // only outer blanks; inner ones stay as spaces.
        if (editable || p.saveLiterals)
            out += c;
    });
    return out.trimmed();
}

} // namespace db::mask
