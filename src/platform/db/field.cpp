/*
 * Describes one column of a Dataset and reads and writes the current row's value through that
 * dataset: value() asks currentValue, and setValue hands the variant to setFieldValue. Values are
 * read through the as* accessors, displayText and editText. setEditText checks the edit mask
 * before writing. convert turns an incoming variant into the form its type stores: Boolean as the
 * text "1" or "0", Numeric as exact decimal text. formatValue renders a value under a display
 * format through formatNumber and qtDateFormat. numberFormat is shared with displayShape, which
 * reduces a stored number to the features its formatting depends on.
 */
#include "platform/db/field.h"

#include "platform/db/dataset.h"
#include "platform/db/editmask.h"
#include "platform/db/errors.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace db {

Field::Field(Dataset *ds, const QString &name, FieldKind kind, FieldType type)
    : ds_(ds), name_(name), kind_(kind), type_(type)
{
}

bool Field::isNumeric() const
{
    return type_ == FieldType::Integer || type_ == FieldType::LargeInt || isFloat();
}

bool Field::isDateTimeKind() const
{
    return type_ == FieldType::Date || type_ == FieldType::Time || type_ == FieldType::DateTime;
}

int Field::displayWidth() const
{
    // A width set above zero wins; otherwise each type has a default. Strings use their size
    // capped at 60, or 20 when the size is unknown.
    if (width_ > 0)
        return width_;
    switch (type_) {
    case FieldType::Boolean: return 5;
    case FieldType::Integer: return 10;
    case FieldType::LargeInt: return 15;
    case FieldType::Float:
    case FieldType::Numeric: return 12;
    case FieldType::Date: return 10;
    case FieldType::Time: return 8;
    case FieldType::DateTime: return 19;
    case FieldType::Memo: return size_ > 0 ? std::min(size_, 40) : 40;
    default: return size_ > 0 ? std::min(size_, 60) : 20;
    }
}

Qt::Alignment Field::alignment() const
{
    if (hasAlign_)
        return align_;
    // Without an explicit alignment, numbers align right and everything else left.
    return isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
}

Field &Field::setLookup(Dataset *lookupDataset, const QString &keyFields, const QString &lookupKeyFields,
                        const QString &resultField)
{
    lookupDs_ = lookupDataset;
    keyFields_ = keyFields;
    lookupKeys_ = lookupKeyFields;
    lookupResult_ = resultField;
    return *this;
}

// Nothing is cached: every read asks the dataset for the current row again.
QVariant Field::value() const { return ds_->currentValue(*this); }
bool Field::isNull() const { return value().isNull(); }

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    switch (type_) {
    case FieldType::Float:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::DateTime: {
        const QDateTime d = v.toDateTime();
        // A value at 00:00:00 shows only its date.
        return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                        : d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return v.toString();
    }
}

int Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // Float values are rounded half away from zero by llround: 2.5 gives 3, and -2.5 gives -3.
    if (isFloat())
        return int(std::llround(v.toDouble()));
    bool ok = false;
    const int i = v.toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' no es un valor entero válido.").arg(v.toString()));
    return i;
}

qlonglong Field::asLargeInt() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    bool ok = false;
    const qlonglong i = v.toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' no es un valor entero válido.").arg(v.toString()));
    return i;
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' no es un número válido.").arg(v.toString()));
    return d;
}

QDate Field::asDate() const { return asDateTime().date(); }

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.isNull())
        return QDateTime();
    if (type_ == FieldType::Date)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (type_ == FieldType::DateTime)
        return v.toDateTime();
    // Other types go through a temporary DateTime field with no dataset, whose convert parses the
    // text. Unparsable text raises Error.
    const QVariant c = Field(nullptr, name_, FieldKind::Data, FieldType::DateTime).convert(v);
    return c.toDateTime();
}

QString Field::format(const QVariant &v) const
{
    if (v.isNull())
        return QString();
    return formatValue(v, type_, displayFormat_);
}

bool Field::showsStoredText() const
{
    // True only for data fields with no text callback whose display text is the value's own text.
    // These are integers and numerics without a display format, and strings, memos and Other.
    if (kind_ != FieldKind::Data || getText_)
        return false;
    switch (type_) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Numeric:
        return displayFormat_.isEmpty();
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Other:
        return true;
    default:
        return false;
    }
}

