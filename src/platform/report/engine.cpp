#include "platform/report/engine.h"

#include "platform/report/mask.h"
#include "platform/report/source.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSet>

#include <algorithm>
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

// Font metrics in layout units, measured once per font.
class FontCache {
public:
    const FontInfo *get(const QFont &f)
    {
        const QString key = f.key();
        auto it = cache_.find(key);
        if (it == cache_.end())
            it = cache_.emplace(key, std::make_unique<FontInfo>(f, layoutDevice())).first;
        return it->second.get();
    }

private:
    std::unordered_map<QString, std::unique_ptr<FontInfo>> cache_;
};

struct CompiledItem {
    const Item *item = nullptr;
    const TextItem *text = nullptr;
    std::unique_ptr<Expression> expr;
    const FontInfo *font = nullptr;
    QString shrinkKey;   // the items that share one size: the item's shrink group, else the item
    int index = -1;      // text items: the item's number in PreparedReport::items
    bool fittable = false;   // of a group of a column row: its place is known once the rows are laid out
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
// `w` is the width of `s`.
QString elideToWidth(const QString &s, double width, const QFontMetricsF &fm, double w, double *advance)
{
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
    Engine(const EngineInput &in, PreparedReport *out) : in_(in), out_(out)
    {
        forEachText([&](const TextItem *t) {
            itemIndex_.insert(t, int(out_->items.size()));
            out_->items << t->name();
        });
        info_.resize(size_t(out_->items.size()));
        if (in_.columnRows)
            for (const ColumnRow &row : *in_.columnRows) {
                for (const ColumnRow::Column &c : row.columns)
                    fittable_.insert(c.group);
                for (const ColumnRow::Span &s : row.spans)
                    fittable_.insert(s.group);
            }
    }

    // One walk over the rows. The texts whose size or place depends on all of them (a shrinking
    // text takes the size its group's widest text needs; a fitted column's place comes from the
    // widest text of each column) are laid out in their own size and box and set at the end, when
    // those widths are known: band heights and page breaks do not depend on them. A word-wrapped
    // text of a fitted column that breaks into another number of lines at its column's width would
    // change the heights: then the rows are walked once more with the columns in place.
    bool run(QString *error)
    {
        passes_ = 1;
        if (!pass(error))
            return false;
        if (in_.columnRows)
            for (const ColumnRow &row : *in_.columnRows)
                fitColumns(row);
        placed_ = true;
        if (!rewrap()) {
            ++passes_;
            wraps_.clear();
            if (!pass(error))
                return false;
        }
        finish();
        return true;
    }

    int passes() const { return passes_; }

private:
    // A word-wrapped text of a fitted column as laid out: its lines are elements first..first+count-1.
    struct WrapNote {
        int page = 0, first = 0, count = 0, item = -1;
        QString text;
    };

    bool pass(QString *error)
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

    struct CompiledGroup {
        const Group *group;
        std::unique_ptr<Expression> expr;
        CompiledBand header, footer;
    };

    bool compileBand(const Band *band, CompiledBand *cb, QString *error)
    {
        cb->band = band;
        cb->items.clear();
        cb->hasAggregates = false;
        if (!band)
            return true;
        for (const auto &it : band->items()) {
            CompiledItem ci;
            ci.item = it.get();
            if (it->kind() == Item::Kind::Text) {
                ci.text = static_cast<const TextItem *>(it.get());
                ci.font = fonts_.get(ci.text->font().value_or(in_.font));
                ci.index = itemIndex_.value(ci.text, -1);
                ci.fittable = !ci.text->shrinkGroup().isEmpty() && fittable_.contains(ci.text->shrinkGroup());
                if (ci.text->shrinkToFit())
                    ci.shrinkKey = ci.text->shrinkGroup().isEmpty()
                                       ? QStringLiteral("#%1").arg(quintptr(it.get()))
                                       : ci.text->shrinkGroup();
                if (ci.index >= 0)
                    info_[size_t(ci.index)] = {ci.text, ci.font, ci.shrinkKey, !ci.text->wordWrap()};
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
        aggregating_.clear();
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
        // Numbers in full: values apart beyond the printed digits are different groups.
        const QString text = v.kind == Value::Number && v.exact ? v.dec.toString() : v.toText();
        return QString::number(int(v.kind)) + QLatin1Char(':') + text;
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

    // Every text item of the report.
    template <class F> void forEachText(F f) const
    {
        auto band = [&](const Band *b) {
            if (b)
                for (const auto &it : b->items())
                    if (it->kind() == Item::Kind::Text)
                        f(static_cast<const TextItem *>(it.get()));
        };
        for (const Band *b : {in_.pageHeader, in_.title_, in_.columnHeader, in_.detail, in_.summary, in_.pageFooter})
            band(b);
        for (const Group *g : in_.groups) {
            band(&g->header());
            band(&g->footer());
        }
    }

    QRectF rectOf(const Item *it) const
    {
        const auto f = fitted_.constFind(it);
        return f == fitted_.constEnd() ? it->geometry() : *f;
    }

    // New places of the columns of `row` from the widths their texts needed (see ColumnRow).
    void fitColumns(const ColumnRow &row)
    {
        const size_t n = row.columns.size();
        std::vector<QRectF> box(n);
        std::vector<bool> found(n, false);
        std::vector<Qt::Alignment> align(n);
        std::vector<double> letter(n, 0);   // widest character "0" of the column's fonts
        forEachText([&](const TextItem *t) {
            for (size_t i = 0; i < n; ++i)
                if (t->shrinkGroup() == row.columns[i].group) {
                    if (!found[i]) {
                        box[i] = t->geometry();
                        align[i] = t->alignment() & Qt::AlignHorizontal_Mask;
                        found[i] = true;
                    }
                    letter[i] = qMax(letter[i], fonts_.get(t->font().value_or(in_.font))->fm.horizontalAdvance(
                                                    QLatin1Char('0')));
                }
        });
        if (n == 0 || std::find(found.begin(), found.end(), false) != found.end())
            return;
        // Columns apart by at least a character of either one's font, so that they read as columns.
        std::vector<double> gaps(n, 0);
        for (size_t i = 1; i < n; ++i)
            gaps[i] = qMax(box[i].left() - box[i - 1].right(), qMax(letter[i - 1], letter[i]));
        // What each column's texts need; the other columns take that much or their own width.
        std::vector<double> needs(n), widths(n);
        double room = in_.paper.width() - in_.margins.left() - in_.margins.right() - box[0].left();
        double laid = 0, need = 0, spare = 0;
        for (size_t i = 0; i < n; ++i) {
            room -= gaps[i];
            needs[i] = naturals_.value(row.columns[i].group, 0) + 1;
            if (row.columns[i].grow) {
                laid += box[i].width();
                need += needs[i];
            } else {
                widths[i] = qMax(box[i].width(), needs[i]);
                room -= widths[i];
                spare += widths[i] - needs[i];
            }
        }
        if (laid <= 0)
            return;
        if (need > room && spare > 0) {
            // Short of width: the other columns give up what their texts leave free.
            const double take = qMin(spare, need - room);
            for (size_t i = 0; i < n; ++i)
                if (!row.columns[i].grow)
                    widths[i] -= take * (widths[i] - needs[i]) / spare;
            room += take;
        }
        if (room <= 0)
            return;
        for (size_t i = 0; i < n; ++i)
            if (row.columns[i].grow)
                widths[i] = need <= room ? needs[i] + (room - need) * box[i].width() / laid : room * needs[i] / need;
        std::vector<QRectF> placed(n);
        double x = box[0].left();
        for (size_t i = 0; i < n; ++i) {
            x += gaps[i];
            placed[i] = QRectF(x, 0, widths[i], 0);
            x += widths[i];
        }
        // The texts of column i, as wide as its widest one, where its alignment puts them.
        auto texts = [&](size_t i) {
            const double w = qMin(widths[i], needs[i]);
            const QRectF &p = placed[i];
            if (align[i] & Qt::AlignRight)
                return std::make_pair(p.right() - w, p.right());
            if (align[i] & Qt::AlignHCenter)
                return std::make_pair(p.center().x() - w / 2, p.center().x() + w / 2);
            return std::make_pair(p.left(), p.left() + w);
        };
        forEachText([&](const TextItem *t) {
            const QString g = t->shrinkGroup();
            if (g.isEmpty())
                return;
            QRectF r = t->geometry();
            for (size_t i = 0; i < n; ++i)
                if (g == row.columns[i].group) {
                    r.moveLeft(placed[i].left());
                    r.setWidth(placed[i].width());
                    fitted_.insert(t, r);
                }
            for (const ColumnRow::Span &sp : row.spans)
                if (g == sp.group && sp.first >= 0 && sp.last < int(n) && sp.first <= sp.last) {
                    // Over its columns' texts, centred on them; as wide as its own text when that
                    // is wider, within its columns.
                    const double left = placed[size_t(sp.first)].left(), right = placed[size_t(sp.last)].right();
                    const double from = texts(size_t(sp.first)).first, to = texts(size_t(sp.last)).second;
                    const auto own = naturals_.constFind(g);
                    if (t->wordWrap() || own == naturals_.constEnd() || from >= to) {
                        r.moveLeft(left);
                        r.setWidth(right - left);
                    } else {
                        const double w = qMin(right - left, qMax(to - from, *own + 1));
                        r.moveLeft(qBound(left, (from + to - w) / 2, right - w));
                        r.setWidth(w);
                    }
                    fitted_.insert(t, r);
                }
        });
    }

    // Lays a band out with its top at y = 0; returns its height. A deferred text is put down as its
    // whole line in its own font, with its box to be set at the end (see finish()); a wrapped text
    // of a fitted column is noted in `wraps` while the columns are not yet in place.
    double layout(const CompiledBand &cb, QVector<Element> *els, std::vector<WrapNote> *wraps)
    {
        double h = cb.band->height();
        const double width = in_.paper.width() - in_.margins.left() - in_.margins.right();
        for (const CompiledItem &ci : cb.items) {
            const Item *it = ci.item;
            if (!it->isVisible())
                continue;
            const QRectF r = rectOf(it);
            if (ci.text) {
                const FontInfo *fi = ci.font;
                bool whole = false;
                const QString s = textOf(ci, &whole);
                if (s.isEmpty())
                    continue;
                Element e;
                e.kind = Element::Text;
                e.item = ci.index;
                e.font = fi->font;
                e.color = ci.text->color();
                e.align = int(ci.text->alignment() & Qt::AlignHorizontal_Mask);
                if (ci.text->wordWrap()) {
                    const QStringList lines = wrapText(s, r.width(), fi->fm);
                    if (ci.fittable && !placed_)
                        wraps->push_back({0, int(els->size()), int(lines.size()), ci.index, s});
                    for (int i = 0; i < lines.size(); ++i) {
                        e.text = lines[i];
                        e.advance = fi->fm.horizontalAdvance(e.text);
                        e.rect = QRectF(r.x(), r.y() + i * fi->height, r.width(), fi->height);
                        e.baseline = e.rect.top() + fi->ascent;
                        els->append(e);
                    }
                    // Each line beyond the first makes the item taller by a line.
                    h = qMax(h, r.y() + qMax(r.height(), fi->height) + (lines.size() - 1) * fi->height);
                } else {
                    QString line = s;
                    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
                    const double advance = fi->fm.horizontalAdvance(line);
                    if (ci.fittable && !placed_) {
                        double &widest = naturals_[ci.text->shrinkGroup()];
                        widest = qMax(widest, advance);
                    }
                    // Its whole line in its own size for now; its rect runs from the band's top-left
                    // down to its line's bottom (put() moves it with the band; see finish()).
                    e.text = line;
                    e.advance = advance;
                    if (whole)
                        e.align |= kWhole;
                    e.rect = QRectF(0, 0, 0, lineTop(ci, fi, r) + fi->height);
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

    // The top of a single line of `fi` in box `r` of an item whose own font is `own`.
    static double lineTop(Qt::Alignment align, const FontInfo *own, const FontInfo *fi, const QRectF &r)
    {
        const Qt::Alignment va = align & Qt::AlignVertical_Mask;
        double y = r.y();
        if (va & Qt::AlignVCenter)
            y += (r.height() - fi->height) / 2;
        else if (va & Qt::AlignBottom)
            y += r.height() - fi->height;
        else
            y += own->ascent - fi->ascent;   // a smaller size on the line of its own
        return y;
    }
    static double lineTop(const CompiledItem &ci, const FontInfo *fi, const QRectF &r)
    {
        return lineTop(ci.text->alignment(), ci.font, fi, r);
    }

    // A number or date keeps every digit: it reaches out of its box on the side away from its
    // alignment.
    static void wholeLine(double advance, int align, const QRectF &r, double *x, double *w, double *out)
    {
        *out = advance;
        if (advance > *w) {
            if (align & Qt::AlignRight)
                *x = r.right() - advance;
            else if (align & Qt::AlignHCenter)
                *x = r.center().x() - advance / 2;
            *w = advance;
        }
    }

    // The font of `fi` made smaller, half a point at a time down to 6 points, until `s` fits;
    // `advance` is the width of `s` in `fi`.
    const FontInfo *shrunk(const FontInfo *fi, const QString &s, double width, double advance)
    {
        QFont f = fi->font;
        double size = f.pointSizeF();
        while (advance > width + 0.5 && size > 6) {
            size = qMax(6.0, size - 0.5);
            f.setPointSizeF(size);
            fi = fonts_.get(f);
            advance = fi->fm.horizontalAdvance(s);
        }
        return fi;
    }

    // Sets the wrapped texts of fitted columns at their columns' widths. False when one of them
    // breaks into another number of lines there (the bands' heights would change).
    bool rewrap()
    {
        if (wrapsLost_)
            return false;
        std::vector<QStringList> wrapped(wraps_.size());   // none: laid out in its own box
        for (size_t k = 0; k < wraps_.size(); ++k) {
            const WrapNote &n = wraps_[k];
            const ItemInfo &inf = info_[size_t(n.item)];
            const QRectF r = rectOf(inf.text);
            if (r == inf.text->geometry())
                continue;
            wrapped[k] = wrapText(n.text, r.width(), inf.font->fm);
            if (wrapped[k].size() != n.count)
                return false;
        }
        for (size_t k = 0; k < wraps_.size(); ++k) {
            const WrapNote &n = wraps_[k];
            const QStringList &lines = wrapped[k];
            const ItemInfo &inf = info_[size_t(n.item)];
            // Its column moved it left and changed its width; its lines keep their tops.
            const QRectF r = rectOf(inf.text);
            const double moved = r.x() - inf.text->geometry().x();
            QVector<Element> &els = out_->pages[n.page].elements;
            for (int i = 0; i < lines.size(); ++i) {
                Element &e = els[n.first + i];
                e.text = lines[i];
                e.advance = inf.font->fm.horizontalAdvance(e.text);
                e.rect.translate(moved, 0);
                e.rect.setWidth(r.width());
            }
        }
        wraps_.clear();
        return true;
    }

    // Sets the deferred texts: each shrinking item (or group of items) takes the size its widest
    // text needs in its box, then every deferred text its font, box and cut.
    void finish()
    {
        std::vector<QRectF> boxes(info_.size());
        for (size_t i = 0; i < info_.size(); ++i)
            if (info_[i].text)
                boxes[i] = rectOf(info_[i].text);
        QHash<QString, double> need;
        for (const Page &page : out_->pages)
            for (const Element &e : page.elements) {
                if (e.kind != Element::Text || e.item < 0 || !info_[size_t(e.item)].deferred)
                    continue;
                const ItemInfo &inf = info_[size_t(e.item)];
                if (inf.shrinkKey.isEmpty())
                    continue;
                const double width = boxes[size_t(e.item)].width();
                const double size = e.advance <= width + 0.5
                                        ? inf.font->font.pointSizeF()
                                        : shrunk(inf.font, e.text, width, e.advance)->font.pointSizeF();
                auto it = need.find(inf.shrinkKey);
                if (it == need.end())
                    need.insert(inf.shrinkKey, size);
                else if (size < *it)
                    *it = size;
            }
        for (Page &page : out_->pages) {
            for (int i = 0; i < page.elements.size(); ++i) {
                Element &e = page.elements[i];
                if (e.kind != Element::Text || e.item < 0 || !info_[size_t(e.item)].deferred)
                    continue;
                const ItemInfo &inf = info_[size_t(e.item)];
                const QRectF &r = boxes[size_t(e.item)];
                const bool whole = e.align & kWhole;
                e.align &= ~kWhole;
                const QPointF origin = e.rect.topLeft();
                const FontInfo *fi = inf.font;
                double advance = e.advance;
                if (!inf.shrinkKey.isEmpty()) {
                    const auto it = need.constFind(inf.shrinkKey);
                    if (it != need.constEnd() && *it < fi->font.pointSizeF()) {
                        QFont f = fi->font;
                        f.setPointSizeF(*it);
                        fi = fonts_.get(f);
                        advance = fi->fm.horizontalAdvance(e.text);
                    }
                    const FontInfo *smaller = shrunk(fi, e.text, r.width(), advance);
                    if (smaller != fi) {
                        fi = smaller;
                        advance = fi->fm.horizontalAdvance(e.text);
                    }
                }
                e.font = fi->font;
                double x = r.x(), w = r.width();
                if (whole) {
                    wholeLine(advance, e.align, r, &x, &w, &e.advance);
                } else {
                    const QString line = e.text;
                    e.text = elideToWidth(line, w, fi->fm, advance, &e.advance);
                    if (e.text != line)
                        page.whole.insert(i, line);
                }
                const double y = lineTop(inf.text->alignment(), inf.font, fi, r);
                e.rect = QRectF(x, y, w, fi->height);
                e.baseline = y + fi->ascent;
                e.rect.translate(origin);
                e.baseline += origin.y();
            }
        }
    }

    // Puts a band's elements on the current page with its top at `top`, moved right by `shift`
    // (a detail column).
    void put(const QVector<Element> &els, const std::vector<WrapNote> &wraps, double top, double shift = 0)
    {
        Page &page = out_->pages.last();
        const int at = int(out_->pages.size()) - 1;
        const int base = int(page.elements.size());
        const double dx = in_.margins.left();
        for (Element e : els) {
            e.rect.translate(shift, 0);
            e.rect.translate(dx, top);
            e.baseline += top;
            page.elements.append(std::move(e));
        }
        for (WrapNote n : wraps) {
            n.page = at;
            n.first += base;
            wraps_.push_back(std::move(n));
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
        std::vector<WrapNote> wraps;
        double h = layout(detail_, &els, &wraps);
        if (column_ == 0 && y_ + h > bottom_ + 0.01 && bodyOnPage_) {
            breakPage();
            els.clear();
            wraps.clear();
            h = layout(detail_, &els, &wraps);
        }
        put(els, wraps, y_, column_ * colWidth);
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
        std::vector<WrapNote> wraps;
        double h = layout(cb, &els, &wraps);
        if (y_ + h > bottom_ + 0.01 && bodyOnPage_) {
            breakPage();
            els.clear();
            wraps.clear();
            h = layout(cb, &els, &wraps);   // the page number may have changed
        }
        if (y_ + h > bottom_ + 0.01) {
            // Taller than a whole page: what lies below the printable area is dropped.
            QVector<Element> kept;
            for (const Element &e : els)
                if (y_ + e.rect.bottom() <= bottom_ + 0.01)
                    kept.append(e);
            if (kept.size() != els.size() && !wraps.empty()) {
                wrapsLost_ = true;   // laid out again with the columns in place
                wraps.clear();
            }
            els = kept;
            h = bottom_ - y_;
        }
        put(els, wraps, y_);
        y_ += h;
        bodyOnPage_ = bodyOnPage_ || body;
    }

    // A band of the page's frame (header, footer, column header) at `top`; returns its height.
    double frameBand(const CompiledBand &cb, double top, bool fromBottom = false)
    {
        QVector<Element> els;
        std::vector<WrapNote> wraps;
        const double h = layout(cb, &els, &wraps);
        put(els, wraps, fromBottom ? top - h : top);
        return h;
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
        if (!pageHeader_.isEmpty() && (ctx_.pageNumber > 1 || in_.firstPageHeader))
            y_ += frameBand(pageHeader_, y_);
    }

    void finishPage(bool footer)
    {
        if (footer && !pageFooter_.isEmpty())
            frameBand(pageFooter_, in_.paper.height() - in_.margins.bottom(), true);
        pageHeader_.reset();
        pageFooter_.reset();
    }

    void breakPage()
    {
        column_ = 0;
        rowHeight_ = 0;
        finishPage(true);
        startPage();
        if (!columnHeader_.isEmpty())
            y_ += frameBand(columnHeader_, y_);
    }

    // What the end of the layout needs of each text item, by its number.
    struct ItemInfo {
        const TextItem *text = nullptr;
        const FontInfo *font = nullptr;
        QString shrinkKey;
        bool deferred = false;   // a single line: its size, box and cut are set at the end (finish())
    };
    // Marks a deferred number or date (never cut) in its element's alignment until finish().
    static constexpr int kWhole = 0x40000000;

    const EngineInput &in_;
    PreparedReport *out_;
    FontCache fonts_;
    EvalContext ctx_;
    std::vector<CompiledGroup> groups_;
    CompiledBand pageHeader_, title_, columnHeader_, detail_, summary_, pageFooter_;
    std::vector<CompiledBand *> aggregating_;
    QHash<const Item *, int> itemIndex_;   // number of each text item
    std::vector<ItemInfo> info_;
    QSet<QString> fittable_;               // shrink groups of the column rows
    QHash<QString, double> naturals_;      // widest text of each of them at its items' own sizes
    QHash<const Item *, QRectF> fitted_;   // places of the items of fitted columns
    bool placed_ = false;                  // the fitted columns are in place
    std::vector<WrapNote> wraps_;
    bool wrapsLost_ = false;               // a wrapped text was dropped with a band taller than a page
    int passes_ = 0;
    double y_ = 0, bottom_ = 0;
    bool bodyOnPage_ = false;
    int column_ = 0;            // next detail column on the current line
    double rowHeight_ = 0;      // tallest detail of that line
};

} // namespace

bool layoutReport(const EngineInput &in, PreparedReport *out, QString *error, int *passes)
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
    if (passes)
        *passes = engine.passes();
    if (!ok) {
        if (error)
            *error = err;
        return false;
    }
    *out = std::move(result);
    return true;
}

} // namespace rpt::detail
