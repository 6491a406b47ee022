// The preview window: caption and page buttons, zoom steps, page jump, keys, saving as text or
// prepared report, loading a prepared report back, printing, and the hand-off from Report::preview.

#include "fakeprompts.h"
#include "platform/report/printer.h"
#include "platform/report/report.h"
#include "platform/report/source.h"
#include "reports/pageview.h"
#include "reports/prevrptrules.h"
#include "reports/reportdialogs.h"
#include "reports/tfrmprevrpt.h"
#include "reports/tfrmprinterselect.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <optional>

using namespace reports;

namespace {

// A report of `rows` numbered lines, about 50 to a page.
struct Numbered {
    // One column named "n". The constructor registers this source under the alias "Q", so detail
    // fields refer to it as "Q.n".
    rpt::TableSource src{{"n"}};
    rpt::Report report;

    // Fills rows 1..rows and gives every detail row 18 units of height. With that height, 130 rows
    // make three pages, as pagesAndButtons expects. The summary label is printed once after the
    // last row, which lets the text-export checks find "Fin de la lista". An empty title leaves
    // the caption starting with " - ".
    explicit Numbered(int rows, const QString &title = QString())
    {
        for (int i = 1; i <= rows; ++i)
            src.addRow({i});
        // src is declared before report, so it is destroyed after report. The address passed here
        // therefore stays valid for as long as the report exists.
        report.setMainSource("Q", &src);
        report.setTitle(title);
        report.band(rpt::BandType::Detail).setHeight(18);
        // "Q.n" is column n of the source registered as "Q" above.
        report.band(rpt::BandType::Detail).addField("n", "Q.n", QRectF(0, 0, 100, 16));
        report.band(rpt::BandType::Summary).addLabel("fin", "Fin de la lista", QRectF(0, 0, 200, 16));
    }
};

// A file that cannot be opened reads as an empty string rather than failing. A missing output then
// shows up as a failed contents check.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Enabled states of the four page buttons, in the order first, previous, next, last.
struct Buttons {
    bool first, previous, next, last;
};

// ToolButton1 to ToolButton4 map to first, previous, next and last. pagesAndButtons shows this:
// ToolButton1 goes to page 1, ToolButton2 back one, ToolButton3 forward one, and ToolButton4 to
// the last page.
Buttons buttonsOf(const TfrmPrevRpt &w)
{
    return {w.ToolButton1->isEnabled(), w.ToolButton2->isEnabled(), w.ToolButton3->isEnabled(),
            w.ToolButton4->isEnabled()};
}

} // namespace

class TstPrevRpt : public QObject {
    Q_OBJECT

    std::optional<testdb::Recorder> rec_;   // one per test function
    // The name the file chooser returns for save requests, where an empty name behaves as a
    // cancelled dialog. saveFilter_ is the filter index handed back with it: 0 saves as text, 1
    // saves as a prepared report.
    QString saveName_;
    int saveFilter_ = 0;
    // The name the file chooser returns for open requests; an empty name cancels the load.
    QString openName_;

    // A shown window over the pages of `r`, after its first page notice; no plain-text printing
    // unless given.
    TfrmPrevRpt *show(rpt::Report &r, TfrmPrevRpt::TextPrint textPrint = nullptr)
    {
        // Without prepared pages no later check means anything, so a failed prepare aborts the
        // whole run instead of failing one test.
        if (!r.prepare())
            qFatal("prepare: %s", qPrintable(r.errorString()));
        // A null parent makes the window top-level. textPrint is moved in because the window keeps
        // the hook for the plain-text print button and Ctrl+T.
        auto *w = new TfrmPrevRpt(r.printer(), nullptr, std::move(textPrint));
        w->show();
        // Lets the window handle its first page notice before a test reads its caption, buttons or
        // page box.
        QCoreApplication::processEvents();
        return w;
    }

private slots:
    // Runs before every test function. A fresh Recorder keeps answers, questions and messages from
    // one test out of the next.
    void init()
    {
        rec_.emplace();
        // A single chooser serves both kinds of request: save requests get saveName_ and
        // saveFilter_, open requests get openName_.
        rec_->choose = [this](sys::FileRequest &request) {
            if (request.save) {
                // QCOMPARE returns from the function it sits in when it fails. This lambda returns
                // a QString, so the checks sit in a void lambda where that return compiles. A
                // failure is still recorded by QtTest.
                [&] {
                    QCOMPARE(request.filters.size(), 2);
                    QCOMPARE(request.defaultSuffix, QStringLiteral("QRP"));
                }();
                // The window reads the filter index back to decide between text and prepared
                // output.
                request.filterIndex = saveFilter_;
                return saveName_;
            }
            [&] {
                QCOMPARE(request.caption, QStringLiteral("Cargar reporte"));
                QCOMPARE(request.filters, QStringList{QStringLiteral("Fichero de reporte preparado  (*.QRP)")});
            }();
            return openName_;
        };
    }

