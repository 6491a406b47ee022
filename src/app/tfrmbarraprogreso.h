#pragma once

#include <QDialog>

class QProgressBar;

namespace app {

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

} // namespace app
