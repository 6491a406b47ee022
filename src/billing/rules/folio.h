#pragma once

#include <QString>

namespace billing {

// Receipt numbers: two letters of the 27-letter alphabet A..Z with Ñ between N and O (the series),
// then six digits 000001..999999; after 999999 comes the next series with 000001 and after ZZ
// comes AA. Folios are QStrings: Ñ is one character, a folio is 8 characters.

// "ABCDEFGHIJKLMNÑOPQRSTUVWXYZ".
QString folioAlphabet();

// Number of distinct folios: 27 * 27 series of 999999.
constexpr qint64 kFolioCycle = qint64(27) * 27 * 999999;

// Two letters of the alphabet followed by six digits other than 000000 (exact, upper case).
bool isValidFolio(const QString &folio);

// SiguienteSerie: the first folio of the series after the folio's own ("AN…" -> "AÑ000001",
// "AZ…" -> "BA000001", "ZZ…" -> "AA000001"). A character outside the alphabet is followed by A.
QString nextSeries(const QString &folio);

// The folio that follows a valid folio ("KM999999" -> "KN000001"); empty for an invalid one.
QString nextFolio(const QString &folio);

// The folio `steps` places after a valid one (0 gives the folio itself), across series; empty for
// an invalid folio or negative steps.
QString folioAfter(const QString &folio, qint64 steps);

// The last folio of `count` receipts numbered from `first` (count >= 1); empty otherwise.
QString lastFolioForCount(const QString &first, qint64 count);

// The check before numbering `rowCount` receipts from the folios typed by the user (upper-cased).
// error is empty when the numbering may go on; otherwise it is the message to show and nothing
// changes: "No existen recibos a Foliar" when there is nothing to number, a message for a typed
// folio that is not two letters and six digits from 000001, and "No Coincide el Folio Final del
// proceso con el informado. Operación no realizada." when the last folio is not exactly, letters
// included, the one the count gives.
struct FolioRange {
    QString error;
    QString first; // normalised first folio, to number from
    QString last;
};
FolioRange checkFolioRange(const QString &firstText, const QString &lastText, qint64 rowCount);

} // namespace billing