namespace {

// A number's display format "0.00", "#,##0.00", "0.0#": for a sign ("pos;neg", the first section when
// the second is empty), the decimals it always shows, those it may show, and thousands separators.
struct NumberFormat {
    int minDec = 0, maxDec = 0;
    bool thousands = false;
};

NumberFormat numberFormat(const QString &fmt, bool negative)
{
    const QStringView all(fmt);
    const qsizetype semi = all.indexOf(QLatin1Char(';'));
    QStringView section = semi < 0 ? all : all.left(semi);
    // The second section applies only to negatives, and only when it is non-empty; a third section
    // is ignored.
    if (negative && semi >= 0) {
        QStringView second = all.mid(semi + 1);
        const qsizetype end = second.indexOf(QLatin1Char(';'));
        second = end < 0 ? second : second.left(end);
        if (!second.isEmpty())
            section = second;
    }
    NumberFormat nf;
    const qsizetype dot = section.indexOf(QLatin1Char('.'));
    // Decimals are counted from the point up to the first character that is not '0' or '#'.
    // Example: "0.0#" gives minDec 1 and maxDec 2.
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < section.size(); ++i) {
            if (section[i] == QLatin1Char('0'))
                ++nf.minDec, ++nf.maxDec;
            else if (section[i] == QLatin1Char('#'))
                ++nf.maxDec;
            else
                break;
        }
    // The thousands mark counts only before the point, or anywhere in the section when there is no
    // point.
    nf.thousands = section.left(dot < 0 ? section.size() : dot).contains(QLatin1Char(','));
    return nf;
}

} // namespace

// Returns false when no number format applies. Otherwise it fills `shape`: digits 1 to 8 collapse
// to '1', while '0', '9', the sign and the point stay. After maxDec decimals, only the rounding
// digit remains, as '>' (5 or more) or '<'. Example: "123.456" under "0.00" gives "111.11>".
bool Field::displayShape(QByteArrayView stored, QByteArray &shape) const
{
    if (kind_ != FieldKind::Data || getText_ || displayFormat_.isEmpty() ||
        (type_ != FieldType::Integer && type_ != FieldType::LargeInt && type_ != FieldType::Numeric))
        return false;
    // What formatNumber does with the exact text depends, but for the section its sign picks, on
    // which digits are 0 or 9 (the zero test, the carry, the decimals trimmed) up to the last decimal
    // shown, and on whether the next digit, which rounds, is below 5; the digits after it are dropped.
    const char *p = stored.data(), *end = p + stored.size();
    // The section is picked from a leading '-' alone.
    const bool negative = p < end && *p == '-';
    const int maxDec = numberFormat(displayFormat_, negative).maxDec;
    auto kind = [](char c) { return c >= '1' && c <= '8' ? '1' : c; };
    shape.resize(0);   // keeps the room of a shape made before
    shape.reserve(stored.size());
    // All integer digits are kept, since the carry and the thousands separators depend on them.
    for (; p < end && *p != '.'; ++p)
        shape += kind(*p);
    if (p < end) {
        shape += *p++;
        for (int i = 0; p < end && i < maxDec; ++i, ++p)
            shape += kind(*p);
        if (p < end)
            shape += *p >= '5' ? '>' : '<';
    }
    return true;
}

QString Field::displayText() const
{
    if (getText_)
        return getText_(*this, true);
    return format(value());
}

QString Field::editText() const
{
    if (getText_)
        return getText_(*this, false);
    const QVariant v = value();
    if (v.isNull())
        return QString();
    if (type_ == FieldType::Date && !editMask_.isEmpty()) {
        // Follow the mask's year width ("99/99/00" edits two-digit years).
        const QString body = editMask_.section(QLatin1Char(';'), 0, 0).remove(QLatin1Char('!'));
        // The mask body without '!' decides the year width: "99/99/00" is 8 characters and edits
        // "dd/MM/yy", while "99/99/0000" edits four-digit years.
        return v.toDate().toString(body.size() <= 8 ? QStringLiteral("dd/MM/yy") : QStringLiteral("dd/MM/yyyy"));
    }
    if (type_ == FieldType::Float)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return Field::asString();
}

void Field::setValue(const QVariant &v) { ds_->setFieldValue(*this, v); }

