#pragma once
// Editor of an advance-payment voucher: its header and its lines (one contract and amount each).
// The voucher's datasets write each post at once, so the number and date are checked before any post,
// and a voucher already saved is written only while it is in process: once another clerk has closed
// it, the clerk reads why, nothing is written and the editor closes.

#include "forms/tfrmbasemaestro.h"

class QToolButton;
class TfrmDatos;

namespace db {
class DBEdit;
class DBLabel;
}

namespace collection {

class TfrmEdPagoAdelM : public forms::TfrmBaseMaestro
{
    Q_OBJECT
public:
    explicit TfrmEdPagoAdelM(TfrmDatos &datos, QWidget *parent = nullptr);
    ~TfrmEdPagoAdelM() override;

    db::DBEdit *Vale, *idLector, *Fecha, *Cantidad, *Importe;
    QToolButton *SpeedButton1;
    db::DBLabel *Lector;

    // The voucher number and date checks; the first that fails shows its message and focuses its edit.
    bool Revisa();

    // The saved header's changes first (under the voucher's lock), then the base editor's line editor.
    void btAgregarClick(QPushButton *sender) override;
    // Asks, then deletes the current line under the voucher's lock.
    void btEliminarClick() override;

protected:
    void done(int r) override;

private:
    // Posts the changes of a voucher already saved while it is in process; false when they were not
    // written (a failed check, or the voucher closed meanwhile: then the editor has closed).
    bool guardaCabecera();
    // The voucher left process: pending changes dropped, the vouchers read again, the editor closed.
    void cierraCerrado();

    TfrmDatos &datos_;
};

} // namespace collection
