/*
 * Draws prepared pages and stores them in files. render draws one page's elements through a
 * painter scaled from layout units; pageImage and print both go through it. save writes a
 * signature, the format version, the payload length and its SHA-256, then the compressed payload.
 * load checks each of these before decoding, and replaces the report only when everything was read
 * without error.
 */
#include "platform/report/prepared.h"

#include "platform/report/items.h"
#include "platform/sys/spanish.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QtMath>

#include <cstring>

namespace rpt {

namespace {

const char kMagic[8] = {'T', 'K', 'Q', 'R', 'P', '\r', '\n', '\x1a'};
// Older files carry no whole text per element; load reads that field only from version 2 on.
constexpr quint16 kVersion = 2;   // 2: the whole text of a cut one

QFont deviceFont(const QFont &f, QPaintDevice *dev)
{
    QFont out = f;
    // Layout sizes assume 96 dpi, but a font's points turn into pixels at the device's dpi, so
    // scaling by 96/dpi leaves only the painter's scale. At 600 dpi (scale 6.25), 12 pt becomes
    // 1.92 pt, which is 16 pixels, and 100 after scaling: 12 pt at 600 dpi. Pixel-sized fonts have
    // no point size and are left unchanged.
    if (f.pointSizeF() > 0) {
        const int dpi = dev ? dev->logicalDpiY() : 96;
        out.setPointSizeF(f.pointSizeF() * kUnitsPerInch / (dpi > 0 ? dpi : 96));
    }
    return out;
}

} // namespace

void PreparedReport::render(int index, QPainter *p, double scale) const
{
    // An index outside the pages draws nothing; save and restore keep the scale and render hints
    // from leaking into the caller's painter.
    if (index < 0 || index >= pages.size())
        return;
    const Page &page = pages[index];
    p->save();
    p->scale(scale, scale);
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    QHash<QString, QFont> fonts;
    for (const Element &e : page.elements) {
        switch (e.kind) {
        case Element::Text: {
            const QString key = e.font.key();
            auto it = fonts.find(key);
            if (it == fonts.end())
                it = fonts.insert(key, deviceFont(e.font, p->device()));
            p->setFont(it.value());
            p->setPen(e.color);
            // Each text element is a single line; only its horizontal alignment is kept, and it
            // may overflow its rect.
            p->drawText(e.rect, (e.align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextDontClip
                                    | Qt::TextSingleLine, e.text);
            break;
        }
        case Element::Line:
            p->setPen(QPen(e.color, e.penWidth));
            p->drawLine(e.rect.topLeft(), e.rect.bottomRight());
            break;
        case Element::Rect:
            p->setPen(QPen(e.color, e.penWidth));
            p->setBrush(Qt::NoBrush);
            p->drawRect(e.rect);
            break;
        case Element::Image:
            p->drawImage(e.rect, e.image);
            break;
        }
    }
    p->restore();
}

QImage PreparedReport::pageImage(int index, double scale) const
{
    if (index < 0 || index >= pages.size())
        return {};
    const QSizeF sz = pages[index].size * scale;
    // The size is rounded up to whole pixels and the image is filled with white before drawing.
    // Its metrics give 96 dpi, so deviceFont leaves the fonts as they are.
    QImage img(qCeil(sz.width()), qCeil(sz.height()), QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    QPainter p(&img);
    render(index, &p, scale);
    return img;
}

bool PreparedReport::print(QPrinter *printer, int fromPage, int toPage, int copies, QString *error) const
{
    if (!printer || pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("No hay páginas que imprimir.");
        return false;
    }
    // Bounds are clamped to the page count: with 5 pages, 3..9 prints pages 3 to 5, and 7..0
    // prints only page 5; 4..2 is refused.
    const int first = fromPage > 0 ? qMin(fromPage, pageCount()) : 1;
    const int last = toPage > 0 ? qMin(toPage, pageCount()) : pageCount();
    if (first > last) {
        if (error)
            *error = QStringLiteral("El rango de páginas no es válido.");
        return false;
    }
    // The paper comes from the first page, turned back to portrait for a landscape report because
    // the layout applies the orientation itself. It is then converted to points: 794 × 1123 units
    // become 595.5 × 842.25, which fuzzy matching may snap to a standard size.
    QSizeF portrait = pages.first().size;
    if (orientation == QPageLayout::Landscape)
        portrait.transpose();
    const QPageSize size(portrait * 72.0 / kUnitsPerInch, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    // Full page with zero margins puts the painter's origin at the paper's corner, as the page
    // coordinates expect.
    printer->setFullPage(true);
    printer->setPageLayout(QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(printer)) {
        if (error)
            *error = QStringLiteral("No se pudo iniciar la impresión.");
        return false;
    }
    const double scale = printer->resolution() / kUnitsPerInch;
    bool firstSheet = true;
    // A copies value below one still prints once; a new sheet starts before every page except the
    // first.
    for (int c = 0; c < qMax(1, copies); ++c) {
        for (int i = first; i <= last; ++i) {
            if (!firstSheet)
                printer->newPage();
            firstSheet = false;
            render(i - 1, &p, scale);
        }
    }
    return p.end();
}

bool PreparedReport::save(const QString &path, QString *error) const
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        // The stream version and field order here must match those load reads.
        out.setVersion(QDataStream::Qt_6_0);
        // Images are told apart by cache key, so each distinct image is written once. Image
        // elements store its index; other elements store -1.
        QHash<qint64, qint32> imageIndex;
        QVector<QImage> images;
        for (const Page &pg : pages)
            for (const Element &e : pg.elements)
                if (e.kind == Element::Image && !imageIndex.contains(e.image.cacheKey())) {
                    imageIndex.insert(e.image.cacheKey(), qint32(images.size()));
                    images.append(e.image);
                }
        out << title << qint32(orientation) << qint32(images.size());
        for (const QImage &img : images)
            out << img;
        out << qint32(pages.size());
        for (const Page &pg : pages) {
            out << pg.size << pg.margins.left() << pg.margins.top() << pg.margins.right() << pg.margins.bottom()
                << qint32(pg.elements.size());
            for (int i = 0; i < pg.elements.size(); ++i) {
                const Element &e = pg.elements[i];
                // A missing whole text is written as an empty string, which load reads back as
                // none.
                out << quint8(e.kind) << e.rect << e.text << e.font << e.color << qint32(e.align) << e.baseline
                    << e.advance << e.penWidth
                    << qint32(e.kind == Element::Image ? imageIndex.value(e.image.cacheKey()) : -1)
                    << pg.whole.value(i);
            }
        }
    }
    payload = qCompress(payload);
    // QSaveFile replaces the target only on commit, so a failed save leaves the old file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("No se pudo crear el fichero «%1»: %2").arg(path, sys::fileErrorText(f));
        return false;
    }
    QDataStream out(&f);
    out.setVersion(QDataStream::Qt_6_0);
    out.writeRawData(kMagic, sizeof kMagic);
    out << kVersion << quint64(payload.size()) << QCryptographicHash::hash(payload, QCryptographicHash::Sha256);
    out.writeRawData(payload.constData(), int(payload.size()));
    if (out.status() != QDataStream::Ok || !f.commit()) {
        if (error)
            *error = QStringLiteral("No se pudo escribir el fichero «%1».").arg(path);
        return false;
    }
    return true;
}

bool PreparedReport::load(const QString &path, QString *error)
{
    auto fail = [&](const QString &msg) {
        if (error)
            *error = msg;
        return false;
    };
    const QString damaged = QStringLiteral("El fichero «%1» está dañado: no se puede cargar el reporte.").arg(path);
    QFile f(path);
    if (!f.exists())
        return fail(QStringLiteral("Error!  El Fichero no existe."));
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("No se pudo abrir el fichero «%1»: %2").arg(path, sys::fileErrorText(f)));
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_6_0);
    char magic[sizeof kMagic];
    if (in.readRawData(magic, sizeof magic) != int(sizeof magic) || memcmp(magic, kMagic, sizeof kMagic) != 0)
        return fail(QStringLiteral("El fichero «%1» no es un reporte preparado.").arg(path));
    quint16 version = 0;
    quint64 size = 0;
    QByteArray hash;
    in >> version;
    if (in.status() != QDataStream::Ok)
        return fail(damaged);
    if (version > kVersion)
        return fail(QStringLiteral("El reporte preparado «%1» fue guardado por una versión más nueva del programa.")
                        .arg(path));
    in >> size >> hash;
    // A length larger than the file is rejected before the buffer is allocated.
    if (in.status() != QDataStream::Ok || size > quint64(f.size()))
        return fail(damaged);
    QByteArray payload(qsizetype(size), Qt::Uninitialized);
    // The payload must end the file exactly and match the stored hash before it is uncompressed.
    if (in.readRawData(payload.data(), int(size)) != int(size) || !in.atEnd()
        || QCryptographicHash::hash(payload, QCryptographicHash::Sha256) != hash)
        return fail(damaged);
    payload = qUncompress(payload);
    if (payload.isEmpty())
        return fail(damaged);

    PreparedReport r;
    QDataStream s(payload);
    s.setVersion(QDataStream::Qt_6_0);
    qint32 orient = 0, nImages = 0, nPages = 0;
    s >> r.title >> orient >> nImages;
    // Each count is capped at the payload size before any resize, since every entry takes at least
    // one byte. Stream status is checked after each group rather than after each field.
    if (s.status() != QDataStream::Ok || nImages < 0 || nImages > payload.size())
        return fail(damaged);
    // Any stored orientation other than landscape loads as portrait.
    r.orientation = orient == QPageLayout::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    QVector<QImage> images(nImages);
    for (QImage &img : images)
        s >> img;
    s >> nPages;
    if (s.status() != QDataStream::Ok || nPages < 0 || nPages > payload.size())
        return fail(damaged);
    r.pages.resize(nPages);
    for (Page &pg : r.pages) {
        double l, t, rt, b;
        qint32 n = 0;
        s >> pg.size >> l >> t >> rt >> b >> n;
        if (s.status() != QDataStream::Ok || n < 0 || n > payload.size())
            return fail(damaged);
        pg.margins = QMarginsF(l, t, rt, b);
        pg.elements.resize(n);
        for (int i = 0; i < n; ++i) {
            Element &e = pg.elements[i];
            quint8 kind;
            qint32 align, img;
            s >> kind >> e.rect >> e.text >> e.font >> e.color >> align >> e.baseline >> e.advance >> e.penWidth >> img;
            if (version >= 2) {
                QString whole;
                s >> whole;
                if (!whole.isEmpty())
                    pg.whole.insert(i, whole);
            }
            // Kinds past Image and image indexes past the table count as damage; a negative index
            // means no image.
            if (s.status() != QDataStream::Ok || kind > Element::Image || img >= nImages)
                return fail(damaged);
            e.kind = Element::Kind(kind);
            e.align = align;
            if (img >= 0)
                e.image = images[img];
        }
    }
    // Leftover bytes count as damage. The report is replaced only here, so a failed load leaves it
    // as it was.
    if (s.status() != QDataStream::Ok || !s.atEnd())
        return fail(damaged);
    *this = std::move(r);
    return true;
}

} // namespace rpt
