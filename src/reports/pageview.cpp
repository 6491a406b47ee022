/*
 * Draws one prepared page on a grey desk at the current zoom. setPages, setPage and setZoom store
 * or clamp their state, then refresh the geometry and repaint. The scroll area then sizes the
 * widget to sizeHint, which is the scaled paper plus kDesk on each side. Without pages, the paper
 * falls back to Letter at 96 dpi.
 */
#include "reports/pageview.h"

#include "platform/report/prepared.h"

#include <QPainter>

#include <cmath>

namespace reports {

namespace {
constexpr int kDesk = 12;   // grey border around the page, pixels
}

PageView::PageView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
}

void PageView::setPages(const rpt::PreparedReport *pages)
{
    pages_ = pages;
    // Re-clamping keeps the current page valid when the new report has fewer pages.
    setPage(page_);
    updateGeometry();
    adjustSize();
    update();
}

int PageView::pageCount() const
{
    return pages_ ? pages_->pageCount() : 0;
}

void PageView::setPage(int page)
{
    page_ = qBound(1, page, qMax(1, pageCount()));
    updateGeometry();
    adjustSize();
    update();
}

void PageView::setZoom(int percent)
{
    zoom_ = qMax(1, percent);
    updateGeometry();
    adjustSize();
    update();
}

QSizeF PageView::paperSize() const
{
    if (pages_ && page_ - 1 < pages_->pageCount())
        return pages_->pages.at(page_ - 1).size;
    return QSizeF(816, 1056);   // Letter
}

int PageView::widthZoom(const QSize &area) const
{
    const double w = area.width() - 2 * kDesk;
    // A 1000-pixel area leaves 976 pixels for the paper. On Letter that is 976*100/816 = 119.6,
    // which is floored to 119 so the page never overflows.
    return qMax(1, int(std::floor(w * 100.0 / paperSize().width())));
}

int PageView::wholePageZoom(const QSize &area) const
{
    const QSizeF paper = paperSize();
    const double zw = (area.width() - 2 * kDesk) * 100.0 / paper.width();
    const double zh = (area.height() - 2 * kDesk) * 100.0 / paper.height();
    return qMax(1, int(std::floor(qMin(zw, zh))));
}

QSize PageView::sizeHint() const
{
    const QSizeF s = paperSize() * scale();
    return QSize(int(std::ceil(s.width())) + 2 * kDesk, int(std::ceil(s.height())) + 2 * kDesk);
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSizeF s = paperSize() * scale();
    // The paper is centred but kept at least kDesk from the left, so a page wider than the view
    // starts at the border.
    const QRectF paper(QPointF((width() - s.width()) / 2.0 > kDesk ? (width() - s.width()) / 2.0 : kDesk, kDesk), s);
    p.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
    p.fillRect(paper, Qt::white);
    if (!pages_ || pages_->isEmpty())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(paper.topLeft());
    p.setClipRect(QRectF(QPointF(0, 0), s));
    pages_->render(page_ - 1, &p, scale());
}

} // namespace reports
