#pragma once
// Reads of the meter models, history and credits that the contract editor needs, over a
// connection. Every statement binds its values; nothing is glued from text.

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace billing {

// ConsumoPromedio of one meter over its newest `months` rows of Metro_Consumo (0 without history):
// the server divides each month's consumption by its persons and averages the shares; a month
// without persons (or without consumption) is left out.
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
