/*
 * Turns each page's text elements into lines of plain text. For each page it collects one run per
 * non-blank text element, holding its baseline and starting x. The runs are sorted by baseline,
 * and runs whose baselines lie within lineTolerance of the first run of a group form one line.
 * Each line is then laid out left to right on a character grid. The lines of all pages are joined
 * and written through QSaveFile, so a failed write leaves any existing file as it was.
 */
#include "platform/report/textexport.h"
#include "platform/sys/spanish.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace rpt {

namespace {

struct Run {
    double baseline;
    double x;
    QString text;
};

void pageLines(const Page &page, const TextExportOptions &o, QStringList *out)
{
    std::vector<Run> runs;
    for (int n = 0; n < page.elements.size(); ++n) {
        const Element &e = page.elements[n];
        if (e.kind != Element::Text || e.text.trimmed().isEmpty())
            continue;
        double x = e.rect.left();
        // Alignment moves x to where the drawn text really starts: right-aligned text ends at the
        // box's right edge, and centered text sits in the middle, using the element's measured
        // advance.
        if (e.align & Qt::AlignRight)
            x = e.rect.right() - e.advance;
        else if (e.align & Qt::AlignHCenter)
            x = e.rect.left() + (e.rect.width() - e.advance) / 2;
        runs.push_back({e.baseline, qMax(0.0, x - page.margins.left()), page.wholeText(n)});
    }
    std::stable_sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.baseline < b.baseline; });
    size_t i = 0;
    while (i < runs.size()) {
        size_t j = i + 1;
        // The tolerance is measured against the group's first run, not the previous one, so
        // baselines that drift slowly still start new lines.
        while (j < runs.size() && runs[j].baseline - runs[i].baseline <= o.lineTolerance)
            ++j;
        std::stable_sort(runs.begin() + long(i), runs.begin() + long(j),
                         [](const Run &a, const Run &b) { return a.x < b.x; });
        QString line;
        for (size_t k = i; k < j; ++k) {
            // Example: x 63 with a charWidth of 6 rounds to column 11; if the line already reaches
            // column 11, the text moves one past the end of the line, so the two runs stay
            // separated by a space.
            int col = int(std::lround(runs[k].x / o.charWidth));
            if (!line.isEmpty() && col <= line.size())
                col = int(line.size()) + 1;
            if (col > line.size())
                line += QString(col - line.size(), QLatin1Char(' '));
            line += runs[k].text;
        }
        // Trailing spaces can come from the texts themselves; they are trimmed so that lines end
        // at their last visible character.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out->append(line);
        i = j;
    }
}

} // namespace

QStringList exportLines(const PreparedReport &report, const TextExportOptions &options)
{
    QStringList out;
    for (const Page &p : report.pages)
        pageLines(p, options, &out);
    return out;
}

bool exportTextFile(const PreparedReport &report, const QString &path, QString *error,
                    const TextExportOptions &options)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("No se pudo crear el fichero «%1»: %2").arg(path, sys::fileErrorText(f));
        return false;
    }
    QByteArray data;
    for (const QString &l : exportLines(report, options)) {
        data += l.toUtf8();
        data += '\n';
    }
    if (f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("No se pudo escribir el fichero «%1».").arg(path);
        return false;
    }
    return true;
}

} // namespace rpt
