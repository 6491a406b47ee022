/*
 * Preview window for a report printer's pages: a tool bar for paging, zoom, save and open, graphic
 * and text printing and a page jump, over a PageView in a scroll area. Key presses of its controls
 * go first through handleKey, so the shortcuts work wherever the focus is. It follows the engine's
 * pageAvailable notices to update the title, the jump range and the paging buttons. Page, zoom and
 * caption rules come from helper functions (pageButtons, previewCaption, pageToJump, zoomIn,
 * zoomOut), and previewWindow opens it maximized over the active modal dialog.
 */
#include "reports/tfrmprevrpt.h"

#include "platform/report/printer.h"
#include "platform/report/report.h"
#include "platform/sys/help.h"
#include "reports/imprimetxt.h"
#include "reports/pageview.h"
#include "reports/prevrptrules.h"
#include "reports/reportdialogs.h"
#include "reports/tfrmprinterselect.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

namespace {

// Tool-bar pictures, drawn rather than shipped.
QIcon drawnIcon(const std::function<void(QPainter &)> &draw)
{
    // Icons are drawn on a transparent 24 by 24 pixmap, the tool bar's icon size, with one dark
    // blue pen and fill shared by every drawing.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x40, 0x80), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0x20, 0x40, 0x80));
    draw(p);
    return QIcon(pm);
}

// A filled triangle 7 units wide spanning y 5 to 19. For example, triangle(p, 8, true) has its tip
// at x 8 and its base at x 15, pointing left; with left false the tip is at x+7.
void triangle(QPainter &p, double x, bool left)
{
    QPainterPath path;
    if (left) {
        path.moveTo(x + 7, 5);
        path.lineTo(x, 12);
        path.lineTo(x + 7, 19);
    } else {
        path.moveTo(x, 5);
        path.lineTo(x + 7, 12);
        path.lineTo(x, 19);
    }
    path.closeSubpath();
    p.drawPath(path);
}

void sheet(QPainter &p, const QRectF &r)
{
    // The white brush is scoped by save and restore, so the shapes drawn after it keep the dark
    // fill.
    p.save();
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.restore();
}

void magnifier(QPainter &p, bool plus)
{
    p.save();
    p.setBrush(Qt::white);
    // A white lens, then a handle 3 units thick from (15,15) to (21,21), a horizontal bar for
    // minus and a vertical bar added for plus.
    p.drawEllipse(QRectF(3, 3, 13, 13));
    p.restore();
    p.setPen(QPen(p.pen().color(), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.setPen(QPen(p.pen().color(), 1.8));
    p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
    if (plus)
        p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
}

PreviewState stateOf(rpt::ReportPrinter::Status s)
{
    switch (s) {
    // Any status other than Busy or Finished shows as Reading.
    case rpt::ReportPrinter::Status::Busy: return PreviewState::Busy;
    case rpt::ReportPrinter::Status::Finished: return PreviewState::Finished;
    default: return PreviewState::Reading;
    }
}

} // namespace

QString PageJumpBox::typedText() const
{
    return cleanText();
}

QValidator::State PageJumpBox::validate(QString &input, int &) const
{
    // After trimming, an empty text is Intermediate so the box can be cleared while typing.
    // Anything longer than six characters or holding a non-digit, including a sign, is Invalid.
    const QString t = input.trimmed();
    if (t.isEmpty())
        return QValidator::Intermediate;
    if (t.size() > 6)
        return QValidator::Invalid;
    for (const QChar c : t)
        if (!c.isDigit())
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

void PageJumpBox::keyPressEvent(QKeyEvent *e)
{
    // Plus and minus are swallowed so they do not step the box's value.
    if (e->text() == QLatin1String("+") || e->text() == QLatin1String("-")) {
        e->accept();
        return;
    }
    // Swallowing the press keeps the spin box from handling Enter itself.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // The jump happens when Enter is released, on the number as typed.
        e->accept();
        return;
    }
    QSpinBox::keyPressEvent(e);
}

void PageJumpBox::keyReleaseEvent(QKeyEvent *e)
{
    // Auto-repeats are ignored, so holding Enter jumps only once.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        e->accept();
        emit enterReleased();
        return;
    }
    QSpinBox::keyReleaseEvent(e);
}

TfrmPrevRpt::TextPrint TfrmPrevRpt::defaultTextPrint()
{
    // The default text printing hands the printer and this window to ImprimeTxt.
    return [](rpt::ReportPrinter *printer, QWidget *window) { ImprimeTxt(printer, window); };
}

TfrmPrevRpt::TfrmPrevRpt(rpt::ReportPrinter *printer, QWidget *parent, TextPrint textPrint)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint),
      printer_(printer),
      textPrint_(std::move(textPrint))
{
    // The window deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmPrevRpt"));
    sys::Help::setContext(this, HelpContext);
    sys::Help::installF1(this);
    // With an empty engine title the window keeps its default title until the first pageAvailable
    // sets the caption.
    if (!printer_->title().isEmpty())
        setWindowTitle(printer_->title());

    // The tool bar and the preview are built before the layout and before wireSignals, which
    // connects the widgets these builders create.
    buildToolBar();
    buildPreview();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(bar_);
    v->addWidget(scroll, 1);

    wireSignals();

    // The window sees the keys before its controls.
    for (QWidget *w : findChildren<QWidget *>())
        if (w != SEIr->findChild<QLineEdit *>())
            w->installEventFilter(this);

    // The paging buttons start in step with the pages the engine has, which may be none yet.
    ActualizaBotones();
    resize(1000, 760);
    // The scroll area takes focus, and the tool buttons never take it.
    scroll->setFocus();
}