void Field::setEditText(const QString &text)
{
    QString t = text;
    if (!editMask_.isEmpty()) {
        // A mask with no editable position filled stores null.
        if (mask::isEmpty(editMask_, text)) {
            setValue(QVariant());
            return;
        }
        // Incomplete text raises MaskError, and the value is left unchanged.
        if (!mask::isComplete(editMask_, text))
            throw MaskError(QStringLiteral("El campo no está correctamente escrito."));
        t = mask::stripped(editMask_, text);
    }
    // Blank text stores null except in String and Memo fields, which keep the text as typed.
    if (t.trimmed().isEmpty() && type_ != FieldType::String && type_ != FieldType::Memo) {
        setValue(QVariant());
        return;
    }
    setValue(t);
}

QDate parseDate(const QString &text, bool *ok)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{1,4})\\s*$"));
    const auto m = re.match(text);
    QDate d;
    if (m.hasMatch()) {
        int y = m.captured(3).toInt();
        // Three- and four-digit years are taken as written.
        if (m.captured(3).size() <= 2) {
            // Two-digit years fall within 50 years of today.
            const int now = QDate::currentDate().year();
            // The two-digit year is placed in the current century, then moved by 100 years so that
            // it lies in the range from just above now minus 50 up to now plus 50.
            const int century = now / 100 * 100;
            y += century;
            if (y > now + 50)
                y -= 100;
            else if (y <= now - 50)
                y += 100;
        }
        // The day comes first. An impossible day or month gives an invalid QDate, and ok turns
        // false.
        d = QDate(y, m.captured(2).toInt(), m.captured(1).toInt());
    }
    if (ok)
        *ok = d.isValid();
    return d;
}

QTime parseTime(const QString &text)
{
    const QTime t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    // Text with seconds is tried first, then hours and minutes; an invalid QTime means neither
    // form matched.
    return t.isValid() ? t : QTime::fromString(text, QStringLiteral("H:mm"));
}

bool parseDateTime(const QString &text, QDateTime *out)
{
    const QString t = text.trimmed();
    const int sp = t.indexOf(QLatin1Char(' '));
    bool ok = false;
    const QDate d = parseDate(sp < 0 ? t : t.left(sp), &ok);
    // A date with no time part means midnight. The split is at the first space, and `out` is
    // untouched on failure.
    const QTime tm = sp < 0 ? QTime(0, 0) : parseTime(t.mid(sp + 1).trimmed());
    if (!ok || !tm.isValid())
        return false;
    *out = QDateTime(d, tm);
    return true;
}

bool isNumericText(const QString &text)
{
    // Accepts "12", "12.", ".5" and "-3.25". Rejects exponents, separators, a lone point and empty
    // text.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return re.match(text).hasMatch();
}

