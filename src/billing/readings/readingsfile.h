#pragma once
// The readings file brought back by the readers: one header line, then CSV records (delimiter ",",
// double-quote quoting) of eleven values in the column order of metro_lectura. Only the contract
// and the current reading are used.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace billing {

constexpr int kReadingsColumns = 11;
constexpr int kReadingsContractColumn = 0;
constexpr int kReadingsNameColumn = 2;      // nombre, at most 35 characters
constexpr int kReadingsAddressColumn = 3;   // direccion, at most 30 characters
constexpr int kReadingsReadingColumn = 8;   // lecturaactual

struct ReadingRecord {
    int line = 0;      // line of the file where the record starts (the header is line 1)
    int contract = 0;
    int reading = 0;   // an empty reading counts as 0
};

struct ReadingsFile {
    QString error;            // Spanish text when the file cannot be imported; empty when it can
    QVector<ReadingRecord> records;
    QByteArray headerless;    // the records after the header, UTF-8, each ended by CR LF
};

// The file's text: UTF-8 (a leading BOM dropped), or Windows-1252 when the bytes are not valid UTF-8.
QString decodeReadingsText(const QByteArray &bytes);

// Splits, checks and re-encodes a readings file. Any wrong record (not 11 values, a contract or
// reading that is not an integer, blanks alone included, a name or address too long for
// metro_lectura, an unclosed quote, a NUL character) makes the whole file refused with the line
// named. Blank lines are skipped; an empty file or a header alone gives no records.
ReadingsFile parseReadingsFile(const QByteArray &bytes);

} // namespace billing