// Tool bar: pages, zoom, save and open, print, page jump and close.
void TfrmPrevRpt::buildToolBar()
{
    bar_ = new QToolBar(this);
    bar_->setIconSize(QSize(24, 24));
    bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);

    buildPageButtons();
    bar_->addSeparator();
    buildZoomButtons();
    bar_->addSeparator();
    buildFileButtons();
    bar_->addSeparator();
    buildPrintButtons();
    bar_->addSeparator();
    buildPageJump();
}

// First, previous, next and last page.
void TfrmPrevRpt::buildPageButtons()
{
    ToolButton1 = addButton(bar_, QStringLiteral("ToolButton1"), drawnIcon([](QPainter &p) {
        // A bar followed by two left-pointing triangles.
        p.drawRect(QRectF(5, 5, 1.5, 14));
        triangle(p, 9, true);
        triangle(p, 15, true);
    }), QStringLiteral("Página Inicial (Inicio (Home))"));
    ToolButton2 = addButton(bar_, QStringLiteral("ToolButton2"), drawnIcon([](QPainter &p) { triangle(p, 8, true); }),
                            QStringLiteral("Página anterior (Pág Arriba)"));
    ToolButton3 = addButton(bar_, QStringLiteral("ToolButton3"), drawnIcon([](QPainter &p) { triangle(p, 9, false); }),
                            QStringLiteral("Página siguiente (Pág Abajo)"));
    ToolButton4 = addButton(bar_, QStringLiteral("ToolButton4"), drawnIcon([](QPainter &p) {
        triangle(p, 2, false);
        triangle(p, 8, false);
        p.drawRect(QRectF(17.5, 5, 1.5, 14));
    }), QStringLiteral("Página final (Fin (End))"));
}

// Width, whole page, 1:1, zoom in and out.
void TfrmPrevRpt::buildZoomButtons()
{
    ToolButton6 = addButton(bar_, QStringLiteral("ToolButton6"), drawnIcon([](QPainter &p) {
        sheet(p, QRectF(5.5, 3.5, 13, 17));
        p.drawLine(QPointF(2, 12), QPointF(22, 12));
        p.drawLine(QPointF(2, 12), QPointF(5, 9));
        p.drawLine(QPointF(2, 12), QPointF(5, 15));
        p.drawLine(QPointF(22, 12), QPointF(19, 9));
        p.drawLine(QPointF(22, 12), QPointF(19, 15));
    }), QStringLiteral("Ctrl + 1"));
    ToolButton7 = addButton(bar_, QStringLiteral("ToolButton7"), drawnIcon([](QPainter &p) {
        sheet(p, QRectF(6.5, 2.5, 11, 19));
        p.drawLine(QPointF(9, 7), QPointF(15, 7));
        p.drawLine(QPointF(9, 11), QPointF(15, 11));
        p.drawLine(QPointF(9, 15), QPointF(13, 15));
    }), QStringLiteral("Ctrl + 2"));
    ToolButton8 = addButton(bar_, QStringLiteral("ToolButton8"), drawnIcon([](QPainter &p) {
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("1:1"));
    }), QStringLiteral("Ctrl + 3"));
    ToolButton10 = addButton(bar_, QStringLiteral("ToolButton10"), drawnIcon([](QPainter &p) { magnifier(p, true); }),
                             QStringLiteral("Tecla (+)"));
    ToolButton11 = addButton(bar_, QStringLiteral("ToolButton11"), drawnIcon([](QPainter &p) { magnifier(p, false); }),
                             QStringLiteral("Tecla (-)"));
}

