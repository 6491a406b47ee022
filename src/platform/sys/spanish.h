#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

class QApplication;
class QFileDevice;

namespace sys {

// Sets the process-wide conventions of the program, before any window exists:
// - Qt's own Spanish translation (message-box buttons "&Sí", "&No", "Aceptar", ...), and ours of the
//   texts it lacks (the print dialog's "Pages", its double-sided options, ...);
// - the default locale: Spanish (Latin America), whose decimal separator is "." on every
//   system, without group separators in output and refusing them in input, so that
//   QLocale().toString(1234.5, 'f', 2) gives "1234.50" and "1,5" is not read as a number;
// - dates are written "dd/MM/yyyy" through formatDate() and shortDateFormat(), never
//   through the system's short format.
// - messages of the C library and libpq in Spanish (useSpanishMessages()).
// Returns false when Qt's Spanish translation could not be loaded (the rest is still set).
bool installSpanish(QApplication &app);

// Makes the C library and libpq write their messages in Spanish where they have a catalogue
// (the system's es_ES.UTF-8 locale, which the scripts generate). False when the locale is missing.
bool useSpanishMessages();

// Why a file operation failed, in Spanish ("no existe el fichero o la carpeta", "es una carpeta", ...),
// whatever Qt or the C library said in English; without a reason, what the kind of error means.
QString fileErrorText(const QFileDevice &file);

// A reason given in English by Qt or the C library ("Exec format error"), in Spanish; any other text
// as it stands.
QString reasonText(const QString &reason);

// The locale installSpanish() makes the default.
QLocale programLocale();

// "dd/MM/yyyy", the program's short date format.
QString shortDateFormat();
QString formatDate(const QDate &date);
// A date written as formatDate() writes it; an invalid QDate otherwise.
QDate parseDate(const QString &text);

} // namespace sys
