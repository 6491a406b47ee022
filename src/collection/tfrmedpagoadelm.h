#pragma once
// Editor of an advance-payment voucher: its header and its lines (one contract and amount each).
// The voucher's datasets write each post at once, so the number and date are checked before any post.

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

private:
    TfrmDatos &datos_;
};

} // namespace collection
