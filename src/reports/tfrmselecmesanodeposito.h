#pragma once
// Month, reader-collector and closed payment voucher of the deposited receipts (R7.3).

#include "reports/tfrmseleclectordoc.h"

namespace reports {

class TfrmSelecMesAnoDeposito : public TfrmSelecLectorDoc
{
    Q_OBJECT
public:
    TfrmSelecMesAnoDeposito(const ReportContext &contexto, ReportBase *reporte, QWidget *parent = nullptr);
};

} // namespace reports
