#pragma once
// One page of a prepared report drawn at a zoom, on a grey desk; lives inside a scroll area.

#include <QWidget>

namespace rpt {
class PreparedReport;
}

namespace reports {

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget *parent = nullptr);

    void setPages(const rpt::PreparedReport *pages);
    // 1-based; clamped to the pages there are.
    void setPage(int page);
    int page() const { return page_; }
    int pageCount() const;
    // Percent; 100 draws a page at its real size on a 96 dpi screen.
    void setZoom(int percent);
    int zoom() const { return zoom_; }
    // Zooms that fit the page's width, or the whole page, into an area of this size.
    int widthZoom(const QSize &area) const;
    int wholePageZoom(const QSize &area) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QSizeF paperSize() const;   // layout units
    double scale() const { return zoom_ / 100.0; }

    const rpt::PreparedReport *pages_ = nullptr;
    int page_ = 1;
    int zoom_ = 100;
};

} // namespace reports
