#pragma once
// The cash desk's payment window: delivered receipts go on the current payment voucher; the voucher
// closes without the totals test and keeps its lines.

#include "collection/tfrmcobro.h"

namespace collection {

class TfrmPagoCaja : public TfrmCobro
{
    Q_OBJECT
public:
    explicit TfrmPagoCaja(TfrmDatos &datos, QWidget *parent = nullptr);
};

} // namespace collection
