#pragma once
// Meter and consumption reports: meters by model, past their useful life, broken, by consumption
// state, with their first reading, readings of a route, and consumption per route and office.

#include "reports/reportbase.h"
#include "reports/reportkit.h"

namespace reports {

// current meters by model, most frequent first (Q, no parameters).
class TfrmRpt21 : public TfrmQR {
public:
    explicit TfrmRpt21(db::Connection *c);
};

// R8.2 (printed "1.4-") meters past their useful life, one route per page (QVencidos).
class TVencidos : public ReportBase {
public:
    explicit TVencidos(db::Connection *c);
    rpt::Report &QRVencidos() { return QRep; }
};

// R8.4 the current broken meters by route (QRotos).
class TfrmMetroRoto : public ReportBase {
public:
    explicit TfrmMetroRoto(db::Connection *c);
    rpt::Report &QRMetrosRotos() { return QRep; }
};

// R8.5 metered contracts per route by consumption and state. The work table consumo_estado is
// rebuilt and read in one transaction under its lock, committed before the pages are laid out.
class TfrmConsumoEstado : public ReportBase {
public:
    explicit TfrmConsumoEstado(db::Connection *c);
    rpt::Report &QRConsumoEstado() { return QRep; }
    void openQueries() override;
    // The statements of QCreaConsumoEstado, one by one.
    static QStringList qCreaConsumoEstado();
};

// R8.6 current unbroken meters installed in the latest month (QPrimeraLectura).
class TfrmPrimeraLectura : public ReportBase {
public:
    explicit TfrmPrimeraLectura(db::Connection *c);
    rpt::Report &QRPrimeraLectura() { return QRep; }
};

// R8.7 readings and consumption of the current meters of one route (QLecturas: idruta).
class TfrmLectConsumo : public ReportBase {
public:
    explicit TfrmLectConsumo(db::Connection *c);
    rpt::Report &QRLecturas() { return QRep; }
};

// consumption of the metered customers of one route (Q, C: IdRuta).
class TfrmRptConsRuta : public TfrmQR {
public:
    explicit TfrmRptConsRuta(db::Connection *c);
};

// the same for the whole office (Q, C).
class TfrmRptConsOfic : public TfrmQR {
public:
    explicit TfrmRptConsOfic(db::Connection *c);
};

} // namespace reports