QVariant Field::convert(const QVariant &v) const
{
    // Null and invalid variants stay null, and blank text becomes null for every type except
    // String and Memo.
    if (!v.isValid() || v.isNull())
        return QVariant();
    const bool isText = v.metaType().id() == QMetaType::QString;
    const QString s = isText ? v.toString().trimmed() : QString();
    if (isText && s.isEmpty() && type_ != FieldType::String && type_ != FieldType::Memo)
        return QVariant();
    // fail always throws; its QVariant return type only lets each case write `return fail(...)`.
    auto fail = [&](const QString &what) -> QVariant {
        throw Error(QStringLiteral("'%1' no es %2.").arg(v.toString(), what));
    };
    bool ok = false;
    switch (type_) {
    case FieldType::Boolean: {
        // Booleans are stored as the text "1" or "0". Text is compared in lower case, so "TRUE"
        // and "F" are accepted too.
        if (v.metaType().id() == QMetaType::Bool)
            return QString(QLatin1Char(v.toBool() ? '1' : '0'));
        const QString x = v.toString().trimmed().toLower();
        if (x == QLatin1String("1") || x == QLatin1String("t") || x == QLatin1String("true"))
            return QStringLiteral("1");
        if (x == QLatin1String("0") || x == QLatin1String("f") || x == QLatin1String("false"))
            return QStringLiteral("0");
        return fail(QStringLiteral("un valor lógico válido (1 o 0)"));
    }
    case FieldType::Integer: {
        const int i = isText ? s.toInt(&ok) : v.toInt(&ok);
        // A double is accepted only when it equals the int it converts to: 2.0 passes, 2.5 fails.
        if (!ok || (!isText && v.metaType().id() == QMetaType::Double && v.toDouble() != double(i)))
            return fail(QStringLiteral("un valor entero válido"));
        return i;
    }
    case FieldType::LargeInt: {
        const qlonglong i = isText ? s.toLongLong(&ok) : v.toLongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("un valor entero válido"));
        return i;
    }
    case FieldType::Float: {
        const double d = isText ? s.toDouble(&ok) : v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return fail(QStringLiteral("un número válido"));
        return d;
    }
    case FieldType::Numeric: {
        // Text and byte arrays keep their exact digits once they pass isNumericText, so "1.50"
        // stays "1.50", with no scaling.
        if (isText || v.metaType().id() == QMetaType::QByteArray) {
            const QString x = isText ? s : QString::fromLatin1(v.toByteArray()).trimmed();
            if (!isNumericText(x))
                return fail(QStringLiteral("un número válido"));
            return x;
        }
        const int id = v.metaType().id();
        if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::ULongLong)
            return v.toString();
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return fail(QStringLiteral("un número válido"));
        // A double is written with scale_ decimals when the scale is known (1.5 with scale 2 gives
        // "1.50"), otherwise in its shortest form.
        return scale_ >= 0 ? QString::number(d, 'f', scale_)
                           : QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case FieldType::Date: {
        if (v.metaType().id() == QMetaType::QDate)
            return v;
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().date();
        // The day-first form is tried before the ISO form.
        QDate d = parseDate(s, &ok);
        if (!ok)
            d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid())
            return fail(QStringLiteral("una fecha válida"));
        return d;
    }
    case FieldType::Time: {
        if (v.metaType().id() == QMetaType::QTime)
            return v;
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().time();
        const QTime t = parseTime(s);
        if (!t.isValid())
            return fail(QStringLiteral("una hora válida"));
        return t;
    }
    case FieldType::DateTime: {
        if (v.metaType().id() == QMetaType::QDateTime)
            return v;
        if (v.metaType().id() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        QDateTime dt;
        if (parseDateTime(s, &dt))
            return dt;
        const QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
        if (iso.isValid())
            return iso;
        return fail(QStringLiteral("una fecha válida"));
    }
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Other:
        break;
    }
    // String, Memo and Other fields take the text of the value, with doubles and dates in the same
    // forms used for display.
    if (v.metaType().id() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

namespace {

// "0.00", "#,##0.00", "0": decimals after the point, thousands separators when "," appears.
QString formatNumber(double d, const QString &fmt, const QString &exact)
{
    const NumberFormat nf = numberFormat(fmt, d < 0);
    const int minDec = nf.minDec, maxDec = nf.maxDec;
    const bool thousands = nf.thousands;
    // Exact text avoids double's rounding for numerics and large integers; without it the double
    // path below is used.
    if (!exact.isEmpty()) {
        // Exact decimal text: round half away from zero at maxDec without going through double. The
        // digits before and after the point are kept as one run, `ip` of them before it.
        QStringView x(exact);
        const bool neg = x.startsWith(QLatin1Char('-'));
        if (neg || x.startsWith(QLatin1Char('+')))
            x = x.mid(1);
        const qsizetype point = x.indexOf(QLatin1Char('.'));
        const QStringView ipText = point < 0 ? x : x.left(point);
        const QStringView fpText = point < 0 ? QStringView() : x.mid(point + 1);
        QVarLengthArray<QChar, 64> digits;
        // Text such as ".5" gets a leading "0" integer digit.
        if (ipText.isEmpty())
            digits.append(QLatin1Char('0'));
        else
            digits.append(ipText.data(), ipText.size());
        qsizetype ip = digits.size();
        digits.append(fpText.data(), fpText.size());
        qsizetype fp = fpText.size();
        // Example: "9.996" under "0.00": ip is 1 and the digits are 9996. The rounding digit '6'
        // rounds up, and the carry turns 999 into 000 and then inserts a '1'. ip becomes 2, so the
        // result is "10.00".
        if (fp > maxDec) {
            // fp > maxDec guarantees this digit exists.
            const bool up = digits[ip + maxDec] >= QLatin1Char('5');
            digits.resize(ip + maxDec);
            fp = maxDec;
            if (up) {
                qsizetype i = digits.size() - 1;
                while (i >= 0 && digits[i] == QLatin1Char('9'))
                    digits[i--] = QLatin1Char('0');
                if (i < 0) {
                    digits.insert(digits.begin(), QLatin1Char('1'));
                    ++ip;
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                }
            }
        }
        for (; fp < minDec; ++fp)
            digits.append(QLatin1Char('0'));
        // Trailing zeros beyond minDec are dropped: "1.50" under "0.0#" gives "1.5".
        for (; fp > minDec && digits.back() == QLatin1Char('0'); --fp)
            digits.removeLast();
        const bool zero = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == QLatin1Char('0'); });
        QString s;
        s.reserve(digits.size() + ip / 3 + 2);
        // A result of all zeros loses its sign: "-0.001" under "0.00" gives "0.00".
        if (neg && !zero)
            s += QLatin1Char('-');
        for (qsizetype i = 0; i < ip; ++i) {
            // A comma goes before each digit whose distance from the point is a multiple of three:
            // "1234567" gives "1,234,567".
            if (thousands && i > 0 && (ip - i) % 3 == 0)
                s += QLatin1Char(',');
            s += digits[i];
        }
        if (fp > 0) {
            s += QLatin1Char('.');
            s.append(digits.constData() + ip, fp);
        }
        return s;
    }
    QString s = QString::number(d, 'f', maxDec);
    // Zeros are trimmed only down to minDec, and a bare point left at the end goes too.
    if (maxDec > minDec && s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')) && s.size() - s.indexOf(QLatin1Char('.')) - 1 > minDec)
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (thousands) {
        const bool neg = s.startsWith(QLatin1Char('-'));
        QString ip = s.mid(neg ? 1 : 0).section(QLatin1Char('.'), 0, 0);
        const QString rest = s.contains(QLatin1Char('.')) ? QLatin1Char('.') + s.section(QLatin1Char('.'), 1) : QString();
        for (int i = ip.size() - 3; i > 0; i -= 3)
            ip.insert(i, QLatin1Char(','));
        s = (neg ? QStringLiteral("-") : QString()) + ip + rest;
    }
    return s;
}

QString qtDateFormat(QString f)
{
    // dd/mm/yyyy hh:nn:ss -> Qt: months are MM, minutes mm.
    f.replace(QLatin1String("nn"), QLatin1String("\x01"));
    // "nn" (minutes) is first swapped for a placeholder character, so the m-to-M step for months
    // does not touch it. Example: "dd/mm/yyyy hh:nn" gives "dd/MM/yyyy HH:mm".
    f.replace(QLatin1Char('m'), QLatin1Char('M'));
    f.replace(QLatin1String("\x01"), QLatin1String("mm"));
    f.replace(QLatin1String("hh"), QLatin1String("HH"));
    return f;
}

} // namespace

