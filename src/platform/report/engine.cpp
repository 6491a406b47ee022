#include "platform/report/engine.h"

#include "platform/report/mask.h"
#include "platform/report/source.h"

#include <QFontMetricsF>
#include <QHash>

#include <memory>
#include <unordered_map>

namespace rpt::detail {

namespace {

struct FontInfo {
    QFont font;
    QFontMetricsF fm;
    double ascent;
    double height;
    explicit FontInfo(const QFont &f, QPaintDevice *dev)
        : font(f), fm(f, dev), ascent(fm.ascent()), height(fm.height()) {}
};

// Font metrics in layout units: a 96 dpi device, measured once per font.
class FontCache {
public:
    FontCache() : dev_(1, 1, QImage::Format_RGB32)
    {
        dev_.setDotsPerMeterX(3780);
        dev_.setDotsPerMeterY(3780);
    }
    const FontInfo *get(const QFont &f)
    {
        const QString key = f.key();
        auto it = cache_.find(key);
        if (it == cache_.end())
            it = cache_.emplace(key, std::make_unique<FontInfo>(f, &dev_)).first;
        return it->second.get();
    }

private:
    QImage dev_;
    std::unordered_map<QString, std::unique_ptr<FontInfo>> cache_;
};

struct CompiledItem {
    const Item *item = nullptr;
    const TextItem *text = nullptr;
    std::unique_ptr<Expression> expr;
    const FontInfo *font = nullptr;
};

struct CompiledBand {
    const Band *band = nullptr;
    std::vector<CompiledItem> items;
    bool hasAggregates = false;

