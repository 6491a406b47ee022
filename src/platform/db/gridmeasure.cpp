#include "platform/db/gridmeasure.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"

#include <numeric>
#include <string_view>
#include <unordered_map>

namespace db {

namespace {

// The sums of advances of one column's texts, row by row, each found the cheapest way the field
// allows: the stored text itself, or one sum for all the rows alike (by stored text, by the shape of
// a number, by a text the rows share), else the display text.
class ColumnTexts
{
public:
    explicit ColumnTexts(const Field *field)
        : field(field), stored_(field->showsStoredText()),
          pure_(field->kind() == FieldKind::Data && !field->hasGetText())
    {
    }

    qreal sum(const Dataset &ds, int r, Advances &advances, bool digitsAlike)
    {
        QByteArrayView stored;
        if (!pure_)
            return shared(ds.viewText(r, *field), advances);
        if (!ds.viewStoredText(r, *field, stored))
            return advances.of(ds.viewText(r, *field));
        if (stored_)
            return advances.ofUtf8(stored);
        if (digitsAlike && shaped_ && (shaped_ = field->displayShape(stored, shape_)))
            return byShape(ds, r, advances);
        return byStored(ds, r, stored, advances);
    }

    const Field *const field;

private:
    static constexpr int kDistinct = 1024;

    // Looking sums up is given up on a column whose values are mostly distinct (amounts, names).
    bool worthLooking() const { return asked_ < kDistinct || found_ >= asked_ / 2; }

    qreal shared(const QString &text, Advances &advances)
    {
        if (!worthLooking())
            return advances.of(text);
        ++asked_;
        const auto it = byShared_.find(text.constData());
        if (it != byShared_.end() && it->second.first.size() == text.size()) {
            ++found_;
            return it->second.second;
        }
        const qreal sum = advances.of(text);
        // Only a text held elsewhere too (a calculated value of rows alike) is kept, with its sum.
        if (byShared_.size() < size_t(kDistinct) && !text.isEmpty() && !text.isDetached())
            byShared_[text.constData()] = {text, sum};
        return sum;
    }

    qreal byShape(const Dataset &ds, int r, Advances &advances)
    {
        const auto it = byShape_.find(shape_);
        if (it != byShape_.end())
            return it->second;
        const qreal sum = advances.of(ds.viewText(r, *field));
        if (byShape_.size() < size_t(kDistinct))
            byShape_.emplace(shape_, sum);
        return sum;
    }

    // The stored texts live as long as the rows read: a pass does not outlive them. A null value and
    // an empty text (which no such type stores) both show nothing.
    qreal byStored(const Dataset &ds, int r, QByteArrayView stored, Advances &advances)
    {
        if (!worthLooking())
            return advances.of(ds.viewText(r, *field));
        ++asked_;
        const std::string_view key(stored.data(), size_t(stored.size()));
        const auto it = byStored_.find(key);
        if (it != byStored_.end()) {
            ++found_;
            return it->second;
        }
        const qreal sum = advances.of(ds.viewText(r, *field));
        if (byStored_.size() < size_t(kDistinct))
            byStored_.emplace(key, sum);
        return sum;
    }

    bool stored_;        // the display text is the stored text
    bool pure_;          // the display text follows from the stored text alone
    bool shaped_ = true;
    QByteArray shape_;   // the last row's shape (its room serves the next row)
    int asked_ = 0, found_ = 0;
    std::unordered_map<std::string_view, qreal> byStored_;
    std::unordered_map<QByteArray, qreal> byShape_;
    std::unordered_map<const QChar *, std::pair<QString, qreal>> byShared_;
};

} // namespace

void findWidest(const Dataset &ds, int rows, std::vector<ColumnWidest> &cols, Advances &advances, qreal cap)
{
    std::vector<ColumnTexts> texts;
    texts.reserve(cols.size());
    for (const ColumnWidest &c : cols)
        texts.emplace_back(c.field);
    const bool digitsAlike = advances.digitsAlike();
    std::vector<int> order = ds.viewRowsAsHeld();
    if (int(order.size()) != rows) {
        order.resize(size_t(rows));
        std::iota(order.begin(), order.end(), 0);
    }
    int open = int(cols.size());
    for (size_t i = 0; i < order.size() && open > 0; ++i)
        for (size_t k = 0; k < cols.size(); ++k) {
            const int r = order[i];
            ColumnWidest &fit = cols[k];
            if (fit.widest >= cap)
                continue;
            qreal tw;
            try {
                tw = texts[k].sum(ds, r, advances, digitsAlike);
            } catch (...) {
                continue;
            }
            if (tw > fit.widest || (tw == fit.widest && r < fit.row)) {
                if (fit.widest < cap && tw >= cap)
                    --open;
                fit.widest = tw;
                fit.row = r;
            }
        }
}

} // namespace db
