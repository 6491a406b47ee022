#pragma once
// TfrmPrevFoliar: the first and last folio of the receipts to number.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace db {
class Connection;
}

namespace billing {

class ProcessUi;

class TfrmPrevFoliar : public QDialog
{
    Q_OBJECT
public:
    TfrmPrevFoliar(db::Connection &conn, ProcessUi &ui, QWidget *parent = nullptr);

    // The folio action (AccFoliarExecute) with this dialog shown modally.
    static void execAction(db::Connection &conn, ProcessUi &ui, QWidget *parent = nullptr);

    QLineEdit *FolioINI = nullptr;
    QLineEdit *FolioFIN = nullptr;
    QPushButton *BitBtn1 = nullptr; // &Aceptar
    QPushButton *BitBtn2 = nullptr; // &Cerrar

    // Numbers the receipts; closes the dialog unless the numbering failed.
    void BitBtn1Click();
    // True once a numbering found the office folio'd by another clerk.
    bool foundFolioed() const { return foundFolioed_; }

private:
    bool foundFolioed_ = false;
    db::Connection &conn_;
    ProcessUi &ui_;
};

} // namespace billing
