#pragma once
// What a band holds: texts (labels, data fields, expressions, system data), images and shapes.
// Geometry is in layout units of 1/96 inch, relative to the band's top-left corner.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

namespace rpt {

constexpr double kUnitsPerInch = 96.0;
inline constexpr double mm(double v) { return v * kUnitsPerInch / 25.4; }

// The device the engine measures texts on: 96 dots per inch, one dot per layout unit.
QPaintDevice *layoutDevice();
// Width of `text` in `font`, in layout units, as the engine measures it.
double textAdvance(const QFont &font, const QString &text);

class Item {
public:
    enum class Kind { Text, Image, Shape };
    virtual ~Item() = default;
    virtual Kind kind() const = 0;

    QString name() const { return name_; }
    void setName(const QString &n) { name_ = n; }
    QRectF geometry() const { return rect_; }
    void setGeometry(const QRectF &r) { rect_ = r; }
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }

private:
    QString name_;
    QRectF rect_;
    bool visible_ = true;
};

class TextItem : public Item {
public:
    enum class Source { Label, Expression, SystemData };
    enum class System { Date, Time, DateTime, PageNumber, ReportTitle };

    Kind kind() const override { return Kind::Text; }

    Source source() const { return source_; }
    // Label: the text shown. Expression (data fields too): the expression. System data: a prefix.
    QString text() const { return text_; }
    void setText(const QString &t) { text_ = t; }
    QString mask() const { return mask_; }
    void setMask(const QString &m) { mask_ = m; }
    System system() const { return system_; }

    // Without a font of its own the item uses the report's font.
    std::optional<QFont> font() const { return font_; }
    void setFont(const QFont &f) { font_ = f; }
    Qt::Alignment alignment() const { return align_; }
    void setAlignment(Qt::Alignment a) { align_ = a; }
    QColor color() const { return color_; }
    void setColor(const QColor &c) { color_ = c; }
    // A word-wrapped item holds its first line in its box and grows its band by a line for each
    // further one.
    bool wordWrap() const { return wrap_; }
    void setWordWrap(bool w) { wrap_ = w; }
    // A text wider than its item prints in a smaller size (down to 6 points) instead of being cut.
    // The item keeps one size on every page and row: the size its widest text needs. Items of one
    // shrink group (the header, rows and total of a table column) share that size.
    bool shrinkToFit() const { return shrink_; }
    void setShrinkToFit(bool s) { shrink_ = s; }
    QString shrinkGroup() const { return group_; }
    void setShrinkGroup(const QString &g) { group_ = g; }

    static TextItem *label(const QString &text);
    static TextItem *expression(const QString &expr, const QString &mask);
    static TextItem *systemData(System s, const QString &prefix);

private:
    Source source_ = Source::Label;
    System system_ = System::Date;
    QString text_, mask_, group_;
    std::optional<QFont> font_;
    Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignTop;
    QColor color_ = Qt::black;
    bool wrap_ = false;
    bool shrink_ = false;
};

class ImageItem : public Item {
public:
    Kind kind() const override { return Kind::Image; }
    QImage image() const { return image_; }
    void setImage(const QImage &i) { image_ = i; }
    // Stretch fills the rectangle; otherwise the picture keeps its proportions, centred.
    bool stretch() const { return stretch_; }
    void setStretch(bool s) { stretch_ = s; }

private:
    QImage image_;
    bool stretch_ = false;
};

class ShapeItem : public Item {
public:
    enum class Shape { HorizontalLine, VerticalLine, Rectangle };
    Kind kind() const override { return Kind::Shape; }
    Shape shape() const { return shape_; }
    void setShape(Shape s) { shape_ = s; }
    double penWidth() const { return pen_; }
    void setPenWidth(double w) { pen_ = w; }
    QColor color() const { return color_; }
    void setColor(const QColor &c) { color_ = c; }

private:
    Shape shape_ = Shape::HorizontalLine;
    double pen_ = 1;
    QColor color_ = Qt::black;
};

} // namespace rpt
