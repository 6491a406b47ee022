// Plain-text printing: the bytes of rpt.txt, the files around it, the failure message, and the
// text viewer's pages, keys and printing.

#include "fakeprompts.h"
#include "platform/report/printer.h"
#include "platform/report/report.h"
#include "platform/report/source.h"
#include "platform/sys/officefolder.h"
#include "reports/imprimetxt.h"
#include "reports/tfrmprevrpt.h"
#include "reports/tfrmvisortxt.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <optional>

using namespace reports;

namespace {

// A report of numbered lines with the end mark in its summary, as the fixed reports have it.
struct Numerado {
    // One column, n, holding "linea 1" to "linea N".
    rpt::TableSource src{{"n"}};
    rpt::Report report;

    explicit Numerado(int filas, const QString &titulo = QStringLiteral("Prueba"))
    {
        for (int i = 1; i <= filas; ++i)
            src.addRow({QStringLiteral("linea %1").arg(i)});
        report.setMainSource("Q", &src);
        report.setTitle(titulo);
        report.band(rpt::BandType::Detail).setHeight(18);
        report.band(rpt::BandType::Detail).addField("n", "Q.n", QRectF(0, 0, 200, 16));
        report.band(rpt::BandType::Summary).setHeight(40);
        report.band(rpt::BandType::Summary).addLabel("total", "Total", QRectF(0, 0, 100, 16));
        // The mark sits below the Total label within the summary band, so the text print keeps
        // Total and turns only the mark's line into a page end.
        report.band(rpt::BandType::Summary).addLabel("qrlcp", "qrlcp", QRectF(0, 20, 40, 14));
        // Setup failure aborts the whole test binary, since the tests cannot run without a
        // prepared report.
        if (!report.prepare())
            qFatal("prepare: %s", qPrintable(report.errorString()));
    }
};

QByteArray leer(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so checks on it fail instead of crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pages of a PDF as Qt writes them.
int paginasPdf(const QByteArray &pdf)
{
    // Each variant requires a byte after "/Page" that is not "s", so the "/Type /Pages" tree node
    // is not counted.
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "));
}

TfrmVisorTxt *visorAbierto()
{
    // Returns the first visible viewer among the top-level windows, or null when none is showing.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<TfrmVisorTxt *>(w); v && v->isVisible())
            return v;
    return nullptr;
}

} // namespace

class TstImprimeTxt : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Folder the reports write to for the current test; it ends in a slash so file names are
    // appended directly.
    QString carpeta_;
    // Held in an optional so that a test can end the override early and cleanup() can drop it.
    std::optional<ScopedCarpetaReportes> enCarpeta_;

private slots:
    void init()
    {
        // dir_ lives for the whole test object, so this folder and its files carry over from one
        // test to the next.
        carpeta_ = dir_.path() + QStringLiteral("/Reportes/");
        QDir().mkpath(carpeta_);
        enCarpeta_.emplace(carpeta_);
    }

    void cleanup() { enCarpeta_.reset(); }

    void bytesOfRpt_data()
    {
        QTest::addColumn<QStringList>("lineas");
        QTest::addColumn<QByteArray>("bytes");
        // The page-end sequence is a form feed, CR, CR, LF; every output also ends with one of
        // these as the closing line.
        const QByteArray ff("\x0c\r\r\n", 4);
        // Output starts with two empty CRLF lines before the first report line.
        QTest::newRow("sin marca") << QStringList{"A", "B"} << QByteArray("\r\n\r\nA\r\nB\r\n") + ff;
        QTest::newRow("marca sola") << QStringList{"A", "qrlcp", "B"}
                                    << QByteArray("\r\n\r\nA\r\n") + ff + "B\r\n" + ff;
        // Any line containing the mark becomes a page end as a whole, so the text "Total 12.00" on
        // that line is dropped.
        QTest::newRow("marca a media linea") << QStringList{"Total 12.00   qrlcp  x"}
                                             << QByteArray("\r\n\r\n") + ff + ff;
        // Even with no lines, the two leading line ends and the closing page end are written.
        QTest::newRow("vacio") << QStringList{} << QByteArray("\r\n\r\n") + ff;
        // Text is written as UTF-8, so the ó becomes two bytes.
        QTest::newRow("acentos en UTF-8") << QStringList{"Acción"} << QByteArray("\r\n\r\nAcci\xc3\xb3n\r\n") + ff;
    }
    void bytesOfRpt()
    {
        QFETCH(QStringList, lineas);
        QFETCH(QByteArray, bytes);
        QCOMPARE(textoRpt(lineas), bytes);
    }

