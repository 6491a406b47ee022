#pragma once
// The month controls of the work-month dialog and the office record: Código, Mes and Ano of the
// first month typed by hand, or of the one month while it is the only one.

#include "billing/month/monthinit.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace db {
class Connection;
}

namespace billing {

class ProcessUi;
struct WorkMonth;

struct FirstMonthControls {
    QLineEdit *code;
    QLabel *monthLabel;
    QComboBox *month;      // month names, the month number as item data
    QLabel *yearLabel;
    QLineEdit *year;

    // Fills the month combo box from Meses.
    void fillMonths(db::Connection &conn) const;
    // Shows or hides Mes and Ano; Código is enabled with them.
    void show(bool on) const;
    void clear() const;
    // Puts an existing month (id > 0) into the controls.
    void load(const WorkMonth &m) const;
    // Starts the entry of the first month: empty controls, shown, Código focused.
    void startEntry() const;
    // What the controls hold, as an edit of `oldId` or as a new month.
    FirstMonthEntry entry(bool editing, int oldId) const;
    // Checks and saves what the controls hold; shows the message and returns false when it cannot
    // be saved (raises on a database failure).
    bool save(db::Connection &conn, ProcessUi &ui, bool editing, int oldId) const;
};

} // namespace billing
