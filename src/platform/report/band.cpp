/*
 * Builds a band's items. Each add call takes ownership of a new item, names and places it, and
 * returns it for further setup; item() finds one by name.
 */
#include "platform/report/band.h"

namespace rpt {

template <class T> T *Band::add(T *item, const QString &name, const QRectF &rect)
{
    item->setName(name);
    item->setGeometry(rect);
    // The band owns the item from here, and the returned pointer stays valid while the band lives.
    items_.emplace_back(item);
    return item;
}

TextItem *Band::addLabel(const QString &name, const QString &text, const QRectF &rect)
{
    return add(TextItem::label(text), name, rect);
}

TextItem *Band::addField(const QString &name, const QString &field, const QRectF &rect, const QString &mask)
{
    // A field reference is stored as an expression item, the same as in addExpression.
    return add(TextItem::expression(field, mask), name, rect);
}

TextItem *Band::addExpression(const QString &name, const QString &expr, const QRectF &rect, const QString &mask)
{
    return add(TextItem::expression(expr, mask), name, rect);
}

TextItem *Band::addSystemData(const QString &name, TextItem::System what, const QRectF &rect, const QString &prefix)
{
    return add(TextItem::systemData(what, prefix), name, rect);
}

ImageItem *Band::addImage(const QString &name, const QRectF &rect, const QImage &image)
{
    auto *i = add(new ImageItem, name, rect);
    i->setImage(image);
    return i;
}

ShapeItem *Band::addShape(const QString &name, ShapeItem::Shape shape, const QRectF &rect)
{
    auto *s = add(new ShapeItem, name, rect);
    s->setShape(shape);
    return s;
}

Item *Band::item(const QString &name) const
{
    // Names match ignoring case. With duplicate names the first one added wins; when none matches,
    // nullptr is returned.
    for (const auto &i : items_)
        if (i->name().compare(name, Qt::CaseInsensitive) == 0)
            return i.get();
    return nullptr;
}

} // namespace rpt
