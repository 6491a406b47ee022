/*
 * Answers which month-end steps the office's state allows and gives the state each step leaves, as
 * modified copies; nextMonth gives the month the initialisation opens.
 */
#include "billing/rules/monthstate.h"

namespace billing {

QString MonthState::preFolioRefusal() const
{
    return preFolioed ? QStringLiteral("Ya la Oficina fue Prefoliada.") : QString();
}

QString MonthState::folioRefusal() const
{
    return folioed ? QStringLiteral("Ya la Oficina fue Foliada.") : QString();
}

QString MonthState::initialiseRefusal() const
{
    return folioed ? QString()
                   : QStringLiteral("No se puede inicializar el mes sin antes haber Foliado.");
}

QString MonthState::contractChangeRefusal() const
{
    return preFolioed
        ? QStringLiteral("No se pueden hacer modificaciones hasta que inicialice el mes.")
        : QString();
}

MonthState MonthState::afterPreFolio(bool billsLeft) const
{
    MonthState s = *this;
    s.preFolioed = true;
    // With no bill left the folio has nothing to number, so it counts as done.
    if (!billsLeft)
        s.folioed = true;
    return s;
}

MonthState MonthState::afterFolio() const
{
    MonthState s = *this;
    s.folioed = true;
    return s;
}

MonthState MonthState::afterInitialise() const
{
    return MonthState();
}

QString inProcessText(const QString &kind)
{
    return QStringLiteral("Existen ") + kind
        + QStringLiteral(" en Proceso. Debe culminar esta operación.");
}

WorkMonth nextMonth(const WorkMonth &m)
{
    // December rolls over: {7, 12, 5} gives {8, 1, 6}, and the id always grows by one.
    if (m.month == 12)
        return WorkMonth{m.id + 1, 1, m.year + 1};
    return WorkMonth{m.id + 1, m.month + 1, m.year};
}

} // namespace billing
