#pragma once
// Pieces the fixed reports are declared with: the queries of a report and their parameters, the
// office fields, table columns with their headers and totals, signature lines, month texts and the
// work tables rebuilt at each run.

#include "platform/db/dataset.h"
#include "platform/db/sqltext.h"
#include "platform/report/datasetsource.h"
#include "platform/report/report.h"
#include "platform/report/source.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace reports {

struct ReportHeader;

// Printable width of Letter with 10 mm margins, layout units.
inline constexpr double kPortraitWidth = 196 * 96 / 25.4;
inline constexpr double kLandscapeWidth = 259.4 * 96 / 25.4;

// Month with its text, by id: "Enero/2025" in `mesano`, and month name and year apart.
inline const char *kSqlMesAno =
    "select meses.mes||'/'||mesano.ano as mesano from mesano inner join meses on (mesano.idmes=meses.idmes) "
    "where idmesano=:idmesano;";
inline const char *kSqlPeriodo =
    "select meses.mes,ano from meses, (select idmes,ano from mesano where idmesano=:idmesano) as mm "
    "where meses.idmes=mm.idmes";
inline const char *kSqlPeriodoTexto =
    "select meses.mes,ano,meses.mes||'/'||cast(ano as varchar) as mesano from meses, (select idmes,ano from "
    "mesano where idmesano=:idmesano) as mm where meses.idmes=mm.idmes";

// Sets the parameter of that name, whatever its case, on one query (none: nothing happens).
void setParamOf(db::Dataset *query, const QString &name, const QVariant &value);
// Sets every parameter of one query, whatever its name.
void setEveryParam(db::Dataset &query, const QVariant &value);

// The named queries of one report: one main query the detail walks, the others read at their row.
class QuerySet {
public:
    explicit QuerySet(rpt::Report &report) : report_(report) {}
    // A query known to expressions as `name`; `main` makes it the one the detail walks.
    void add(const QString &name, db::Dataset *query, bool main = false);
    db::Dataset *find(const QString &name) const;
    // Sets the parameter (case-insensitive) on every query that has one of that name.
    void setParam(const QString &name, const QVariant &value);
    // Closes every query and opens them again, the main one last.
    void reopen();

private:
    struct Entry {
        QString name;
        db::Dataset *query;
        std::unique_ptr<rpt::DatasetSource> source;
        bool main;
    };
    rpt::Report &report_;
    std::vector<Entry> entries_;
};

// The office and work-month sources `Ofic` (Empresa, UEB, IdUEB, Municipio, IdOficina) and
// `MaxIdMesAno` (MesAno), refreshed from a header.
class OfficeSources {
public:
    explicit OfficeSources(rpt::Report &report);
    void set(const ReportHeader &h);

private:
    rpt::TableSource ofic_, mes_;
};

// Text items in a few words.
rpt::TextItem *label(rpt::Band &band, const QString &text, const QRectF &rect,
                     Qt::Alignment align = Qt::AlignLeft, bool bold = false);
rpt::TextItem *field(rpt::Band &band, const QString &expr, const QRectF &rect, const QString &mask = {},
                     Qt::Alignment align = Qt::AlignLeft, bool bold = false);
rpt::TextItem *today(rpt::Band &band, const QRectF &rect);

// The company line: the label and the office's company name, which takes the room up to `right`
// and prints smaller rather than cut when still too long. Returns the name's field.
rpt::TextItem *companyLine(rpt::Band &band, double x, double y, double right);

// Label-and-value pairs on one line from x: each label as wide as its text (Arial 10), then its value.
struct Pair {
    QString label, expr;
    double width;
};
double pairs(rpt::Band &band, double x, double y, const std::vector<Pair> &items);

// The catalog's page: Letter, portrait, 10 mm margins, Arial 10, the page header on the first page
// and the footer on the last, printed even without rows.
void catalogPage(rpt::Report &r);

