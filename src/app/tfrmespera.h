#pragma once

#include <QDialog>

class QLabel;

namespace app {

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

} // namespace app
