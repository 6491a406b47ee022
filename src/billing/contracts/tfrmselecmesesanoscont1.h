#pragma once
// The month range of the reading history of one contract: "&Aceptar" previews and the
// dialog stays open; "&Cerrar" closes it. The month lists are filled again at each showing.

#include "reports/reportbase.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Connection;
}

namespace billing {

class TfrmSelecMesesAnosCont1 : public QDialog
{
    Q_OBJECT
public:
    // runs with the header and the preview of `informes`.
    TfrmSelecMesesAnosCont1(db::Connection *conec, const reports::ReportContext &informes, QWidget *parent = nullptr);

    QComboBox *CB1, *CB2;
    QLineEdit *edCont;
    QLabel *Label4;
    QPushButton *BitBtn1, *BitBtn2;

    // Shows the report of (contract, first month id, last month id). Default: in the preview,
    // without the logo.
    std::function<void(int, int, int)> launch;

    // Fills both month lists from the months of the database, first entry selected.
    void LlenaMeses();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    db::Connection *conec_;
};

} // namespace billing
