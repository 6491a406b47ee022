#pragma once
// Route and month of the metered receipts of a chosen month: the same dialog as R-1.6's.

#include "reports/tfrmselecrutamesano.h"

namespace reports {

class TfrmSelecRutaMesAno1 : public TfrmSelecRutaMesAno
{
    Q_OBJECT
public:
    TfrmSelecRutaMesAno1(const ReportContext &contexto, ReportBase *reporte, QWidget *parent = nullptr);
};

} // namespace reports
