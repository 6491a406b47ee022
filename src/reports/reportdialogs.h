#pragma once
// Message boxes, file choosers and printer dialogs of the report windows, through the prompt seam
// (sys::prompts()); the printer chooser of loaded pages is a window of its own. Choosing a file never
// changes the working folder.

#include <QString>
#include <QStringList>

class QWidget;

namespace rpt {
class Report;
class ReportPrinter;
}

namespace reports {

// Information box with the program's name as title.
void inform(const QString &text, QWidget *parent = nullptr);
// Yes/No confirmation; true on Yes.
bool ask(const QString &text, QWidget *parent = nullptr);
// Open dialog: the chosen file, empty when cancelled.
QString openFileName(const QString &title, const QString &filter, QWidget *parent = nullptr);
// Save dialog: the chosen file (empty when cancelled) and the index of the chosen filter.
QString saveFileName(const QStringList &filters, const QString &defaultSuffix, int *filterIndex,
                     QWidget *parent = nullptr);
// The engine's printer setup for a report: true to print.
bool printerSetup(rpt::Report *report, QWidget *parent = nullptr);
// The printer chooser (TfrmPrinterSelect) for loaded pages: true on "&Aceptar" with the chosen
// index (-1: default).
bool choosePrinter(int current, int *chosen, QWidget *parent = nullptr);
// Prints the pages (of the report when it is still there).
bool printPages(rpt::ReportPrinter *printer);

} // namespace reports
