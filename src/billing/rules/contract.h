#pragma once

#include <QString>

namespace billing {

// The contract fields the save checks, as the editor holds them (empty text = no value).
struct ContractFields {
    QString idRuta;
    QString consecutivo;
    QString nucleo;
    int personas = 0;
    QString nombre;
    QString direccion;
    QString servAcu;
    QString servAlc;
};

// Which edit a failed check points at.
enum class ContractField { None, Ruta, Consecutivo, Nucleo, Personas, Nombre, Direccion, ServAcu,
                           ServAlc };

struct ContractCheck {
    bool ok() const { return field == ContractField::None; }
    ContractField field = ContractField::None;
    QString message;
};

// ValidaContrato: the first failing check, in order: route, consecutive number, ration book,
// persons above 0, name, address, at least one service other than "N", water and sewerage each
// one of "S", "N", "P". Each with its message; ok() when the contract may be saved.
ContractCheck validateContract(const ContractFields &c);

// The amounts of a contract for the month, as the pre-folio bills them.
struct ContractBilling {
    QString billingType;          // TipoFacturado "0" flat rate, "1" metered, "2" broken meter
    int persons = 0;              // NPersonas
    QString servAcu;              // "S", "N", "P"
    QString servAlc;
    bool closed = false;          // Contrato.cerrado
    bool routeParalysed = false;  // Ruta.paralizada
    bool hasCurrentMeter = false; // a Metro row with idMesAnoFin 0
    double meterAmount = 0;       // Metro.Importe of that meter
};

struct BillAmounts {
    bool billed = false; // the contract gets a PreFoliar row
    double water = 0;    // ImporteAcu
    double sewerage = 0; // ImporteAlc
};

// One contract's PreFoliar row. Water: flat rate persons * TarifaAcu, metered the meter's amount
// when above 0; only with water "S" on a working route. Sewerage: persons * TarifaAlc with
// sewerage "S", metered or not, paralysed route or not. Billed when open, of a known billing type
// (metered ones need their current meter) and one of the two amounts is above 0. Amounts are not
// rounded, as the pre-folio stores them.
BillAmounts preFolioAmounts(const ContractBilling &c, double tarifaAcu, double tarifaAlc);

// The amounts panel of the contract editor (display only), each text formatted "0.00".
struct AmountsPanel {
    QString flatWater;
    QString sewerage;
    QString total;
};

// Flat water = persons * waterRate for a flat-rate contract with water "S"; sewerage =
// persons * sewerageRate with sewerage "S"; total = both + the meter's amount of a metered
// contract. The editor passes the rates it shows.
AmountsPanel amountsPanel(const ContractBilling &c, double waterRate, double sewerageRate);

// Why a contract cannot be closed: "El usuario tiene Recibos pendientes de Pago", "... Saldo en la
// Cuenta de Pagos Adelantados" or both joined by " y "; empty when it can. Any credit of a cent
// or more blocks the closing.
QString closeContractRefusal(int pendingReceipts, double credit);

} // namespace billing
