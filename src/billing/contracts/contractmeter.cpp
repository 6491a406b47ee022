/*
 * Carries out the contract and meter editor's work over two datasets. Field values are copied into
 * plain rule structs (ContractFields, MeterRow, MeterContext, ContractBilling), handed to the rule
 * functions, and the results are written back into the datasets. The datasets are then stored with
 * explicit SQL, so they are not posted. Every operation that changes data first asks
 * readMonthState for a refusal, and messages and questions reach sys::prompts() through
 * PromptDialogue with the window given to setWindow. After a commit, the datasets are closed and
 * reopened so they show what the database now holds.
 */
#include "billing/contracts/contractmeter.h"

#include "billing/month/monthdata.h"
#include "billing/rules/money.h"
#include "data/office.h"
#include "data/officelock.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "platform/sys/prompts.h"

namespace billing {

namespace {

// The helpers take field names as C strings wrapped in QLatin1String, so every name passed must be
// plain Latin-1.
QString text(const db::Dataset &ds, const char *name)
{
    return ds.fieldByName(QLatin1String(name)).asString();
}

int integer(const db::Dataset &ds, const char *name)
{
    return ds.fieldByName(QLatin1String(name)).asInteger();
}

// A null field gives nullopt, so a meter with no reading yet stays apart from a reading of 0.
std::optional<qint64> reading(const db::Dataset &ds, const char *name)
{
    const db::Field &f = ds.fieldByName(QLatin1String(name));
    if (f.isNull())
        return std::nullopt;
    return f.asLargeInt();
}

// This is the inverse of reading(): an empty optional becomes a null QVariant, so setValue stores
// null and not 0.
QVariant nullable(const std::optional<qint64> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// A field's value for a statement: null stays null, booleans as true/false.
QVariant value(const db::Dataset &ds, const char *name)
{
    return ds.fieldByName(QLatin1String(name)).value();
}

// "1" gives true and any other non-null text gives false. A null stays null, so the insert's
// coalesce(..., false) and the update's coalesce(:roto, false) supply the default.
QVariant flag(const db::Dataset &ds, const char *name)
{
    const db::Field &f = ds.fieldByName(QLatin1String(name));
    if (f.isNull())
        return QVariant();
    return QVariant(f.asString() == QLatin1String("1"));
}

// Only the fields that validateContract checks are copied; the number and billing type are not
// among them.
ContractFields contractFields(const db::Dataset &cont)
{
    ContractFields c;
    c.idRuta = text(cont, "idRuta");
    c.consecutivo = text(cont, "Consecutivo");
    c.nucleo = text(cont, "Nucleo");
    c.personas = integer(cont, "NPersonas");
    c.nombre = text(cont, "Nombre");
    c.direccion = text(cont, "Direccion");
    c.servAcu = text(cont, "ServAcu");
    c.servAlc = text(cont, "ServAlc");
    return c;
}

// Calls edit() only when the dataset is not already editing, so callers may use it before each
// setValue without switching state twice.
void ensureEditing(db::Dataset &ds)
{
    if (!ds.isEditing())
        ds.edit();
}

// The editor's messages and questions, through the prompt seam.
class PromptDialogue final : public MeterDialogue
{
public:
    explicit PromptDialogue(QWidget *window) : window_(window) {}
    void tell(const QString &text) override { sys::prompts().inform(window_, text); }
    // Every question carries the title "Confirmación"; the answer comes straight from the prompt
    // seam.
    bool ask(const QString &question) override
    {
        return sys::prompts().ask(window_, question, QStringLiteral("Confirmación"));
    }

private:
    QWidget *window_;
};

// The computed reading, consumption and amount into the meter row.
void putReadings(db::Dataset &metro, const MeterRow &m)
{
    // The meter row goes into edit first. A missing current reading is stored as null through
    // nullable(), while consumption and amount are stored as given.
    ensureEditing(metro);
    metro.setValue(QStringLiteral("LecturaActual"), nullable(m.current));
    metro.setValue(QStringLiteral("Consumo"), m.consumption);
    metro.setValue(QStringLiteral("Importe"), m.amount);
}

// A record being inserted runs its dataset's write hook inside the save's transaction, as a post
// would: the data module's takes the new number again under the table's lock (another clerk may
// have saved the one proposed) and refuses a typed one already taken.
void beforeInsert(db::Dataset &ds)
{
    // Does nothing unless the record is being inserted and a hook is set. An existing row keeps
    // its number.
    if (ds.state() == db::Dataset::Insert && ds.beforeWrite)
        ds.beforeWrite(ds);
}

} // namespace

ContractMeterLogic::ContractMeterLogic(db::Connection &conn, db::Dataset &cont, db::Dataset &metro)
    : conn_(conn), cont_(cont), metro_(metro)
{
}

QString ContractMeterLogic::noMeterText()
{
    return QStringLiteral("El Contrato no tiene un Metro Contador actual.");
}

void ContractMeterLogic::inform(const QString &text) const
{
    PromptDialogue(window_).tell(text);
}

bool ContractMeterLogic::confirm(const QString &text) const
{
    return PromptDialogue(window_).ask(text);
}

bool ContractMeterLogic::hasMeterRow() const
{
    // An insert counts as a row even on an empty dataset, because a meter being installed has
    // nothing saved yet.
    return metro_.isOpen() && (metro_.state() == db::Dataset::Insert || !metro_.isEmpty());
}

bool ContractMeterLogic::hasCurrentMeter() const
{
    // idMesAnoFin stays 0 until uninstallMeter writes the work month into it. A meter with any end
    // month is therefore no longer current.
    return hasMeterRow() && integer(metro_, "idMetro") > 0 && integer(metro_, "idMesAnoFin") == 0;
}

bool ContractMeterLogic::changesAllowed()
{
    // An empty refusal text means changes are allowed; otherwise the text is shown and the caller
    // stops.
    const QString refusal = readMonthState(conn_).contractChangeRefusal();
    if (refusal.isEmpty())
        return true;
    inform(refusal);
    return false;
}

bool ContractMeterLogic::mayChange(const QString &question)
{
    // Short-circuits: when the month blocks changes, the user is never asked the question.
    return changesAllowed() && confirm(question);
}

void ContractMeterLogic::setFlatRate(int contrato)
{
    // '0' is the flat-rate type, the same value startMeter turns into '1'. It runs without a
    // transaction of its own, so it commits or rolls back with the caller's.
    conn_.exec(QStringLiteral("update contrato set tipofacturado = '0' where contrato = :c"),
               {{QStringLiteral("c"), contrato}});
}

MeterRow ContractMeterLogic::meterRow() const
{
    MeterRow m;
    m.isNew = metro_.state() == db::Dataset::Insert;
    // A null or empty idTipoMetro both mean no model was chosen. save() then uses 0 integer
    // digits.
    m.modelChosen = !metro_.fieldByName(QStringLiteral("idTipoMetro")).isNull()
        && !text(metro_, "idTipoMetro").isEmpty();
    m.broken = text(metro_, "roto") == QLatin1String("1");
    m.current = reading(metro_, "LecturaActual");
    m.previous = reading(metro_, "LecturaAnterior");
    m.previousPersons = integer(metro_, "NPersonasAnterior");
    m.consumption = metro_.fieldByName(QStringLiteral("Consumo")).asFloat();
    m.amount = metro_.fieldByName(QStringLiteral("Importe")).asFloat();
    m.brokenMonths = integer(metro_, "MesesRoto");
    return m;
}

ContractMeterLogic::SaveResult ContractMeterLogic::save()
{
    SaveResult out;
    // A month refusal returns before anything is put into edit; saved stays false.
    if (!changesAllowed())
        return out;
    ensureEditing(cont_);

    // Billing type from the meter.
    const bool current = hasCurrentMeter();
    // The broken flag only counts on a current meter. An ended or missing meter never yields the
    // broken billing type.
    const bool broken = current && text(metro_, "roto") == QLatin1String("1");
    cont_.setValue(QStringLiteral("TipoFacturado"), billingTypeForSave(current, broken));

    // Water suspended on a metered contract: no consumption this month.
    const QString servAcu = text(cont_, "ServAcu");
    // Read after the setValue above, so this is the type just computed from the meter and not the
    // stored one.
    const QString billingType = text(cont_, "TipoFacturado");
    // Suspended water ("P") on a current meter rewrites the readings, consumption and amount
    // before validation, so the check sees the adjusted row.
    if (current && servAcu == QLatin1String("P"))
        putReadings(metro_, withSuspendedWater(meterRow(), servAcu, billingType));

    // A failed check returns the field to focus and leaves both datasets in edit with the user's
    // values.
    const ContractCheck check = validateContract(contractFields(cont_));
    if (!check.ok()) {
        inform(check.message);
        out.focus = check.field;
        return out;
    }

    // The meter is only computed with water service "S" and a meter that has an id. A meter
    // started without one skips the computation.
    if (servAcu == QLatin1String("S") && hasMeterRow() && integer(metro_, "idMetro") > 0) {
        const data::Office office = data::readOffice(conn_);
        MeterRow row = meterRow();
        const int idTipo = integer(metro_, "idTipoMetro");
        row.integerDigits = row.modelChosen ? readIntegerDigits(conn_, idTipo) : 0;
        MeterContext ctx;
        ctx.persons = integer(cont_, "NPersonas");
        ctx.tariff = readTariff(conn_);
        ctx.officeWaterRate = office.tarifaAcu;
        const int idMetro = integer(metro_, "idMetro");
        // Passed as a function, so the average query runs only if calculateMeter calls it. It
        // captures this and a copy of the office.
        ctx.averagePerPerson = [this, idMetro, office] {
            return readAverageConsumption(conn_, idMetro, office.mesesCalcPromedioConsumo);
        };
        PromptDialogue dialogue(window_);
        const MeterResult r = calculateMeter(row, billingType, ctx, dialogue);
        out.colour = r.colour;
        // A refused computation still returns its colour but writes nothing. Both datasets stay in
        // edit.
        if (!r.ok)
            return out;
        putReadings(metro_, r.meter);
        metro_.setValue(QStringLiteral("NPersonasAnterior"), r.meter.previousPersons);
        // The computed billing type replaces the one set from billingTypeForSave earlier in this
        // method.
        cont_.setValue(QStringLiteral("TipoFacturado"), r.billingType);
    }

    {
        // If either write throws, the block is left without commit() and the exception propagates
        // to the caller. Per the class's contract, that rolls back both writes.
        db::Transaction tx(conn_);
        // The contract is written first: its insert hook may take a new number, which writeMeter
        // then copies into the meter's Contrato.
        writeContract();
        if (metro_.isOpen() && metro_.isEditing())
            writeMeter();
        tx.commit();
    }
    const int contrato = integer(cont_, "Contrato");   // as saved: a new one's number is taken on writing
    const int persons = integer(cont_, "NPersonas");
    // The number and persons are read before this call because cancelEdits discards the dataset's
    // edited values.
    backToSaved(contrato);
    out.saved = true;
    // The persons warning is shown after the commit and never blocks the save.
    const QString many = tooManyPersonsText(persons);
    if (!many.isEmpty())
        inform(many);
    return out;
}

void ContractMeterLogic::writeContract()
{
    // The hook runs before the parameters are built, so a number it takes again is the one
    // written.
    beforeInsert(cont_);
    db::Params p{{QStringLiteral("contrato"), value(cont_, "Contrato")},
                 {QStringLiteral("idruta"), value(cont_, "idRuta")},
                 {QStringLiteral("nombre"), value(cont_, "Nombre")},
                 {QStringLiteral("direccion"), value(cont_, "Direccion")},
                 {QStringLiteral("consecutivo"), value(cont_, "Consecutivo")},
                 {QStringLiteral("npersonas"), value(cont_, "NPersonas")},
                 {QStringLiteral("servacu"), value(cont_, "ServAcu")},
                 {QStringLiteral("servalc"), value(cont_, "ServAlc")},
                 {QStringLiteral("nucleo"), value(cont_, "Nucleo")},
                 {QStringLiteral("tipofacturado"), value(cont_, "TipoFacturado")}};
    // A new contract is always inserted open (cerrado false); only closeContract sets it.
    if (cont_.state() == db::Dataset::Insert) {
        conn_.exec(QStringLiteral(
                       "insert into contrato (contrato, idruta, nombre, direccion, consecutivo, npersonas, "
                       "servacu, servalc, nucleo, tipofacturado, cerrado) values (:contrato, :idruta, "
                       ":nombre, :direccion, :consecutivo, :npersonas, :servacu, :servalc, :nucleo, "
                       ":tipofacturado, false)"),
                   p);
        return;
    }
    // n is the count of rows the update touched. With 0, the contract was removed by someone else
    // after it was loaded.
    const int n = conn_.exec(
        QStringLiteral("update contrato set idruta = :idruta, nombre = :nombre, direccion = :direccion, "
                       "consecutivo = :consecutivo, npersonas = :npersonas, servacu = :servacu, "
                       "servalc = :servalc, nucleo = :nucleo, tipofacturado = :tipofacturado "
                       "where contrato = :contrato"),
        p);
    // Throwing inside save's transaction aborts the meter write too.
    if (n != 1)
        throw db::Error(QStringLiteral("El Contrato ya no existe."));
}

void ContractMeterLogic::writeMeter()
{
    if (metro_.state() == db::Dataset::Insert) {
        // The contract's number may have been taken again on its own insert.
        metro_.setValue(QStringLiteral("Contrato"), value(cont_, "Contrato"));
        beforeInsert(metro_);
    }
    // A null amount stays null. Any other value is passed as the text from amountText, which the
    // insert casts to numeric.
    const QVariant importe = metro_.fieldByName(QStringLiteral("Importe")).isNull()
        ? QVariant()
        : QVariant(amountText(metro_.fieldByName(QStringLiteral("Importe")).asFloat()));
    db::Params p{{QStringLiteral("idmetro"), value(metro_, "idMetro")},
                 {QStringLiteral("idmesanoini"), value(metro_, "idMesAnoIni")},
                 {QStringLiteral("contrato"), value(metro_, "Contrato")},
                 {QStringLiteral("idtipometro"), value(metro_, "idTipoMetro")},
                 {QStringLiteral("numeroserie"), value(metro_, "NumeroSerie")},
                 {QStringLiteral("fechainst"), value(metro_, "FechaInst")},
                 {QStringLiteral("lecturaactual"), value(metro_, "LecturaActual")},
                 {QStringLiteral("lecturaanterior"), value(metro_, "LecturaAnterior")},
                 {QStringLiteral("npersonasanterior"), value(metro_, "NPersonasAnterior")},
                 {QStringLiteral("consumo"), value(metro_, "Consumo")},
                 {QStringLiteral("importe"), importe},
                 {QStringLiteral("mesesroto"), value(metro_, "MesesRoto")},
                 {QStringLiteral("roto"), flag(metro_, "roto")},
                 {QStringLiteral("causa"), value(metro_, "causa")}};
    // On insert, the coalesces give 0 for previous persons, consumption, amount and broken months,
    // and false for roto. idmesanofin 0 makes the new meter current.
    if (metro_.state() == db::Dataset::Insert) {
        conn_.exec(QStringLiteral(
                       "insert into metro (idmetro, idmesanoini, contrato, idtipometro, numeroserie, "
                       "fechainst, lecturaactual, lecturaanterior, npersonasanterior, consumo, importe, "
                       "idmesanofin, mesesroto, roto, causa) values (:idmetro, :idmesanoini, :contrato, "
                       ":idtipometro, :numeroserie, :fechainst, :lecturaactual, :lecturaanterior, "
                       "coalesce(cast(:npersonasanterior as smallint), 0), coalesce(cast(:consumo as float8), 0), "
                       "coalesce(cast(:importe as numeric), 0), 0, coalesce(cast(:mesesroto as smallint), 0), coalesce(cast(:roto as boolean), false), :causa)"),
                   p);
        return;
    }
    // The update leaves idmetro, idmesanoini, contrato and idmesanofin as they are, so a saved
    // meter's start month and owner never change here.
    const int n = conn_.exec(
        QStringLiteral("update metro set idtipometro = :idtipometro, numeroserie = :numeroserie, "
                       "fechainst = :fechainst, lecturaactual = :lecturaactual, "
                       "lecturaanterior = :lecturaanterior, npersonasanterior = :npersonasanterior, "
                       "consumo = :consumo, importe = :importe, mesesroto = :mesesroto, "
                       "roto = coalesce(:roto, false), causa = :causa where idmetro = :idmetro"),
        p);
    // 0 rows touched means the meter row was deleted after loading; the whole save rolls back.
    if (n != 1)
        throw db::Error(QStringLiteral("El Metro Contador ya no existe."));
}

void ContractMeterLogic::reopenMeter()
{
    // Pending meter edits are cancelled before closing, so the reopen shows only saved data.
    if (metro_.isEditing())
        metro_.cancel();
    metro_.close();
    metro_.open();
}

void ContractMeterLogic::cancelEdits()
{
    // The meter is cancelled before the contract.
    if (metro_.isEditing())
        metro_.cancel();
    if (cont_.isEditing())
        cont_.cancel();
}

void ContractMeterLogic::backToSaved(int contrato)
{
    cancelEdits();
    reopenAt(contrato);
}

void ContractMeterLogic::afterMeterRemoved(int contrato)
{
    // With the contract in edit, the user's contract changes are kept. Only the meter is reloaded,
    // and TipoFacturado is set to "0" to match setFlatRate in the database. Otherwise both
    // datasets reload on contrato.
    if (cont_.isEditing()) {
        reopenMeter();
        cont_.setValue(QStringLiteral("TipoFacturado"), QStringLiteral("0"));
    } else {
        reopenAt(contrato);
    }
}

void ContractMeterLogic::reopenAt(int contrato)
{
    // Closed and opened, not refreshed: a refresh would lose the fields' display settings.
    cont_.close();
    cont_.open();
    // Reopening loses the current row, so the contract is found again by number before the meter
    // follows it.
    cont_.locate(QStringLiteral("Contrato"), contrato);
    reopenMeter();
}

void ContractMeterLogic::startMeter()
{
    const QString type = text(cont_, "TipoFacturado");
    // An empty type becomes "0" and "0" becomes "1"; any other type is left alone. The meter goes
    // into edit in every case.
    if (type.isEmpty() || type == QLatin1String("0")) {
        ensureEditing(cont_);
        cont_.setValue(QStringLiteral("TipoFacturado"), type.isEmpty() ? QStringLiteral("0")
                                                                       : QStringLiteral("1"));
    }
    ensureEditing(metro_);
}

void ContractMeterLogic::setBroken(bool broken, const QString &cause)
{
    // Ignored unless the meter is already in edit or insert with a row. Clearing the flag also
    // clears the cause.
    if (!metro_.isEditing() || !hasMeterRow())
        return;
    metro_.setValue(QStringLiteral("roto"), broken ? QStringLiteral("1") : QStringLiteral("0"));
    metro_.setValue(QStringLiteral("causa"), broken ? cause : QString());
}

void ContractMeterLogic::setCause(const QString &cause)
{
    if (!hasMeterRow())
        return;
    // Unlike setBroken, this puts the meter into edit itself.
    ensureEditing(metro_);
    metro_.setValue(QStringLiteral("causa"), cause);
}

bool ContractMeterLogic::deleteMeter()
{
    if (!hasMeterRow()) {
        inform(noMeterText());
        return false;
    }
    if (!mayChange(QStringLiteral("Esta Acción elimina el Metro Actual si no tiene Lecturas Registradas de "
                                  "Meses atrás ¿Desea Continuar? ")))
        return false;
    // The confirmation is asked before this test, so even an unsaved meter goes through the month
    // check and the question.
    if (metro_.state() == db::Dataset::Insert) {
        // Never saved: nothing to delete but the row being started.
        metro_.cancel();
        return true;
    }
    const int idMetro = integer(metro_, "idMetro");
    const int contrato = integer(cont_, "Contrato");
    // Any database error, such as the database refusing a meter with history, is reported, and the
    // transaction ends without commit. The datasets are left as they were.
    try {
        db::Transaction tx(conn_);
        conn_.exec(QStringLiteral("delete from metro where idmetro = :id"), {{QStringLiteral("id"), idMetro}});
        setFlatRate(contrato);
        tx.commit();
    } catch (const db::Error &) {
        inform(QStringLiteral("No se Puede Eliminar el Metro."));
        return false;
    }
    // The datasets follow the database only after a successful commit.
    afterMeterRemoved(contrato);
    return true;
}

bool ContractMeterLogic::uninstallMeter(int workMonthId)
{
    if (!hasCurrentMeter()) {
        inform(noMeterText());
        return false;
    }
    if (!mayChange(QStringLiteral("Esta Acción Desintala el Metro Actual. ¿Desea Continuar? ")))
        return false;
    // The meter must start before the work month. For example, a meter with idMesAnoIni 120 is
    // refused in work month 120 and ended with idmesanofin 121 in month 121.
    if (metro_.state() == db::Dataset::Insert || integer(metro_, "idMesAnoIni") >= workMonthId) {
        inform(QStringLiteral("No se Puede Desintalar un Metro el mismo mes que se instala. Lo debe "
                              "eliminar."));
        return false;
    }
    const int idMetro = integer(metro_, "idMetro");
    const int contrato = integer(cont_, "Contrato");
    // Any failure is reported and then raised again, unlike deleteMeter, which only reports.
    try {
        db::Transaction tx(conn_);
        conn_.exec(QStringLiteral("update metro set idmesanofin = :fin where idmetro = :id"),
                   {{QStringLiteral("fin"), workMonthId}, {QStringLiteral("id"), idMetro}});
        setFlatRate(contrato);
        tx.commit();
    } catch (...) {
        inform(QStringLiteral("Error a la hora de actualizar las tablas"));
        throw;
    }
    afterMeterRemoved(contrato);
    return true;
}

bool ContractMeterLogic::closeContract()
{
    // An empty list or a contract not yet saved cannot be closed; nothing is asked.
    if (cont_.isEmpty() || cont_.state() == db::Dataset::Insert)
        return false;
    if (!mayChange(QStringLiteral("¿Está seguro de Cerrar el Contrato?")))
        return false;
    const int contrato = integer(cont_, "Contrato");
    {
        // Under the office lock, which the processes that bill or credit a contract take: the
        // receipts and the credit read are those the contract keeps until it is closed.
        data::OfficeTransaction tx(conn_);
        const QString refusal =
            closeContractRefusal(readPendingReceipts(conn_, contrato), readCredit(conn_, contrato));
        if (!refusal.isEmpty()) {
            // The explicit rollback releases the office lock before the message is shown.
            tx.rollback();
            inform(refusal);
            return false;
        }
        conn_.exec(QStringLiteral("update contrato set cerrado = true where contrato = :c"),
                   {{QStringLiteral("c"), contrato}});
        tx.commit();
    }
    // No locate after the reopen: the closed contract has left the list.
    cancelEdits();
    cont_.close();
    cont_.open();
    return true;
}

bool ContractMeterLogic::deleteContract()
{
    // Only an empty dataset that is not inserting is refused, so a contract being inserted can
    // also be deleted.
    if (cont_.isEmpty() && cont_.state() != db::Dataset::Insert)
        return false;
    if (!mayChange(QStringLiteral("¿Desea eliminar el Contrato?")))
        return false;
    try {
        // Meter edits are dropped first so they do not hang on a contract that is gone.
        if (metro_.isEditing())
            metro_.cancel();
        cont_.deleteRecord();
    } catch (const db::Error &) {
        inform(QStringLiteral("No se puede eliminar el Contrato."));
        return false;
    }
    return true;
}

AmountsPanel ContractMeterLogic::amounts()
{
    const data::Office office = data::readOffice(conn_);
    ContractBilling c;
    // Contract fields are read only when a row exists or is being inserted; otherwise
    // ContractBilling keeps its defaults. The meter amount is added only with a meter row.
    if (cont_.isOpen() && (!cont_.isEmpty() || cont_.state() == db::Dataset::Insert)) {
        c.billingType = text(cont_, "TipoFacturado");
        c.persons = integer(cont_, "NPersonas");
        c.servAcu = text(cont_, "ServAcu");
        c.servAlc = text(cont_, "ServAlc");
    }
    if (hasMeterRow())
        c.meterAmount = metro_.fieldByName(QStringLiteral("Importe")).asFloat();
    return amountsPanel(c, office.tarifaAcu, office.tarifaAlc);
}

} // namespace billing
