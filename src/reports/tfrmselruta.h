#pragma once
// Route of the readings and consumption list (R8.7).

#include "reports/tfrmseleclista.h"

namespace reports {

class TfrmSelRuta : public TfrmSelecLista
{
    Q_OBJECT
public:
    TfrmSelRuta(const ReportContext &contexto, ReportBase *reporte, QWidget *parent = nullptr);
    QComboBox *CB1() const { return lista_; }
};

} // namespace reports
