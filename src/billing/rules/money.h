#pragma once

#include <QString>

// Money is carried as double, as the database and the tariff tables carry it. These are the only
// roundings and formats of amounts; windows, reports and processes use them and nothing else.
namespace billing {

// RoundTo(x, -2): q = x / 0.01 computed in IEEE double, rounded to the nearest integer with ties
// to even, returned as q / 100 (the double nearest the cents value). Ties are judged on the double
// quotient: 0.125 -> 0.12, 0.375 -> 0.38, and 2.675 (stored slightly below 2.675) -> 2.68 because
// 2.675 / 0.01 is exactly 267.5 in double. Tariff amounts and advance-payment credits.
double roundTo(double x);

// SimpleRoundTo(x, -2): trunc(x / 0.01 + 0.5) / 100; negative values mirrored
// (trunc(x / 0.01 - 0.5)), so halves go away from zero. Totals tests of the collection documents.
double simpleRoundTo(double x);

// "0.00" with "." as decimal point and no grouping, whatever the locale ("1234.50", "-3.10").
// A value that shows as zero is written "0.00", never "-0.00".
QString formatMoney(double x);

// The amount as plain decimal text with at most 15 significant digits, "." as decimal point,
// no grouping, no exponent, trailing zeros and a trailing point dropped: 12.5 -> "12.5",
// 3.0 -> "3", 0.57000000000000006 -> "0.57". The text stored in numeric columns and written to
// the receipts file.
QString amountText(double x);

} // namespace billing
