/*
 * Gives the report windows their message boxes, file dialogs and printer dialogs. Each one is a
 * thin wrapper that fills a request for the prompt seam and turns its answer into a plain return
 * value, while the printer chooser for loaded pages runs TfrmPrinterSelect modally.
 */
#include "reports/reportdialogs.h"

#include "platform/sys/prompts.h"

#include "platform/report/printer.h"
#include "platform/report/report.h"
#include "reports/tfrmprinterselect.h"

#include <QApplication>

namespace reports {

void inform(const QString &text, QWidget *parent)
{
    sys::prompts().inform(parent, text, QApplication::applicationDisplayName(), sys::Prompts::Kind::Information);
}

bool ask(const QString &text, QWidget *parent)
{
    return sys::prompts().ask(parent, text, QStringLiteral("Confirmación"));
}

QString openFileName(const QString &title, const QString &filter, QWidget *parent)
{
    sys::FileRequest request;
    request.caption = title;
    request.filters = QStringList{filter};
    return sys::prompts().chooseFile(parent, request);
}

QString saveFileName(const QStringList &filters, const QString &defaultSuffix, int *filterIndex, QWidget *parent)
{
    *filterIndex = 0;
    sys::FileRequest request;
    request.save = true;
    request.filters = filters;
    request.defaultSuffix = defaultSuffix;
    // The window asks about an existing file itself, for the name with the filter's extension.
    request.confirmOverwrite = false;
    const QString file = sys::prompts().chooseFile(parent, request);
    // *filterIndex stays 0 on cancel. A negative index from the seam is clamped to 0, the first
    // filter.
    if (!file.isEmpty())
        *filterIndex = qMax(0, request.filterIndex);
    return file;
}

bool printerSetup(rpt::Report *report, QWidget *parent)
{
    return report->printerSetup(parent);
}

bool choosePrinter(int current, int *chosen, QWidget *parent)
{
    // On cancel the function returns false and *chosen is left untouched.
    TfrmPrinterSelect dlg(current, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    *chosen = dlg.chosenIndex();
    return true;
}

bool printPages(rpt::ReportPrinter *printer)
{
    // Prefers the report's own print while the printer is still attached to one; otherwise prints
    // the pages the printer already holds.
    if (rpt::Report *r = printer->report())
        return r->print();
    return printer->print();
}

} // namespace reports
