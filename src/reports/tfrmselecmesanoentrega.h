#pragma once
// Reader-collector, month and closed delivery act of the delivered receipts (R7.4).

#include "reports/tfrmseleclectordoc.h"

namespace reports {

class TfrmSelecMesAnoEntrega : public TfrmSelecLectorDoc
{
    Q_OBJECT
public:
    TfrmSelecMesAnoEntrega(const ReportContext &contexto, ReportBase *reporte, QWidget *parent = nullptr);
};

} // namespace reports
