#pragma once
// Route dialog: runs the report of its code for the chosen route.

#include "reports/tfrmselecdialogo.h"

namespace reports {

class TfrmSelecRuta : public TfrmSelecDialogo
{
    Q_OBJECT
public:
    explicit TfrmSelecRuta(const ReportContext &contexto, QWidget *parent = nullptr);

    QComboBox *CB1 = nullptr;   // routes, filled when shown

    void BitBtn1Click() override;

protected:
    void showEvent(QShowEvent *e) override;
};

} // namespace reports