// Save and open a prepared report.
void TfrmPrevRpt::buildFileButtons()
{
    ToolButton13 = addButton(bar_, QStringLiteral("ToolButton13"), style()->standardIcon(QStyle::SP_DialogSaveButton),
                             QStringLiteral("Guardar el reporte (Ctrl + G)"));
    ToolButton14 = addButton(bar_, QStringLiteral("ToolButton14"), style()->standardIcon(QStyle::SP_DialogOpenButton),
                             QStringLiteral("Abrir un reporte (Ctrl + A)"));
}

// Graphic and plain-text printing.
void TfrmPrevRpt::buildPrintButtons()
{
    ToolButton16 = addButton(bar_, QStringLiteral("ToolButton16"), drawnIcon([](QPainter &p) {
        sheet(p, QRectF(7.5, 2.5, 9, 7));
        p.drawRoundedRect(QRectF(3, 9, 18, 9), 2, 2);
        sheet(p, QRectF(7.5, 14.5, 9, 7));
        p.drawLine(QPointF(9.5, 17.5), QPointF(14.5, 17.5));
    }), QStringLiteral("Imprimir (Ctrl + P)"));
    bar_->addSeparator();
    ToolButton9 = addButton(bar_, QStringLiteral("ToolButton9"), QIcon(), QStringLiteral("Imprimir en formato txt"));
    ToolButton9->setText(QStringLiteral("Impresión txt"));
    ToolButton9->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

// "Ir a la Pág" and close.
void TfrmPrevRpt::buildPageJump()
{
    auto *irLabel = new QLabel(QStringLiteral("Ir a la Pág:"), bar_);
    irLabel->setContentsMargins(4, 0, 4, 0);
    bar_->addWidget(irLabel);
    SEIr = new PageJumpBox(bar_);
    SEIr->setObjectName(QStringLiteral("SEIr"));
    SEIr->setToolTip(QStringLiteral("Ir a una página (Ctrl + I)"));
    // The jump box starts at range 1 to 1 and disabled; pageAvailable raises its maximum and
    // startPageJump (Ctrl+I) enables it.
    SEIr->setRange(1, 1);
    SEIr->setValue(1);
    SEIr->setEnabled(false);
    SEIr->setMinimumWidth(70);
    irLabel->setBuddy(SEIr);
    bar_->addWidget(SEIr);
    bar_->addSeparator();
    ToolButton18 = addButton(bar_, QStringLiteral("ToolButton18"), style()->standardIcon(QStyle::SP_DialogCloseButton),
                             QStringLiteral("Cerrar (Escape (Esc))"));
}

// The pages, in a scroll area.
void TfrmPrevRpt::buildPreview()
{
    QRPreview1 = new PageView;
    QRPreview1->setObjectName(QStringLiteral("QRPreview1"));
    // The view gets the engine's page list here, and again at each pageAvailable and after a file
    // is loaded.
    QRPreview1->setPages(&printer_->pages());
    scroll = new QScrollArea(this);
    scroll->setBackgroundRole(QPalette::Dark);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setWidget(QRPreview1);
    // StrongFocus lets the scroll area take focus in the constructor and again after a page jump.
    scroll->setFocusPolicy(Qt::StrongFocus);
}

// Buttons, page jump and the engine's page notices.
void TfrmPrevRpt::wireSignals()
{
    connect(ToolButton1, &QToolButton::clicked, this, &TfrmPrevRpt::firstPage);
    connect(ToolButton2, &QToolButton::clicked, this, &TfrmPrevRpt::previousPage);
    connect(ToolButton3, &QToolButton::clicked, this, &TfrmPrevRpt::nextPage);
    connect(ToolButton4, &QToolButton::clicked, this, &TfrmPrevRpt::lastPage);
    connect(ToolButton6, &QToolButton::clicked, this, &TfrmPrevRpt::zoomToWidth);
    connect(ToolButton7, &QToolButton::clicked, this, &TfrmPrevRpt::zoomToPage);
    connect(ToolButton8, &QToolButton::clicked, this, &TfrmPrevRpt::zoom100);
    connect(ToolButton10, &QToolButton::clicked, this, &TfrmPrevRpt::zoomIn);
    connect(ToolButton11, &QToolButton::clicked, this, &TfrmPrevRpt::zoomOut);
    connect(ToolButton13, &QToolButton::clicked, this, &TfrmPrevRpt::saveReport);
    connect(ToolButton14, &QToolButton::clicked, this, &TfrmPrevRpt::openReport);
    connect(ToolButton16, &QToolButton::clicked, this, &TfrmPrevRpt::printReport);
    connect(ToolButton9, &QToolButton::clicked, this, &TfrmPrevRpt::printText);
    // Closing also deletes the window, through WA_DeleteOnClose.
    connect(ToolButton18, &QToolButton::clicked, this, &QWidget::close);
    connect(SEIr, &PageJumpBox::enterReleased, this, &TfrmPrevRpt::pageJump);
    // While the engine produces pages, each pageAvailable updates the caption, the jump range and
    // the buttons.
    connect(printer_, &rpt::ReportPrinter::pageAvailable, this, &TfrmPrevRpt::pageAvailable);
}

QToolButton *TfrmPrevRpt::addButton(QToolBar *bar, const QString &name, const QIcon &icon, const QString &hint)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setIcon(icon);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setAutoRaise(true);
    // NoFocus means a click on a button leaves focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(b);
    return b;
}

