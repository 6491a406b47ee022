#pragma once
// Month of the closed payment vouchers (R1.8).

#include "reports/tfrmseleclista.h"

namespace reports {

class TfrmSelecMesAnoDepos : public TfrmSelecLista
{
    Q_OBJECT
public:
    TfrmSelecMesAnoDepos(const ReportContext &contexto, ReportBase *reporte, QWidget *parent = nullptr);
    QComboBox *CB1() const { return lista_; }
};

} // namespace reports
