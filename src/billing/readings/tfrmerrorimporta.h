#pragma once
// "Errores de importación de lecturas de los metros": the report of the refused readings
// (metro_lectura_error) with the office and the work month in its title.

#include "platform/report/report.h"

#include <QObject>

#include <memory>

class QWidget;

namespace db {
class Connection;
class Dataset;
}
namespace rpt {
class DatasetSource;
}

namespace billing {

class TfrmErrorImporta : public QObject
{
    Q_OBJECT
public:
    explicit TfrmErrorImporta(db::Connection &conn, QWidget *parent = nullptr);
    ~TfrmErrorImporta() override;

    rpt::Report &rptErrorImporta() { return report_; }
    db::Dataset &QErrorImporta() { return *errors_; }

    // Reopens the queries and lays the report out; false (errorString of the report) on failure.
    bool preparar();
    // Reopens the queries and previews the report in the program's preview.
    void mostrar();

private:
    void reopen();
    QWidget *parentWidget_;
    db::Dataset *errors_, *office_, *month_;
    std::unique_ptr<rpt::DatasetSource> errorsSrc_, officeSrc_, monthSrc_;
    rpt::Report report_;
};

} // namespace billing
