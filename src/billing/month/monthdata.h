#pragma once
// What billing reads of the office, the months and the tariff, the check for documents in
// process (HayEnProceso), and a cache of amount texts.

#include "billing/rules/monthstate.h"
#include "billing/rules/tariff.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <cstring>
#include <initializer_list>

namespace db {
class Connection;
}

namespace billing {

class ProcessUi;

// Oficina.prefoliada / foliada of the one office row (both false without an office).
MonthState readMonthState(db::Connection &conn);
// Writes both flags of the office row (inside the caller's transaction).
void writeMonthState(db::Connection &conn, const MonthState &state);

// The work month: the MesAno row with the largest IdMesAno; id 0 when there is none.
WorkMonth readWorkMonth(db::Connection &conn);

// Metro_Tarifas in ascending Desde (ties by Id).
QVector<TariffBlock> readTariff(db::Connection &conn);

// The four kinds of collection document, in the order the month initialisation tests them.
enum class DocumentKind { AdvancePayments, Deliveries, Payments, Cancellations };

// "Pagos Adelantados", "Entregas de Recibos", "Pagos de Recibos", "Cancelaciones de Recibos".
QString documentKindText(DocumentKind kind);

// Number of documents of the kind whose EnProceso is set.
int documentsInProcess(db::Connection &conn, DocumentKind kind);

// HayEnProceso: true when documents of the kind are in process, after showing inProcessText().
bool hayEnProceso(db::Connection &conn, ProcessUi &ui, DocumentKind kind);

// The message of the first of the kinds with documents in process (as hayEnProceso shows it),
// empty when none is; shows nothing.
QString inProcessRefusal(db::Connection &conn, std::initializer_list<DocumentKind> kinds);

// The text of an amount worked out once per distinct value (`format` is called on the first one):
// a month's bills repeat few amounts.
class AmountTextCache
{
public:
    using Format = QByteArray (*)(double);
    explicit AmountTextCache(Format format) : format_(format) {}
    const QByteArray &operator()(double x)
    {
        quint64 key;
        std::memcpy(&key, &x, sizeof key);
        auto it = texts_.constFind(key);
        if (it == texts_.constEnd())
            it = texts_.insert(key, format_(x));
        return *it;
    }

private:
    Format format_;
    QHash<quint64, QByteArray> texts_;
};

} // namespace billing
