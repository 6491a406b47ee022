#pragma once
// Base of the report selection dialogs: "&Aceptar" (each dialog binds its own action) and "&Cerrar".

#include <QDialog>

class QFrame;
class QKeyEvent;
class QPushButton;

namespace forms {
class KeyPreview;
}

namespace forms {

class TfrmBaseDialogo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBaseDialogo(QWidget *parent = nullptr);
    ~TfrmBaseDialogo() override;

    QFrame *Panel1 = nullptr;         // bottom bar
    QWidget *Panel4 = nullptr;
    QPushButton *BitBtn1 = nullptr;   // "&Aceptar"
    QPushButton *BitBtn2 = nullptr;   // "&Cerrar"
    QWidget *cuerpo = nullptr;        // room for a dialog's controls

public slots:
    void BitBtn2Click();

protected:
    virtual void FormKeyDown(QKeyEvent *e, QWidget *focus);
    void keyPressEvent(QKeyEvent *e) override;

private:
    forms::KeyPreview *preview_ = nullptr;
};

} // namespace forms
