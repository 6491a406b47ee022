#pragma once
// R-8.3 "Histórico del Sistema Metrado": the monthly meter history of one contract between two
// months (every meter it ever had, one line per meter and closed month), with its totals.

#include "platform/db/dataset.h"
#include "reports/reportbase.h"

#include <QList>
#include <QPair>
#include <QString>

namespace billing {

// Totals of the history as the summary prints them.
struct HistoryTotals {
    QString consumo; // exact decimal sum, plain ("57.5")
    QString importe; // exact decimal sum, "0.00"
};

// The months the history can run between, oldest first: id and text ("Enero/2025").
QList<QPair<int, QString>> historyMonths(db::Connection &conn);

// Sums the consumo and importe columns of an open dataset's rows exactly (null counts as 0).
HistoryTotals historyTotals(const db::Dataset &q);

// On the report base: office header and logo box, title band, the end mark. Launched from the contract
// editor its logo stays empty (setLogo(Logo::Ninguno)); the reports' own dialog launches it with the
// logo.
class TfrmRptHistoMetrado : public reports::TfrmQR
{
public:
    explicit TfrmRptHistoMetrado(db::Connection *conec);

    // The statement of Q (parameters Contrato, idmesanoIni, idmesanoFin).
    static QString textoQ();

    // The contract and the month range of the next run; the launch computes the totals once, so that
    // the preview and the print show the same pages.
    void setRange(int contrato, int idMesAnoIni, int idMesAnoFin);
    HistoryTotals totals() const { return totals_; }

protected:
    void afterOpen() override;

private:
    rpt::TextItem *contrato_ = nullptr;
    rpt::TextItem *totalConsumo_ = nullptr, *totalImporte_ = nullptr;
    HistoryTotals totals_;
};

} // namespace billing