// "Entrega:___", "Recibe:___" on one line and "Fecha:___" under it, from `y`; returns the bottom.
double signatures(rpt::Band &band, double y);
// The variant with the name lines under the two signatures ("Nombre y firma").
double signaturesNamed(rpt::Band &band, double y, int underscores = 40);

// Keeps the end mark `qrlcp` alone on the last line of its band.
void placeEndMark(rpt::Band &band, rpt::TextItem *qrlcp);
// Adds the end mark ("qrlcp", Arial 8, white on white) to a band.
rpt::TextItem *addEndMark(rpt::Band &band);

// A table: columns left to right with their header lines, detail fields and totals. Each column is
// at least as wide as its titles. A table with growing columns (names, addresses...) takes the
// width of the line, the growing columns sharing what the others leave them by the width of their
// texts at each layout (rpt::ColumnRow); a table wider than the line is narrowed, its growing
// columns first. A text that does not fit shrinks its whole column (titles, rows and total), never
// one item.
class Table {
public:
    struct Column {
        QString head, field, mask, top, under, total, totalMask;
        double x = 0, width = 0;
        bool left = false, grow = false;
        QString group;   // shrink group of the column's items

        Column &m(const QString &mask_) { mask = mask_; return *this; }
        Column &t(const QString &top_) { top = top_; return *this; }
        // A header line under the column's title.
        Column &u(const QString &under_) { under = under_; return *this; }
        Column &sum(const QString &expr, const QString &mask_ = {})
        {
            total = expr;
            if (!mask_.isEmpty())
                totalMask = mask_;
            return *this;
        }
        Column &l() { left = true; return *this; }
        // Takes a share of the line's free width.
        Column &g() { grow = true; return *this; }
        // An amount: its rows and total with the mask "0.00".
        Column &amount() { mask = QStringLiteral("0.00"); totalMask = QStringLiteral("0.00"); return *this; }
    };

    explicit Table(double x0 = 0) : x_(x0) {}
    Column &col(const QString &head, const QString &field, double width);
    // A header text over columns `first` to `last`, on the top line; on two lines when it does not
    // fit on one.
    void span(const QString &text, int first, int last);
    void setFontSize(double points) { points_ = points; }
    // Lays the header lines (from `y0` of `header`) and the detail fields of `report`, fitting the
    // columns to the line of its page.
    void build(rpt::Report &report, rpt::Band &header, rpt::Band &detail, double y0 = 0);
    // A line of totals at `y` of the summary (or group footer), labelled unless `totalsLabel` is
    // empty. Returns the bottom of that line.
    double totals(rpt::Band &band, double y, const QString &totalsLabel);
    const Column &column(int i) const { return cols_[size_t(i)]; }

private:
    void fitToLine();
    // Space between two columns: more before a text that starts where a column ends.
    static double gap(const Column &, const Column &next) { return next.left ? 6 : 4; }

    double x_;
    double points_ = 10;
    double line_ = kPortraitWidth;
    std::vector<Column> cols_;
    struct Span {
        QString text;
        int first, last;
    };
    std::vector<Span> spans_;
};

class TfrmQR;

// The amount columns "Imp Acu", "Imp Alc" and "Imp Total" (fields ImporteAcu, ImporteAlc, Total) with their sums.
void amountColumns(Table &t, double width, double totalWidth);

// `t` over the column header and detail of `r` across its page, its totals labelled `totalsLabel` at
// the top of the summary and the signatures under them (with the name lines when `named`).
void signedTable(TfrmQR &r, Table &t, const QString &totalsLabel, bool named = false);

// Runs the statements of a work-table script one by one, each with its own bound parameters.
void runScript(db::Connection &conn, const QStringList &statements, const db::Params &params = {});

// Advisory lock keys of the work tables.
inline constexpr qint64 kPagoReciboLock = 0x546F726E01LL;
inline constexpr qint64 kConsumoEstadoLock = 0x546F726E02LL;

} // namespace reports
