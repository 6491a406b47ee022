/*
 * Builds the splash window and paints its picture in code. The constructor fixes the window size,
 * wraps a raised one-pixel panel around a single label and gives it the pixmap from picture().
 * picture() paints a vertical sky gradient, three translucent wave bands, a drop and three lines
 * of text onto a 500 x 337 pixmap. Muestra only places and shows the window, so it can be called
 * right after construction.
 */
#include "app/tfrmpresentacion.h"

#include "app/windowplacement.h"
#include "platform/sys/settings.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QVBoxLayout>

namespace app {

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
    // Scaled contents stretch the 500 x 337 picture over whatever the panel leaves inside its
    // frame and 1-pixel margins, so the picture and the 502 x 339 window need not match exactly.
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
    // The gradient fills every pixel, so the pixmap's uninitialised contents never show.
    p.fillRect(pixmap.rect(), sky);

    // Three bands of water along the bottom.
    const QColor waves[] = {QColor(255, 255, 255, 40), QColor(255, 255, 255, 60),
                            QColor(255, 255, 255, 90)};
    for (int band = 0; band < 3; ++band) {
        QPainterPath path;
        const qreal base = 250 + band * 25;
        path.moveTo(0, base);
        for (int x = 0; x <= 500; x += 50)
            path.quadTo(x + 25, base + ((x / 50) % 2 ? 12 : -12), x + 50, base);
        path.lineTo(500, 337);
        path.lineTo(0, 337);
        path.closeSubpath();
        p.fillPath(path, waves[band]);
    }

    // A drop of water.
    QPainterPath drop;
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
    p.end();
    return pixmap;
}

} // namespace app
