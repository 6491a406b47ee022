#pragma once
// Billing and receipt reports: receipts per route and month, the month's receipts by route, the
// metered contracts to bill, receipts collected and pending, the billing from the route statistics,
// contracts billed by average consumption and stopped customers.

#include "reports/reportbase.h"
#include "reports/reportkit.h"

namespace reports {

// receipts of one route, flat rate (Q: IdRuta, IdMesAno; K: IdRuta).
class TfrmRpt2Tm : public TfrmQR {
public:
    explicit TfrmRpt2Tm(db::Connection *c);
};

// receipts of one route, metered (Q: idRuta, idMesAno; K: IdRuta).
class TfrmRpt2Mm : public TfrmQR {
public:
    explicit TfrmRpt2Mm(db::Connection *c);
};

// the month's receipts by route (Q: idMesAno); the flat-rate and metered variants.
class TfrmRpt3 : public TfrmQR {
public:
    explicit TfrmRpt3(db::Connection *c);
};
class TfrmRpt3T : public TfrmQR {
public:
    explicit TfrmRpt3T(db::Connection *c);
};
class TfrmRpt3M : public TfrmQR {
public:
    explicit TfrmRpt3M(db::Connection *c);
};

// the month's billing by route from the route statistics (Q: IdMesAno), whole and in parts.
class TfrmRptVentas1 : public TfrmQR {
public:
    explicit TfrmRptVentas1(db::Connection *c);
};
class TfrmRptVentas1T : public TfrmQR {
public:
    explicit TfrmRptVentas1T(db::Connection *c);
};
class TfrmRptVentas1M : public TfrmQR {
public:
    explicit TfrmRptVentas1M(db::Connection *c);
};
class TfrmRptVentas1Al : public TfrmQR {
public:
    explicit TfrmRptVentas1Al(db::Connection *c);
};

// contracts of one route billed by average consumption (Q: idRuta).
class TfrmRpt7 : public TfrmQR {
public:
    explicit TfrmRpt7(db::Connection *c);
};

// billing summary of the month (Q: IdMesAno).
class TfrmRptVentas2 : public TfrmQR {
public:
    explicit TfrmRptVentas2(db::Connection *c);
};

// stopped customers of one route (every parameter of Q is the route).
class TfrmRpt8 : public TfrmQR {
public:
    explicit TfrmRpt8(db::Connection *c);
};

// R1.4 the metered contracts to bill, one route per page; a report of its own, made for one run.
class TfrmRptRecibosMet : public ReportBase {
public:
    explicit TfrmRptRecibosMet(db::Connection *c);
};

// 1.5 receipts issued, paid and pending per route in a month. The work table pago_recibo is
// emptied, rebuilt and read in one transaction under its lock, committed before the pages are laid out.
class TfrmRptCobrado : public ReportBase {
public:
    explicit TfrmRptCobrado(db::Connection *c);
    rpt::Report &QRCobrado() { return QRep; }
    // The month of the next run (the parameter idmesano).
    void setMonth(int idMesAno);
    void openQueries() override;
    // The statements of QCalculo, one by one (parameters idmesano1, idmesano2, idmesano3).
    static QStringList qCalculo();
    // Empties and rebuilds pago_recibo for the month; call inside a transaction holding its lock.
    static void rebuild(db::Connection &conn, int idMesAno);
};

// flat-rate receipts of one route in a chosen month (Q: IdRuta, IdMesAno; QMesAno: idmesano).
class TfrmRpt2Tmd : public ReportBase {
public:
    explicit TfrmRpt2Tmd(db::Connection *c);
    rpt::Report &QRpt2Tmd() { return QRep; }
};

// metered receipts of one route in a chosen month (Q: idRuta, idMesAno, idMesAno1).
class TfrmRpt2Mmd : public ReportBase {
public:
    explicit TfrmRpt2Mmd(db::Connection *c);
    rpt::Report &QRpt2Mmd() { return QRep; }
};

} // namespace reports
