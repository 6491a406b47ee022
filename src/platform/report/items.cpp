/*
 * Supplies the shared measuring device and text width the engine lays text out with, and the three
 * factories that each build a new TextItem for one source kind.
 */
#include "platform/report/items.h"

#include <QFontMetricsF>

namespace rpt {

QPaintDevice *layoutDevice()
{
    // Built once, on first use; 3780 dots per metre rounds to 96 dots per inch, so one dot is one
    // layout unit.
    static QImage device = [] {
        QImage d(1, 1, QImage::Format_RGB32);
        d.setDotsPerMeterX(3780);
        d.setDotsPerMeterY(3780);
        return d;
    }();
    return &device;
}

double textAdvance(const QFont &font, const QString &text)
{
    return QFontMetricsF(font, layoutDevice()).horizontalAdvance(text);
}

TextItem *TextItem::label(const QString &text)
{
    auto *t = new TextItem;
    t->source_ = Source::Label;
    t->text_ = text;
    return t;
}

TextItem *TextItem::expression(const QString &expr, const QString &mask)
{
    auto *t = new TextItem;
    t->source_ = Source::Expression;
    t->text_ = expr;
    t->mask_ = mask;
    return t;
}

TextItem *TextItem::systemData(System s, const QString &prefix)
{
    auto *t = new TextItem;
    t->source_ = Source::SystemData;
    t->system_ = s;
    t->text_ = prefix;
    return t;
}

} // namespace rpt
