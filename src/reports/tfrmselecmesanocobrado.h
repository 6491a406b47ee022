#pragma once
// Month of the receipts issued, paid and pending (1.5); the window empties and rebuilds its work table.

#include "reports/tfrmseleclista.h"

namespace reports {

class TfrmSelecMesAnoCobrado : public TfrmSelecLista
{
    Q_OBJECT
public:
    TfrmSelecMesAnoCobrado(const ReportContext &contexto, ReportBase *reporte, QWidget *parent = nullptr);
    QComboBox *CBFecha() const { return lista_; }
};

} // namespace reports
