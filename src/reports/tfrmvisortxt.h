#pragma once
// The program's text viewer on "rpt.txt": page by page in a fixed-pitch font, as wide as its longest
// line (within the screen). PgUp, PgDn, Home and End move through the pages, F3 prints a page range
// and copies, Esc leaves. The file is read once, at opening, so a later text print that rewrites it
// changes nothing here.

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPrinter;

namespace reports {

class TfrmVisorTxt : public QWidget
{
    Q_OBJECT
public:
    // Lines of a page as a character printer puts them on Letter paper (6 lines to the inch).
    enum { LineasPorPagina = 66 };

    // Pages of a text of CR LF lines: a line starting with a form feed ends its page (and is not
    // shown), and a page that reaches `lineasPorPagina` lines ends there. Empty pages at the end
    // are left out; a text without lines is one empty page.
    static QList<QStringList> paginas(const QByteArray &texto, int lineasPorPagina = LineasPorPagina);

    // A viewer on the file, shown, freed when closed; nullptr when the file cannot be read.
    static TfrmVisorTxt *abre(const QString &archivo, const QString &titulo, QWidget *parent = nullptr,
                              QString *error = nullptr);

    TfrmVisorTxt(const QByteArray &texto, const QString &titulo, QWidget *parent = nullptr);

    int pagina() const { return pagina_ + 1; }
    int cantidadPaginas() const { return int(paginas_.size()); }
    const QList<QStringList> &paginasTexto() const { return paginas_; }
    void irAPagina(int n);   // 1-based, bounded

    // F3: the print dialog (range, copies) through the prompt seam, then the pages chosen.
    void imprime();
    // Prints pages from..to (1-based) on a printer already set up; false when it cannot.
    bool imprimePaginas(QPrinter &printer, int desde, int hasta) const;

    QPlainTextEdit *Texto = nullptr;
    QLabel *Estado = nullptr;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    static constexpr int kMarco = 16;   // room left on the screen for the window's frame
    void ajustaTamano();
    bool tecla(QKeyEvent *e);
    QList<QStringList> paginas_;
    int pagina_ = 0;
};

} // namespace reports