    void rptFromTheExport()
    {
        Numerado r(3);
        // escribeRpt writes from the report's printer into the given folder and returns success.
        QVERIFY(escribeRpt(r.report.printer(), carpeta_));
        // The intermediate tmp.txt must not be left behind.
        QVERIFY(!QFile::exists(carpeta_ + "tmp.txt"));
        const QByteArray rpt = leer(carpeta_ + "rpt.txt");
        QVERIFY(rpt.startsWith("\r\n\r\n"));
        QVERIFY(rpt.endsWith(QByteArray("\x0c\r\r\n\x0c\r\r\n", 8)));   // the mark, then the closing line
        QVERIFY(rpt.contains("linea 3\r\n"));
        QVERIFY(rpt.contains("Total"));
        QVERIFY(!rpt.contains("qrlcp"));
        // No LF is doubled and no CR is tripled: each line ends in CRLF and each page end in CR CR
        // LF.
        QVERIFY(!rpt.contains(QByteArray("\n\n")) && !rpt.contains(QByteArray("\r\r\r")));
    }

    // rpt.txt goes to the office's folder, whatever folder the program runs from.
    void reportsFolderIsTheOffices()
    {
        // Drops the test folder override so that carpetaReportes falls back to the office folder.
        enCarpeta_.reset();
        const QString oficina = dir_.filePath(QStringLiteral("oficina"));
        {
            const sys::ScopedOfficeFolder enOficina(oficina);
            // The office folder override ends with this block.
            QCOMPARE(carpetaReportes(), oficina + QStringLiteral("/Reportes/"));
        }
    }

    void failureShowsItsMessage()
    {
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        Numerado r(2);
        // A folder that does not exist makes the write fail.
        const ScopedCarpetaReportes noExiste(dir_.path() + QStringLiteral("/NoExiste/"));
        // On failure ImprimeTxt shows a single message through the prompts and opens no viewer.
        ImprimeTxt(r.report.printer());
        QCOMPARE(fake.messages, QStringList{"Ocurrió un error. Imposible mostrar reporte"});
        QVERIFY(!visorAbierto());
    }

