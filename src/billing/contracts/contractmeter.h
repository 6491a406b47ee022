#pragma once
// The contract and meter editor's work over its two datasets (the route's open contracts and the
// current meter of the current contract): the save with its meter computation, the meter
// operations, closing and deleting a contract. Screen-free: messages and questions go through
// sys::prompts(), and the window only shows what it is told.

#include "billing/contracts/contractstore.h"
#include "billing/rules/contract.h"
#include "billing/rules/meterrules.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace db {
class Connection;
class Dataset;
}

namespace billing {

class ContractMeterLogic
{
public:
    // `cont`: a dataset over Contrato; `metro`: the current meter of cont's current row.
    ContractMeterLogic(db::Connection &conn, db::Dataset &cont, db::Dataset &metro);

    // The window that owns the messages and questions.
    void setWindow(QWidget *window) { window_ = window; }

    // The meter dataset holds a row (saved or being installed).
    bool hasMeterRow() const;
    // ... and it is the contract's current meter (idMetro above 0, idMesAnoFin 0).
    bool hasCurrentMeter() const;

    // "No se pueden hacer modificaciones hasta que inicialice el mes." (shown) from the pre-folio
    // until the month initialisation; true when changes are allowed.
    bool changesAllowed();

    struct SaveResult {
        bool saved = false;
        ContractField focus = ContractField::None; // the edit a failed check points at
        ConsumptionColour colour = ConsumptionColour::Unchanged;
    };
    // AceptarClick: billing type, suspended water, checks, the meter computation and, in one
    // transaction, the contract and its meter. A refusal or a failure leaves both datasets in
    // their edit state with the user's values (a database failure rolls back and raises).
    // After the commit both are back in browse on the saved contract.
    SaveResult save();

    // Seleccionar: a flat-rate (or untyped) contract becomes metered and the meter row goes into
    // edit, starting a new meter on a contract without one.
    void startMeter();
    // The broken flag and its cause (only while the meter is in edit or insert with a row).
    void setBroken(bool broken, const QString &cause);
    void setCause(const QString &cause);

    // Eliminar Metro: asks, then deletes the current meter and makes the contract flat rate in one
    // transaction; a meter with history is refused by the database ("No se Puede Eliminar el Metro.").
    bool deleteMeter();
    // Desinstalar: asks, refuses in the install month, else ends the meter in the work month and
    // makes the contract flat rate in one transaction.
    bool uninstallMeter(int workMonthId);

    // Cerrar Contrato: asks, refuses with pending receipts or credit, else closes it and reopens
    // the list (the closed contract leaves it).
    bool closeContract();
    // Eliminar: asks and deletes the current contract ("No se puede eliminar el Contrato.").
    bool deleteContract();

    // The amounts panel of the current contract with the office's flat rates.
    AmountsPanel amounts();

    // Messages of the meter operations.
    static QString noMeterText();

private:
    void inform(const QString &text) const;
    bool confirm(const QString &text) const;
    MeterRow meterRow() const;
    void writeContract();
    void writeMeter();
    // Office allows changes and the user says Yes to `question` (each refusal tells why).
    bool mayChange(const QString &question);
    // Contract turned to flat rate in the database, inside the caller's transaction.
    void setFlatRate(int contrato);
    // After a meter was deleted or uninstalled: the datasets follow the database.
    void afterMeterRemoved(int contrato);
    void cancelEdits();
    void backToSaved(int contrato);
    void reopenMeter();
    void reopenAt(int contrato);

    db::Connection &conn_;
    db::Dataset &cont_;
    db::Dataset &metro_;
    QWidget *window_ = nullptr;
};

} // namespace billing
