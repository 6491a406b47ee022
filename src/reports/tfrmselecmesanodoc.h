#pragma once
// Month and document dialog: the closed documents of the chosen month, by report code.

#include "reports/tfrmselecmesano.h"

namespace reports {

class TfrmSelecMesAnoDoc : public TfrmSelecMesAno
{
    Q_OBJECT
public:
    explicit TfrmSelecMesAnoDoc(const ReportContext &contexto, QWidget *parent = nullptr);

    QComboBox *CB2 = nullptr;   // documents, refilled when shown and at each month, nothing selected

    // The closed documents of the chosen month for the code; the document's text is the entry's value.
    void LlenaDocumentos();
    void BitBtn1Click() override;

protected:
    void showEvent(QShowEvent *e) override;
};

} // namespace reports
