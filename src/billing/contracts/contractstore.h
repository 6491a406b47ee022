#pragma once
// Reads of the office, tariff, meter models and history that the contract editor needs, over a
// connection. Every statement binds its values; nothing is glued from text.

#include "billing/rules/monthstate.h"
#include "billing/rules/tariff.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace db {
class Connection;
}

namespace billing {

// The office row as the editor uses it (an office without a row reads as zeros, not pre-folio'd).
struct OfficeSettings {
    bool exists = false;
    double waterRate = 0;    // TarifaAcu, per person
    double sewerageRate = 0; // TarifaAlc, per person
    int averageMonths = 0;   // MesesCalcPromedioConsumo
    MonthState state;        // prefoliada, foliada
};
OfficeSettings readOffice(db::Connection &conn);

// Metro_Tarifas in ascending Desde.
QVector<TariffBlock> readTariff(db::Connection &conn);

// ConsumoPromedio of one meter over its newest `months` rows of Metro_Consumo (0 without history); a
// month without persons is left out.
// A failing query raises db::Error with averageErrorText().
double readAverageConsumption(db::Connection &conn, int idMetro, int months);
QString averageErrorText(); // "Error al ejecutar la consulta para calcular el consumo promedio"

// DigitosEnteros of a meter model (0 when the model is unknown or has none).
int readIntegerDigits(db::Connection &conn, int idTipoMetro);

// Receipts of the contract neither paid nor cancelled.
int readPendingReceipts(db::Connection &conn, int contrato);
// The contract's advance-payment credit (0 without a row).
double readCredit(db::Connection &conn, int contrato);

// Every breakage cause, in the order the table gives them.
QStringList readCauses(db::Connection &conn);

} // namespace billing
