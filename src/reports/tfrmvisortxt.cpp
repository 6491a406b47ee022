/*
 * Splits a text report into pages once, at construction, and shows one page at a time in a
 * read-only, unwrapped, fixed-pitch editor, with a status line of page number and keys. abre reads
 * the file and builds and shows the window, irAPagina swaps the editor's text, and one key handler
 * serves both the window and, through an event filter, the editor. imprime asks for a range and
 * copies, then imprimePaginas draws the stored pages on the printer.
 */
#include "reports/tfrmvisortxt.h"

#include "platform/sys/prompts.h"
#include "platform/sys/spanish.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QPrinter>
#include <QVBoxLayout>

namespace reports {

QList<QStringList> TfrmVisorTxt::paginas(const QByteArray &texto, int lineasPorPagina)
{
    // Splitting on LF leaves an empty last piece when the text ends with a newline; dropping it
    // keeps it from turning into a blank last line.
    QList<QByteArray> lineas = texto.split('\n');
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    QList<QStringList> out;
    QStringList actual;
    bool abierta = false;
    for (QByteArray l : lineas) {
        // A CR before the LF is removed, so CR LF and plain LF texts give the same lines.
        if (l.endsWith('\r'))
            l.chop(1);
        // A form-feed line closes the current page and is itself dropped: lines A, FF, B give
        // pages [A] and [B], and two form feeds in a row leave an empty page between them.
        if (l.startsWith('\x0c')) {
            out << actual;
            actual.clear();
            abierta = false;
            continue;
        }
        // A full page is closed before the next line is added: with 66 lines a page, the 67th line
        // starts page 2.
        if (abierta && actual.size() >= lineasPorPagina) {
            out << actual;
            actual.clear();
        }
        actual << QString::fromUtf8(l);
        abierta = true;
    }
    // The last page is kept when it has lines; when the loop produced no page at all, as for an
    // empty text, one empty page is added, so cantidadPaginas is at least 1, which the bounds in
    // irAPagina rely on.
    if (abierta || out.isEmpty())
        out << actual;
    // The closing form feed right after the report's end mark makes no blank page at the end.
    while (out.size() > 1 && out.last().isEmpty())
        out.removeLast();
    return out;
}

TfrmVisorTxt *TfrmVisorTxt::abre(const QString &archivo, const QString &titulo, QWidget *parent, QString *error)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = sys::fileErrorText(f);
        return nullptr;
    }
    auto *w = new TfrmVisorTxt(f.readAll(), titulo, parent);
    w->show();
    return w;
}

TfrmVisorTxt::TfrmVisorTxt(const QByteArray &texto, const QString &titulo, QWidget *parent)
    : QWidget(parent, Qt::Window), paginas_(paginas(texto))
{
    // Closing the viewer, by Esc or the close box, also frees it, so callers of abre do not delete
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmVisorTxt"));
    // A blank or all-space title falls back to the name rpt.txt.
    setWindowTitle(titulo.trimmed().isEmpty() ? QStringLiteral("rpt.txt") : titulo);
    Texto = new QPlainTextEdit(this);
    Texto->setObjectName(QStringLiteral("Texto"));
    Texto->setReadOnly(true);
    // Without wrapping each report line stays on one screen line, so columns stay aligned;
    // ajustaTamano widens the window to match.
    Texto->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fijo = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fijo.setStyleHint(QFont::TypeWriter);
    Texto->setFont(fijo);
    Estado = new QLabel(this);
    Estado->setObjectName(QStringLiteral("Estado"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->addWidget(Texto, 1);
    v->addWidget(Estado);
    // The editor would use PgUp, PgDn, Home and End to move its cursor; the filter hands those
    // keys, F3 and Esc to tecla first.
    Texto->installEventFilter(this);
    // The first page is shown before sizing, but ajustaTamano measures the lines of every page,
    // not only this one.
    irAPagina(1);
    ajustaTamano();
}

// As wide as the longest line of the text, so that no page scrolls sideways, and 44 lines high,
// within the screen's free area.
void TfrmVisorTxt::ajustaTamano()
{
    const QFontMetrics fm(Texto->font());
    int ancho = 0;
    // Measured over all pages so the width does not change while paging.
    for (const QStringList &pag : std::as_const(paginas_))
        for (const QString &l : pag)
            ancho = qMax(ancho, fm.horizontalAdvance(l));
    const QMargins m = layout()->contentsMargins();
    // The text's own margins, the frame, the vertical scroll bar (a page is longer than the window)
    // and the cursor.
    ancho += 2 * int(Texto->document()->documentMargin()) + 2 * Texto->frameWidth() +
             style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Texto) + 2 + m.left() + m.right();
    // 44 lines of the editor font, capped at 760 pixels: a line spacing of 17 gives 748, while 18
    // would give 792, so 760 is used.
    int alto = qMin(fm.lineSpacing() * 44, 760);
    if (const QScreen *pantalla = screen()) {
        // The window's frame takes some of the free area too.
        const QRect libre = pantalla->availableGeometry();
        ancho = qMin(ancho, libre.width() - kMarco);
        alto = qMin(alto, libre.height() - kMarco);
    }
    // Never narrower than the widget's minimum size hint, so the layout's contents, the status
    // line among them, keep their minimum width.
    resize(qMax(ancho, minimumSizeHint().width()), alto);
}

void TfrmVisorTxt::irAPagina(int n)
{
    // n is 1-based and stored 0-based, clamped to the pages that exist: with 3 pages irAPagina(0)
    // shows page 1 and irAPagina(9) page 3, so PgUp on the first page stays there.
    pagina_ = qBound(0, n - 1, cantidadPaginas() - 1);
    Texto->setPlainText(paginas_.value(pagina_).join(QLatin1Char('\n')));
    Estado->setText(QStringLiteral("Página %1 de %2    Pág Arriba / Pág Abajo / Inicio / Fin: páginas    "
                                   "F3: imprimir    Esc: salir")
                        .arg(pagina())
                        .arg(cantidadPaginas()));
}

void TfrmVisorTxt::imprime()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    // The dialog offers the whole text as its range.
    printer.setFromTo(1, cantidadPaginas());
    // A cancelled dialog prints nothing.
    if (!sys::prompts().printDialog(this, printer))
        return;
    int desde = 1, hasta = cantidadPaginas();
    // Only an explicit page range replaces the whole text, and a to-page of 0 means to the end.
    // Both ends are then clamped: 2 to 9 of 5 pages prints 2 to 5, while 7 to 9 ends as 7 to 5 and
    // prints nothing.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        desde = printer.fromPage();
        hasta = printer.toPage() > 0 ? printer.toPage() : hasta;
    }
    desde = qMax(1, desde);
    hasta = qMin(cantidadPaginas(), hasta);
    if (desde > hasta)
        return;
    if (!imprimePaginas(printer, desde, hasta))
        sys::prompts().inform(this, QStringLiteral("No se pudo imprimir el reporte."));
}

