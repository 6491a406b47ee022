#pragma once
// The printed audit log: the rows of the viewer's last filter, without the contract, on Letter
// landscape with its own page header.

#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "reports/reportbase.h"

#include <QWidget>

namespace db {
class Connection;
}

namespace reports {

class TfrmBitPrint : public QWidget
{
    Q_OBJECT
public:
    TfrmBitPrint(db::Dataset &qBitacora, db::Connection *conec, const ReportContext &contexto,
                 QWidget *parent = nullptr);

    rpt::Report QRepBitacora;
    rpt::ImageItem *QRImage1 = nullptr;
    rpt::TextItem *Empresa = nullptr;

    // Logo and office, then lays the pages out; false when they cannot be laid.
    bool prepara();
    // prepara(), then the context's preview; returns once it is closed. Pages that cannot be laid
    // out raise db::Error.
    void Muestra(QWidget *parent = nullptr);

private:
    rpt::DatasetSource fuente_;
    db::Connection *conec_;
    ReportContext contexto_;
};

} // namespace reports
