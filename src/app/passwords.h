#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace app {

// Code of a character in the Windows-1252 code page (0 to 255). A character that the code
// page cannot hold (also one outside the Basic Multilingual Plane) counts as "?" (63), as
// text typed into the original ANSI edits did.
int ansiCode(char32_t character);

// The one-way code under which passwords are stored and compared: per character, the
// second decimal digit of its code times 180; at most 50 digits. "abc" -> "777".
// The code of NUL (0 x 180 = "0") has no second digit; it gives "0".
QString CodificaClave(const QString &clave);

// At least one ASCII digit and at least one ASCII letter.
bool TieneLetrasYNumeros(const QString &clave);

// No run of 4 or more equal consecutive characters and none of the ascending series
// "0123" to "6789".
bool SinSeriesNiRepetidos(const QString &clave);

// The password rules, in order: at least 8 characters; letters and digits; neither the
// user name in lower case nor in upper case inside it; no series nor repeats.
bool ClaveValida(const QString &usuario, const QString &clave);

// Expired when `hoy` is strictly later than the change date plus the days allowed.
bool ClaveCaducada(const QDate &fechaCambio, int dias, const QDate &hoy);

// The same over the stored values: no change date (NULL) counts as expired, so the user
// must set a password; no days allowed (NULL) means the user type's passwords never expire.
bool ClaveCaducada(const QVariant &fechaCambio, const QVariant &dias, const QDate &hoy);

} // namespace app
