/*
 * Holds a report's definition and turns it into pages through the layout engine. prepare() copies
 * page size, margins, font, flags, sources, bands and groups into one EngineInput, marks the
 * ReportPrinter Busy while the layout runs, and hands it the result on success. preview() always
 * lays the report out afresh, while print() and printerSetup() do so only until one layout has
 * succeeded. The QPrinter that printerSetup() makes is kept and reused by the print() overload
 * that takes no arguments.
 */
#include "platform/report/report.h"

#include "platform/report/engine.h"
#include "platform/report/source.h"
#include "platform/sys/fonts.h"
#include "platform/sys/prompts.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace rpt {

// Arial 10 is the default font, and the ReportPrinter is created with this report, so its report()
// points back here.
Report::Report() : font_(QStringLiteral("Arial"), 10), printer_(std::make_unique<ReportPrinter>(this))
{
    // The page is measured with the same families wherever it is built.
    sys::useFontStandIns();
}

Report::~Report() = default;

void Report::setTitle(const QString &t)
{
    title_ = t;
    // The title also goes to the printer so that it is there before any layout; setPages() keeps
    // it when the laid-out pages carry no title.
    printer_->setTitle(t);
}

QDate Report::reportDate() const
{
    return date_.isValid() ? date_ : QDate::currentDate();
}

void Report::setMainSource(const QString &name, DataSource *source)
{
    mainName_ = name;
    main_ = source;
}

void Report::addSource(const QString &name, DataSource *source)
{
    // Names compare ignoring case, so adding "Sales" after "sales" replaces that source instead of
    // adding a second entry.
    for (auto &e : extras_)
        if (e.first.compare(name, Qt::CaseInsensitive) == 0) {
            e.second = source;
            return;
        }
    extras_.emplace_back(name, source);
}

Band &Report::band(BandType type)
{
    // bands_ has one slot per BandType, indexed by the enum's integer value; an empty slot means
    // the band was never asked for.
    auto &b = bands_[int(type)];
    if (!b)
        b = std::make_unique<Band>(type);
    return *b;
}

bool Report::hasBand(BandType type) const
{
    return bands_[int(type)] != nullptr;
}

Group &Report::addGroup(const QString &expression)
{
    groups_.push_back(std::make_unique<Group>(expression));
    return *groups_.back();
}

Item *Report::item(const QString &name) const
{
    // The fixed bands are searched in BandType order, then each group's header and footer in the
    // order the groups were added; when names repeat, the first match wins.
    for (const auto &b : bands_)
        if (b)
            if (Item *i = b->item(name))
                return i;
    for (const auto &g : groups_) {
        if (Item *i = g->header().item(name))
            return i;
        if (Item *i = g->footer().item(name))
            return i;
    }
    return nullptr;
}

TextItem *Report::textItem(const QString &name) const
{
    Item *i = item(name);
    return i && i->kind() == Item::Kind::Text ? static_cast<TextItem *>(i) : nullptr;
}

ImageItem *Report::image(const QString &name) const
{
    Item *i = item(name);
    return i && i->kind() == Item::Kind::Image ? static_cast<ImageItem *>(i) : nullptr;
}

double PageSetup::printableWidth() const
{
    // Example: Letter paper in portrait is 215.9 mm wide; with 10 mm margins on each side the line
    // is 195.9 mm, which mm() converts to layout units.
    const QSizeF paper = size.size(QPageSize::Millimeter);
    const double w = orientation == QPageLayout::Landscape ? paper.height() : paper.width();
    return mm(w - marginsMm.left() - marginsMm.right());
}

bool Report::prepare()
{
    detail::EngineInput in;
    // The paper size is taken in inches and scaled to layout units; landscape swaps width and
    // height.
    QSizeF paper = page_.size.size(QPageSize::Inch) * kUnitsPerInch;
    if (page_.orientation == QPageLayout::Landscape)
        paper.transpose();
    in.paper = paper;
    const QMarginsF &m = page_.marginsMm;
    in.margins = QMarginsF(mm(m.left()), mm(m.top()), mm(m.right()), mm(m.bottom()));
    in.orientation = page_.orientation;
    in.font = font_;
    in.title = title_;
    in.date = reportDate();
    in.firstPageHeader = firstHeader_;
    in.lastPageFooter = lastFooter_;
    in.printIfEmpty = ifEmpty_;
    in.sources.mainName = mainName_;
    in.sources.main = main_;
    for (const auto &e : extras_)
        in.sources.extras.insert(e.first.toLower(), e.second);
    auto bandOf = [this](BandType t) { return bands_[int(t)].get(); };
    in.pageHeader = bandOf(BandType::PageHeader);
    in.title_ = bandOf(BandType::Title);
    in.columnHeader = bandOf(BandType::ColumnHeader);
    in.detail = bandOf(BandType::Detail);
    in.summary = bandOf(BandType::Summary);
    in.pageFooter = bandOf(BandType::PageFooter);
    for (const auto &g : groups_)
        in.groups.push_back(g.get());
    in.columnRows = &rows_;

    // The status from before the layout is remembered so that a failed layout restores it instead
    // of leaving the printer Busy; on success setPages() moves it to Finished.
    const ReportPrinter::Status before = printer_->status();
    printer_->setStatus(ReportPrinter::Status::Busy);
    PreparedReport result;
    QString err;
    if (!detail::layoutReport(in, &result, &err, &passes_)) {
        error_ = err;
        printer_->setStatus(before);
        return false;
    }
    error_.clear();
    preparedOnce_ = true;
    printer_->setPages(result);
    return true;
}

const PreparedReport &Report::prepared() const
{
    return printer_->pages();
}

bool Report::preview(QWidget *parent)
{
    if (!prepare())
        return false;
    showPreview(printer_.get(), scopedPreview(), parent);
    return true;
}

bool Report::print(QPrinter *printer)
{
    // Once any prepare() has succeeded, printing reuses those pages, including pages from an
    // earlier preview, without reading the sources again.
    if (!preparedOnce_ && !prepare())
        return false;
    return printer_->print(printer);
}

bool Report::print()
{
    // chosen_ is null until printerSetup() runs; ReportPrinter::print then builds its own printer
    // from the printer index.
    return print(chosen_.get());
}

bool Report::printerSetup(QWidget *parent)
{
    if (!preparedOnce_ && !prepare())
        return false;
    if (!chosen_) {
        chosen_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QString name = printer_->printerName();
        if (!name.isEmpty())
            chosen_->setPrinterName(name);
    }
    // The orientation is set on every call so that the dialog follows the current page setup.
    chosen_->setPageOrientation(page_.orientation);
    // qMax keeps the dialog's page range at least 1, even for a report that produced no pages.
    return sys::prompts().printDialog(parent, *chosen_, qMax(1, printer_->pageCount()));
}

} // namespace rpt
