/*
 * Keeps the prepared pages that a preview, a printout, a save or a text export works from, and
 * tells listeners about them through signals. setPages() and load() replace the pages, move the
 * status to Finished and then emit pageAvailable for each page number from 1 upward. print() uses
 * a given QPrinter as it is, or builds one for the printer picked by index, falling back to the
 * system default.
 */
#include "platform/report/printer.h"

#include "platform/report/textexport.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace rpt {

ReportPrinter::ReportPrinter(Report *report, QObject *parent) : QObject(parent), report_(report) {}

void ReportPrinter::setPages(const PreparedReport &pages)
{
    // The old title is kept so that pages laid out without a title do not blank one set earlier
    // through setTitle().
    const QString title = pages_.title;
    pages_ = pages;
    if (pages_.title.isEmpty())
        pages_.title = title;
    setStatus(Status::Finished);
    for (int i = 1; i <= pages_.pageCount(); ++i)
        emit pageAvailable(i);
}

void ReportPrinter::setStatus(Status s)
{
    if (status_ == s)
        return;
    status_ = s;
    emit statusChanged();
}

QString ReportPrinter::printerName() const
{
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (printerIndex_ >= 0 && printerIndex_ < names.size())
        return names[printerIndex_];
    return QPrinterInfo::defaultPrinterName();
}

bool ReportPrinter::print(QPrinter *printer)
{
    std::unique_ptr<QPrinter> own;
    if (!printer) {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QString name = printerName();
        if (!name.isEmpty())
            own->setPrinterName(name);
        printer = own.get();
    }
    // When the printer makes copies itself, one pass is enough; otherwise the requested count is
    // passed on to PreparedReport::print.
    const int copies = printer->supportsMultipleCopies() ? 1 : printer->copyCount();
    // A range counts when it was chosen in the dialog or when fromPage() was set directly; 0 and 0
    // pass no range.
    const bool range = printer->printRange() == QPrinter::PageRange || printer->fromPage() > 0;
    return pages_.print(printer, range ? printer->fromPage() : 0, range ? printer->toPage() : 0, copies);
}

bool ReportPrinter::save(const QString &path, QString *error) const
{
    return pages_.save(path, error);
}

bool ReportPrinter::load(const QString &path, QString *error)
{
    PreparedReport loaded;
    if (!loaded.load(path, error))
        return false;
    pages_ = std::move(loaded);
    report_ = nullptr;
    // Resetting to Ready first makes sure setStatus() sees a change and emits statusChanged(),
    // even when the status was already Finished.
    status_ = Status::Ready;
    setStatus(Status::Finished);
    for (int i = 1; i <= pages_.pageCount(); ++i)
        emit pageAvailable(i);
    return true;
}

bool ReportPrinter::exportText(const QString &path, QString *error) const
{
    return exportTextFile(pages_, path, error);
}

} // namespace rpt
