#pragma once
// A preview window for report launches in tests: it hands the pages to `seen` and closes at once,
// so that the launch waiting for it returns.

#include "platform/report/printer.h"

#include <QTimer>
#include <QWidget>

#include <functional>

namespace testdb {

inline rpt::PreviewFactory closingPreview(std::function<void(const rpt::PreparedReport &)> seen)
{
    return [seen = std::move(seen)](rpt::ReportPrinter *printer) -> QWidget * {
        seen(printer->pages());
        auto *w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QTimer::singleShot(0, w, &QWidget::close);
        return w;
    };
}

} // namespace testdb
