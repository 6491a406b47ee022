/*
 * Builds the start-up windows: the splash, the wait notice, the progress dialog, a plain
 * placeholder window and the about box. Two free helpers serve them. centreWindow places a window
 * over its parent's frame or over the screen's free area, and showAndPaint forces the first paint
 * before any event loop runs. The splash and the about box share one picture drawn in code by
 * TfrmPresentacion::picture. The wait and progress dialogs re-centre themselves each time they are
 * shown.
 */
#include "app/startupwindows.h"

#include "platform/sys/settings.h"

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace app {

namespace {
// A title bar with no close, minimise or maximise buttons: CustomizeWindowHint turns the default
// buttons off and only the title is added back.
constexpr Qt::WindowFlags kNoBorderIcons =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

void showAndPaint(QWidget *window)
{
    window->show();
    window->raise();
    window->repaint();
    // Handles pending paint and layout events but no clicks or keys, so the window appears even
    // before the application's exec loop starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void centreWindow(QWidget *window, const QWidget *over)
{
    // Sizes the window first, so that frameGeometry has its final size before the centre is
    // computed.
    window->adjustSize();
    QRect area;
    // A visible parent is centred on. A hidden parent lends only its screen, and with no parent
    // the primary screen is used. If no screen is found, the area stays invalid and the window is
    // not moved.
    if (over && over->isVisible())
        area = over->frameGeometry();
    else if (QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(area.center());
        window->move(frame.topLeft());
    }
}

// --- TfrmPresentacion -------------------------------------------------------------------

TfrmPresentacion::TfrmPresentacion(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmPresentacion"));
    setFixedSize(502, 339);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(1);
    layout->addWidget(panel);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    Image1 = new QLabel(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(picture());
    panelLayout->addWidget(Image1);
}

void TfrmPresentacion::Muestra()
{
    centreWindow(this, nullptr);
    showAndPaint(this);
}

QPixmap TfrmPresentacion::picture()
{
    QPixmap pixmap(500, 337);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, pixmap.height());
    sky.setColorAt(0.0, QColor(0x0B, 0x3D, 0x6B));
    sky.setColorAt(1.0, QColor(0x2F, 0x8F, 0xC8));
    p.fillRect(pixmap.rect(), sky);

    // Three bands of water along the bottom.
    const QColor waves[] = {QColor(255, 255, 255, 40), QColor(255, 255, 255, 60),
                            QColor(255, 255, 255, 90)};
    for (int band = 0; band < 3; ++band) {
        QPainterPath path;
        // The bands start at y 250, 275 and 300, each one more opaque, and each is closed down to
        // the bottom edge.
        const qreal base = 250 + band * 25;
        path.moveTo(0, base);
        // x steps from 0 to 500 by 50, and the control points alternate between 12 above and 12
        // below the base. At x = 0 the bump goes up and at x = 50 it goes down.
        for (int x = 0; x <= 500; x += 50)
            path.quadTo(x + 25, base + ((x / 50) % 2 ? 12 : -12), x + 50, base);
        path.lineTo(500, 337);
        path.lineTo(0, 337);
        path.closeSubpath();
        p.fillPath(path, waves[band]);
    }

    // A drop of water.
    QPainterPath drop;
    // A teardrop made of two cubic curves, from the tip at (95, 60) down to the bottom at (95,
    // 175) and back, mirrored about x = 95.
    drop.moveTo(95, 60);
    drop.cubicTo(60, 120, 50, 150, 95, 175);
    drop.cubicTo(140, 150, 130, 120, 95, 60);
    QLinearGradient dropFill(60, 60, 130, 175);
    dropFill.setColorAt(0.0, QColor(0xD6, 0xF0, 0xFF));
    dropFill.setColorAt(1.0, QColor(0x5C, 0xB8, 0xE6));
    p.fillPath(drop, dropFill);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.drawPath(drop);

    p.setPen(Qt::white);
    QFont title(QStringLiteral("Sans Serif"), 40, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(160, 60, 320, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tornak"));
    QFont subtitle(QStringLiteral("Sans Serif"), 13);
    p.setFont(subtitle);
    p.drawText(QRect(160, 130, 330, 50), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Oficinas de Cobro - Sector Residencial"));
    QFont small(QStringLiteral("Sans Serif"), 10);
    p.setFont(small);
    p.drawText(QRect(160, 185, 320, 24), Qt::AlignLeft,
               QStringLiteral("versión %1").arg(sys::versionString()));
    // Ends painting so that the pixmap is complete before it is returned.
    p.end();
    return pixmap;
}

// --- TfrmEspera -------------------------------------------------------------------------

TfrmEspera::TfrmEspera(QWidget *parent)
    : QDialog(parent, kNoBorderIcons | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmEspera"));
    setWindowTitle(QStringLiteral("Procesando información"));
    // Non-modal, so the code that shows it keeps running. Its colours come from the tooltip
    // palette roles and fill the background because autoFillBackground is on.
    setModal(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *shape = new QFrame(this);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setFrameShape(QFrame::Box);
    layout->addWidget(shape);
    auto *shapeLayout = new QVBoxLayout(shape);
    shapeLayout->setContentsMargins(24, 20, 24, 20);
    Label1 = new QLabel(QStringLiteral("Espere un momento por favor..."), shape);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont font = Label1->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    Label1->setFont(font);
    shapeLayout->addWidget(Label1);
    // Freezes the size to the layout's hint after the label's enlarged bold font is set.
    setFixedSize(sizeHint());
}

// Centres the dialog at each show, on its parent when that is visible, since the parent may have
// moved or appeared since creation.
void TfrmEspera::showEvent(QShowEvent *event)
{
    centreWindow(this, parentWidget());
    QDialog::showEvent(event);
}

// --- TfrmBarraProgreso ------------------------------------------------------------------

TfrmBarraProgreso::TfrmBarraProgreso(QWidget *parent)
    : QDialog(parent, kNoBorderIcons)
{
    setObjectName(QStringLiteral("frmBarraProgreso"));
    setWindowTitle(QStringLiteral("Ejecutando operaciones en la Base de Datos"));
    auto *layout = new QVBoxLayout(this);
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setRange(0, 100);
    PB->setValue(0);
    PB->setMinimumWidth(360);
    layout->addWidget(PB);
}

// Adds one step within the 0 to 100 range; calls past 100 leave the bar at 100.
void TfrmBarraProgreso::StepIt()
{
    if (PB->value() < PB->maximum())
        PB->setValue(PB->value() + 1);
}

void TfrmBarraProgreso::showEvent(QShowEvent *event)
{
    centreWindow(this, parentWidget());
    QDialog::showEvent(event);
}

// --- TForm1 -----------------------------------------------------------------------------

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    // A bare top-level window with only its object name and title set.
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
}

// --- TfrmAcercade -----------------------------------------------------------------------

TfrmAcercade::TfrmAcercade(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAcercade"));
    setWindowTitle(QStringLiteral("Acerca de Tornak"));
    // The box frees itself on closing, which Muestra relies on: Muestra creates it with new and
    // keeps no pointer after exec returns.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *image = new QLabel(this);
    // Reuses the splash picture, scaled down to fit 150 x 101 with its aspect ratio kept.
    image->setPixmap(TfrmPresentacion::picture().scaled(150, 101, Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation));
    top->addWidget(image);

    auto *texts = new QGridLayout;
    auto *name = new QLabel(QStringLiteral("Tornak"), this);
    name->setObjectName(QStringLiteral("ProductName"));
    QFont font = name->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.6);
    name->setFont(font);
    texts->addWidget(name, 0, 0, 1, 2);
    auto *versionLabel = new QLabel(QStringLiteral("versión"), this);
    auto *version = new QLabel(sys::versionString(), this);
    version->setObjectName(QStringLiteral("Version"));
    texts->addWidget(versionLabel, 1, 0);
    texts->addWidget(version, 1, 1);
    auto *updateLabel = new QLabel(QStringLiteral("Actualización"), this);
    auto *update = new QLabel(QStringLiteral("1.0"), this);
    update->setObjectName(QStringLiteral("Actualizacion"));
    texts->addWidget(updateLabel, 2, 0);
    texts->addWidget(update, 2, 1);
    // Row 3 takes the spare height and pushes the name, version and update rows to the top.
    texts->setRowStretch(3, 1);
    top->addLayout(texts);
    layout->addLayout(top);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("&Cerrar"), this);
    close->setObjectName(QStringLiteral("btnCerrar"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The fixed size constraint holds the dialog at its layout's size, so the user cannot resize
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmAcercade::Muestra(QWidget *parent)
{
    auto *box = new TfrmAcercade(parent);
    box->exec();
}

} // namespace app
