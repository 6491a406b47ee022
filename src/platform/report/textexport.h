#pragma once
// Plain-text export of a prepared report: one text line per printed line. Texts on the same
// baseline are joined left to right, each at the column of its x position in a grid of fixed-width
// characters (measured from the left margin); a text cut to its box is written whole. Pages follow
// one another without a separator.

#include "platform/report/prepared.h"

#include <QString>
#include <QStringList>

namespace rpt {

struct TextExportOptions {
    double charWidth = 6.0;       // layout units per character column
    double lineTolerance = 4.0;   // baselines closer than this share a text line
};

QStringList exportLines(const PreparedReport &report, const TextExportOptions &options = {});
// Writes the lines in UTF-8, each ended by "\n". A failure gives a Spanish message.
bool exportTextFile(const PreparedReport &report, const QString &path, QString *error = nullptr,
                    const TextExportOptions &options = {});

} // namespace rpt
