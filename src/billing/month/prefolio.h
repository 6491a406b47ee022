#pragma once
// The pre-folio: the month's bills of every contract in PreFoliar, less advance-payment credits,
// with the route statistics, in one transaction.

#include <QString>

namespace db {
class Connection;
}

namespace billing {

class ProcessUi;

class PreFolio
{
public:
    enum class Result {
        Done,
        Refused,          // a guard stopped it (what stops it was listed or named)
        AlreadyPreFolioed // another clerk pre-folio'd the office first ("Ya la Oficina fue Prefoliada.")
    };

    // Step texts, in order: each names what was under way when a failure stopped the run.
    static QString stepCheck();      // "Revisando el estado de la Oficina" (the lock, the checks again)
    static QString stepClear();      // "Eliminando información de la tabla PreFoliar"
    static QString stepFlatRate();   // "Insertando Folios Tarifa Fija"
    static QString stepMetered();    // "Insertando Folios Metrado"
    static QString stepCredits();    // "Haciendo Descuentos Pagos Adelantados"
    static QString stepStatistics(); // "Llenando tablas Estadísticas por Rutas"
    static QString stepOffice();     // "Actualizando Oficina a Prefoliada"
    static QString stepCommit();     // "Guardando el Prefoliado"

    // The action: refresh, refuse when already pre-folio'd, ask, run, then the "Prefoliar" audit
    // row (also when a guard of run() refused; not when it raised nor when run() found the office
    // pre-folio'd).
    static void execute(db::Connection &conn, ProcessUi &ui);

    // PreFoliaOficina. Guards without a transaction: routes not processed and unbroken meters
    // without a reading are listed, advance-payment vouchers in process are named; Refused then.
    // Otherwise one transaction holding the office lock, where the office's flag and the guards
    // are tested again (a second clerk waits for the first, then is refused): PreFoliar from
    // flat-rate and metered contracts, the credits spent, zero bills removed, the route
    // statistics, the office pre-folio'd (and folio'd when no bill is left), "Proceso
    // Terminado.". On a failure: rollback, "Error " + step, and the error is raised again;
    // nothing of the month is written.
    static Result run(db::Connection &conn, ProcessUi &ui);
};

} // namespace billing
