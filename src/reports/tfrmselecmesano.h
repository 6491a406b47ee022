#pragma once
// Month dialog: runs the report of its code for the chosen month.

#include "reports/tfrmselecdialogo.h"

namespace reports {

struct Eleccion;

class TfrmSelecMesAno : public TfrmSelecDialogo
{
    Q_OBJECT
public:
    explicit TfrmSelecMesAno(const ReportContext &contexto, QWidget *parent = nullptr);

    QComboBox *CB1 = nullptr;   // months, filled at creation

    void BitBtn1Click() override;

protected:
    // The chosen month; false (after its message) when none is chosen.
    bool mesElegido(Eleccion &e, const QString &mensajeFalta);
};

} // namespace reports
