#pragma once
// R-8.3 "Histórico del Sistema Metrado": the monthly meter history of one contract between two
// months (every meter it ever had, one line per meter and closed month), with its totals.

#include "platform/db/dataset.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"

#include <QString>

class QWidget;

namespace billing {

// Totals of the history as the summary prints them.
struct HistoryTotals {
    QString consumo; // exact decimal sum, plain ("57.5")
    QString importe; // exact decimal sum, "0.00"
};

// Sums the consumo and importe columns of an open dataset's rows exactly (null counts as 0).
HistoryTotals historyTotals(const db::Dataset &q);

class TfrmRptHistoMetrado
{
public:
    explicit TfrmRptHistoMetrado(db::Connection *conec);
    TfrmRptHistoMetrado(const TfrmRptHistoMetrado &) = delete;
    TfrmRptHistoMetrado &operator=(const TfrmRptHistoMetrado &) = delete;

    // The statement of Q (parameters Contrato, idmesanoIni, idmesanoFin).
    static QString textoQ();

    // The page header: the office record and the work month, read now from the database.
    void readHeader();
    // Opens Q for the contract and the month range, computes the totals once and lays the pages
    // out; the preview and the print then show the same pages. False when nothing could be laid.
    bool prepare(int contrato, int idMesAnoIni, int idMesAnoFin);
    HistoryTotals totals() const { return totals_; }
    // prepare(), then the program's preview window; returns once it is closed.
    bool preview(int contrato, int idMesAnoIni, int idMesAnoFin, QWidget *parent = nullptr);

    rpt::Report QRep;
    db::Dataset Q;

private:
    rpt::DatasetSource source_;
    rpt::TextItem *contrato_ = nullptr;
    rpt::TextItem *totalConsumo_ = nullptr, *totalImporte_ = nullptr;
    rpt::TextItem *empresa_ = nullptr, *ueb_ = nullptr, *municipio_ = nullptr, *oficina_ = nullptr,
                  *mesAno_ = nullptr;
    HistoryTotals totals_;
};

} // namespace billing
