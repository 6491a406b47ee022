#pragma once
// The program's preview window: pages, zoom, page jump, save as text or prepared report, open a
// prepared report, print graphically or as plain text. Non-modal; frees itself when closed.

#include "platform/sys/helpcontexts.h"

#include <QSpinBox>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QToolBar;
class QToolButton;

namespace rpt {
class ReportPrinter;
}

namespace reports {

class PageView;

// Page-jump box: takes any page number typed (the window decides), swallows "+" and "-".
class PageJumpBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
    QString typedText() const;

signals:
    void enterReleased();

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
};

class TfrmPrevRpt : public QWidget {
    Q_OBJECT
public:
    enum { HelpContext = sys::ayuda::VistaPrevia };

    // Plain-text printing of the pages ("Impresión txt", Ctrl+T); unset, they do nothing.
    using TextPrint = std::function<void(rpt::ReportPrinter *printer, QWidget *window)>;

    // Printed as plain text through ImprimeTxt unless told otherwise.
    explicit TfrmPrevRpt(rpt::ReportPrinter *printer, QWidget *parent = nullptr,
                         TextPrint textPrint = defaultTextPrint());
    static TextPrint defaultTextPrint();

    rpt::ReportPrinter *reportPrinter() const { return printer_; }
    int currentPage() const;
    int pageCount() const;
    int zoom() const;
    PageView *QRPreview1 = nullptr;
    QScrollArea *scroll = nullptr;

    QToolButton *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton3 = nullptr, *ToolButton4 = nullptr,
                *ToolButton6 = nullptr, *ToolButton7 = nullptr, *ToolButton8 = nullptr, *ToolButton10 = nullptr,
                *ToolButton11 = nullptr, *ToolButton13 = nullptr, *ToolButton14 = nullptr, *ToolButton16 = nullptr,
                *ToolButton9 = nullptr, *ToolButton18 = nullptr;
    PageJumpBox *SEIr = nullptr;

    // Page notice of the report printer: caption, jump limit and buttons.
    void pageAvailable(int pageNumber);
    void ActualizaBotones();

    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void goToPage(int page);
    void zoomToWidth();
    void zoomToPage();
    void zoom100();
    void zoomIn();
    void zoomOut();
    void openReport();
    void saveReport();
    void printReport();
    void printText();
    void startPageJump();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildToolBar();
    void buildPageButtons();
    void buildZoomButtons();
    void buildFileButtons();
    void buildPrintButtons();
    void buildPageJump();
    void buildPreview();
    void wireSignals();
    bool handleKey(QKeyEvent *e);
    void pageJump();
    void scrollBy(bool horizontal, int direction);
    QToolButton *addButton(QToolBar *bar, const QString &name, const QIcon &icon, const QString &hint);

    rpt::ReportPrinter *printer_;
    TextPrint textPrint_;
    QToolBar *bar_ = nullptr;
    bool fresh_ = false;
};

// The program's preview window for the pages, shown maximised: the preview of every report context
// and of the engine's rpt::previewWindow.
QWidget *previewWindow(rpt::ReportPrinter *printer);

} // namespace reports
