#pragma once
// A band: a horizontal strip of the page printed at its place in the report, holding items.

#include "platform/report/items.h"

#include <QString>

#include <memory>
#include <vector>

namespace rpt {

enum class BandType { PageHeader, Title, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

class Band {
public:
    explicit Band(BandType type) : type_(type) {}
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    BandType type() const { return type_; }
    double height() const { return height_; }
    void setHeight(double h) { height_ = h; }
    // Rules drawn across the band at its top and bottom.
    bool frameTop() const { return frameTop_; }
    bool frameBottom() const { return frameBottom_; }
    void setFrame(bool top, bool bottom) { frameTop_ = top; frameBottom_ = bottom; }
    // A detail band of several columns prints its rows across the page, left to right, each
    // column a equal part of the printable width; other bands start below the last row.
    int columns() const { return columns_; }
    void setColumns(int n) { columns_ = n < 1 ? 1 : n; }

    TextItem *addLabel(const QString &name, const QString &text, const QRectF &rect);
    // A field reference ("Field" or "DataSet.Field") shown through a mask.
    TextItem *addField(const QString &name, const QString &field, const QRectF &rect, const QString &mask = {});
    TextItem *addExpression(const QString &name, const QString &expr, const QRectF &rect, const QString &mask = {});
    TextItem *addSystemData(const QString &name, TextItem::System what, const QRectF &rect,
                            const QString &prefix = {});
    ImageItem *addImage(const QString &name, const QRectF &rect, const QImage &image = {});
    ShapeItem *addShape(const QString &name, ShapeItem::Shape shape, const QRectF &rect);

    const std::vector<std::unique_ptr<Item>> &items() const { return items_; }
    Item *item(const QString &name) const;

private:
    template <class T> T *add(T *item, const QString &name, const QRectF &rect);

    BandType type_;
    double height_ = 20;
    bool frameTop_ = false, frameBottom_ = false;
    int columns_ = 1;
    std::vector<std::unique_ptr<Item>> items_;
};

// Table columns side by side. A column is the text items of one shrink group, all at the same x and
// width (its titles, its field, its totals); a span is the items of its own group over columns
// first to last. At each layout the growing columns share the width the line leaves them after
// the other columns and the gaps, by the width of their widest texts: each gets what it needs and a
// share of what is left in proportion to its width as laid out, or, when the line is too short for
// all of them, a part in proportion to its need. The others keep their widths. Two columns keep at
// least the width of a character "0" of their fonts between them. A span stands centred over the
// texts of its columns (the widest of each, where its alignment puts it); a word-wrapped one takes
// its columns' whole width.
struct ColumnRow {
    struct Column {
        QString group;
        bool grow = false;
    };
    struct Span {
        QString group;
        int first = 0, last = 0;
    };
    std::vector<Column> columns;
    std::vector<Span> spans;
};

// A group breaks on the value of an expression: its header prints before the first row of each
// value, its footer after the last one, with the footer's SUM and COUNT over that group's rows.
class Group {
public:
    explicit Group(const QString &expression)
        : expr_(expression), header_(BandType::GroupHeader), footer_(BandType::GroupFooter)
    {
        header_.setHeight(0);
        footer_.setHeight(0);
    }

    QString expression() const { return expr_; }
    Band &header() { return header_; }
    Band &footer() { return footer_; }
    const Band &header() const { return header_; }
    const Band &footer() const { return footer_; }
    // Each group after the first starts on a new page.
    bool forceNewPage() const { return newPage_; }
    void setForceNewPage(bool b) { newPage_ = b; }

private:
    QString expr_;
    Band header_, footer_;
    bool newPage_ = false;
};

} // namespace rpt
