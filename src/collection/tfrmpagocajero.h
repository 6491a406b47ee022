#pragma once
// The cashier's payment window: each receipt paid goes on the current payment voucher and on the
// current delivery act; the voucher closes with the totals test of every document.

#include "collection/tfrmcobro.h"

namespace collection {

class TfrmPagoCajero : public TfrmCobro
{
    Q_OBJECT
public:
    explicit TfrmPagoCajero(TfrmDatos &datos, QWidget *parent = nullptr);
};

} // namespace collection
