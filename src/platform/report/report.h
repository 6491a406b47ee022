#pragma once
// A banded report built in code: page setup, bands with their items, groups and data sources.
// prepare() lays the rows out into a PreparedReport; preview(), print() and printerSetup() hand
// the pages on through the report's ReportPrinter.

#include "platform/report/band.h"
#include "platform/report/printer.h"

#include <QDate>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace rpt {

class DataSource;

struct PageSetup {
    QPageSize size = QPageSize(QPageSize::Letter);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm = QMarginsF(10, 10, 10, 10);

    // The width of the line between the side margins, in the page's orientation; layout units.
    double printableWidth() const;
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    PageSetup &page() { return page_; }
    const PageSetup &page() const { return page_; }
    QFont font() const { return font_; }
    void setFont(const QFont &f) { font_ = f; }
    QString title() const { return title_; }
    void setTitle(const QString &t);
    // The date that system data print; today unless set.
    void setReportDate(const QDate &d) { date_ = d; }
    QDate reportDate() const;

    bool printFirstPageHeader() const { return firstHeader_; }
    void setPrintFirstPageHeader(bool b) { firstHeader_ = b; }
    bool printLastPageFooter() const { return lastFooter_; }
    void setPrintLastPageFooter(bool b) { lastFooter_ = b; }
    bool printIfEmpty() const { return ifEmpty_; }
    void setPrintIfEmpty(bool b) { ifEmpty_ = b; }

    // The source the detail band walks; `name` is what DataSet.Field references call it.
    void setMainSource(const QString &name, DataSource *source);
    // Further named sources, read at their current row.
    void addSource(const QString &name, DataSource *source);

    // The page header, title, column header, detail, summary or page footer band (made on first use).
    Band &band(BandType type);
    bool hasBand(BandType type) const;
    Group &addGroup(const QString &expression);
    int groupCount() const { return int(groups_.size()); }
    Group &group(int i) { return *groups_[size_t(i)]; }
    // Columns fitted to the line at each layout (see ColumnRow).
    void addColumnRow(const ColumnRow &row) { rows_.push_back(row); }
    const std::vector<ColumnRow> &columnRows() const { return rows_; }

    // Items by name, across all bands (case-insensitive); nullptr when absent or of another kind.
    Item *item(const QString &name) const;
    TextItem *textItem(const QString &name) const;
    ImageItem *image(const QString &name) const;

    // Lays the report out. On failure (an expression that does not parse or names an unknown
    // field) returns false and errorString() says why; the previous pages stay.
    bool prepare();
    QString errorString() const { return error_; }
    // How many times the last prepare() walked the rows.
    int layoutPasses() const { return passes_; }
    const PreparedReport &prepared() const;
    ReportPrinter *printer() { return printer_.get(); }

    // Prepares and hands the pages to the window of the ScopedPreview in place; returns once it is
    // closed. False when they cannot be laid out (errorString() says why; the caller tells the user).
    bool preview(QWidget *parent = nullptr);
    // Prepares when needed and prints the page range and copies chosen on `printer`.
    bool print(QPrinter *printer);
    // Prints on the printer chosen in printerSetup(), else on the printer of the printer index.
    bool print();
    // The print dialog (printer, copies, page range); false when cancelled.
    bool printerSetup(QWidget *parent = nullptr);

private:
    PageSetup page_;
    QFont font_;
    QString title_;
    QDate date_;
    bool firstHeader_ = true, lastFooter_ = true, ifEmpty_ = true;
    QString mainName_;
    DataSource *main_ = nullptr;
    std::vector<std::pair<QString, DataSource *>> extras_;
    std::unique_ptr<Band> bands_[8];
    std::vector<std::unique_ptr<Group>> groups_;
    std::vector<ColumnRow> rows_;
    QString error_;
    bool preparedOnce_ = false;
    int passes_ = 0;
    std::unique_ptr<ReportPrinter> printer_;
    std::unique_ptr<QPrinter> chosen_;
};

} // namespace rpt
