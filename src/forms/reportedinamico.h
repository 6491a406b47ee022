#pragma once
// The list report built at run time: one column per visible field of a dataset (or per visible
// column of a grid), with totals of the integer and floating-point fields whose tag is 1.

#include "platform/report/report.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace db {
class Dataset;
class DBGrid;
}
namespace rpt {
class DatasetSource;
class TextItem;
}

class TfrmReporteDinamico : public QObject
{
    Q_OBJECT
public:
    explicit TfrmReporteDinamico(QObject *parent = nullptr);
    ~TfrmReporteDinamico() override;

    // Builds the columns and previews; returns when the preview window is closed.
    void MuestraDataSet(db::Dataset *DataSet, const QString &Titulo, int Espacio, bool AlinearIzq);
    void MuestraGrid(db::DBGrid *Grid, const QString &Titulo, int Espacio, bool AlinearIzq, bool Horizontal,
                     bool Multilinea);

    // The columns built by the last call (layout units).
    struct Columna {
        QString campo;
        QString titulo;
        double x = 0, ancho = 0;
        bool total = false;
    };
    const std::vector<Columna> &columnas() const { return columnas_; }
    rpt::Report &report() { return rep_; }

private:
    struct Datos {
        db::Dataset *ds;
        QString nombre;
    };
    Datos preparaDataset(db::Dataset *ds);
    void agregaTotal(const Datos &d, const QString &campo, bool flotante, double x, double ancho,
                     const QFont &base, Qt::Alignment al);
    void finaliza(const QString &Titulo);

    rpt::Report rep_;
    std::unique_ptr<rpt::DatasetSource> src_;
    rpt::TextItem *Titulo_ = nullptr;
    rpt::TextItem *pagina_ = nullptr;
    void ajustaAlAncho(double disponible);
    std::vector<Columna> columnas_;
};