    // Drops the recorder after each test so no callback outlives the variables it captured.
    void cleanup() { rec_.reset(); }

    // The report file dialogs answer through the prompts and leave the working folder where it was.
    void fileDialogsLeaveTheWorkingFolder()
    {
        // The guard sends the dialog helpers' prompts to fake for the rest of this function, and
        // fake.fileRequests records each one.
        testdb::FakePrompts fake;
        sys::ScopedPrompts guard(fake);
        QTemporaryDir work, other;
        const QString before = QDir::currentPath();
        // Moves into work so that any switch to the other folder, where the chosen file lives,
        // would show in the folder checks.
        QVERIFY(QDir::setCurrent(work.path()));
        const QString chosen = QDir(other.path()).filePath(QStringLiteral("pagos.QRP"));
        // Two queued answers, one for the open dialog and one for the save dialog.
        fake.files << chosen << chosen;
        QCOMPARE(openFileName(QStringLiteral("Cargar reporte"), QStringLiteral("Fichero de reporte preparado  (*.QRP)")),
                 chosen);
        QCOMPARE(QDir::currentPath(), QDir(work.path()).absolutePath());
        int index = -1;
        const QStringList filters{QStringLiteral("Texto (*.txt)"), QStringLiteral("Reporte (*.QRP)")};
        QCOMPARE(saveFileName(filters, QStringLiteral("QRP"), &index), chosen);
        QCOMPARE(QDir::currentPath(), QDir(work.path()).absolutePath());
        QCOMPARE(fake.fileRequests.size(), 2);
        QVERIFY(!fake.fileRequests[0].save);
        QCOMPARE(fake.fileRequests[0].caption, QStringLiteral("Cargar reporte"));
        QVERIFY(fake.fileRequests[1].save);
        QCOMPARE(fake.fileRequests[1].filters, filters);
        QCOMPARE(fake.fileRequests[1].defaultSuffix, QStringLiteral("QRP"));
        // saveFileName writes the filter index back through the pointer, replacing the -1 set
        // above with 0.
        QCOMPARE(index, 0);
        // Restores the folder so later tests run where they started.
        QDir::setCurrent(before);
    }

