#pragma once
// Calculated values by the values their calculation read: rows whose fields read hold the same
// values get the same results, calculated once (a few readers' names over thousands of rows).

#include <QHash>
#include <QVariant>
#include <QVector>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace db {

class Field;

class CalcMemo
{
public:
    // The fields a calculation read, with their values, in the order it asked for them.
    using Reads = std::vector<std::pair<const Field *, QVariant>>;

    // The values calculated for a row whose fields hold the values a calculation read, `value`
    // giving the row's value of a field; none when not calculated yet.
    template <typename Value>
    const QVector<QVariant> *find(Value &&value) const
    {
        const Node *node = root_.get();
        while (node && !node->done && node->reads) {
            const auto next = node->next.find(value(*node->reads));
            node = next == node->next.end() ? nullptr : next->second.get();
        }
        return node && node->done ? &node->values : nullptr;
    }
    // Keeps `values`, calculated from what `reads` holds (up to a bound).
    void remember(const Reads &reads, const QVector<QVariant> &values);
    void clear();

private:
    struct Key {
        // Values of one type and text are one key; whole numbers and texts are hashed without a copy.
        size_t operator()(const QVariant &v) const
        {
            if (v.isNull())
                return 0;
            switch (v.typeId()) {
            case QMetaType::Int:
                return qHash(*static_cast<const int *>(v.constData()));
            case QMetaType::LongLong:
                return qHash(*static_cast<const qlonglong *>(v.constData()));
            case QMetaType::QString:
                return qHash(*static_cast<const QString *>(v.constData()));
            default:
                return qHash(v.toString());
            }
        }
        bool operator()(const QVariant &a, const QVariant &b) const
        {
            if (a.isNull() || b.isNull())
                return a.isNull() && b.isNull();
            if (a.typeId() != b.typeId())
                return false;
            switch (a.typeId()) {
            case QMetaType::Int:
                return *static_cast<const int *>(a.constData()) == *static_cast<const int *>(b.constData());
            case QMetaType::QString:
                return *static_cast<const QString *>(a.constData()) == *static_cast<const QString *>(b.constData());
            default:
                return a == b;
            }
        }
    };
    // A node asks for one field of the row and goes on by its value; a node that asks for none
    // holds the values calculated.
    struct Node {
        const Field *reads = nullptr;
        bool done = false;
        QVector<QVariant> values;
        std::unordered_map<QVariant, std::unique_ptr<Node>, Key, Key> next;
    };
    std::unique_ptr<Node> root_;
    int size_ = 0;
    static constexpr int kSize = 4096;
};

} // namespace db
