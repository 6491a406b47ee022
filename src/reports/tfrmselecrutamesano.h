#pragma once
// Route and month of the receipts of a chosen month (R-1.6, and through its twin); lists filled
// at creation.

#include "reports/tfrmselecdialogo.h"

namespace reports {

class TfrmSelecRutaMesAno : public TfrmSelecDialogo
{
    Q_OBJECT
public:
    TfrmSelecRutaMesAno(const ReportContext &contexto, ReportBase *reporte, QWidget *parent = nullptr);

    QComboBox *CB1 = nullptr;   // routes
    QComboBox *CB2 = nullptr;   // months

    void BitBtn1Click() override;

private:
    ReportBase *reporte_;
};

} // namespace reports
