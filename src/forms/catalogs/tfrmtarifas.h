#pragma once
// Access gate of the tariff blocks: an administrator who types the access password gets the list of
// the tariff blocks with their editor.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace db {
class Dataset;
}

namespace forms {

class TfrmTarifas : public QDialog
{
    Q_OBJECT
public:
    // `ds`: the tariff-blocks dataset (the data module's Metro_Tarifas when none).
    explicit TfrmTarifas(QWidget *parent = nullptr, db::Dataset *ds = nullptr);

    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr;   // "Aceptar"

public slots:
    void Button1Click();

private:
    db::Dataset *tarifas() const;
    db::Dataset *ds_ = nullptr;
};

} // namespace forms
