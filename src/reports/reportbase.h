#pragma once
// The base of the fixed reports: Letter portrait with 10 mm margins, Arial 10; page header with the
// office and the work month, title placeholder, column header, detail and the summary with the
// invisible end mark "qrlcp"; the main query Q on the main connection; and the launch sequence.

#include "platform/db/dataset.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace reports {

class QuerySet;

// The page-header texts: the office record and the work month.
struct ReportHeader {
    QString empresa, ueb, municipio, idOficina, mesAno, idUeb;
};

// From the current rows of the office dataset (Empresa, UEB, IdUEB, Municipio, IdOficina) and the work-month
// dataset (MesAno); a closed or empty dataset leaves its texts blank.
ReportHeader readReportHeader(const db::Dataset &ofic, const db::Dataset &maxIdMesAno);

class TfrmQR {
public:
    explicit TfrmQR(db::Connection *conec);
    virtual ~TfrmQR();
    TfrmQR(const TfrmQR &) = delete;
    TfrmQR &operator=(const TfrmQR &) = delete;

    // The office logo of the main window (its hidden picture), copied into every report's QRImage1.
    static void setCurrentLogo(const QImage &logo);
    static QImage currentLogo();
    // Where the page header's texts come from at each launch (set by the main window).
    static void setHeaderProvider(std::function<ReportHeader()> provider);
    // The header texts now; blank without a provider.
    static ReportHeader currentHeader();

    rpt::Report QRep;
    db::Dataset Q;
    rpt::Band &PageHeaderBand1;
    rpt::Band &TitleBand1;
    rpt::Band &ColumnHeaderBand1;
    rpt::Band &DetailBand1;
    rpt::Band &SummaryBand1;
    rpt::TextItem *Titulo;   // the title placeholder
    rpt::TextItem *qrlcp;    // end mark of the text export, white on white
    rpt::ImageItem *QRImage1;

    void setHeader(const ReportHeader &h);
    ReportHeader header() const { return header_; }
    // A further query feeding labels, known to expressions as `name`; opened before Q.
    void addQuery(const QString &name, db::Dataset *query);
    // A further query owned by the report.
    db::Dataset *addQuery(const QString &name, const QString &sql);
    // Q or the further query added under that name (case-insensitive); nullptr when there is none.
    db::Dataset *query(const QString &name) const;
    // Sets the parameter on every query that has one of that name.
    void setParam(const QString &name, const QVariant &value);
    // Closes the queries and opens them again, Q last. Errors of the database propagate.
    void openQueries();
    // Text of the label "MesAno" (the period chosen in a dialog), when the report has one.
    void setMesAno(const QString &text);

    // Launch steps 2 to 5: logo, period label (unless null), header, queries, preview. Returns once
    // the preview window is closed; false when nothing was previewed.
    bool launch(const QString &mesAno = QString(), QWidget *parent = nullptr);
    // Lays the pages out (header, end mark in place) without showing them.
    bool prepare();

    // Letter landscape: the work month, the company and the title take the wider line.
    void setLandscape();
    // The picture the launch puts into QRImage1: the main window's logo.
    virtual QImage logo() const { return currentLogo(); }
    // A line of the page header below the office lines; returns its top.
    double headerLine();
    // The period label "MesAno" on a line of the title band under the title.
    rpt::TextItem *titleMesAno();

protected:
    // After the launch has opened the queries: what a report sets from its rows.
    virtual void afterOpen() {}
    // Keeps the end mark on a line of its own below everything else of the summary.
    void placeEndMark();

private:
    ReportHeader header_;
    rpt::TextItem *empresa_, *ueb_, *municipio_, *idOficina_, *mesAnoTrabajo_;
    std::unique_ptr<QuerySet> queries_;
    std::vector<std::unique_ptr<db::Dataset>> owned_;
};

} // namespace reports
