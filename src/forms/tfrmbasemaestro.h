#pragma once
// Base of the batch master-detail editors: one master record and its detail rows; "&Aceptar" sends
// the pending batch changes of both datasets in one transaction, abandoning drops them.

#include "platform/db/dbwidgets.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QFrame;
class QKeyEvent;
class QPushButton;

namespace forms {
class KeyPreview;
}

namespace forms {

class TfrmBaseMaestro : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBaseMaestro(QWidget *parent = nullptr);
    ~TfrmBaseMaestro() override;

    // Saves the batches of all datasets in one transaction of the first one's connection
    // (guardaLotes), with the three steps below around it.
    void GuardaLotes(const QList<db::Dataset *> &Datasets);
    // Whether the window may close with its current result.
    bool CierraMaestro(const QList<db::Dataset *> &Datasets, bool AgregarNuevo);

    QPointer<QDialog> FormaDetalle;   // detail record editor; none: the grid edits

    QFrame *pn1 = nullptr;            // the master's controls
    QFrame *pn2 = nullptr;
    db::DBGrid *DBGrid1 = nullptr;
    QFrame *pn3 = nullptr;
    QPushButton *btAgregar = nullptr, *btEditar = nullptr, *btEliminar = nullptr;
    QFrame *pn4 = nullptr;
    QPushButton *btAceptar = nullptr, *btCancelar = nullptr;
    db::DataSource *DSMaestro = nullptr;
    db::DataSource *DSDetalle = nullptr;

    virtual void btAgregarClick(QPushButton *sender);
    virtual void btEliminarClick();
    void editarEnGrid(bool on);
    bool editandoMaestro() const { return EditandoMaestro; }

protected:
    virtual void AntesDeGuardar(db::Connection *Conexion);
    virtual void AntesDeConfirmar(db::Connection *Conexion);
    virtual void DespuesDeGuardar(db::Connection *Conexion);

    virtual void FormShow();
    virtual void FormKeyDown(QKeyEvent *e, QWidget *focus);
    void done(int r) override;
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void teclaGrid(QKeyEvent *e);
    bool EditandoMaestro = false;
    int closing_ = -1;
    forms::KeyPreview *preview_ = nullptr;
};

} // namespace forms