bool TfrmVisorTxt::imprimePaginas(QPrinter &printer, int desde, int hasta) const
{
    // Copies the printer cannot make itself are printed one after the other.
    const int copias = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    QPainter p;
    // begin fails when the printer cannot be opened; imprime then shows its message.
    if (!p.begin(&printer))
        return false;
    // The printable area in printer pixels, at the printer's resolution.
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    // At least 80 columns are assumed, more when some line is longer; the width check below only
    // ever shrinks the font to fit them.
    int columnas = 80;
    for (const QStringList &pag : paginas_)
        for (const QString &l : pag)
            columnas = qMax(columnas, int(l.size()));
    // The font that fits a full page of lines and the widest line.
    QFont fijo = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fijo.setStyleHint(QFont::TypeWriter);
    // Each line gets a fixed slot of 1/66 of the printable height: a 6600-pixel area gives
    // 100-pixel slots and a 100-pixel font to start.
    const double alto = area.height() / LineasPorPagina;
    fijo.setPixelSize(qMax(1, int(alto)));
    QFontMetricsF fm(fijo, &printer);
    // The smaller of what the line spacing and the widest line allow; below 1 the font shrinks by
    // it, and it is never enlarged. A line spacing of 120 in a 100-pixel slot gives about 0.83 and
    // an 83-pixel font.
    const double escala = qMin(alto / fm.lineSpacing(), area.width() / (fm.horizontalAdvance(QLatin1Char('M')) * columnas));
    if (escala < 1) {
        fijo.setPixelSize(qMax(1, int(fijo.pixelSize() * escala)));
        fm = QFontMetricsF(fijo, &printer);
    }
    p.setFont(fijo);
    bool primera = true;
    for (int c = 0; c < copias; ++c)
        for (int n = desde; n <= hasta; ++n) {
            // A new sheet only between pages, so none is left blank at the start; each copy prints
            // the whole range in order before the next.
            if (!primera && !printer.newPage())
                return false;
            primera = false;
            // The first baseline sits at the ascent, so the first line touches the top of the
            // area; later baselines step by the slot height rather than the font's spacing, so
            // line n is at the same height on every page.
            double y = fm.ascent();
            for (const QString &l : paginas_.value(n - 1)) {
                p.drawText(QPointF(0, y), l);
                y += alto;
            }
        }
    return p.end();
}

void TfrmVisorTxt::keyPressEvent(QKeyEvent *e)
{
    // Keys tecla does not take get the normal QWidget handling.
    if (!tecla(e))
        QWidget::keyPressEvent(e);
}

bool TfrmVisorTxt::eventFilter(QObject *watched, QEvent *e)
{
    // Returning true swallows the key, so the editor does not also move its cursor.
    if (e->type() == QEvent::KeyPress && tecla(static_cast<QKeyEvent *>(e)))
        return true;
    return QWidget::eventFilter(watched, e);
}

bool TfrmVisorTxt::tecla(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_PageUp: irAPagina(pagina() - 1); return true;
    case Qt::Key_PageDown: irAPagina(pagina() + 1); return true;
    case Qt::Key_Home: irAPagina(1); return true;
    case Qt::Key_End: irAPagina(cantidadPaginas()); return true;
    case Qt::Key_F3: imprime(); return true;
    case Qt::Key_Escape: close(); return true;
    default: return false;
    }
}

} // namespace reports
