/*
 * Holds the building blocks the fixed reports share. QuerySet binds named datasets to a report as
 * data sources and reopens them with the main one last, and OfficeSources feeds the office header
 * as two one-row sources. Free helpers place labels, fields, signature blocks and the end mark,
 * each growing its band to fit. Table collects columns and spans, fits them to the printable line
 * in build(), then lays out header and detail items; totals() adds the summary row, and shared
 * shrink groups tie a column's items together. catalogPage sets the common page, and runScript
 * runs work-table statements, each with only its own parameters.
 */
#include "reports/reportkit.h"

#include "platform/db/connection.h"
#include "reports/reportbase.h"

#include <cmath>

namespace reports {

namespace {

QFont arial(double points, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

int &itemCounter()
{
    // A single counter shared by all reports in the process, so auto names run QRItem1, QRItem2
    // and so on, and are never reused.
    static int n = 0;
    return n;
}

QString autoName()
{
    return QStringLiteral("QRItem%1").arg(++itemCounter());
}

} // namespace

// --- QuerySet ------------------------------------------------------------------------------

void QuerySet::add(const QString &name, db::Dataset *query, bool main)
{
    query->setObjectName(name);
    query->setReadOnly(true);
    // The source lives in the entry through a unique_ptr, so the pointer given to the report stays
    // valid while the set lives.
    auto src = std::make_unique<rpt::DatasetSource>(*query, name);
    if (main)
        report_.setMainSource(name, src.get());
    else
        report_.addSource(name, src.get());
    entries_.push_back({name, query, std::move(src), main});
}

db::Dataset *QuerySet::find(const QString &name) const
{
    // Linear search; with duplicate names the first one added wins.
    for (const Entry &e : entries_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.query;
    return nullptr;
}

void setParamOf(db::Dataset *query, const QString &name, const QVariant &value)
{
    if (!query)
        return;
    // Matching ignores case, but the value is set under the query's own spelling of the parameter.
    // A null query is ignored.
    for (const QString &p : query->paramNames())
        if (p.compare(name, Qt::CaseInsensitive) == 0)
            query->setParam(p, value);
}

void setEveryParam(db::Dataset &query, const QVariant &value)
{
    // Gives every parameter of the query the same value, whatever its name.
    for (const QString &p : query.paramNames())
        query.setParam(p, value);
}

void QuerySet::setParam(const QString &name, const QVariant &value)
{
    for (const Entry &e : entries_)
        setParamOf(e.query, name, value);
}

void QuerySet::reopen()
{
    // All queries close before any opens; the non-main ones then open first, so their data is in
    // place when the main one, the detail's driver, opens.
    for (const Entry &e : entries_)
        e.query->close();
    for (const Entry &e : entries_)
        if (!e.main)
            e.query->open();
    for (const Entry &e : entries_)
        if (e.main)
            e.query->open();
}

// --- OfficeSources -------------------------------------------------------------------------

OfficeSources::OfficeSources(rpt::Report &report)
    : ofic_({QStringLiteral("Empresa"), QStringLiteral("UEB"), QStringLiteral("IdUEB"), QStringLiteral("Municipio"),
             QStringLiteral("IdOficina")}),
      mes_({QStringLiteral("MesAno")})
{
    report.addSource(QStringLiteral("Ofic"), &ofic_);
    report.addSource(QStringLiteral("MaxIdMesAno"), &mes_);
}

void OfficeSources::set(const ReportHeader &h)
{
    ofic_.clear();
    // The row values follow the column order given in the constructor (Empresa, UEB, IdUEB,
    // Municipio, IdOficina), not the field order of ReportHeader.
    ofic_.addRow({h.empresa, h.ueb, h.idUeb, h.municipio, h.idOficina});
    mes_.clear();
    mes_.addRow({h.mesAno});
}

// --- items ---------------------------------------------------------------------------------

namespace {

// A label or field just added at `rect`: the band grows to hold it, the text sits at the top.
rpt::TextItem *placed(rpt::Band &band, rpt::TextItem *t, const QRectF &rect, Qt::Alignment align, bool bold)
{
    // For a rect at y 22 with height 17 the band becomes at least 41 high; bands only grow here,
    // never shrink.
    band.setHeight(qMax(band.height(), rect.bottom() + 2));
    t->setAlignment(align | Qt::AlignTop);
    t->setShrinkToFit(true);
    if (bold)
        t->setFont(arial(10, true));
    return t;
}

} // namespace

rpt::TextItem *label(rpt::Band &band, const QString &text, const QRectF &rect, Qt::Alignment align, bool bold)
{
    return placed(band, band.addLabel(autoName(), text, rect), rect, align, bold);
}

rpt::TextItem *field(rpt::Band &band, const QString &expr, const QRectF &rect, const QString &mask,
                     Qt::Alignment align, bool bold)
{
    return placed(band, band.addExpression(autoName(), expr, rect, mask), rect, align, bold);
}

rpt::TextItem *today(rpt::Band &band, const QRectF &rect)
{
    // Unlike label() and field(), the date keeps the engine's default alignment and shrinking and
    // only grows the band.
    band.setHeight(qMax(band.height(), rect.bottom() + 2));
    return band.addSystemData(autoName(), rpt::TextItem::System::Date, rect);
}

rpt::TextItem *companyLine(rpt::Band &band, double x, double y, double right)
{
    const QString company = QStringLiteral("Empresa de Acueductos y Alcantarillado:");
    // The label is exactly as wide as its Arial 10 text plus 2. The field takes the rest up to
    // `right`, after a 4-unit gap, and is returned.
    const double w = std::ceil(rpt::textAdvance(arial(10), company)) + 2;
    label(band, company, QRectF(x, y, w, 17));
    return field(band, QStringLiteral("Ofic.Empresa"), QRectF(x + w + 4, y, right - x - w - 4, 17));
}

double pairs(rpt::Band &band, double x, double y, const std::vector<Pair> &items)
{
    for (const Pair &p : items) {
        if (!p.label.isEmpty()) {
            const double w = std::ceil(rpt::textAdvance(arial(10), p.label)) + 2;
            label(band, p.label, QRectF(x, y, w, 17));
            // Gaps are 2 after a label and 10 after a field. A 40-wide label at x 0 puts a
            // 100-wide field at 42 and returns 152. An empty label or expression leaves no gap.
            x += w + 2;
        }
        if (!p.expr.isEmpty()) {
            field(band, p.expr, QRectF(x, y, p.width, 17));
            x += p.width + 10;
        }
    }
    return x;
}

void amountColumns(Table &t, double width, double totalWidth)
{
    t.col("Imp Acu", "ImporteAcu", width).sum("Sum(ImporteAcu)").amount();
    t.col("Imp Alc", "ImporteAlc", width).sum("Sum(ImporteAlc)").amount();
    t.col("Imp Total", "Total", totalWidth).sum("Sum(Total)").amount();
}

void signedTable(TfrmQR &r, Table &t, const QString &totalsLabel, bool named)
{
    t.build(r.QRep, r.ColumnHeaderBand1, r.DetailBand1);
    // The signatures start 24 units below the bottom of the totals line placed at y 4.
    const double y = t.totals(r.SummaryBand1, 4, totalsLabel) + 24;
    if (named)
        signaturesNamed(r.SummaryBand1, y);
    else
        signatures(r.SummaryBand1, y);
}

double signatures(rpt::Band &band, double y)
{
    label(band, QStringLiteral("Entrega:_________________________________"), QRectF(0, y, 320, 17));
    label(band, QStringLiteral("Recibe:_________________________________"), QRectF(380, y, 320, 17));
    label(band, QStringLiteral("Fecha:__________________________"), QRectF(0, y + 30, 320, 17));
    // The date line sits 30 below the first line and is 17 high, hence the block's bottom at y +
    // 47.
    return y + 47;
}

double signaturesNamed(rpt::Band &band, double y, int underscores)
{
    const QString line(underscores, QLatin1Char('_'));
    label(band, QStringLiteral("Entrega:"), QRectF(0, y, 60, 17));
    label(band, line, QRectF(62, y, 290, 17));
    label(band, QStringLiteral("Recibe:"), QRectF(380, y, 60, 17));
    label(band, line, QRectF(442, y, 290, 17));
    label(band, QStringLiteral("Nombre y firma"), QRectF(62, y + 18, 290, 17), Qt::AlignHCenter);
    label(band, QStringLiteral("Nombre y firma"), QRectF(442, y + 18, 290, 17), Qt::AlignHCenter);
    label(band, QStringLiteral("Fecha: _______________________"), QRectF(0, y + 44, 320, 17));
    // Returns the bottom of the date line at y + 44.
    return y + 61;
}

rpt::TextItem *addEndMark(rpt::Band &band)
{
    rpt::TextItem *q = band.addLabel(QStringLiteral("qrlcp"), QStringLiteral("qrlcp"), QRectF(0, 2, 40, 14));
    q->setFont(arial(8));
    // White text keeps the mark off the printed page while it still reaches the text export.
    q->setColor(Qt::white);
    return q;
}

void placeEndMark(rpt::Band &band, rpt::TextItem *qrlcp)
{
    double bottom = 0;
    // Measures every other item in the band. With no other items the mark goes to y 2.
    for (const auto &item : band.items())
        if (item.get() != qrlcp)
            bottom = qMax(bottom, item->geometry().bottom());
    QRectF r = qrlcp->geometry();
    r.moveTop(bottom + 2);
    qrlcp->setGeometry(r);
    band.setHeight(qMax(band.height(), r.bottom() + 2));
}

// --- Table ---------------------------------------------------------------------------------

Table::Column &Table::col(const QString &head, const QString &field, double width)
{
    Column c;
    c.head = head;
    c.field = field;
    c.width = width;
    // Each column starts after the previous one plus the gap between the pair, and the first
    // starts at x_. fitToLine() recomputes these positions later.
    c.x = cols_.empty() ? x_ : cols_.back().x + cols_.back().width + gap(cols_.back(), c);
    cols_.push_back(c);
    return cols_.back();
}

void Table::span(const QString &text, int first, int last)
{
    spans_.push_back({text, first, last});
}

void Table::fitToLine()
{
    const QFont bold = arial(points_, true);
    double gaps = 0;
    for (size_t i = 1; i < cols_.size(); ++i)
        gaps += gap(cols_[i - 1], cols_[i]);
    double sum = 0, growing = 0;
    for (Column &c : cols_) {
        // No column stays narrower than any of its header texts in bold plus 1.
        for (const QString &title : {c.top, c.head, c.under})
            c.width = qMax(c.width, std::ceil(rpt::textAdvance(bold, title)) + 1);
        sum += c.width;
        if (c.grow)
            growing += c.width;
    }
    const double room = line_ - x_ - gaps;
    if (sum > room) {
        // The growing columns give up width first, down to half of theirs; then all of them.
        const double fromGrowing = qMin(sum - room, growing / 2);
        for (Column &c : cols_)
            if (c.grow)
                c.width -= fromGrowing * c.width / growing;
        sum -= fromGrowing;
        if (sum > room)
            for (Column &c : cols_)
                c.width *= room / sum;
    } else if (growing > 0) {
        // Spare room goes to the growing columns in proportion to their widths. With none, the
        // table stays narrower than the line.
        for (Column &c : cols_)
            if (c.grow)
                c.width += (room - sum) * c.width / growing;
    }
    double x = x_;
    // Positions are rebuilt from x_ because the widths have changed.
    for (size_t i = 0; i < cols_.size(); ++i) {
        if (i > 0)
            x += cols_[i - 1].width + gap(cols_[i - 1], cols_[i]);
        cols_[i].x = x;
    }
}

void Table::build(rpt::Report &report, rpt::Band &header, rpt::Band &detail, double y0)
{
    // Counts tables across all reports, so each shrink group name ("Tabla<n>.<i>" for columns,
    // "Tabla<n>.s<i>" for spans) is unique.
    static int tables = 0;
    const int table = ++tables;
    // The width comes from the page, so orientation must be set before build; setLandscape() has
    // to come first.
    line_ = report.page().printableWidth();
    fitToLine();
    const QFont bold = arial(points_, true);
    // At 10 points one header line is 17.5 units high.
    const double lineH = points_ * 1.75;
    // Header lines: the spans and the columns' top texts (two lines when a span needs them), the
    // titles, and the texts under them.
    int topLines = 0;
    for (const Column &c : cols_)
        if (!c.top.isEmpty())
            topLines = 1;
    for (const Span &s : spans_) {
        // Span indexes are column indexes and must already exist when build runs.
        const double w = cols_[size_t(s.last)].x + cols_[size_t(s.last)].width - cols_[size_t(s.first)].x;
        topLines = qMax(topLines, rpt::textAdvance(bold, s.text) > w ? 2 : 1);
    }
    const double y1 = y0 + 2;
    // y2 is the row of the column titles, below the span and top-text lines; the under-texts go
    // one line lower.
    const double y2 = y1 + topLines * lineH;
    bool under = false;
    auto align = [](const Column &c) { return c.left ? Qt::AlignLeft : Qt::AlignRight; };
    rpt::ColumnRow row;
    for (size_t i = 0; i < spans_.size(); ++i) {
        const Span &s = spans_[i];
        const double x = cols_[size_t(s.first)].x;
        const double r = cols_[size_t(s.last)].x + cols_[size_t(s.last)].width;
        const bool wraps = rpt::textAdvance(bold, s.text) > r - x;
        // A span too long for its columns takes both top lines.
        rpt::TextItem *l = label(header, s.text, QRectF(x, wraps ? y1 : y2 - lineH, r - x, lineH), Qt::AlignHCenter);
        l->setFont(bold);
        l->setWordWrap(wraps);
        const QString group = QStringLiteral("Tabla%1.s%2").arg(table).arg(i);
        l->setShrinkGroup(group);
        row.spans.push_back({group, s.first, s.last});
    }
    bool grows = false;
    for (size_t i = 0; i < cols_.size(); ++i) {
        Column &c = cols_[i];
        c.group = QStringLiteral("Tabla%1.%2").arg(table).arg(i);
        row.columns.push_back({c.group, c.grow});
        grows = grows || c.grow;
        auto add = [&](rpt::TextItem *item, const QFont &font) {
            item->setFont(font);
            // A column's top, title, under-text and detail field share one shrink group; totals()
            // adds the column's total to it.
            item->setShrinkGroup(c.group);
        };
        if (!c.top.isEmpty())
            add(label(header, c.top, QRectF(c.x, y2 - lineH, c.width, lineH), align(c)), bold);
        if (!c.head.isEmpty())
            add(label(header, c.head, QRectF(c.x, y2, c.width, lineH), align(c)), bold);
        if (!c.under.isEmpty()) {
            add(label(header, c.under, QRectF(c.x, y2 + lineH, c.width, lineH), align(c)), bold);
            under = true;
        }
        if (!c.field.isEmpty())
            add(field(detail, c.field, QRectF(c.x, 1, c.width, lineH), c.mask, align(c)), arial(points_));
    }
    // Height covers the title line, the under-text line when any column has one, and 3 units of
    // padding.
    header.setHeight(qMax(header.height(), y2 + (under ? 2 : 1) * lineH + 3));
    detail.setHeight(qMax(detail.height(), lineH + 2));
    // The column row is registered only when at least one column grows.
    if (grows)
        report.addColumnRow(row);
}

double Table::totals(rpt::Band &band, double y, const QString &totalsLabel)
{
    const double lineH = points_ * 1.75;
    double labelRight = line_;
    for (const Column &c : cols_)
        if (!c.total.isEmpty()) {
            // The totals label ends 4 units before the first column that has a total, or spans the
            // whole line when none has one.
            labelRight = c.x - 4;
            break;
        }
    if (!totalsLabel.isEmpty()) {
        // The label is never narrower than 8 units per character, even if that overlaps the first
        // total.
        rpt::TextItem *l = label(band, totalsLabel, QRectF(0, y, qMax(labelRight, totalsLabel.size() * 8.0), lineH),
                                 Qt::AlignLeft, true);
        l->setFont(arial(points_, true));
        l->setShrinkToFit(false);   // on the baseline of its totals
    }
    for (const Column &c : cols_)
        if (!c.total.isEmpty()) {
            rpt::TextItem *t = field(band, c.total, QRectF(c.x, y, c.width, lineH), c.totalMask,
                                     c.left ? Qt::AlignLeft : Qt::AlignRight);
            t->setFont(arial(points_, true));
            t->setShrinkGroup(c.group);
        }
    band.setHeight(qMax(band.height(), y + lineH + 2));
    // Returns the bottom of the totals line, where signedTable() measures its signature gap from.
    return y + lineH;
}

void catalogPage(rpt::Report &r)
{
    r.page().size = QPageSize(QPageSize::Letter);
    r.page().orientation = QPageLayout::Portrait;
    r.page().marginsMm = QMarginsF(10, 10, 10, 10);
    r.setFont(arial(10));
    r.setPrintFirstPageHeader(true);
    r.setPrintLastPageFooter(true);
    r.setPrintIfEmpty(true);
}

// --- work tables ---------------------------------------------------------------------------

void runScript(db::Connection &conn, const QStringList &statements, const db::Params &params)
{
    for (const QString &s : statements) {
        db::Params own;
        // Each statement gets only the parameters it names, matched without regard to case and
        // keyed by the statement's spelling. Statements run one after another in list order.
        for (const QString &p : db::sql::paramNames(s))
            for (auto it = params.begin(); it != params.end(); ++it)
                if (it.key().compare(p, Qt::CaseInsensitive) == 0)
                    own.insert(p, it.value());
        conn.exec(s, own);
    }
}

} // namespace reports
