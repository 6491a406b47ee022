/*
 * Drives the widgets that show and enter the first work month, using the meses table and the
 * checks of monthstate. fillMonths loads the month names with idmes as item data. load and entry
 * use that data to select and read the month. save gathers an entry and runs checkFirstMonth. It
 * writes through saveFirstMonth only when no message comes back.
 */
#include "billing/month/firstmonthcontrols.h"

#include "billing/month/processui.h"
#include "billing/rules/monthstate.h"
#include "platform/db/connection.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace billing {

void FirstMonthControls::fillMonths(db::Connection &conn) const
{
    db::Result months = conn.query(QStringLiteral("SELECT idmes, mes FROM meses ORDER BY idmes"));
    for (int i = 0; i < months.rows(); ++i)
        month->addItem(months.text(i, 1), int(months.integer(i, 0)));
}

void FirstMonthControls::show(bool on) const
{
    // Only the month and year rows are hidden. The code field stays visible and is only enabled or
    // disabled.
    for (QWidget *w : {static_cast<QWidget *>(monthLabel), static_cast<QWidget *>(month),
                       static_cast<QWidget *>(yearLabel), static_cast<QWidget *>(year)})
        w->setVisible(on);
    code->setEnabled(on);
}

void FirstMonthControls::clear() const
{
    code->clear();
    // Index -1 leaves no month selected, which entry reads as month 0.
    month->setCurrentIndex(-1);
    year->clear();
}

void FirstMonthControls::load(const WorkMonth &m) const
{
    code->setText(QString::number(m.id));
    // findData returns -1 for an id that is not in the list, which leaves no month selected.
    month->setCurrentIndex(month->findData(m.month));
    year->setText(QString::number(m.year));
}

void FirstMonthControls::startEntry() const
{
    clear();
    show(true);
    code->setFocus();
}

FirstMonthEntry FirstMonthControls::entry(bool editing, int oldId) const
{
    FirstMonthEntry e;
    e.editing = editing;
    e.oldId = oldId;
    e.idText = code->text();
    e.month = month->currentIndex() >= 0 ? month->currentData().toInt() : 0;
    e.yearText = year->text();
    return e;
}

bool FirstMonthControls::save(db::Connection &conn, ProcessUi &ui, bool editing, int oldId) const
{
    const FirstMonthEntry e = entry(editing, oldId);
    const QString error = checkFirstMonth(e);
    // A non-empty message is shown through ui, nothing is written, and the caller gets false.
    if (!error.isEmpty()) {
        ui.inform(error);
        return false;
    }
    saveFirstMonth(conn, e);
    return true;
}

} // namespace billing
