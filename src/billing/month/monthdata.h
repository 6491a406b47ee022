#pragma once
// What the month's processes read of the office and the months, and the check for documents in
// process (HayEnProceso).

#include "billing/rules/monthstate.h"

#include <QString>

namespace db {
class Connection;
}

namespace billing {

class ProcessUi;

// Oficina.prefoliada / foliada of the one office row (both false without an office).
MonthState readMonthState(db::Connection &conn);

// The work month: the MesAno row with the largest IdMesAno; id 0 when there is none.
WorkMonth readWorkMonth(db::Connection &conn);

// The four kinds of collection document, in the order the month initialisation tests them.
enum class DocumentKind { AdvancePayments, Deliveries, Payments, Cancellations };

// "Pagos Adelantados", "Entregas de Recibos", "Pagos de Recibos", "Cancelaciones de Recibos".
QString documentKindText(DocumentKind kind);

// Number of documents of the kind whose EnProceso is set.
int documentsInProcess(db::Connection &conn, DocumentKind kind);

// HayEnProceso: true when documents of the kind are in process, after showing inProcessText().
bool hayEnProceso(db::Connection &conn, ProcessUi &ui, DocumentKind kind);

// The rollback after a failed step: never lets a second error hide the first one.
void rollbackQuietly(db::Connection &conn);

} // namespace billing
