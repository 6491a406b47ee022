/*
 * Decodes and checks readings files. The bytes are first made UTF-8: a Windows-1252 conversion is
 * used when they are not valid UTF-8, and a leading BOM is dropped. nextRecord then cuts one CSV
 * record at a time, moving the shared pos and line counters forward and keeping only the four
 * checked values. parseReadingsFile checks each record and appends its raw text to headerless for
 * later loading. The first bad record discards everything and leaves only the error text.
 */
#include "billing/readings/readingsfile.h"

#include <QStringDecoder>

namespace billing {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned codes keep their value.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Converts one byte into one character. Bytes outside 0x80..0x9F keep their value as a Latin-1
// code point, for example 0xE9 becomes U+00E9, and the 32 bytes in that range go through the
// table.
QString fromWindows1252(const QByteArray &bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        s.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return s;
}

// Works on UTF-8 bytes: the delimiter, quote and line ends are ASCII, so they never occur inside a
// multi-byte character.
struct RawRecord {
    // The line on which the record starts. Quoted line ends inside the record advance only the
    // caller's counter.
    int line = 0;
    qsizetype start = 0, end = 0;  // the record as written, without its line end
    // The number of values, which is commas outside quotes plus one.
    int fields = 0;
    bool unclosedQuote = false;
    QByteArray contract, name, address, reading; // the values that are checked
};

// Reads one record from `pos` the way PostgreSQL's COPY CSV reads it: a quote opens a quoted section
// anywhere in a value, "" inside it is one quote, line ends inside quotes belong to the value.
RawRecord nextRecord(const QByteArray &text, qsizetype &pos, int &line)
{
    RawRecord rec;
    rec.line = line;
    rec.start = pos;
    const qsizetype n = text.size();
    const char *d = text.constData();
    // A last record with no line end runs to the end of the text.
    rec.end = n;
    bool inQuotes = false;
    // Only the checked columns get a buffer. Characters of every other column are read past and
    // dropped.
    auto target = [&rec](int field) -> QByteArray * {
        switch (field) {
        case kReadingsContractColumn: return &rec.contract;
        case kReadingsNameColumn: return &rec.name;
        case kReadingsAddressColumn: return &rec.address;
        case kReadingsReadingColumn: return &rec.reading;
        default: return nullptr;
        }
    };
    QByteArray *value = target(0);
    while (pos < n) {
        const char c = d[pos];
        if (inQuotes) {
            if (c == '"') {
                if (pos + 1 < n && d[pos + 1] == '"') {
                    if (value)
                        value->append('"');
                    pos += 2;
                    continue;
                }
                // After the closing quote, the following characters still join the same value, so
                // "ab"c reads as abc.
                inQuotes = false;
            } else {
                // Counting quoted LF characters keeps the line numbers of later records right.
                if (c == '\n')
                    ++line;
                if (value)
                    value->append(c);
            }
            ++pos;
            continue;
        }
        if (c == ',') {
            // For example, the first comma gives field 1. That field is not checked, so value
            // becomes null.
            value = target(++rec.fields);
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == '\r' || c == '\n') {
            rec.end = pos;
            // CR LF is consumed as a single line end, and a lone CR or a lone LF also ends the
            // record.
            if (c == '\r' && pos + 1 < n && d[pos + 1] == '\n')
                ++pos;
            ++pos;
            ++line;
            break;
        } else if (value) {
            value->append(c);
        }
        ++pos;
    }
    // For example, "a,b" has one comma and so 2 fields. An empty record counts as 1.
    ++rec.fields;
    rec.unclosedQuote = inQuotes;
    return rec;
}

bool parseInteger(const QByteArray &text, int *value)
{
    bool ok = false;
    // Surrounding blanks are allowed, so " 12 " gives 12. An empty or blank-only text fails, and
    // *value is then left untouched.
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

// Characters of a UTF-8 value, trailing blanks left out (varchar(n) ignores them).
int charactersWithoutTrailingBlanks(const QByteArray &s)
{
    qsizetype n = s.size();
    // Only spaces are dropped, not tabs, because varchar(n) ignores only trailing spaces.
    while (n > 0 && s.at(n - 1) == ' ')
        --n;
    int count = 0;
    for (qsizetype i = 0; i < n; ++i)
        if ((static_cast<unsigned char>(s.at(i)) & 0xC0) != 0x80)
            ++count;
    return count;
}

QByteArray toUtf8Bytes(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString checked = utf8.decode(bytes);
    // If any byte is not valid UTF-8, the whole file is read as Windows-1252 and re-encoded to
    // UTF-8.
    QByteArray out = utf8.hasError() ? fromWindows1252(bytes).toUtf8() : bytes;
    // EF BB BF is the UTF-8 byte order mark.
    if (out.startsWith("\xEF\xBB\xBF"))
        out.remove(0, 3);
    return out;
}

} // namespace

QString decodeReadingsText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return fromWindows1252(bytes);
    // U+FEFF is the byte order mark once decoded.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

ReadingsFile parseReadingsFile(const QByteArray &bytes)
{
    ReadingsFile out;
    const QByteArray text = toUtf8Bytes(bytes);
    // Clears records and headerless so that no partial result is returned with the error.
    const auto fail = [&out](int line, const QString &what) {
        out.error = QStringLiteral("El fichero de lecturas no es válido. Línea %1: %2").arg(line).arg(what);
        out.records.clear();
        out.headerless.clear();
        return out;
    };
    // The extra sixteenth leaves room for files whose lines grow when LF is rewritten as CR LF.
    out.headerless.reserve(text.size() + text.size() / 16);
    qsizetype pos = 0;
    int line = 1;
    // header is true only on the first pass. The header is still read as a record, so a quoted
    // line end inside it is consumed.
    for (bool header = true; pos < text.size(); header = false) {
        const RawRecord r = nextRecord(text, pos, line);
        // Checked before the header is skipped, so an unclosed quote even in the header rejects
        // the file.
        if (r.unclosedQuote)
            return fail(r.line, QStringLiteral("falta la comilla que cierra un valor."));
        // end == start only for an empty line. A line of spaces has 1 value and fails the count
        // check.
        if (header || r.end == r.start)
            continue; // the header, and blank lines
        if (QByteArrayView(text.constData() + r.start, r.end - r.start).contains('\0'))
            return fail(r.line, QStringLiteral("contiene un carácter nulo."));
        // An empty final value still counts, so a record needs exactly 10 commas outside quotes.
        if (r.fields != kReadingsColumns)
            return fail(r.line, QStringLiteral("se esperaban %1 valores separados por comas y hay %2.")
                                    .arg(kReadingsColumns)
                                    .arg(r.fields));
        ReadingRecord rec;
        rec.line = r.line;
        if (!parseInteger(r.contract, &rec.contract))
            return fail(r.line, QStringLiteral("el contrato \"%1\" no es un número entero.")
                                    .arg(QString::fromUtf8(r.contract)));
        // An empty reading counts as 0; blanks alone are no number.
        if (!r.reading.isEmpty() && !parseInteger(r.reading, &rec.reading))
            return fail(r.line, QStringLiteral("la lectura \"%1\" no es un número entero.")
                                    .arg(QString::fromUtf8(r.reading)));
        // These limits match the nombre varchar(35) and direccion varchar(30) columns that the raw
        // line is later copied into.
        if (charactersWithoutTrailingBlanks(r.name) > 35)
            return fail(r.line, QStringLiteral("el nombre tiene más de 35 caracteres."));
        if (charactersWithoutTrailingBlanks(r.address) > 30)
            return fail(r.line, QStringLiteral("la dirección tiene más de 30 caracteres."));
        out.records << rec;
        // The raw text is kept with its quotes, so COPY in CSV format reads the same values again.
        // Only the line end is changed to CR LF.
        out.headerless.append(text.constData() + r.start, r.end - r.start);
        out.headerless.append("\r\n", 2);
    }
    return out;
}

} // namespace billing
