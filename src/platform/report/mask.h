#pragma once
// Display masks: "0", "0.00", "###0.00", "#,##0.00" for numbers, "dd/mm/yyyy" for dates.
// "." is always the decimal point; numbers round half away from zero on their exact decimal value.

#include "platform/report/value.h"

#include <QString>

namespace rpt {

// Text of `v` through `mask`; an empty mask gives the plain text. A numeric mask on text that is
// not a number leaves the text as it is.
QString applyMask(const Value &v, const QString &mask);
QString applyMask(const QVariant &v, const QString &mask);

} // namespace rpt
