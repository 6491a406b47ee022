/*
 * Checks the start-up and small utility windows: the splash screen, the wait and progress windows,
 * an empty form and the about box. Modal windows are inspected by a zero-delay timer queued before
 * they open, so its lambda runs inside their event loop and closes them. Two helpers read a
 * widget's non-empty label texts and tell whether its title bar lacks a close button.
 */
#include "app/tform1.h"
#include "app/tfrmacercade.h"
#include "app/tfrmbarraprogreso.h"
#include "app/tfrmespera.h"
#include "app/tfrmpresentacion.h"
#include "app/windowplacement.h"

#include "platform/sys/settings.h"
#include "platform/sys/spanish.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

QStringList labelTexts(const QWidget *w)
{
    QStringList texts;
    for (const QLabel *label : w->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}

// CustomizeWindowHint must be set for the missing close and system-menu hints to count; without it
// Qt shows the default title-bar buttons.
bool hasNoCloseBox(const QWidget *w)
{
    const Qt::WindowFlags f = w->windowFlags();
    return (f & Qt::CustomizeWindowHint) && !(f & Qt::WindowCloseButtonHint)
           && !(f & Qt::WindowSystemMenuHint);
}

} // namespace

class TstStartupWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        sys::installSpanish(*qobject_cast<QApplication *>(qApp));
    }

    void splashShowsItsPicture()
    {
        app::TfrmPresentacion splash;
        splash.Muestra();
        QVERIFY(splash.isVisible());
        // The picture fills the window inside its raised border; the window stands in the middle of the screen.
        auto *panel = qobject_cast<QFrame *>(splash.Image1->parentWidget());
        QVERIFY(panel);
        QCOMPARE(panel->geometry(), splash.rect());
        // The picture sits one pixel inside the panel's contents rectangle on each side.
        QCOMPARE(splash.Image1->geometry(), panel->contentsRect().adjusted(1, 1, -1, -1));
        QCOMPARE(splash.frameGeometry().center(), splash.screen()->availableGeometry().center());
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!splash.Image1->pixmap().isNull());
        QVERIFY(splash.Image1->hasScaledContents());
        // The picture is drawn, not blank.
        const QImage image = app::TfrmPresentacion::picture().toImage();
        // Two distant pixels of different colour show the picture is drawn rather than one flat
        // fill.
        QVERIFY(image.pixelColor(10, 10) != image.pixelColor(95, 120));
    }

    void waitWindow()
    {
        QWidget main;
        main.resize(800, 600);
        main.show();
        app::TfrmEspera wait(&main);
        QCOMPARE(wait.windowTitle(), QStringLiteral("Procesando información"));
        QCOMPARE(wait.Label1->text(), QStringLiteral("Espere un momento por favor..."));
        QVERIFY(wait.Label1->alignment() & Qt::AlignHCenter);
        QVERIFY(wait.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(hasNoCloseBox(&wait));
        QVERIFY(!wait.isModal());
        app::showAndPaint(&wait);
        QVERIFY(wait.isVisible());
        // The wait window is centred over its parent, not over the screen.
        QCOMPARE(wait.frameGeometry().center(), main.frameGeometry().center());
        // Its background uses the tooltip base colour of its palette.
        QCOMPARE(wait.palette().color(QPalette::Window), wait.palette().color(QPalette::ToolTipBase));
        wait.hide();
        QVERIFY(!wait.isVisible());
    }

    void progressWindowStepsWithoutWrapping()
    {
        app::TfrmBarraProgreso progress;
        QCOMPARE(progress.windowTitle(), QStringLiteral("Ejecutando operaciones en la Base de Datos"));
        QVERIFY(hasNoCloseBox(&progress));
        progress.show();
        progress.PB->setRange(0, 3);
        progress.PB->setValue(0);
        // Five steps on a range of 0 to 3 stop at the maximum, 3, instead of wrapping back to the
        // minimum.
        for (int i = 0; i < 5; ++i)
            progress.StepIt();
        QCOMPARE(progress.PB->value(), 3);
    }

    void emptyWindow()
    {
        app::TForm1 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Form1"));
        QVERIFY(form.isWindow());
        QVERIFY(!form.isVisible());
    }

    void aboutBoxClosesAndFreesItself()
    {
        QPointer<app::TfrmAcercade> box;
        QStringList texts;
        QString title;
        QString closeText;
        // Queued before Muestra, which blocks in the about box's modal loop; the lambda then reads
        // the box and clicks its close button.
        QTimer::singleShot(0, [&] {
            box = qobject_cast<app::TfrmAcercade *>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            texts = labelTexts(box);
            if (auto *close = box->findChild<QPushButton *>(QStringLiteral("btnCerrar"))) {
                closeText = close->text();
                close->click();
            }
        });
        app::TfrmAcercade::Muestra(nullptr);
        QCOMPARE(title, QStringLiteral("Acerca de Tornak"));
        QCOMPARE(closeText, QStringLiteral("&Cerrar"));
        for (const char *text : {"Tornak", "versión", "Actualización", "1.0"})
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
        // The running program's version string must also be among the labels; on failure all
        // labels are printed, joined by '|'.
        QVERIFY2(texts.contains(sys::versionString()), qPrintable(texts.join(QLatin1Char('|'))));   // the program's own
        // The box is destroyed after closing, which may take further event-loop turns, so the
        // QPointer is polled until it is null.
        QTRY_VERIFY(box.isNull());
    }
};

QTEST_MAIN(TstStartupWindows)
#include "tst_startupwindows.moc"
