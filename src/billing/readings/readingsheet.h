#pragma once
// Reading sheets: per route, the contracts with a current meter for the reader to fill in.
// The ".txt" sheet is COPY text format with "," as delimiter (backslash escapes, \N for null), six
// columns (contract, name, address, 0, previous reading, persons), no header; the ".csv" sheet
// beside it is the header line followed by the ".txt" lines, each ended by CR LF.

#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace billing {

// "Contrato,Nombre,Direccion,Lectact,Lectant,npers"
QString readingSheetHeader();

// "Oficina_3_Ruta_12" for office 3, route 12 (the ".txt" and ".csv" sheets add their extension).
QString readingSheetBaseName(const QString &officeId, int routeId);

// The ".csv" sheet that goes with a ".txt" sheet: same folder and name, extension ".csv".
QString readingSheetCsvPath(const QString &txtPath);

// The office id as text (Oficina.IdOficina), empty without an office row.
QString officeIdText(db::Connection &conn);

// Route ids in ascending order.
QList<int> routeIds(db::Connection &conn);

struct ReadingSheet {
    QString txtPath;
    QString csvPath;
    int contracts = 0;
};

// Writes the ".txt" sheet of the route at txtPath (replacing it) and the ".csv" sheet beside it,
// built from the ".txt" text. Rows: the open contracts of the route with their current meter, in
// contract order. Both files are written whole or neither is (an older ".txt" stays as it was);
// failures raise db::Error.
ReadingSheet exportReadingSheet(db::Connection &conn, int routeId, const QString &txtPath);

} // namespace billing
