// Hand-off of prepared pages to the preview window, and the small viewer used when the program
// hands over none.

#include "platform/report/printer.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

namespace rpt {

namespace {

// The window of the innermost ScopedPreview.
PreviewFactory &current()
{
    static PreviewFactory f;
    return f;
}

// Ends a local event loop once the watched window is hidden or destroyed.
class CloseWatcher : public QObject {
public:
    CloseWatcher(QWidget *w, QEventLoop *loop) : w_(w), loop_(loop)
    {
        w->installEventFilter(this);
        connect(w, &QObject::destroyed, loop, &QEventLoop::quit);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
            QTimer::singleShot(0, loop_, [this] { check(); });
        return false;
    }
    void check()
    {
        if (!w_ || !w_->isVisible())
            loop_->quit();
    }

private:
    QPointer<QWidget> w_;
    QEventLoop *loop_;
};

class Viewer : public QDialog {
public:
    Viewer(ReportPrinter *printer, QWidget *parent) : QDialog(parent), printer_(printer)
    {
        setWindowTitle(printer->title().isEmpty() ? QStringLiteral("Vista previa") : printer->title());
        auto *v = new QVBoxLayout(this);
        auto *bar = new QHBoxLayout;
        auto button = [&](const QString &text, auto slot) {
            auto *b = new QPushButton(text, this);
            connect(b, &QPushButton::clicked, this, slot);
            bar->addWidget(b);
            return b;
        };
        first_ = button(QStringLiteral("|<"), [this] { showPage(0); });
        prev_ = button(QStringLiteral("<"), [this] { showPage(page_ - 1); });
        next_ = button(QStringLiteral(">"), [this] { showPage(page_ + 1); });
        last_ = button(QStringLiteral(">|"), [this] { showPage(printer_->pageCount() - 1); });
        button(QStringLiteral("+"), [this] { zoom_ += 0.1; showPage(page_); });
        button(QStringLiteral("-"), [this] { if (zoom_ > 0.15) zoom_ -= 0.1; showPage(page_); });
        status_ = new QLabel(this);
        bar->addWidget(status_);
        bar->addStretch();
        button(QStringLiteral("Cerrar"), [this] { accept(); });
        v->addLayout(bar);
        auto *scroll = new QScrollArea(this);
        image_ = new QLabel;
        scroll->setWidget(image_);
        scroll->setAlignment(Qt::AlignCenter);
        v->addWidget(scroll);
        resize(900, 700);
        showPage(0);
    }

private:
    void showPage(int page)
    {
        const int n = printer_->pageCount();
        page_ = qBound(0, page, qMax(0, n - 1));
        const double dpr = devicePixelRatioF();
        QImage img = printer_->pages().pageImage(page_, zoom_ * dpr);
        img.setDevicePixelRatio(dpr);
        image_->setPixmap(QPixmap::fromImage(img));
        image_->adjustSize();
        status_->setText(n == 0 ? QStringLiteral("Sin páginas")
                                : QStringLiteral("Página %1 de %2").arg(page_ + 1).arg(n));
        first_->setEnabled(page_ > 0);
        prev_->setEnabled(page_ > 0);
        next_->setEnabled(page_ + 1 < n);
        last_->setEnabled(page_ + 1 < n);
    }

    ReportPrinter *printer_;
    QLabel *image_ = nullptr, *status_ = nullptr;
    QPushButton *first_ = nullptr, *prev_ = nullptr, *next_ = nullptr, *last_ = nullptr;
    int page_ = 0;
    double zoom_ = 1.0;
};

} // namespace

ScopedPreview::ScopedPreview(PreviewFactory factory) : ScopedValue(current(), std::move(factory)) {}

PreviewFactory scopedPreview()
{
    return current();
}

void waitUntilClosed(QWidget *w)
{
    QPointer<QWidget> window(w);
    {
        // The program's exit ends this loop as well, and one begun after it does not run.
        QEventLoop loop;
        CloseWatcher watcher(w, &loop);
        if (!w->isVisible())
            w->show();
        if (w->isVisible())
            loop.exec();
    }
    // The window shows what its caller frees next: one still there (closed but not yet freed, or
    // open at the program's exit) goes now.
    delete window.data();
}

void showPreview(ReportPrinter *printer, const PreviewFactory &window, QWidget *parent)
{
    if (window) {
        if (QWidget *w = window(printer)) {
            waitUntilClosed(w);
            return;
        }
    }
    Viewer v(printer, parent);
    v.exec();
}

} // namespace rpt