    // One page uses the singular "Página" and any other count uses "páginas". An empty title still
    // produces the leading " - ". The state is appended in capitals inside "Estado (...)".
    void caption_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("caption");
        QTest::newRow("one page, no title") << QString() << 1 << int(PreviewState::Finished)
                                            << " - 1 Página - Estado (FINALIZADO)";
        QTest::newRow("several") << "Ventas" << 3 << int(PreviewState::Busy) << "Ventas - 3 páginas - Estado (OCUPADO)";
        QTest::newRow("reading") << "X" << 12 << int(PreviewState::Reading) << "X - 12 páginas - Estado (LEYENDO)";
    }
    // The state is stored as int in the data table and cast back to PreviewState here.
    void caption()
    {
        QFETCH(QString, title);
        QFETCH(int, pages);
        QFETCH(int, state);
        QFETCH(QString, caption);
        QCOMPARE(previewCaption(title, pages, PreviewState(state)), caption);
    }

    // Each row's enabled string gives one digit per button in the order first, previous, next,
    // last. For example, page 2 of 3 gives "1111", while the only page gives "0000".
    void rules_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("enabled");   // first, previous, next, last
        QTest::newRow("only page") << 1 << 1 << "0000";
        QTest::newRow("first of three") << 1 << 3 << "0011";
        QTest::newRow("second of three") << 2 << 3 << "1111";
        QTest::newRow("last of three") << 3 << 3 << "1100";
    }
    void rules()
    {
        QFETCH(int, page);
        QFETCH(int, count);
        QFETCH(QString, enabled);
        const PageButtons b = pageButtons(page, count);
        // Builds the same four-digit string from the result so a whole row is compared at once.
        QCOMPARE(QString("%1%2%3%4").arg(int(b.first)).arg(int(b.previous)).arg(int(b.next)).arg(int(b.last)),
                 enabled);
    }

    // Both directions step by 10. Zooming out from 15 gives 5, but 10 and 5 stay where they are.
    // Zooming in has no ceiling: 990 goes to 1000.
    void zoomSteps_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        QTest::newRow("100") << 100 << 110 << 90;
        QTest::newRow("20") << 20 << 30 << 10;
        QTest::newRow("15 goes below the floor") << 15 << 25 << 5;
        QTest::newRow("10 stays") << 10 << 20 << 10;
        QTest::newRow("5 stays") << 5 << 15 << 5;
        QTest::newRow("no upper limit") << 990 << 1000 << 980;
    }
    void zoomSteps()
    {
        QFETCH(int, zoom);
        QFETCH(int, in);
        QFETCH(int, out);
        QCOMPARE(zoomIn(zoom), in);
        QCOMPARE(zoomOut(zoom), out);
    }

    // The saved name always ends in an upper-case extension picked by the kind, and any typed
    // extension is replaced. Only a dot in the file name counts: "/tmp/a.b/ventas" keeps its
    // folder and gains ".QRP". With "mes.03.txt", only the part after the last dot is replaced.
    void saveNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension, text") << "/tmp/a/ventas" << 0 << "/tmp/a/ventas.TXT";
        QTest::newRow("txt typed, prepared") << "/tmp/a/ventas.txt" << 1 << "/tmp/a/ventas.QRP";
        QTest::newRow("QRP typed, text") << "ventas.QRP" << 0 << "ventas.TXT";
        QTest::newRow("dot in folder only") << "/tmp/a.b/ventas" << 1 << "/tmp/a.b/ventas.QRP";
        QTest::newRow("two dots") << "/tmp/mes.03.txt" << 1 << "/tmp/mes.03.QRP";
    }
    void saveNames()
    {
        QFETCH(QString, chosen);
        QFETCH(int, kind);
        QFETCH(QString, saved);
        QCOMPARE(forcedSaveName(chosen, SaveKind(kind)), saved);
    }

    // A single page leaves all four page buttons and the page box disabled, and the box's maximum
    // is 1.
    void onePageWindow()
    {
        Numbered r(5);
        // The window deletes itself on close, so a QPointer is used to watch it turn null instead
        // of owning it.
        QPointer<TfrmPrevRpt> w = show(r.report);
        QCOMPARE(w->windowTitle(), QStringLiteral(" - 1 Página - Estado (FINALIZADO)"));
        const Buttons b = buttonsOf(*w);
        QVERIFY(!b.first && !b.previous && !b.next && !b.last);
        QVERIFY(!w->SEIr->isEnabled());
        QCOMPARE(w->SEIr->maximum(), 1);
        QCOMPARE(w->ToolButton9->text(), QStringLiteral("Impresión txt"));
        QCOMPARE(w->ToolButton9->toolTip(), QStringLiteral("Imprimir en formato txt"));
        QCOMPARE(w->ToolButton13->toolTip(), QStringLiteral("Guardar el reporte (Ctrl + G)"));
        QCOMPARE(w->SEIr->toolTip(), QStringLiteral("Ir a una página (Ctrl + I)"));
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!w->isModal());
        QTest::keyClick(w, Qt::Key_Escape);
        // Deletion after close is deferred to the event loop, so the check polls until the pointer
        // clears.
        QTRY_VERIFY(w.isNull());
    }

    void pagesAndButtons()
    {
        // 130 rows at 18 units each span three pages.
        Numbered r(130, QStringLiteral("Lista"));
        QPointer<TfrmPrevRpt> w = show(r.report);
        QCOMPARE(w->pageCount(), 3);
        QCOMPARE(w->windowTitle(), QStringLiteral("Lista - 3 páginas - Estado (FINALIZADO)"));
        QCOMPARE(w->SEIr->maximum(), 3);
        Buttons b = buttonsOf(*w);
        QVERIFY(!b.first && !b.previous && b.next && b.last);

        w->ToolButton3->click();
        QCOMPARE(w->currentPage(), 2);
        b = buttonsOf(*w);
        QVERIFY(b.first && b.previous && b.next && b.last);
        QTest::keyClick(w, Qt::Key_PageDown);
        QCOMPARE(w->currentPage(), 3);
        b = buttonsOf(*w);
        QVERIFY(b.first && b.previous && !b.next && !b.last);
        // PageDown on the last page leaves the page unchanged.
        QTest::keyClick(w, Qt::Key_PageDown);   // nothing after the last
        QCOMPARE(w->currentPage(), 3);
        QTest::keyClick(w, Qt::Key_Home);
        QCOMPARE(w->currentPage(), 1);
        QTest::keyClick(w, Qt::Key_End);
        QCOMPARE(w->currentPage(), 3);
        QTest::keyClick(w, Qt::Key_PageUp);
        QCOMPARE(w->currentPage(), 2);
        w->ToolButton1->click();
        QCOMPARE(w->currentPage(), 1);
        w->ToolButton4->click();
        QCOMPARE(w->currentPage(), 3);
        w->ToolButton2->click();
        QCOMPARE(w->currentPage(), 2);
        w->close();
        QTRY_VERIFY(w.isNull());
    }

    // The window is owned by unique_ptr here, so delete-on-close is turned off to avoid a second
    // delete.
    void zoomButtonsAndKeys()
    {
        Numbered r(5);
        std::unique_ptr<TfrmPrevRpt> w(show(r.report));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // A fixed size gives the fit-to-page and fit-to-width checks a known viewport.
        w->resize(900, 700);
        QCOMPARE(w->zoom(), 100);
        // ToolButton10 zooms in: 100 becomes 110. Two keypad minus presses then give 90, and
        // keypad plus brings it back to 100.
        w->ToolButton10->click();
        QCOMPARE(w->zoom(), 110);
        QTest::keyClick(w.get(), Qt::Key_Minus, Qt::KeypadModifier);
        QTest::keyClick(w.get(), Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(w->zoom(), 90);
        QTest::keyClick(w.get(), Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(w->zoom(), 100);
        // Setting 15 directly reaches the floor case: zooming out gives 5, and a second click
        // stays at 5.
        w->QRPreview1->setZoom(15);
        w->ToolButton11->click();
        QCOMPARE(w->zoom(), 5);
        w->ToolButton11->click();
        QCOMPARE(w->zoom(), 5);

        // Whole page fits the viewport; width fills it across; 100 % restores.
        QTest::keyClick(w.get(), Qt::Key_2, Qt::ControlModifier | Qt::KeypadModifier);
        // The viewport size the page must fit inside for the checks below.
        const QSize area = w->scroll->maximumViewportSize();
        QVERIFY(w->QRPreview1->sizeHint().height() <= area.height());
        QVERIFY(w->QRPreview1->sizeHint().width() <= area.width());
        // ToolButton6 fits the width. The page must be no wider than the viewport and less than 60
        // pixels narrower.
        w->ToolButton6->click();
        QVERIFY(w->zoom() > 50);
        QVERIFY(w->QRPreview1->sizeHint().width() <= area.width());
        QVERIFY(w->QRPreview1->sizeHint().width() > area.width() - 60);
        // Ctrl with keypad 3 restores 100 %.
        QTest::keyClick(w.get(), Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(w->zoom(), 100);
        QTest::keyClick(w.get(), Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
        QCOMPARE(w->zoom(), 100);
    }

    void pageJump()
    {
        Numbered r(130);
        std::unique_ptr<TfrmPrevRpt> w(show(r.report));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->activateWindow();
        QTest::keyClick(w.get(), Qt::Key_I, Qt::ControlModifier);
        QVERIFY(w->SEIr->isEnabled());
        QTest::keyClicks(w->SEIr, "+-");   // swallowed
        QCOMPARE(w->SEIr->typedText(), QStringLiteral("1"));
        w->SEIr->selectAll();
        QTest::keyClicks(w->SEIr, "9");
        QTest::keyClick(w->SEIr, Qt::Key_Return);
        QCOMPARE(w->currentPage(), 1);
        QVERIFY(!w->SEIr->isEnabled());

        // A valid entry, 3, moves to the last page, and the page buttons follow.
        QTest::keyClick(w.get(), Qt::Key_I, Qt::ControlModifier);
        w->SEIr->selectAll();
        QTest::keyClicks(w->SEIr, "3");
        QTest::keyClick(w->SEIr, Qt::Key_Return);
        QCOMPARE(w->currentPage(), 3);
        QVERIFY(!w->SEIr->isEnabled());
        const Buttons b = buttonsOf(*w);
        QVERIFY(b.first && b.previous && !b.next && !b.last);
    }

    void saveAsTextAndPrepared()
    {
        QTemporaryDir dir;
        Numbered r(130, QStringLiteral("Lista"));
        std::unique_ptr<TfrmPrevRpt> w(show(r.report));
        w->setAttribute(Qt::WA_DeleteOnClose, false);

        // With filter 0 and no extension, Ctrl+G writes lista.TXT. The text contains the summary
        // label and the last row number, 130.
        saveName_ = dir.filePath("lista");
        saveFilter_ = 0;
        QTest::keyClick(w.get(), Qt::Key_G, Qt::ControlModifier);
        const QString txt = readAll(dir.filePath("lista.TXT"));
        QVERIFY(txt.contains(QLatin1String("Fin de la lista")));
        QVERIFY(txt.contains(QLatin1String("130")));

        // Typing ".txt" while choosing the prepared kind still writes lista.QRP, and no .txt file
        // is created.
        saveName_ = dir.filePath("lista.txt");
        saveFilter_ = 1;
        w->ToolButton13->click();
        QVERIFY(QFileInfo::exists(dir.filePath("lista.QRP")));
        QVERIFY(!QFileInfo::exists(dir.filePath("lista.txt")));
        // Neither target existed yet, so no overwrite question was asked and no error message was
        // shown.
        QVERIFY(rec_->asked.isEmpty());
        QVERIFY(rec_->messages.isEmpty());

        // An existing file is asked about; No keeps it as it was.
        QFile::remove(dir.filePath("lista.TXT"));
        // Replaces the earlier export with known contents so the No answer can be proven to leave
        // the file as it was.
        QFile f(dir.filePath("lista.TXT"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("viejo");
        f.close();
        saveName_ = dir.filePath("lista");
        saveFilter_ = 0;
        // A No answer asks once, naming only the file and not its folder, and keeps "viejo". A Yes
        // answer on the next click overwrites the file.
        rec_->answer = false;
        w->ToolButton13->click();
        QCOMPARE(rec_->asked, QStringList{"El Archivo lista.TXT, Existe. Desea sobreecribrirlo ? "});
        QCOMPARE(readAll(dir.filePath("lista.TXT")), QStringLiteral("viejo"));
        rec_->answer = true;
        w->ToolButton13->click();
        QVERIFY(readAll(dir.filePath("lista.TXT")).contains(QLatin1String("Fin de la lista")));

        // Cancelled dialog: nothing; a folder that does not exist: the message.
        saveName_.clear();
        // An empty name acts as a cancelled dialog: nothing is written and no message appears.
        w->ToolButton13->click();
        QVERIFY(rec_->messages.isEmpty());
        saveName_ = dir.filePath("no/existe/lista");
        // A missing folder fails for both kinds, giving one message per attempt.
        for (int kind : {0, 1}) {
            saveFilter_ = kind;
            w->ToolButton13->click();
        }
        QCOMPARE(rec_->messages, QStringList({"El Reporte no pudo ser Almacenado.", "El Reporte no pudo ser Almacenado."}));

        // The saved prepared report loads back into another window, detached from any report.
        Numbered other(3, QStringLiteral("Otro"));
        // This window starts on a three-row, one-page report, so the load visibly replaces its
        // pages.
        std::unique_ptr<TfrmPrevRpt> w2(show(other.report));
        w2->setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(w2->pageCount(), 1);
        openName_ = dir.filePath("lista.QRP");
        // Ctrl+A loads lista.QRP. The window goes to page 1, detaches from any report, takes its
        // caption from the saved title "Lista", and resets the buttons and the page-box maximum to
        // three pages.
        QTest::keyClick(w2.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w2->pageCount(), 3);
        QCOMPARE(w2->currentPage(), 1);
        QVERIFY(w2->reportPrinter()->report() == nullptr);
        QCOMPARE(w2->windowTitle(), QStringLiteral("Lista - 3 páginas - Estado (FINALIZADO)"));
        const Buttons b = buttonsOf(*w2);
        QVERIFY(!b.first && !b.previous && b.next && b.last);
        QCOMPARE(w2->SEIr->maximum(), 3);
    }

    void openFailures()
    {
        QTemporaryDir dir;
        Numbered r(130);
        std::unique_ptr<TfrmPrevRpt> w(show(r.report));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // Moving to page 2 first means a load that reset the view would show.
        w->ToolButton3->click();
        const QString before = w->windowTitle();

        // A missing file gives a fixed message.
        openName_ = dir.filePath("falta.QRP");
        w->ToolButton14->click();
        QCOMPARE(rec_->messages, QStringList{"Error!  El Fichero no existe."});

        // An unreadable file gives a second message. Its text is only required to be non-empty and
        // different from the missing-file one.
        QFile f(dir.filePath("roto.QRP"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("esto no es un reporte");
        f.close();
        openName_ = f.fileName();
        w->ToolButton14->click();
        QCOMPARE(rec_->messages.size(), 2);
        QVERIFY(!rec_->messages.last().isEmpty());
        QVERIFY(rec_->messages.last() != rec_->messages.first());
        // Nothing changed.
        QCOMPARE(w->pageCount(), 3);
        QCOMPARE(w->currentPage(), 2);
        QCOMPARE(w->windowTitle(), before);
        QVERIFY(w->reportPrinter()->report() == &r.report);

        // A cancelled open adds no message.
        openName_.clear();
        w->ToolButton14->click();
        QCOMPARE(rec_->messages.size(), 2);
    }

    void printing()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("impreso.pdf"));
        Numbered r(5);
        std::unique_ptr<TfrmPrevRpt> w(show(r.report));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        int setups = 0;
        bool accept = false;
        // Index 4 is set so the check after printing shows it replaced by the remembered value.
        r.report.printer()->setPrinterIndex(4);
        // Stands in for the print dialog. Each call is counted, sends output to a PDF in the
        // temporary folder, and accepts or declines according to accept.
        rec_->print = [&](QPrinter &printer) {
            ++setups;
            printer.setOutputFileName(out);
            return accept;
        };
        // A declined dialog prints nothing, so no PDF appears.
        w->ToolButton16->click();
        QCOMPARE(setups, 1);
        QVERIFY(!QFile::exists(out));
        accept = true;
        QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(setups, 2);
        QVERIFY(QFileInfo(out).size() > 0);
        // One entry per dialog shown, two so far, each equal to the report's own page count.
        QCOMPARE(rec_->printPageCounts, QList<int>(2, r.report.printer()->pageCount()));   // the report's pages
        QCOMPARE(r.report.printer()->printerIndex(), printerIndex);   // the remembered index, -1
        QCOMPARE(printerIndex, -1);
        QVERIFY(rec_->messages.isEmpty());

        // A failed print says so.
        rec_->print = [&](QPrinter &printer) {
            printer.setOutputFileName(dir.filePath(QStringLiteral("no/existe/impreso.pdf")));
            return true;
        };
        w->ToolButton16->click();
        QCOMPARE(rec_->messages, QStringList{QStringLiteral("No se pudo imprimir el reporte.")});
    }

    // Answers the printer chooser once it shows: records the entry it offers, then accepts entry 0 or cancels.
    static void answerChooser(int *offered, bool accept)
    {
        // The chooser is modal, so the click that opens it does not return until it closes. This
        // timer keeps firing inside that modal loop, finds the dialog, then stops and deletes
        // itself. It has no parent, so deleteLater is what frees it.
        auto *t = new QTimer;
        t->setInterval(10);
        QObject::connect(t, &QTimer::timeout, t, [t, offered, accept] {
            auto *dlg = qobject_cast<TfrmPrinterSelect *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            t->stop();
            t->deleteLater();
            *offered = dlg->cbPrinters->currentIndex();
            if (!accept) {
                dlg->btnCancelar->click();
                return;
            }
            // With no printers installed the list is empty, so an entry is added to give index 0
            // something to select.
            if (dlg->cbPrinters->count() == 0)
                dlg->cbPrinters->addItem(QStringLiteral("Prueba"));
            dlg->cbPrinters->setCurrentIndex(0);
            dlg->btnAceptar->click();
        });
        t->start();
    }

    void printingLoadedPages()
    {
        QTemporaryDir dir;
        Numbered r(5);
        QVERIFY(r.report.prepare());
        // Saves the prepared pages so they can be loaded back, which detaches the window from the
        // report.
        QVERIFY(r.report.printer()->save(dir.filePath("x.QRP")));
        std::unique_ptr<TfrmPrevRpt> w(show(r.report));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        openName_ = dir.filePath("x.QRP");
        w->ToolButton14->click();
        QVERIFY(!w->reportPrinter()->report());

        // The start value 99 cannot come from the dialog, so reading -1 shows that the chooser
        // offered no selection.
        int offered = 99;
        answerChooser(&offered, false);
        w->ToolButton16->click();
        QCOMPARE(offered, -1);
        QCOMPARE(w->reportPrinter()->printerIndex(), -1);   // cancelled: nothing chosen, nothing printed
        QVERIFY(rec_->messages.isEmpty());
        // Accepting with real printers present would send an actual job.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("Printers are installed: no real job is sent from a test.");
        answerChooser(&offered, true);
        w->ToolButton16->click();
        // Accepting entry 0 stores it as the printer index. No printer exists here, so the print
        // fails and says so.
        QCOMPARE(w->reportPrinter()->printerIndex(), 0);
        // No printer here: the print is tried and its failure said.
        QCOMPARE(rec_->messages, QStringList{QStringLiteral("No se pudo imprimir el reporte.")});
        QVERIFY(rec_->printPageCounts.isEmpty());   // loaded pages have no report's print dialog
    }

    // With no hook, ToolButton9 does nothing. With a hook, Ctrl+T and the button both pass the
    // window's printer and the window itself.
    void textPrintHook()
    {
        Numbered r(5);
        std::unique_ptr<TfrmPrevRpt> unset(show(r.report));
        unset->setAttribute(Qt::WA_DeleteOnClose, false);
        unset->ToolButton9->click();   // unset: nothing
        rpt::ReportPrinter *got = nullptr;
        QWidget *from = nullptr;
        std::unique_ptr<TfrmPrevRpt> w(show(r.report, [&](rpt::ReportPrinter *p, QWidget *window) {
            got = p;
            from = window;
        }));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        QTest::keyClick(w.get(), Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(got, r.report.printer());
        QCOMPARE(from, w.get());
        got = nullptr;
        // Adding Shift does not trigger the hook.
        QTest::keyClick(w.get(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);   // Ctrl alone only
        QVERIFY(!got);
        w->ToolButton9->click();
        QCOMPARE(got, r.report.printer());
    }

    void printerChooser()
    {
        // Built with -1, so nothing is chosen until a button changes it.
        TfrmPrinterSelect dlg(-1);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Seleccione el Impresor"));
        QCOMPARE(dlg.cbPrinters->count(), QPrinterInfo::availablePrinterNames().size());
        QCOMPARE(dlg.chosenIndex(), -1);
        QVERIFY(dlg.btnAceptar->isDefault());
        QCOMPARE(dlg.btnPorDefecto->text(), QStringLiteral("&Por Defecto"));
        dlg.btnPorDefecto->click();
        // "Por Defecto" selects the default printer's position among the installed names, which is
        // -1 when none is installed.
        QCOMPARE(dlg.chosenIndex(), QPrinterInfo::availablePrinterNames().indexOf(QPrinterInfo::defaultPrinterName()));
    }

    // Report::preview shows this window and returns once it is closed.
    void previewReturnsWhenClosed()
    {
        // For this scope, Report::preview goes through previewWindow.
        rpt::ScopedPreview window(previewWindow);
        Numbered r(130, QStringLiteral("Lista"));
        QPointer<TfrmPrevRpt> seen;
        QString caption;
        QTimer::singleShot(50, [&] {
            for (QWidget *t : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<TfrmPrevRpt *>(t))
                    seen = p;
            if (!seen)
                return;
            caption = seen->windowTitle();
            // Only when the variable is set, a screenshot of page 2 at 1280×800 is saved to the
            // path it names.
            if (!qEnvironmentVariableIsEmpty("TORNAK_PREVIEW_PNG")) {
                seen->resize(1280, 800);
                seen->ToolButton3->click();
                QCoreApplication::processEvents();
                seen->grab().save(qEnvironmentVariable("TORNAK_PREVIEW_PNG"));
            }
            seen->ToolButton18->click();
        });
        QVERIFY(r.report.preview());
        QVERIFY(!caption.isEmpty());
        // The window deletes itself after closing, which the deferred delete only completes once
        // events run.
        QTRY_VERIFY(seen.isNull());
        QCOMPARE(caption, QStringLiteral("Lista - 3 páginas - Estado (FINALIZADO)"));
    }
};

QTEST_MAIN(TstPrevRpt)
#include "tst_prevrpt.moc"
