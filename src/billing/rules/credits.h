#pragma once

namespace billing {

// One contract's bill after its advance-payment credit was spent on it.
struct CreditApplication {
    bool applied = false; // a credit above 0 was spent: a PagoAdel_Descuentos row is written
    double water = 0;     // ImporteAcu left to pay
    double sewerage = 0;  // ImporteAlc left to pay
    double credit = 0;    // PagoAdel_Credito.Credito left
    double discount = 0;  // PagoAdel_Descuentos.Descontado
};

// DescuentaPagosAdelantados for one contract. bill = roundTo(water + sewerage). A credit that
// covers the bill pays it all: amounts 0, discount = bill, credit = roundTo(credit - bill).
// Otherwise the whole credit is spent, water first: when it covers the water, water becomes 0
// and sewerage roundTo(sewerage - (credit - water)); else water becomes roundTo(water - credit);
// discount = roundTo(credit), credit 0. A credit of 0 or less changes nothing.
CreditApplication applyCredit(double water, double sewerage, double credit);

} // namespace billing
