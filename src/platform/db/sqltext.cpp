/*
 * Turns SQL texts with ":name" parameters into executable text by substituting literals. scan
 * walks the text once, steps over literals, quoted identifiers, comments, dollar quotes and "::"
 * casts, and reports each parameter as a start and length. paramNames keeps the distinct names
 * from those reports, and bind splices literal() of each value over them.
 */
#include "platform/db/sqltext.h"

#include "platform/db/errors.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <functional>

namespace db::sql {

namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Walks the text calling onParam(start, length) for each parameter occurrence.
void scan(const QString &t, const std::function<void(int, int)> &onParam)
{
    const int n = t.size();
    int i = 0;
    while (i < n) {
        const QChar c = t[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A single quote right after a lone E (not the end of a longer name such as "nameE")
            // opens an escape string, where a backslash hides the next character from the
            // closing-quote test.
            const QChar q = c;
            // E'...' strings escape with a backslash as well.
            const bool escapes = q == QLatin1Char('\'') && i > 0 && t[i - 1].toUpper() == QLatin1Char('E') &&
                                 (i == 1 || !isNameChar(t[i - 2]));
            ++i;
            while (i < n) {
                if (escapes && t[i] == QLatin1Char('\\')) {
                    i += 2;
                    continue;
                }
                if (t[i] == q) {
                    // A doubled quote is an escaped one and stays inside the literal: for 'it''s'
                    // the scan steps over '' and stops at the last quote.
                    if (i + 1 < n && t[i + 1] == q) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && t[i + 1] == QLatin1Char('-')) {
            while (i < n && t[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && t[i + 1] == QLatin1Char('*')) {
            // Block comments nest.
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (t[i] == QLatin1Char('/') && i + 1 < n && t[i + 1] == QLatin1Char('*')) {
                    ++depth;
                    i += 2;
                } else if (t[i] == QLatin1Char('*') && i + 1 < n && t[i + 1] == QLatin1Char('/')) {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
        } else if (c == QLatin1Char('$')) {
            // Dollar quote: $tag$ ... $tag$
            int j = i + 1;
            // Tag characters are name characters other than digits, so "$1" stops at once and
            // stays plain text, while "$body$" becomes the tag that is searched for.
            while (j < n && isNameChar(t[j]) && !t[j].isDigit())
                ++j;
            // A $ right after a name character belongs to that name and opens no quote. When no
            // closing tag follows, the rest of the text is skipped.
            if (j < n && t[j] == QLatin1Char('$') && (i == 0 || !isNameChar(t[i - 1]))) {
                const QString tag = t.mid(i, j - i + 1);
                const int end = t.indexOf(tag, j + 1);
                i = end < 0 ? n : end + tag.size();
            } else {
                i = j;
            }
        } else if (c == QLatin1Char(':')) {
            // A cast such as "x::text" skips both colons and the type name, so "text" is not taken
            // for a parameter.
            if (i + 1 < n && t[i + 1] == QLatin1Char(':')) {
                i += 2;
                while (i < n && isNameChar(t[i]))
                    ++i;
                continue;
            }
            int j = i + 1;
            while (j < n && isNameChar(t[j]))
                ++j;
            // Only a colon followed by a name that does not start with a digit is a parameter:
            // ":id" reports (i, 3), while ":1" and a lone ":" are passed over.
            if (j > i + 1 && !t[i + 1].isDigit())
                onParam(i, j - i);
            i = j;
        } else {
            ++i;
        }
    }
}

// A negative number in parentheses: one operand wherever it stands ("1-(-1)", not the comment
// "1--1"; "(-1)::text", not "-(1::text)").
QString signedNumber(const QString &digits)
{
    return digits.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + digits + QLatin1Char(')') : digits;
}

} // namespace

QStringList paramNames(const QString &text)
{
    QStringList names;
    QStringList lower;
    // Names are compared in lower case but kept as first written, so "a = :Id or b = :ID" yields
    // only "Id".
    scan(text, [&](int start, int len) {
        const QString name = text.mid(start + 1, len - 1);
        if (!lower.contains(name.toLower())) {
            lower << name.toLower();
            names << name;
        }
    });
    return names;
}

QString ident(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString literal(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return signedNumber(v.toString());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // NaN and infinities raise. Other doubles use the shortest text that reads back as the
        // same value.
        if (qIsNaN(d) || qIsInf(d))
            throw Error(QStringLiteral("Valor numérico no válido."));
        return signedNumber(QString::number(d, 'g', QLocale::FloatingPointShortest));
    }
    case QMetaType::QDate:
        return QLatin1Char('\'') + v.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    case QMetaType::QTime:
        return QLatin1Char('\'') + v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('\'');
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
               QLatin1Char('\'');
    default:
        break;
    }
    // Any other type goes through its string conversion and is quoted; a NUL character in it
    // raises.
    QString s = v.toString();
    if (s.contains(QChar(0)))
        throw Error(QStringLiteral("El texto contiene un carácter nulo."));
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString bind(const QString &text, const Params &values)
{
    QHash<QString, QVariant> lower;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        lower.insert(it.key().toLower(), it.value());
    QString out;
    out.reserve(text.size() + 16);
    int last = 0;
    // Text between occurrences is copied unchanged and each occurrence is replaced in order. For
    // "x = :a" with a = -5 the result is "x = (-5)". A missing value raises before anything is
    // returned.
    scan(text, [&](int start, int len) {
        const QString name = text.mid(start + 1, len - 1);
        auto it = lower.constFind(name.toLower());
        if (it == lower.constEnd())
            throw Error(QStringLiteral("Falta el valor del parámetro %1.").arg(name));
        out += QStringView(text).mid(last, start - last);
        out += literal(it.value());
        last = start + len;
    });
    out += QStringView(text).mid(last);
    return out;
}

} // namespace db::sql