int TfrmPrevRpt::currentPage() const
{
    return QRPreview1->page();
}

int TfrmPrevRpt::pageCount() const
{
    return printer_->pageCount();
}

int TfrmPrevRpt::zoom() const
{
    return QRPreview1->zoom();
}

void TfrmPrevRpt::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // fresh_ marks that no page notice has been handled since the show. The queued call runs after
    // the show completes and, if no notice came in the meantime, replays the notice for the last
    // page.
    fresh_ = true;
    // The engine made its pages before the window existed: give the notice for the last one.
    QTimer::singleShot(0, this, [this] {
        // Skipped when an engine notice already cleared fresh_, or when there are no pages.
        if (fresh_ && pageCount() > 0)
            pageAvailable(pageCount());
    });
}

void TfrmPrevRpt::pageAvailable(int pageNumber)
{
    // The first notice after a show clears fresh_, which cancels the replay queued in showEvent.
    if (fresh_) {
        ActualizaBotones();
        fresh_ = false;
    }
    setWindowTitle(previewCaption(printer_->title(), pageNumber, stateOf(printer_->status())));
    // The maximum stays at least 1, the box's minimum, even with no pages.
    SEIr->setMaximum(qMax(1, pageCount()));
    QRPreview1->setPages(&printer_->pages());
    ActualizaBotones();
}

void TfrmPrevRpt::ActualizaBotones()
{
    // pageButtons decides, from the current page and the page count, which of first, previous,
    // next and last are enabled.
    const PageButtons b = pageButtons(currentPage(), pageCount());
    ToolButton1->setEnabled(b.first);
    ToolButton2->setEnabled(b.previous);
    ToolButton3->setEnabled(b.next);
    ToolButton4->setEnabled(b.last);
}

void TfrmPrevRpt::goToPage(int page)
{
    QRPreview1->setPage(page);
    // Each page reached is shown from its top.
    scroll->verticalScrollBar()->setValue(0);
    ActualizaBotones();
}

