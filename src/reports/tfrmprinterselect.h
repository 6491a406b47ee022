#pragma once
// The printer chooser used to print a loaded prepared report.

#include <QDialog>

class QComboBox;
class QPushButton;

namespace reports {

// Remembered printer index of the plain-text and graphic printing: -1 is the system's default printer.
inline int printerIndex = -1;

class TfrmPrinterSelect : public QDialog {
    Q_OBJECT
public:
    // `current`: the entry selected when shown (-1: none).
    explicit TfrmPrinterSelect(int current = printerIndex, QWidget *parent = nullptr);

    // The chosen entry of the system's printer list; -1 when none (the default printer).
    int chosenIndex() const;

    QComboBox *cbPrinters = nullptr;
    QPushButton *btnAceptar = nullptr, *btnCancelar = nullptr, *btnPorDefecto = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fill();
    void selectDefault();

    int current_;
};

} // namespace reports
