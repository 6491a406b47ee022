#pragma once
// The collection's actions: the lists of deliveries, payments and cancellations with their line
// windows, the advance payments and the two cash desks.

#include <QDialog>

#include <memory>
#include <vector>

class TfrmDatos;
namespace collection {
class TfrmBaseMostrar1;
class TfrmEdPagoAdelCont;
class TfrmEdPagoAdelM;
class TfrmPagoCaja;
class TfrmPagoCajero;
}

namespace app {

class TfrmMain;

class AccionesCobro
{
public:
    AccionesCobro(TfrmMain &principal, TfrmDatos &datos);
    ~AccionesCobro();

private:
    // A document list and its header editor, made at first use; the line window lives while the list shows.
    struct Documentos {
        std::unique_ptr<collection::TfrmBaseMostrar1> lista;
        std::unique_ptr<QDialog> editor;
    };

    TfrmMain &principal_;
    TfrmDatos &datos_;
    std::vector<Documentos> documentos_;   // one per row of the document table
    // The advance-payment voucher and line editors; their list is made for each showing.
    std::unique_ptr<collection::TfrmEdPagoAdelM> edPagoAdel_;
    std::unique_ptr<collection::TfrmEdPagoAdelCont> edPagoAdelCont_;
    std::unique_ptr<collection::TfrmPagoCajero> cajero_;
    std::unique_ptr<collection::TfrmPagoCaja> caja_;
};

} // namespace app