void TfrmPrevRpt::firstPage()
{
    goToPage(1);
}

void TfrmPrevRpt::previousPage()
{
    // A key can call this on page 1, where the button is disabled, so the move is guarded and the
    // buttons are refreshed either way.
    if (currentPage() > 1)
        goToPage(currentPage() - 1);
    ActualizaBotones();
}

void TfrmPrevRpt::nextPage()
{
    if (currentPage() < pageCount())
        goToPage(currentPage() + 1);
    ActualizaBotones();
}

void TfrmPrevRpt::lastPage()
{
    goToPage(pageCount());
}

void TfrmPrevRpt::zoomToWidth()
{
    // maximumViewportSize is the area without scroll bars. The vertical bar's width is taken off
    // so that a page zoomed to width still fits once that bar appears.
    QSize area = scroll->maximumViewportSize();
    area.setWidth(area.width() - scroll->verticalScrollBar()->sizeHint().width());
    QRPreview1->setZoom(QRPreview1->widthZoom(area));
}

void TfrmPrevRpt::zoomToPage()
{
    // Whole page uses the full area, since a page that fits it needs no scroll bar.
    QRPreview1->setZoom(QRPreview1->wholePageZoom(scroll->maximumViewportSize()));
}

void TfrmPrevRpt::zoom100()
{
    QRPreview1->setZoom(100);
}

void TfrmPrevRpt::zoomIn()
{
    // The next zoom step is derived from the current percentage.
    QRPreview1->setZoom(reports::zoomIn(zoom()));
}

void TfrmPrevRpt::zoomOut()
{
    QRPreview1->setZoom(reports::zoomOut(zoom()));
}

void TfrmPrevRpt::openReport()
{
    const QString file = openFileName(QStringLiteral("Cargar reporte"),
                                      QStringLiteral("Fichero de reporte preparado  (*.QRP)"), this);
    if (file.isEmpty())
        return;
    // The chosen name is checked again, since a typed name may point to no file.
    if (!QFileInfo::exists(file)) {
        inform(QStringLiteral("Error!  El Fichero no existe."), this);
        return;
    }
    QString error;
    // On failure the engine's own message is shown and the view keeps its pages.
    if (!printer_->load(file, &error)) {
        inform(error, this);
        return;
    }
    // A loaded file replaces the engine's pages, so the view is pointed at them again and starts
    // at page 1.
    QRPreview1->setPages(&printer_->pages());
    goToPage(1);
}

void TfrmPrevRpt::saveReport()
{
    const QStringList filters{QStringLiteral("Ficheros Texto (TXT) (*.TXT)"),
                              QStringLiteral("Ficheros de reporte preparado (*.QRP)")};
    int index = 0;
    const QString chosen = saveFileName(filters, QStringLiteral("QRP"), &index, this);
    if (chosen.isEmpty())
        return;
    // Filter index 1 is the .QRP filter; any other index saves plain text. The final name and the
    // overwrite question both come from forcedSaveName's result.
    const SaveKind kind = index == 1 ? SaveKind::Prepared : SaveKind::Text;
    const QString name = forcedSaveName(chosen, kind);
    if (QFileInfo::exists(name) && !ask(overwriteQuestion(name), this))
        return;
    QString error;
    // The engine's error text is not shown; one fixed message covers a failure of either kind.
    const bool ok = kind == SaveKind::Prepared ? printer_->save(name, &error) : printer_->exportText(name, &error);
    if (!ok)
        inform(QStringLiteral("El Reporte no pudo ser Almacenado."), this);
}

void TfrmPrevRpt::printReport()
{
    bool printed = true;
    // With a live report, its printer setup is shown, starting from this window's printerIndex. A
    // loaded file has no report, so only a printer is chosen, starting from the engine's current
    // one; cancelling either returns without a message.
    if (rpt::Report *report = printer_->report()) {
        printer_->setPrinterIndex(printerIndex);
        if (!printerSetup(report, this))
            return;
        printed = printPages(printer_);
    } else {
        int chosen = -1;
        if (!choosePrinter(printer_->printerIndex(), &chosen, this))
            return;
        printer_->setPrinterIndex(chosen);
        printed = printPages(printer_);
    }
    if (!printed)
        inform(QStringLiteral("No se pudo imprimir el reporte."), this);
}

