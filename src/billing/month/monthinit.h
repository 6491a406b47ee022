#pragma once
// The month initialisation: closes the work month and opens the next one in one transaction.

#include <QString>

namespace db {
class Connection;
}

namespace billing {

class ProcessUi;

class MonthInit
{
public:
    // Where it is started from: the work-month dialog or the office record. They differ in the
    // step texts, in the order of the routes and office updates and in how a failure ends.
    enum class Origin { WorkMonthDialog, OfficeRecord };

    enum class Result {
        Done,       // the next month is open
        Cancelled,  // No to the question
        Refused,    // not folio'd, or documents in process (the message was shown)
        FirstMonth, // no month exists yet: the caller starts the entry of the first one
        Failed      // office record only: a step failed, its text was shown and all rolled back;
                    // the caller reopens the office and month datasets
    };

    // Asks, tests the folio and the four kinds of documents in process, then in one transaction
    // holding the office lock, where both are tested again (a second clerk waits for the first,
    // then is refused with the same message):
    // history of the current meters, readings moved (current meters only; a meter without a
    // reading keeps its previous one), unbroken meters cleared, broken months counted, meters
    // broken past Oficina.MesesMetroRoto retired and their contracts turned to flat rate, the next
    // MesAno row, every route not processed, the office's pre-folio and folio flags cleared.
    // On a failure, after the rollback: from the work-month dialog "Error " + step is shown and
    // the error raised again; from the office record the step text alone is shown and Failed
    // returned.
    static Result run(db::Connection &conn, ProcessUi &ui, Origin origin);

    // The transaction's statements alone (the caller holds the transaction); `step` follows
    // the step under way.
    static void closeMonth(db::Connection &conn, Origin origin, QString &step);
};

// The first month typed by hand, or the edit of the one month while it is the only one.
struct FirstMonthEntry {
    bool editing = false;  // true: update the month `oldId`; false: insert a new one
    int oldId = 0;
    QString idText;        // Código
    int month = 0;         // 1..12, 0 when none chosen
    QString yearText;      // Ano
};

// The message for an entry that cannot be saved, empty when it can.
QString checkFirstMonth(const FirstMonthEntry &e);

// Saves a checked entry (raises on a database failure).
void saveFirstMonth(db::Connection &conn, const FirstMonthEntry &e);

// MuestraMesInicial: the one month may be edited while it is the only month and the office is
// not pre-folio'd.
bool firstMonthEditable(db::Connection &conn);

} // namespace billing
