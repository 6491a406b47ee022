#pragma once
// Readings import and the recomputation of every current meter's amount, through the work tables
// metro_lectura (the file's lines), metro_lectura_error (refusals, one per contract) and
// metro_lectura_ok (accepted readings). Each runs in one transaction holding the office lock: a
// failure leaves meters and work tables as they were, and two clerks take turns.

#include <QString>

namespace db {
class Connection;
}

namespace billing {

// Refusal texts of metro_lectura_error.
QString brokenMeterText();                   // "El metro está roto"
QString suspendedServiceText();              // "El servicio está paralizado"
QString negativeConsumptionText(long long c); // "Consumo negativo (-15)"
QString noPersonsText();                     // "El contrato no tiene personas"
QString tooManyDigitsText(int digits);       // "La lectura tiene más de 4 dígitos enteros"

// Whether a reading fits a register of `digits` whole digits (9999 for 4); any reading fits when
// the meter's model gives no digits.
bool readingFitsMeter(long long reading, int digits);

struct ReadingsImportResult {
    QString copyPath;   // the headerless copy written beside the file (file + ".txt")
    int lines = 0;      // records of the file (header excluded)
    int accepted = 0;   // meters given reading, consumption and amount
    int refused = 0;    // rows of metro_lectura_error
};

// The definition of the three work tables (metro_lectura, metro_lectura_error, metro_lectura_ok), as
// db/tornak.sql holds it.
QString readingWorkTablesSql();

// The statements of the import errors' list: the refusals, the office row and the work month's text.
QString importErrorsSql();
QString importOfficeSql();
QString importWorkMonthSql();

// Drops and creates the three work tables (owned by the connection's role).
void recreateReadingWorkTables(db::Connection &conn);

// The import with no file chosen: the work tables, and with them the last refusals, emptied.
void clearReadingsImport(db::Connection &conn);

// Imports the readings file at `path` (UTF-8, or Windows-1252 when not valid UTF-8):
// - the file is checked whole first; a malformed one raises db::Error with a Spanish text and
//   nothing is written; an empty one, or a header alone, loads nothing;
// - its records after the header go to path + ".txt" (UTF-8, CR LF) and from there into
//   metro_lectura; readings of 0 (or empty) are dropped; a contract on several lines counts once,
//   with its last line;
// - open contracts with a current meter and a route are checked in ascending order; the first
//   failing check gives the one refusal: broken meter (reading above 0), water suspended or route
//   paralysed, more whole digits than the meter's register, negative consumption, no persons (a
//   consumption to price but persons 0 or none);
// - consumption above 0 is priced with the block tariff and stored with the reading on the
//   current meter; consumption 0 changes nothing. Other contracts are neither accepted nor refused.
ReadingsImportResult importReadings(db::Connection &conn, const QString &path);

struct RecomputeResult {
    int meters = 0;     // current meters looked at
    int refused = 0;    // meters whose contract has no persons (listed in metro_lectura_error)
};

// "Calcular todos los metros": empties the work tables and sets the amount of every current meter
// from its stored consumption (0 when not above 0). A contract without persons keeps its amount and
// is listed in metro_lectura_error.
RecomputeResult recomputeAllMeters(db::Connection &conn);

} // namespace billing
