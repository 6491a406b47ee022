#pragma once
// TfrmMesAno: the work month, its initialisation, and the entry of the first month.

#include <QDialog>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Connection;
}

namespace billing {

class ProcessUi;
struct FirstMonthControls;

class TfrmMesAno : public QDialog
{
    Q_OBJECT
public:
    TfrmMesAno(db::Connection &conn, ProcessUi &ui, QWidget *parent = nullptr);

    QLabel *lblMesAno = nullptr;      // the work month's text
    QLineEdit *dbCodigo = nullptr;    // IdMesAno
    QLabel *lblMes = nullptr;
    QComboBox *dbLkCbMes = nullptr;   // month names (Meses)
    QLabel *lblAno = nullptr;
    QLineEdit *dbEAno = nullptr;      // Ano
    QPushButton *Inicializa = nullptr;
    QPushButton *Aceptar = nullptr;
    QPushButton *BitBtn2 = nullptr;

    // Editing or entering a month (the month controls are shown).
    bool isEditing() const { return mode_ != Mode::Browse; }

    void FormShow();
    void InicializaClick();
    void AceptarClick();
    void BitBtn2Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Mode { Browse, Edit, Insert };
    FirstMonthControls monthControls() const;
    void loadWorkMonth();

    db::Connection &conn_;
    ProcessUi &ui_;
    Mode mode_ = Mode::Browse;
    int editedId_ = 0;
};

} // namespace billing