    void accumulate(const EvalContext &ctx)
    {
        for (auto &i : items)
            if (i.expr && i.expr->hasAggregates())
                i.expr->accumulate(ctx);
    }
    void reset()
    {
        for (auto &i : items)
            if (i.expr)
                i.expr->resetAggregates();
    }
    bool isEmpty() const { return !band || (band->height() <= 0 && band->items().empty()); }
};

QString cutToWidth(const QString &s, double width, const QFontMetricsF &fm, double *advance)
{
    double w = fm.horizontalAdvance(s);
    if (w <= width + 0.5) {
        *advance = w;
        return s;
    }
    int lo = 0, hi = int(s.size());
    while (lo < hi) {   // longest prefix that fits
        const int mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(s.left(mid)) <= width + 0.5)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QString r = s.left(lo);
    *advance = fm.horizontalAdvance(r);
    return r;
}

// A text wider than its box: the longest start that fits, ending in "…" so that the cut shows.
QString elideToWidth(const QString &s, double width, const QFontMetricsF &fm, double *advance)
{
    const double w = fm.horizontalAdvance(s);
    if (w <= width + 0.5) {
        *advance = w;
        return s;
    }
    const QString mark(QChar(0x2026));
    double adv = 0;
    QString r = cutToWidth(s, qMax(0.0, width - fm.horizontalAdvance(mark)), fm, &adv);
    while (!r.isEmpty() && r.back().isSpace())
        r.chop(1);
    r += mark;
    *advance = fm.horizontalAdvance(r);
    return r;
}

QStringList wrapText(const QString &s, double width, const QFontMetricsF &fm)
{
    QStringList lines;
    const QStringList paragraphs = s.split(QLatin1Char('\n'));
    for (QString para : paragraphs) {
        para.remove(QLatin1Char('\r'));
        const QStringList words = para.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString line;
        for (QString word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(candidate) <= width + 0.5) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            // A word wider than the column is broken where it reaches the edge.
            while (fm.horizontalAdvance(word) > width + 0.5 && word.size() > 1) {
                double adv;
                QString part = cutToWidth(word, width, fm, &adv);
                if (part.isEmpty())
                    part = word.left(1);
                lines << part;
                word = word.mid(part.size());
            }
            line = word;
        }
        lines << line;
    }
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class Engine {
public:
    Engine(const EngineInput &in, PreparedReport *out) : in_(in), out_(out) {}

    bool run(QString *error)
    {
        if (!compileAll(error))
            return false;
        out_->pages.clear();
        out_->title = in_.title;
        out_->orientation = in_.orientation;
        ctx_.reportTitle = in_.title;
        bottom_ = in_.paper.height() - in_.margins.bottom() - (pageFooter_.isEmpty() ? 0 : pageFooter_.band->height());

        DataSource *main = in_.sources.main;
        bool any = false;
        if (main) {
            main->first();
            any = !main->eof();
        }
        if (!any && !in_.printIfEmpty)
            return true;

        startPage();
        if (!title_.isEmpty())
            place(title_, false);
        if (!columnHeader_.isEmpty())
            place(columnHeader_, false);

        QVariantList prevRow;
        QStringList prevKeys;
        bool first = true;
        const int nFields = main ? int(main->fieldNames().size()) : 0;
        while (main && !main->eof()) {
            QStringList keys;
            for (auto &g : groups_)
                keys << groupKey(g.expr.get());
            int level = int(groups_.size());
            if (first) {
                level = 0;
            } else {
                for (int i = 0; i < keys.size(); ++i)
                    if (keys[i] != prevKeys[i]) {
                        level = i;
                        break;
                    }
            }
            if (!first && level < int(groups_.size()))
                closeGroups(level, prevRow);
            ctx_.mainRow = nullptr;
            for (int i = level; i < int(groups_.size()); ++i) {
                if (groups_[i].group->forceNewPage() && bodyOnPage_)
                    breakPage();
                if (!groups_[i].header.isEmpty())
                    place(groups_[i].header);
            }
            for (auto *b : aggregating_)
                b->accumulate(ctx_);
            if (!detail_.isEmpty())
                placeDetail();
            prevRow.clear();
            prevRow.reserve(nFields);
            for (int f = 0; f < nFields; ++f)
                prevRow << main->value(f);
            prevKeys = keys;
            first = false;
            main->next();
        }
        if (!first)
            closeGroups(0, prevRow);
        ctx_.mainRow = &prevRow;   // empty when there were no rows: fields read as NULL
        endColumns();
        if (!summary_.isEmpty())
            place(summary_);
        finishPage(in_.lastPageFooter);
        ctx_.mainRow = nullptr;
        return true;
    }

private:
    struct CompiledGroup {
        const Group *group;
        std::unique_ptr<Expression> expr;
        CompiledBand header, footer;
    };

    bool compileBand(const Band *band, CompiledBand *cb, QString *error)
    {
        cb->band = band;
        if (!band)
            return true;
        for (const auto &it : band->items()) {
            CompiledItem ci;
            ci.item = it.get();
            if (it->kind() == Item::Kind::Text) {
                ci.text = static_cast<const TextItem *>(it.get());
                ci.font = fonts_.get(ci.text->font().value_or(in_.font));
                if (ci.text->source() == TextItem::Source::Expression) {
                    ci.expr = std::make_unique<Expression>();
                    QString err;
                    if (!ci.expr->parse(ci.text->text(), &err) || !ci.expr->bind(in_.sources, &err)) {
                        *error = err + QStringLiteral(" (elemento «%1»)").arg(it->name());
                        return false;
                    }
                    cb->hasAggregates = cb->hasAggregates || ci.expr->hasAggregates();
                }
            }
            cb->items.push_back(std::move(ci));
        }
        if (cb->hasAggregates)
            aggregating_.push_back(cb);
        return true;
    }

    bool compileAll(QString *error)
    {
        groups_.clear();
        groups_.reserve(in_.groups.size());
        for (const Group *g : in_.groups) {
            CompiledGroup cg;
            cg.group = g;
            cg.expr = std::make_unique<Expression>();
            QString err;
            if (!cg.expr->parse(g->expression(), &err) || !cg.expr->bind(in_.sources, &err)) {
                *error = err + QStringLiteral(" (grupo)");
                return false;
            }
            groups_.push_back(std::move(cg));
        }
        for (auto &g : groups_)
            if (!compileBand(&g.group->header(), &g.header, error) || !compileBand(&g.group->footer(), &g.footer, error))
                return false;
        return compileBand(in_.pageHeader, &pageHeader_, error) && compileBand(in_.title_, &title_, error)
               && compileBand(in_.columnHeader, &columnHeader_, error) && compileBand(in_.detail, &detail_, error)
               && compileBand(in_.summary, &summary_, error) && compileBand(in_.pageFooter, &pageFooter_, error);
    }

    QString groupKey(const Expression *e)
    {
        const Value v = e->evaluate(ctx_);
        return QString::number(int(v.kind)) + QLatin1Char(':') + v.toText();
    }

    void closeGroups(int level, const QVariantList &lastRow)
    {
        ctx_.mainRow = &lastRow;
        for (int i = int(groups_.size()) - 1; i >= level; --i) {
            if (!groups_[i].footer.isEmpty())
                place(groups_[i].footer);
            groups_[i].header.reset();
            groups_[i].footer.reset();
        }
        ctx_.mainRow = nullptr;
    }

    // The text of an item; *whole is set when it is a number or a date, which is never cut.
    QString textOf(const CompiledItem &ci, bool *whole)
    {
        const TextItem *t = ci.text;
        *whole = false;
        switch (t->source()) {
        case TextItem::Source::Label:
            return t->text();
        case TextItem::Source::Expression: {
            const Value v = ci.expr->evaluate(ctx_);
            *whole = v.kind == Value::Number || v.kind == Value::Date;
            return applyMask(v, t->mask());
        }
        case TextItem::Source::SystemData:
            *whole = true;
            switch (t->system()) {
            case TextItem::System::Date:
                return t->text() + in_.date.toString(QStringLiteral("dd/MM/yyyy"));
            case TextItem::System::Time:
                return t->text() + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
            case TextItem::System::DateTime:
                return t->text() + in_.date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ')
                       + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
            case TextItem::System::PageNumber:
                return t->text() + QString::number(ctx_.pageNumber);
            case TextItem::System::ReportTitle:
                return t->text() + in_.title;
            }
        }
        return QString();
    }

    // Lays a band out with its top at y = 0; returns its height.
    double layout(const CompiledBand &cb, QVector<Element> *els)
    {
        double h = cb.band->height();
        const double width = in_.paper.width() - in_.margins.left() - in_.margins.right();
        for (const CompiledItem &ci : cb.items) {
            const Item *it = ci.item;
            if (!it->isVisible())
                continue;
            const QRectF r = it->geometry();
            if (ci.text) {
                const FontInfo *fi = ci.font;
                bool whole = false;
                const QString s = textOf(ci, &whole);
                if (s.isEmpty())
                    continue;
                Element e;
                e.kind = Element::Text;
                e.font = fi->font;
                e.color = ci.text->color();
                e.align = int(ci.text->alignment() & Qt::AlignHorizontal_Mask);
                if (ci.text->wordWrap()) {
                    const QStringList lines = wrapText(s, r.width(), fi->fm);
                    for (int i = 0; i < lines.size(); ++i) {
                        e.text = lines[i];
                        e.advance = fi->fm.horizontalAdvance(e.text);
                        e.rect = QRectF(r.x(), r.y() + i * fi->height, r.width(), fi->height);
                        e.baseline = e.rect.top() + fi->ascent;
                        els->append(e);
                    }
                    h = qMax(h, r.y() + lines.size() * fi->height);
                } else {
                    QString line = s;
                    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
                    if (ci.text->shrinkToFit())
                        fi = shrunk(fi, line, r.width());
                    e.font = fi->font;
                    double x = r.x(), w = r.width();
                    if (whole) {
                        // A number keeps every digit: it reaches out of its box on the side away
                        // from its alignment.
                        e.text = line;
                        e.advance = fi->fm.horizontalAdvance(line);
                        if (e.advance > w) {
                            if (e.align & Qt::AlignRight)
                                x = r.right() - e.advance;
                            else if (e.align & Qt::AlignHCenter)
                                x = r.center().x() - e.advance / 2;
                            w = e.advance;
                        }
                    } else {
                        e.text = elideToWidth(line, w, fi->fm, &e.advance);
                    }
                    double y = r.y();
                    const Qt::Alignment va = ci.text->alignment() & Qt::AlignVertical_Mask;
                    if (va & Qt::AlignVCenter)
                        y += (r.height() - fi->height) / 2;
                    else if (va & Qt::AlignBottom)
                        y += r.height() - fi->height;
                    e.rect = QRectF(x, y, w, fi->height);
                    e.baseline = y + fi->ascent;
                    els->append(e);
                }
            } else if (it->kind() == Item::Kind::Image) {
                const auto *im = static_cast<const ImageItem *>(it);
                if (im->image().isNull())
                    continue;
                Element e;
                e.kind = Element::Image;
                e.image = im->image();
                QRectF target = r;
                if (!im->stretch()) {
                    QSizeF sz = QSizeF(im->image().size()).scaled(r.size(), Qt::KeepAspectRatio);
                    target = QRectF(r.x() + (r.width() - sz.width()) / 2, r.y() + (r.height() - sz.height()) / 2,
                                    sz.width(), sz.height());
                }
                e.rect = target;
                els->append(e);
            } else {
                const auto *sh = static_cast<const ShapeItem *>(it);
                Element e;
                e.color = sh->color();
                e.penWidth = sh->penWidth();
                switch (sh->shape()) {
                case ShapeItem::Shape::HorizontalLine:
                    e.kind = Element::Line;
                    e.rect = QRectF(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
                    break;
                case ShapeItem::Shape::VerticalLine:
                    e.kind = Element::Line;
                    e.rect = QRectF(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
                    break;
                case ShapeItem::Shape::Rectangle:
                    e.kind = Element::Rect;
                    e.rect = r;
                    break;
                }
                els->append(e);
            }
        }
        if (cb.band->frameTop() || cb.band->frameBottom()) {
            Element e;
            e.kind = Element::Line;
            if (cb.band->frameTop()) {
                e.rect = QRectF(QPointF(0, 0), QPointF(width, 0));
                els->append(e);
            }
            if (cb.band->frameBottom()) {
                e.rect = QRectF(QPointF(0, h), QPointF(width, h));
                els->append(e);
            }
        }
        return h;
    }

    // The font of `fi` made smaller, half a point at a time down to 6 points, until `s` fits.
    const FontInfo *shrunk(const FontInfo *fi, const QString &s, double width)
    {
        QFont f = fi->font;
        double size = f.pointSizeF();
        while (fi->fm.horizontalAdvance(s) > width + 0.5 && size > 6) {
            size = qMax(6.0, size - 0.5);
            f.setPointSizeF(size);
            fi = fonts_.get(f);
        }
        return fi;
    }

    void put(const QVector<Element> &els, double top)
    {
        Page &page = out_->pages.last();
        const double dx = in_.margins.left();
        for (Element e : els) {
            e.rect.translate(dx, top);
            e.baseline += top;
            page.elements.append(std::move(e));
        }
    }

    // A detail of several columns: rows side by side, a new line when the last column is used.
    void placeDetail()
    {
        const int n = detail_.band->columns();
        if (n <= 1) {
            place(detail_);
            return;
        }
        const double colWidth = (in_.paper.width() - in_.margins.left() - in_.margins.right()) / n;
        QVector<Element> els;
        double h = layout(detail_, &els);
        if (column_ == 0 && y_ + h > bottom_ + 0.01 && bodyOnPage_) {
            breakPage();
            els.clear();
            h = layout(detail_, &els);
        }
        for (Element &e : els)
            e.rect.translate(column_ * colWidth, 0);
        put(els, y_);
        rowHeight_ = qMax(rowHeight_, h);
        bodyOnPage_ = true;
        if (++column_ == n)
            endColumns();
    }

    // Ends a line of detail columns left incomplete.
    void endColumns()
    {
        if (column_ > 0)
            y_ += rowHeight_;
        column_ = 0;
        rowHeight_ = 0;
    }

    void place(CompiledBand &cb, bool body = true)
    {
        endColumns();
        QVector<Element> els;
        double h = layout(cb, &els);
        if (y_ + h > bottom_ + 0.01 && bodyOnPage_) {
            breakPage();
            els.clear();
            h = layout(cb, &els);   // the page number may have changed
        }
        if (y_ + h > bottom_ + 0.01) {
            // Taller than a whole page: what lies below the printable area is dropped.
            QVector<Element> kept;
            for (const Element &e : els)
                if (y_ + e.rect.bottom() <= bottom_ + 0.01)
                    kept.append(e);
            els = kept;
            h = bottom_ - y_;
        }
        put(els, y_);
        y_ += h;
        bodyOnPage_ = bodyOnPage_ || body;
    }

    void startPage()
    {
        Page p;
        p.size = in_.paper;
        p.margins = in_.margins;
        out_->pages.append(p);
        ctx_.pageNumber = int(out_->pages.size());
        y_ = in_.margins.top();
        bodyOnPage_ = false;
        if (!pageHeader_.isEmpty() && (ctx_.pageNumber > 1 || in_.firstPageHeader)) {
            QVector<Element> els;
            const double h = layout(pageHeader_, &els);
            put(els, y_);
            y_ += h;
        }
    }

    void finishPage(bool footer)
    {
        if (footer && !pageFooter_.isEmpty()) {
            QVector<Element> els;
            const double h = layout(pageFooter_, &els);
            put(els, in_.paper.height() - in_.margins.bottom() - h);
        }
        pageHeader_.reset();
        pageFooter_.reset();
    }

    void breakPage()
    {
        column_ = 0;
        rowHeight_ = 0;
        finishPage(true);
        startPage();
        if (!columnHeader_.isEmpty()) {
            QVector<Element> els;
            const double h = layout(columnHeader_, &els);
            put(els, y_);
            y_ += h;
        }
    }

    const EngineInput &in_;
    PreparedReport *out_;
    FontCache fonts_;
    EvalContext ctx_;
    std::vector<CompiledGroup> groups_;
    CompiledBand pageHeader_, title_, columnHeader_, detail_, summary_, pageFooter_;
    std::vector<CompiledBand *> aggregating_;
    double y_ = 0, bottom_ = 0;
    bool bodyOnPage_ = false;
    int column_ = 0;            // next detail column on the current line
    double rowHeight_ = 0;      // tallest detail of that line
};

} // namespace

bool layoutReport(const EngineInput &in, PreparedReport *out, QString *error)
{
    PreparedReport result;
    Engine engine(in, &result);
    QString err;
    bool ok = false;
    try {
        ok = engine.run(&err);
    } catch (const DecimalOverflow &e) {
        err = QString::fromUtf8(e.what());
    }
    if (!ok) {
        if (error)
            *error = err;
        return false;
    }
    *out = std::move(result);
    return true;
}

} // namespace rpt::detail