QString formatValue(const QVariant &v, FieldType type, const QString &fmt)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        // The integer's own text goes along as exact text, so large values are not rounded through
        // double.
        return fmt.isEmpty() ? v.toString() : formatNumber(v.toDouble(), fmt, v.toString());
    case FieldType::Float:
        return fmt.isEmpty() ? QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest)
                             : formatNumber(v.toDouble(), fmt, QString());
    case FieldType::Numeric: {
        if (fmt.isEmpty())
            return v.toString();
        const QString exact = v.toString();
        // An empty text falls back to the double path.
        if (exact.isEmpty())
            return formatNumber(v.toDouble(), fmt, exact);
        // The exact text is rounded as text: the number is read only for its sign (no conversion).
        const bool negative = exact.startsWith(QLatin1Char('-')) &&
                              std::any_of(exact.begin(), exact.end(), [](QChar c) { return c >= '1' && c <= '9'; });
        // Only the sign of this double matters, to pick the format section; "-0.00" counts as
        // positive, since it has no nonzero digit.
        return formatNumber(negative ? -1.0 : 1.0, fmt, exact);
    }
    case FieldType::Date:
        return v.toDate().toString(fmt.isEmpty() ? QStringLiteral("dd/MM/yyyy") : qtDateFormat(fmt));
    case FieldType::Time:
        return v.toTime().toString(fmt.isEmpty() ? QStringLiteral("HH:mm:ss") : qtDateFormat(fmt));
    case FieldType::DateTime:
        if (!fmt.isEmpty())
            return v.toDateTime().toString(qtDateFormat(fmt));
        // With no format, a value at midnight shows only its date, as in asString.
        return v.toDateTime().time() == QTime(0, 0) ? v.toDateTime().toString(QStringLiteral("dd/MM/yyyy"))
                                                     : v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    default:
        return v.toString();
    }
}

} // namespace db