    void pages_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<int>("porPagina");
        QTest::addColumn<QList<int>>("lineas");
        // Page ends split pages; the two leading empty lines count towards the first page (3
        // lines).
        QTest::newRow("marcas") << QByteArray("\r\n\r\nA\r\n\x0c\r\r\nB\r\nC\r\n\x0c\r\r\n") << 66 << QList<int>{3, 2};
        // A page also ends after porPagina lines: 5 lines at 2 per page give 2, 2, 1.
        QTest::newRow("pagina llena") << QByteArray("1\r\n2\r\n3\r\n4\r\n5\r\n\x0c\r\r\n") << 2 << QList<int>{2, 2, 1};
        // A mark that falls right after a full page starts no extra empty page.
        QTest::newRow("llena justo en la marca") << QByteArray("1\r\n2\r\n\x0c\r\r\n3\r\n") << 2 << QList<int>{2, 1};
        // A mark followed by the closing page end yields one page, not an empty second one.
        QTest::newRow("marca y cierre") << QByteArray("\r\n\r\nA\r\n\x0c\r\r\n\x0c\r\r\n") << 66 << QList<int>{3};
        QTest::newRow("reporte sin filas") << QByteArray("\r\n\r\n\x0c\r\r\n\x0c\r\r\n") << 66 << QList<int>{2};
        // Empty text still yields one page with no lines.
        QTest::newRow("vacio") << QByteArray() << 66 << QList<int>{0};
    }
    void pages()
    {
        QFETCH(QByteArray, texto);
        QFETCH(int, porPagina);
        QFETCH(QList<int>, lineas);
        QList<int> got;
        for (const QStringList &p : TfrmVisorTxt::paginas(texto, porPagina))
            got << int(p.size());
        QCOMPARE(got, lineas);
    }

    // The preview's button writes rpt.txt and opens the viewer on it, titled with the report's
    // title; the call returns when the viewer closes, and the viewer keeps what it read.
    void previewButtonOpensTheViewer()
    {
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        // 150 detail lines fill at least three pages.
        Numerado r(150, QStringLiteral("R-9.9 PRUEBA"));
        auto *prev = new TfrmPrevRpt(r.report.printer());
        prev->show();
        QString titulo, estado;
        int paginas = 0, tras[3] = {0, 0, 0};
        bool abierto = false, previaQuieta = false;
        // A zero-time timer runs inside the event loop of the viewer that click() opens, because
        // click() returns only after the viewer closes.
        QTimer::singleShot(0, [&] {
            TfrmVisorTxt *v = visorAbierto();
            if (!v)
                return;
            abierto = true;
            // While the viewer is open the preview is disabled and the viewer stays enabled.
            previaQuieta = !prev->isEnabled() && v->isEnabled();
            titulo = v->windowTitle();
            paginas = v->cantidadPaginas();
            // Deleting rpt.txt here shows that paging does not re-read the file.
            QFile::remove(carpeta_ + "rpt.txt");   // read once: nothing changes
            QTest::keyClick(v->Texto, Qt::Key_End);
            tras[0] = v->pagina();
            QTest::keyClick(v->Texto, Qt::Key_PageUp);
            tras[1] = v->pagina();
            QTest::keyClick(v->Texto, Qt::Key_Home);
            tras[2] = v->pagina();
            estado = v->Estado->text();
            // Escape closes the viewer, which lets click() return.
            QTest::keyClick(v->Texto, Qt::Key_Escape);
        });
        prev->ToolButton9->click();
        QVERIFY(abierto);
        QVERIFY(previaQuieta);
        QVERIFY(prev->isEnabled());
        QVERIFY(!visorAbierto());
        QCOMPARE(titulo, QStringLiteral("R-9.9 PRUEBA"));
        QVERIFY(paginas >= 3);
        // End goes to the last page, PageUp goes back one page, and Home returns to page 1.
        QCOMPARE(tras[0], paginas);
        QCOMPARE(tras[1], paginas - 1);
        QCOMPARE(tras[2], 1);
        QVERIFY(estado.startsWith(QStringLiteral("Página 1 de ")));
        QVERIFY(fake.messages.isEmpty());
        prev->close();
    }

    // F3: the range and copies chosen in the print dialog, printed into a PDF.
    void f3PrintsTheRange()
    {
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        QByteArray texto;
        // Four pages, each ending in a page end.
        for (int p = 1; p <= 4; ++p)
            texto += QStringLiteral("pagina %1\r\n\x0c\r\r\n").arg(p).toUtf8();
        TfrmVisorTxt v(texto, QStringLiteral("Prueba"));
        QCOMPARE(v.cantidadPaginas(), 4);
        const QString pdf = dir_.path() + QStringLiteral("/f3.pdf");
        // The fake dialog routes printing into a PDF and asks for pages 2 to 3 in two copies.
        fake.print = [&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            printer.setCopyCount(2);
            return true;
        };
        QTest::keyClick(&v, Qt::Key_F3);
        // Two pages times two copies give four PDF pages.
        QCOMPARE(paginasPdf(leer(pdf)), 4);
        QVERIFY(fake.messages.isEmpty());

        // Cancelled: nothing printed.
        QFile::remove(pdf);
        // Returning false stands for a cancelled dialog.
        fake.print = [](QPrinter &) { return false; };
        QTest::keyClick(&v, Qt::Key_F3);
        QVERIFY(!QFile::exists(pdf));
    }

    // The viewer opens as wide as the longest line of its pages, so that no page scrolls sideways;
    // a line longer than the screen allows makes it as wide as the screen's free area.
    void viewerWidthFollowsTheLongestLine_data()
    {
        QTest::addColumn<int>("sobrante");   // columns beyond what the screen shows (negative: room left)
        QTest::newRow("short") << -60;
        QTest::newRow("nearly the screen") << -12;
        QTest::newRow("past the screen") << 40;
    }
    void viewerWidthFollowsTheLongestLine()
    {
        QFETCH(int, sobrante);
        const QRect libre = QApplication::primaryScreen()->availableGeometry();
        const int columnasPantalla = [&] {
            const TfrmVisorTxt vacio{QByteArray(), QString()};
            // Columns the screen can show, measured by the width of M in the viewer's font on an
            // empty viewer.
            return libre.width() / QFontMetrics(vacio.Texto->font()).horizontalAdvance(QLatin1Char('M'));
        }();
        const int columnas = columnasPantalla + sobrante;
        QByteArray texto;
        for (int i = 0; i < 70; ++i)   // two pages, the longest line on the second
            texto += QByteArray(i == 68 ? columnas : columnas / 2, i == 68 ? '9' : 'x') + "\r\n";
        TfrmVisorTxt v(texto, QStringLiteral("Prueba"));
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QVERIFY(v.width() <= libre.width());
        if (sobrante > 0) {
            // When the text is too wide the viewer takes the screen's free width, within 20
            // pixels.
            QVERIFY(v.width() >= libre.width() - 20);
            return;
        }
        // Page 1 does not hold the longest line, yet it must not scroll either, since the width
        // follows the longest line of all pages.
        for (int pagina : {1, 2}) {
            v.irAPagina(pagina);
            QCOMPARE(v.Texto->horizontalScrollBar()->maximum(), 0);
        }
    }
};

QTEST_MAIN(TstImprimeTxt)
#include "tst_imprimetxt.moc"
