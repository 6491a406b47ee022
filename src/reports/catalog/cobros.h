#pragma once
// Advance-payment, debt and collection-document reports: credits and income of the advance
// payments, debts by age, receipts pending with a reader-collector, cancellations, deposits and
// delivery acts, and the act handing the month's receipts over.

#include "reports/reportbase.h"
#include "reports/reportkit.h"

namespace reports {

// advance-payment credit and discount per contract of one route (Q: IdRuta, IdMesAno).
class TfrmRPT9 : public TfrmQR {
public:
    explicit TfrmRPT9(db::Connection *c);
};

// the same per route (Q: IdMesAno).
class TfrmRPT9R : public TfrmQR {
public:
    explicit TfrmRPT9R(db::Connection *c);
};

// advance payments received per route in a month (Q: idMesAno); its launch takes Logo.bmp of
// the working folder for the logo (catalog.cpp).
class TfrmRpt112 : public TfrmQR {
public:
    explicit TfrmRpt112(db::Connection *c);
};

// unpaid receipts per route by age, landscape (every parameter of Q is the work month).
class TfrmRpt12 : public TfrmQR {
public:
    explicit TfrmRpt12(db::Connection *c);
};

// the same ages per contract of one route (Q: IdMesAno, idRuta).
class TfrmRpt16 : public TfrmQR {
public:
    explicit TfrmRpt16(db::Connection *c);
};

// receipts of a reader-collector still unpaid (Q: IdLector, IdMesAno1, IdMesAno2;
// QPeriodo1, QPeriodo2: idmesano).
class TfrmRpt16X : public TfrmQR {
public:
    explicit TfrmRpt16X(db::Connection *c);
};

// cancelled receipts per route in a month (Q: idMesAno).
class TfrmRpt172 : public TfrmQR {
public:
    explicit TfrmRpt172(db::Connection *c);
};

// the receipts of one cancellation act (Q: idMesAno, Docum).
class TfrmRpt20 : public TfrmQR {
public:
    explicit TfrmRpt20(db::Connection *c);
};

// the receipts of one payment voucher (Q: idMesAno, Docum).
class TfrmRpt18 : public TfrmQR {
public:
    explicit TfrmRpt18(db::Connection *c);
};

// the contracts of one advance-payment voucher (Q: idMesAno, Docum).
class TfrmRpt19 : public TfrmQR {
public:
    explicit TfrmRpt19(db::Connection *c);
};

// R7.3 the receipts of one payment voucher of a reader-collector, five across
// (QDeposito: idmesano, idlector, idvalepagorec; QPeriodo: idmesano).
class TfrmRptDeposito : public ReportBase {
public:
    explicit TfrmRptDeposito(db::Connection *c);
    rpt::Report &QRDeposito() { return QRep; }
};

// R7.4 the receipts of one delivery act of a reader-collector, five across
// (QEntrega: idmesano, idlector, idactaentrega; QPeriodo: idmesano).
class TfrmRptEntrega : public ReportBase {
public:
    explicit TfrmRptEntrega(db::Connection *c);
    rpt::Report &QREntrega() { return QRep; }
};

// R1.8 the closed payment vouchers of a month (Q, QPeriodo: idmesano).
class TfrmDeposito : public ReportBase {
public:
    explicit TfrmDeposito(db::Connection *c);
    rpt::Report &Report1() { return QRep; }
};

// The act handing over the numbered receipts of the latest month that has receipts; "MES:" is
// that month.
class TfrmChequeras : public ReportBase {
public:
    explicit TfrmChequeras(db::Connection *c);
    rpt::Report &Report1() { return QRep; }
};

} // namespace reports
