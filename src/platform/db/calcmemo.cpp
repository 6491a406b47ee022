#include "platform/db/calcmemo.h"

namespace db {

void CalcMemo::remember(const Reads &reads, const QVector<QVariant> &values)
{
    if (size_ >= kSize)
        return;
    // The path of the values read, from the first field the calculation asked for.
    if (!root_)
        root_ = std::make_unique<Node>();
    Node *at = root_.get();
    for (const auto &[field, value] : reads) {
        if (at->done || (at->reads && at->reads != field))
            return;   // another path for the same values: not a calculation of the row alone
        at->reads = field;
        auto &child = at->next[value];
        if (!child)
            child = std::make_unique<Node>();
        at = child.get();
    }
    if (at->reads || at->done)
        return;
    at->done = true;
    at->values = values;
    ++size_;
}

void CalcMemo::clear()
{
    root_.reset();
    size_ = 0;
}

} // namespace db
