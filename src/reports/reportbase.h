#pragma once
// The base of every fixed report, with its one launch: its pages, its named queries on one
// connection, the office header and the logo, then the preview. TfrmQR is the base of the catalogue's
// common layout: Letter portrait with 10 mm margins, Arial 10; page header with the office and the
// work month, title placeholder, column header, detail and the summary with the invisible end mark
// "qrlcp"; the main query Q.

#include "platform/db/dataset.h"
#include "platform/report/datasetsource.h"
#include "platform/report/printer.h"
#include "platform/report/report.h"
#include "reports/reportkit.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TfrmDatos;

namespace reports {

struct Despacho;

// The page-header texts: the office record and the work month.
struct ReportHeader {
    QString empresa, ueb, municipio, idOficina, mesAno, idUeb;
};

// From the current rows of the office dataset (Empresa, UEB, IdUEB, Municipio, IdOficina) and the work-month
// dataset (MesAno); a closed or empty dataset leaves its texts blank.
ReportHeader readReportHeader(const db::Dataset &ofic, const db::Dataset &maxIdMesAno);

// What a report launch takes from the program, handed to run(): the office header read at each run,
// the main window's logo and the preview window; for the launches by code or class (dispatch.h) and
// the selection dialogs, the data module and the catalogue the key is looked up in.
struct ReportContext {
    std::function<ReportHeader()> header;      // unset: the header is left as it is
    QImage logo;
    rpt::PreviewFactory preview;               // unset: the engine's built-in viewer
    TfrmDatos *datos = nullptr;
    const std::vector<Despacho> *catalogo = nullptr;   // unset: the program's (catalog.h); tests hand in theirs
};

// The picture a launch puts into the report's QRImage1.
enum class Logo {
    Ninguno,     // left as the layout has it
    Principal,   // the context's logo
    Archivo,     // "Logo.bmp" of the working folder; a missing or unreadable file is ignored
};

// Every fixed report: made for one run (TfrmQR and the reports of a layout of their own) or kept for
// the run by its window; either way launched by run().
class ReportBase {
public:
    explicit ReportBase(db::Connection *conec);
    virtual ~ReportBase();
    ReportBase(const ReportBase &) = delete;
    ReportBase &operator=(const ReportBase &) = delete;

    rpt::Report QRep;
    rpt::ImageItem *QRImage1 = nullptr;   // the logo, where the layout has one

    // A further query feeding the report, known to expressions as `name`; `main` makes it the one the
    // detail walks.
    void addQuery(const QString &name, db::Dataset *query, bool main = false);
    // The same, owned by the report, on its connection.
    db::Dataset *addQuery(const QString &name, const QString &sql, bool main = false);
    // The query added under that name (case-insensitive); nullptr when there is none.
    db::Dataset *query(const QString &name) const;
    // Sets the parameter on every query that has one of that name.
    void setParam(const QString &name, const QVariant &value);
    // Closes the queries and opens them again, the main one last; the reports over a work table
    // rebuild it first. Errors of the database propagate.
    virtual void openQueries();
    // Text of the label "MesAno" (the period chosen in a dialog), when the report has one.
    void setMesAno(const QString &text);
    // Where the launch takes the logo from (the context's unless set).
    void setLogo(Logo logo) { logo_ = logo; }
    // The page-header texts, as the sources Ofic and MaxIdMesAno.
    void setHeader(const ReportHeader &h);

    // The launch up to the pages: logo, header, queries, what the report sets from their rows, end
    // mark, layout. Errors of the database propagate; pages that cannot be laid out raise db::Error
    // with the engine's message.
    void prepare(const ReportContext &ctx);
    // prepare(), then the context's preview window; returns once it is closed.
    void run(const ReportContext &ctx, QWidget *parent = nullptr);

protected:
    // After the queries are open: what a report sets from their rows (totals, texts).
    virtual void afterOpen() {}
    // The end mark of the text export, kept on a line of its own below the rest of the summary.
    void setEndMark(rpt::TextItem *qrlcp) { endMark_ = qrlcp; }

    db::Connection *conec_;
    QuerySet queries_;

private:
    OfficeSources office_;
    Logo logo_ = Logo::Principal;
    rpt::TextItem *endMark_ = nullptr;
    std::vector<std::unique_ptr<db::Dataset>> owned_;
};

// The common layout of the catalogue's reports.
class TfrmQR : public ReportBase {
public:
    explicit TfrmQR(db::Connection *conec);

    db::Dataset Q;
    rpt::Band &PageHeaderBand1;
    rpt::Band &TitleBand1;
    rpt::Band &ColumnHeaderBand1;
    rpt::Band &DetailBand1;
    rpt::Band &SummaryBand1;
    rpt::TextItem *Titulo;   // the title placeholder
    rpt::TextItem *qrlcp;    // end mark of the text export, white on white

    // Letter landscape: the work month, the company and the title take the wider line.
    void setLandscape();
    // A line of the page header below the office lines; returns its top.
    double headerLine();
    // The period label "MesAno" on a line of the title band under the title.
    rpt::TextItem *titleMesAno();

private:
    rpt::TextItem *empresa_, *mesAnoTrabajo_;
};

} // namespace reports
