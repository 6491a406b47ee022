#pragma once
// Months and contract dialog of the meter history: from and to months and a contract, whose holder
// shows beside it. The history report is run by the launcher the dialog is given.

#include "reports/tfrmselecdialogo.h"

#include <functional>

class QLabel;
class QLineEdit;

namespace reports {

class TfrmSelecMesesAnosCont : public TfrmSelecDialogo
{
    Q_OBJECT
public:
    // Runs the history of a contract between two months and returns when its preview is closed.
    using Lanzador = std::function<void(int contrato, int desde, int hasta, QWidget *parent)>;

    TfrmSelecMesesAnosCont(const ReportContext &contexto, Lanzador lanzador, QWidget *parent = nullptr);

    QComboBox *CB1 = nullptr;    // from
    QComboBox *CB2 = nullptr;    // to
    QLineEdit *edCont = nullptr;
    QLabel *lbNombre = nullptr;  // the holder of the typed contract

    void BitBtn1Click() override;
    void edContChange();

private:
    void contratoNoNumerico();
    Lanzador lanzador_;
};

} // namespace reports
