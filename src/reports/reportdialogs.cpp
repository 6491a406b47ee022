#include "reports/reportdialogs.h"

#include "platform/sys/prompts.h"

#include "platform/report/printer.h"
#include "platform/report/report.h"
#include "reports/printerselect.h"

#include <QApplication>
#include <QMessageBox>

namespace reports {

std::function<void(const QString &)> ReportDialogs::informHook;
std::function<bool(const QString &)> ReportDialogs::askHook;
std::function<QString(const QString &, const QString &)> ReportDialogs::openHook;
std::function<QString(const QStringList &, const QString &, int *)> ReportDialogs::saveHook;
std::function<bool(rpt::Report *)> ReportDialogs::printerSetupHook;
std::function<bool(int, int *)> ReportDialogs::choosePrinterHook;
std::function<bool(rpt::ReportPrinter *)> ReportDialogs::printHook;

void inform(const QString &text, QWidget *parent)
{
    if (ReportDialogs::informHook) {
        ReportDialogs::informHook(text);
        return;
    }
    sys::prompts().inform(parent, text, QApplication::applicationDisplayName(), sys::Prompts::Kind::Information);
}

bool ask(const QString &text, QWidget *parent)
{
    if (ReportDialogs::askHook)
        return ReportDialogs::askHook(text);
    return sys::prompts().ask(parent, text, QStringLiteral("Confirmación"));
}

QString openFileName(const QString &title, const QString &filter, QWidget *parent)
{
    if (ReportDialogs::openHook)
        return ReportDialogs::openHook(title, filter);
    sys::FileRequest request;
    request.caption = title;
    request.filters = QStringList{filter};
    return sys::prompts().chooseFile(parent, request);
}

QString saveFileName(const QStringList &filters, const QString &defaultSuffix, int *filterIndex, QWidget *parent)
{
    *filterIndex = 0;
    if (ReportDialogs::saveHook)
        return ReportDialogs::saveHook(filters, defaultSuffix, filterIndex);
    // The window asks about an existing file itself, for the name with the filter's extension.
    sys::FileRequest request;
    request.save = true;
    request.filters = filters;
    request.defaultSuffix = defaultSuffix;
    const QString file = sys::prompts().chooseFile(parent, request);
    *filterIndex = qMax(0, request.filterIndex);
    return file;
}

bool printerSetup(rpt::Report *report, QWidget *parent)
{
    if (ReportDialogs::printerSetupHook)
        return ReportDialogs::printerSetupHook(report);
    return report->printerSetup(parent);
}

bool choosePrinter(int current, int *chosen, QWidget *parent)
{
    if (ReportDialogs::choosePrinterHook)
        return ReportDialogs::choosePrinterHook(current, chosen);
    TfrmPrinterSelect dlg(current, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    *chosen = dlg.chosenIndex();
    return true;
}

bool printPages(rpt::ReportPrinter *printer)
{
    if (ReportDialogs::printHook)
        return ReportDialogs::printHook(printer);
    if (rpt::Report *r = printer->report())
        return r->print();
    return printer->print();
}

} // namespace reports
