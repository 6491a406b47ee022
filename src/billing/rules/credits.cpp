/*
 * Spends one contract's advance-payment credit on its water and sewerage amounts and returns the
 * amounts left, the credit left and the discount.
 */
#include "billing/rules/credits.h"

#include "billing/rules/money.h"

namespace billing {

CreditApplication applyCredit(double water, double sewerage, double credit)
{
    CreditApplication a;
    a.water = water;
    a.sewerage = sewerage;
    a.credit = credit;
    // The negated test also stops a NaN credit.
    if (!(credit > 0))
        return a;

    a.applied = true;
    const double bill = roundTo(water + sewerage);
    if (credit >= bill) {
        a.discount = bill;
        a.credit = roundTo(credit - bill);
        a.water = 0;
        a.sewerage = 0;
        return a;
    }
    // Example: water 10, sewerage 5, credit 12: bill 15 is not covered, the credit covers the
    // water, so water 0, sewerage 3, discount 12, credit 0.
    if (roundTo(credit - water) >= 0) {
        a.sewerage = roundTo(sewerage - (credit - water));
        a.water = 0;
    } else {
        a.water = roundTo(water - credit);
    }
    a.discount = roundTo(credit);
    a.credit = 0;
    return a;
}

} // namespace billing
