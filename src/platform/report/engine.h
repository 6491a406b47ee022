#pragma once
// Internal: lays a report's bands out over its rows into pages.

#include "platform/report/band.h"
#include "platform/report/expression.h"
#include "platform/report/prepared.h"

#include <QDate>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>

#include <vector>

namespace rpt::detail {

struct EngineInput {
    QSizeF paper;          // layout units, as oriented
    QMarginsF margins;     // layout units
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QFont font;
    QString title;
    QDate date;
    bool firstPageHeader = true, lastPageFooter = true, printIfEmpty = true;
    Sources sources;
    const Band *pageHeader = nullptr, *title_ = nullptr, *columnHeader = nullptr, *detail = nullptr,
               *summary = nullptr, *pageFooter = nullptr;
    std::vector<const Group *> groups;
    const std::vector<ColumnRow> *columnRows = nullptr;
};

// `passes`: how many times the rows were walked.
bool layoutReport(const EngineInput &in, PreparedReport *out, QString *error, int *passes = nullptr);

} // namespace rpt::detail
