#pragma once
// Edit masks written as "mask;saveLiterals;blank" (e.g. "!99/99/00;1;_"): 0 digit, 9 optional digit,
// L letter, l optional letter, A letter or digit, a optional, C any character, c optional, # optional
// digit or sign, > upper case, < lower case, ! ignored, \ next character literal; others are literals.

#include <QString>

namespace db::mask {

// The equivalent QLineEdit input mask (its blank character included).
QString toQtInputMask(const QString &mask);
// The blank character of the mask ('_' by default).
QChar blank(const QString &mask);
// True when every required position of `text` (aligned with the mask, blanks as spaces or the blank
// character) is filled with an acceptable character.
bool isComplete(const QString &mask, const QString &text);
// True when no editable position of `text` is filled.
bool isEmpty(const QString &mask, const QString &text);
// The text to store: editable characters only when the mask does not save literals; blanks trimmed.
QString stripped(const QString &mask, const QString &text);

} // namespace db::mask
