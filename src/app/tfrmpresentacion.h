#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace app {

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

} // namespace app
