#pragma once
// The printed audit log: the rows of the viewer's last filter, without the contract, on Letter
// landscape with its own page header.

#include "reports/reportbase.h"

namespace db {
class Connection;
}

namespace reports {

// Launched with run() as every report: the context's logo and preview, the office's name read at
// each run. The viewer's query is printed as it stands, not opened again.
class TfrmBitPrint : public ReportBase
{
public:
    TfrmBitPrint(db::Dataset &qBitacora, db::Connection *conec);

    rpt::TextItem *Empresa = nullptr;

protected:
    void openQueries() override {}
    void afterOpen() override;
};

} // namespace reports
