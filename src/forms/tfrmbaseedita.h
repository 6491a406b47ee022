#pragma once
// Base of every record editor: edits the current record of one dataset through data-aware controls
// that a descendant puts inside FirstControl. "&Aceptar" posts (after an insert it starts the next
// record and stays open); closing in any way cancels a pending edit or insert.

#include "platform/db/datasource.h"

#include <QDateTime>
#include <QDialog>

class QFrame;
class QKeyEvent;
class QPushButton;

namespace db {
class DBEdit;
}

namespace forms {
class KeyPreview;
}

namespace forms {

class TfrmBaseEdita : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBaseEdita(QWidget *parent = nullptr);
    ~TfrmBaseEdita() override;

    QFrame *Panel1 = nullptr;          // button bar along the bottom
    QWidget *Panel4 = nullptr;
    QPushButton *BitBtn1 = nullptr;    // "&Aceptar"
    QPushButton *BitBtn2 = nullptr;    // "&Cancelar y Cerrar"
    QFrame *FirstControl = nullptr;    // holds every data control of a descendant
    db::DataSource *DataSource1 = nullptr;

    // Binds the date handlers (AlEntrarFecha on focus in, AlSalirFecha on focus out) to a date edit.
    void bindDateEdit(db::DBEdit *edit);
    void AlEntrarFecha(db::DBEdit *edit);
    void AlSalirFecha(db::DBEdit *edit);
    QDateTime ultimaFecha() const { return UltimaFecha; }

public slots:
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    virtual void FormKeyDown(QKeyEvent *e, QWidget *focus);
    virtual void FormShow();
    void EnfocaPrimerControl();

    void done(int r) override;
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void FormClose();
    QDateTime UltimaFecha;          // null: none yet
    bool activatePending_ = false;
    forms::KeyPreview *preview_ = nullptr;
};

} // namespace forms
