#pragma once
// A dialog created at start choosing a reader-collector, a month and one of that reader's closed
// documents of the month; the document list follows the reader and the month.

#include "reports/selecciones.h"
#include "reports/tfrmselecdialogo.h"

namespace reports {

class TfrmSelecLectorDoc : public TfrmSelecDialogo
{
    Q_OBJECT
public:
    struct Documentos {
        DocumentoDeLector tipo;       // QDocumento: the reader's vouchers or delivery acts of the month
        QString parametro;            // the report's parameter the document sets
        QString mensaje;              // no document chosen
    };
    TfrmSelecLectorDoc(const ReportContext &contexto, ReportBase *reporte, bool lectorPrimero, const Documentos &docs,
                       QWidget *parent = nullptr);

    QComboBox *CBLector = nullptr;
    QComboBox *CBFecha = nullptr;
    QComboBox *CBDocumento = nullptr;

    void BitBtn1Click() override;
    // Reopens the documents of the chosen reader and month, the first one selected.
    void llenaDocumentos();

private:
    ReportBase *reporte_;
    Documentos docs_;
};

} // namespace reports