void TfrmPrevRpt::printText()
{
    // Without a text printing function the button does nothing.
    if (textPrint_)
        textPrint_(printer_, this);
}

void TfrmPrevRpt::startPageJump()
{
    SEIr->setEnabled(true);
    SEIr->setFocus();
    SEIr->selectAll();
}

void TfrmPrevRpt::pageJump()
{
    // A result of 0 or less means no jump. In every case the box then shows the current page, is
    // disabled again, and focus returns to the scroll area.
    const int page = pageToJump(SEIr->typedText(), pageCount());
    if (page > 0)
        goToPage(page);
    ActualizaBotones();
    SEIr->setValue(currentPage());
    SEIr->setEnabled(false);
    scroll->setFocus();
}

void TfrmPrevRpt::scrollBy(bool horizontal, int direction)
{
    QScrollBar *sb = horizontal ? scroll->horizontalScrollBar() : scroll->verticalScrollBar();
    // Each key moves half the bar's range; with a range of 0 to 800, one arrow press moves 400.
    sb->setValue(sb->value() + direction * (sb->maximum() - sb->minimum()) / 2);
}

void TfrmPrevRpt::keyPressEvent(QKeyEvent *e)
{
    if (!handleKey(e))
        QWidget::keyPressEvent(e);
}

bool TfrmPrevRpt::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        // Enter in the page-jump box belongs to it.
        if (watched == SEIr && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter))
            return false;
        // Keys handled here are consumed before the watched control sees them; the others reach it
        // as usual.
        if (handleKey(ke))
            return true;
    }
    return QWidget::eventFilter(watched, e);
}

bool TfrmPrevRpt::handleKey(QKeyEvent *e)
{
    // Only Ctrl, Shift and Alt are compared, so the keypad flag does not spoil a Ctrl-only match.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrl = mods == Qt::ControlModifier;
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter outside the jump box moves focus to the next control instead of pressing anything.
        focusNextChild();
        return true;
    // Esc closes, and through WA_DeleteOnClose deletes, the window.
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_PageUp: previousPage(); return true;
    case Qt::Key_PageDown: nextPage(); return true;
    case Qt::Key_End: lastPage(); return true;
    case Qt::Key_Home: firstPage(); return true;
    case Qt::Key_Left: scrollBy(true, -1); return true;
    case Qt::Key_Right: scrollBy(true, 1); return true;
    case Qt::Key_Up: scrollBy(false, -1); return true;
    case Qt::Key_Down: scrollBy(false, 1); return true;
    case Qt::Key_Plus:
        // Only the keypad plus and minus zoom; the main-row keys pass on.
        if (!keypad)
            return false;
        zoomIn();
        return true;
    case Qt::Key_Minus:
        if (!keypad)
            return false;
        zoomOut();
        return true;
    default:
        break;
    }
    // The shortcuts below need Ctrl alone, so Ctrl+Shift+P, for example, is not handled here.
    if (!ctrl)
        return false;
    switch (e->key()) {
    case Qt::Key_A: openReport(); return true;
    case Qt::Key_G: saveReport(); return true;
    case Qt::Key_I: startPageJump(); return true;
    case Qt::Key_P: printReport(); return true;
    case Qt::Key_T: printText(); return true;
    // Ctrl+1 to 3 change the zoom only from the keypad digits.
    case Qt::Key_1: if (keypad) { zoomToWidth(); return true; } return false;
    case Qt::Key_2: if (keypad) { zoomToPage(); return true; } return false;
    case Qt::Key_3: if (keypad) { zoom100(); return true; } return false;
    default: return false;
    }
}

QWidget *previewWindow(rpt::ReportPrinter *printer)
{
    // A preview asked for from a modal dialog must be that dialog's window, or it gets no input.
    auto *w = new TfrmPrevRpt(printer, QApplication::activeModalWidget());
    // The window deletes itself on close, so the returned pointer is valid only until then.
    w->showMaximized();
    // It takes the keyboard from the window it was asked from (a menu leaves the main window
    // active), so that its first Esc closes it.
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace reports
