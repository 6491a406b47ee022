#pragma once
// Message boxes, file choosers and printer dialogs of the report windows. Each hook, when set,
// replaces the real dialog (tests answer them); unset, the prompts (sys::prompts) or the dialog are
// used. Choosing a file never changes the working folder.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace rpt {
class Report;
class ReportPrinter;
}

namespace reports {

struct ReportDialogs {
    static std::function<void(const QString &text)> informHook;
    static std::function<bool(const QString &text)> askHook;
    // Open dialog: the chosen file, empty when cancelled.
    static std::function<QString(const QString &title, const QString &filter)> openHook;
    // Save dialog: the chosen file (empty when cancelled) and the index of the chosen filter.
    static std::function<QString(const QStringList &filters, const QString &defaultSuffix, int *filterIndex)> saveHook;
    // The engine's printer setup for a report: true to print.
    static std::function<bool(rpt::Report *report)> printerSetupHook;
    // The printer chooser for loaded pages: true on "&Aceptar" with the chosen index (-1: default).
    static std::function<bool(int current, int *chosen)> choosePrinterHook;
    // Prints the pages (of the report when it is still there).
    static std::function<bool(rpt::ReportPrinter *printer)> printHook;
};

// Information box with the program's name as title.
void inform(const QString &text, QWidget *parent = nullptr);
// Yes/No confirmation; true on Yes.
bool ask(const QString &text, QWidget *parent = nullptr);
QString openFileName(const QString &title, const QString &filter, QWidget *parent = nullptr);
QString saveFileName(const QStringList &filters, const QString &defaultSuffix, int *filterIndex,
                     QWidget *parent = nullptr);
bool printerSetup(rpt::Report *report, QWidget *parent = nullptr);
bool choosePrinter(int current, int *chosen, QWidget *parent = nullptr);
bool printPages(rpt::ReportPrinter *printer);

} // namespace reports
