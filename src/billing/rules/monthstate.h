#pragma once

#include <QString>

namespace billing {

// The office's state in the work month (Oficina.prefoliada, Oficina.foliada). Each refusal text is
// empty when the step is allowed.
struct MonthState {
    bool preFolioed = false;
    bool folioed = false;

    // "Ya la Oficina fue Prefoliada." once the pre-folio ran.
    QString preFolioRefusal() const;
    // "Ya la Oficina fue Foliada." once the receipts are numbered.
    QString folioRefusal() const;
    // "No se puede inicializar el mes sin antes haber Foliado." until the folio.
    QString initialiseRefusal() const;
    // "No se pueden hacer modificaciones hasta que inicialice el mes." from the pre-folio on.
    QString contractChangeRefusal() const;

    // After the pre-folio: pre-folio'd, and folio'd too when it left no bill to number.
    MonthState afterPreFolio(bool billsLeft) const;
    // After the folio.
    MonthState afterFolio() const;
    // After the month initialisation: both flags cleared.
    MonthState afterInitialise() const;
};

// "Existen " + kind + " en Proceso. Debe culminar esta operación." (kind: "Pagos Adelantados",
// "Entregas de Recibos", "Pagos de Recibos", "Cancelaciones de Recibos").
QString inProcessText(const QString &kind);

// A billing month: MesAno (IdMesAno, IdMes 1..12, Ano).
struct WorkMonth {
    int id = 0;
    int month = 0;
    int year = 0;
    bool operator==(const WorkMonth &o) const
    {
        return id == o.id && month == o.month && year == o.year;
    }
};

// The month the initialisation opens: id + 1; January of the next year after December.
WorkMonth nextMonth(const WorkMonth &m);

} // namespace billing
