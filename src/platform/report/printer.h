#pragma once
// The page store behind a preview: the prepared pages with their title, status and printer choice,
// and the hand-off to a preview window.

#include "platform/report/prepared.h"
#include "platform/sys/scopedvalue.h"

#include <QObject>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace rpt {

class Report;

class ReportPrinter : public QObject {
    Q_OBJECT
public:
    enum class Status { Ready, Busy, Finished };

    explicit ReportPrinter(Report *report = nullptr, QObject *parent = nullptr);

    QString title() const { return pages_.title; }
    void setTitle(const QString &t) { pages_.title = t; }
    int pageCount() const { return pages_.pageCount(); }
    Status status() const { return status_; }
    const PreparedReport &pages() const { return pages_; }
    void setPages(const PreparedReport &pages);

    // The report that made the pages; none after detachReport() or load().
    Report *report() const { return report_; }
    void detachReport() { report_ = nullptr; }

    // Index in the system's printer list; -1 is the default printer.
    int printerIndex() const { return printerIndex_; }
    void setPrinterIndex(int i) { printerIndex_ = i; }
    QString printerName() const;

    // Prints on `printer` (its page range and copies), or on the printer of the printer index.
    bool print(QPrinter *printer = nullptr);
    bool save(const QString &path, QString *error = nullptr) const;
    // Loading detaches the report; a file that cannot be read changes nothing.
    bool load(const QString &path, QString *error = nullptr);
    bool exportText(const QString &path, QString *error = nullptr) const;

    // Set by the engine while it lays pages out.
    void setStatus(Status s);

signals:
    void pageAvailable(int pageNumber);
    void statusChanged();

private:
    PreparedReport pages_;
    Report *report_;
    Status status_ = Status::Ready;
    int printerIndex_ = -1;
};

// Makes and shows the program's preview window for the pages; the window frees itself when closed.
using PreviewFactory = std::function<QWidget *(ReportPrinter *)>;

// While it lives, the previews asked for without a window of their own (Report::preview: list
// printouts and the windows outside the report catalogue) show in the window `factory` makes; the
// former one comes back afterwards. The program holds one for its run, a test one for its body;
// with none, a small built-in viewer shows the pages.
class ScopedPreview : sys::ScopedValue<PreviewFactory> {
public:
    explicit ScopedPreview(PreviewFactory factory);
};

// The window of the innermost ScopedPreview; empty without one.
PreviewFactory scopedPreview();

// Shows the pages in the window `window` makes (none: the built-in viewer) and returns once it is
// closed or the program exits.
void showPreview(ReportPrinter *printer, const PreviewFactory &window, QWidget *parent = nullptr);

// Shows a non-modal window and returns once it is closed or destroyed, or the program exits (the
// waits nested in one another all end then); other windows stay usable. The window is freed before
// this returns.
void waitUntilClosed(QWidget *window);

} // namespace rpt
