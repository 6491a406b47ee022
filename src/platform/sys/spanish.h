#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

class QApplication;

namespace sys {

// Sets the process-wide conventions of the program, before any window exists:
// - Qt's own Spanish translation (message-box buttons "&Sí", "&No", "Aceptar", ...);
// - the default locale: Spanish (Latin America), whose decimal separator is "." on every
//   system, without group separators in output and refusing them in input, so that
//   QLocale().toString(1234.5, 'f', 2) gives "1234.50" and "1,5" is not read as a number;
// - dates are written "dd/MM/yyyy" through formatDate() and shortDateFormat(), never
//   through the system's short format.
// Returns false when Qt's Spanish translation could not be loaded (the rest is still set).
bool installSpanish(QApplication &app);

// The locale installSpanish() makes the default.
QLocale programLocale();

// "dd/MM/yyyy", the program's short date format.
QString shortDateFormat();
QString formatDate(const QDate &date);
// A date written as formatDate() writes it; an invalid QDate otherwise.
QDate parseDate(const QString &text);

} // namespace sys
