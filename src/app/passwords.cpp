/*
 * Holds the password code and the password rules. ansiCode maps a character to its Windows-1252
 * byte. It maps directly the ranges the code page shares with Unicode and searches kHighTable for
 * the rest. CodificaClave turns each of those codes into one digit. ClaveValida chains its checks
 * and stops at the first one that fails.
 */
#include "app/passwords.h"

#include <QVector>

namespace app {

namespace {

// Windows-1252 positions 0x80 to 0x9F; 0 marks the five unassigned ones, which the code
// page maps to the control characters of the same number.
constexpr char16_t kHighTable[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr int kUnmapped = '?';

// Splits the text through UCS-4, so a surrogate pair counts as one character in the length rule
// and in the run count.
QVector<char32_t> characters(const QString &text)
{
    QVector<char32_t> out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        out.append(c);
    return out;
}

} // namespace

int ansiCode(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    if (c <= 0x9F) // C1 controls: only the five unassigned positions keep their number
        return kHighTable[c - 0x80] == 0 ? int(c) : kUnmapped;
    // Reverse lookup: a character above 0xFF that is found in the table returns 0x80 plus its
    // index. Anything else falls through to "?".
    for (int i = 0; i < 32; ++i) {
        if (kHighTable[i] != 0 && kHighTable[i] == c)
            return 0x80 + i;
    }
    return kUnmapped;
}

QString CodificaClave(const QString &clave)
{
    QString code;
    for (const char32_t c : characters(clave)) {
        if (code.size() == 50)
            break;
        // Example: '1' has code 49, and 49 x 180 = 8820, so it adds '8'.
        const QString product = QString::number(ansiCode(c) * 180);
        code += product.size() >= 2 ? product.at(1) : QLatin1Char('0');
    }
    return code;
}

bool TieneLetrasYNumeros(const QString &clave)
{
    bool digit = false;
    bool letter = false;
    for (const QChar c : clave) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            digit = true;
        else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
            letter = true;
    }
    return digit && letter;
}

bool SinSeriesNiRepetidos(const QString &clave)
{
    const QVector<char32_t> chars = characters(clave);
    int run = 1;
    for (int i = 1; i < chars.size(); ++i) {
        // run is the length of the current streak. In "aaab" it reaches 3 at the third 'a' and
        // resets on 'b', so that string passes; "aaaa" reaches 4 and fails.
        run = chars[i] == chars[i - 1] ? run + 1 : 1;
        if (run >= 4)
            return false;
    }
    static const char *const kSeries[] = {"0123", "1234", "2345", "3456", "4567", "5678", "6789"};
    for (const char *series : kSeries) {
        if (clave.contains(QLatin1String(series)))
            return false;
    }
    return true;
}

bool ClaveValida(const QString &usuario, const QString &clave)
{
    if (characters(clave).size() < 8)
        return false;
    if (!TieneLetrasYNumeros(clave))
        return false;
    // The user name is checked only when it is non-empty, and only in its all-lower and all-upper
    // forms; a mixed-case copy of the name is not matched.
    if (!usuario.isEmpty()
        && (clave.contains(usuario.toLower()) || clave.contains(usuario.toUpper())))
        return false;
    return SinSeriesNiRepetidos(clave);
}

bool ClaveCaducada(const QDate &fechaCambio, int dias, const QDate &hoy)
{
    if (!fechaCambio.isValid())
        return true;
    return hoy > fechaCambio.addDays(dias);
}

bool ClaveCaducada(const QVariant &fechaCambio, const QVariant &dias, const QDate &hoy)
{
    if (fechaCambio.isNull() || !fechaCambio.toDate().isValid())
        return true;
    // A stored days value that is NULL or not a number means the password does not expire.
    if (dias.isNull())
        return false;
    bool ok = false;
    const int n = dias.toInt(&ok);
    if (!ok)
        return false;
    return ClaveCaducada(fechaCambio.toDate(), n, hoy);
}

} // namespace app
