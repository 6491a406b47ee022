#pragma once
// Reader-collector dialog: a reader-collector and a range of months.

#include "reports/tfrmselecdialogo.h"

namespace reports {

class TfrmSelecLector : public TfrmSelecDialogo
{
    Q_OBJECT
public:
    explicit TfrmSelecLector(const ReportContext &contexto, QWidget *parent = nullptr);

    QComboBox *CB1 = nullptr;   // reader-collectors
    QComboBox *CB2 = nullptr;   // from
    QComboBox *CB3 = nullptr;   // to

    void BitBtn1Click() override;
};

} // namespace reports
