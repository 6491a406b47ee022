#pragma once

#include <QDialog>
#include <QPixmap>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace app {

// Shows a window that was just created and paints it at once, before long work follows.
void showAndPaint(QWidget *window);

// Centres `window` on `over` (its screen when `over` is null).
void centreWindow(QWidget *window, const QWidget *over);

// Splash window: borderless, on top, centred on the screen, 502 x 339 filled by its picture.
class TfrmPresentacion : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmPresentacion(QWidget *parent = nullptr);

    // Centres on the screen, shows and paints at once.
    void Muestra();

    // The picture, drawn by the program itself.
    static QPixmap picture();

    QLabel *Image1 = nullptr;
};

// Wait window shown during long processes: "Espere un momento por favor...".
class TfrmEspera : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEspera(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override; // centred on the window that owns it
};

// Progress window of long database operations; one bar stepping by 1.
class TfrmBarraProgreso : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBarraProgreso(QWidget *parent = nullptr);

    // Advances one step, never past the maximum.
    void StepIt();

    QProgressBar *PB = nullptr;

protected:
    void showEvent(QShowEvent *event) override; // centred on the window that owns it
};

// Empty window "Form1" created at start and never used.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
};

// About box "Acerca de Tornak". Deletes itself when closed.
class TfrmAcercade : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAcercade(QWidget *parent = nullptr);

    // Creates the box and shows it modally.
    static void Muestra(QWidget *parent);
};

} // namespace app
