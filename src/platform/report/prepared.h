#pragma once
// A prepared report: its pages as lists of drawn elements, ready to show, print, save or export.
// Coordinates are layout units (1/96 inch) from the paper's top-left corner.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

class QPainter;
class QPrinter;

namespace rpt {

struct Element {
    enum Kind : quint8 { Text, Line, Rect, Image };
    Kind kind = Text;
    qint32 item = -1;   // Text: the item that printed it, in PreparedReport::items (not kept in files)
    QRectF rect;        // Text: one printed line; Line: from top-left to bottom-right
    QString text;
    QFont font;
    QColor color = Qt::black;
    int align = Qt::AlignLeft;   // horizontal alignment of the text inside rect
    double baseline = 0;         // Text: y of the baseline
    double advance = 0;          // Text: width of the text
    double penWidth = 1;
    QImage image;
};

struct Page {
    QSizeF size;           // paper size in layout units, as oriented
    QMarginsF margins;
    QVector<Element> elements;
    // The texts cut to their box, by element: the whole value, which the text export prints.
    QHash<int, QString> whole;

    QString wholeText(int element) const { return whole.value(element, elements[element].text); }
};

class PreparedReport {
public:
    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QVector<Page> pages;
    QStringList items;   // names of the text items, by Element::item (not kept in files)

    int pageCount() const { return int(pages.size()); }
    bool isEmpty() const { return pages.isEmpty(); }
    // Name of the item that printed `e`; empty when not known (a loaded report).
    QString itemName(const Element &e) const { return items.value(e.item); }

    // Draws page `index` (0-based) at the painter's origin, `scale` device pixels per layout unit.
    void render(int index, QPainter *painter, double scale) const;
    // The page as an image at `scale` device pixels per layout unit, on white.
    QImage pageImage(int index, double scale = 1.0) const;

    // Prints pages from..to (1-based, 0 = all) on the printer, `copies` times.
    bool print(QPrinter *printer, int fromPage = 0, int toPage = 0, int copies = 1, QString *error = nullptr) const;

    // Prepared-report file (.QRP). A failure leaves the file or this report as they were and
    // gives a Spanish message.
    bool save(const QString &path, QString *error = nullptr) const;
    bool load(const QString &path, QString *error = nullptr);
};

} // namespace rpt
