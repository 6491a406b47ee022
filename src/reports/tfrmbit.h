#pragma once
// The audit-log viewer: month by month, narrowed by day, hour, user, action, table and contract,
// sorted by any column, printed through TfrmBitPrint.

#include <QDialog>
#include <QHeaderView>

#include <memory>

#include "reports/bitacora.h"
#include "reports/reportbase.h"

class QComboBox;
class QPushButton;

namespace db {
class Connection;
class Dataset;
class DataSource;
class DBGrid;
}

namespace reports {

class TfrmBitPrint;

// Column titles that can show one of them in bold.
class TituloNegrita : public QHeaderView
{
    Q_OBJECT
public:
    explicit TituloNegrita(QWidget *parent = nullptr);
    int negrita() const { return negrita_; }
    void setNegrita(int columna);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    int negrita_ = -1;
};

class TfrmBit : public QDialog
{
    Q_OBJECT
public:
    // The printed log takes the logo and the preview of `contexto`.
    TfrmBit(db::Connection *conec, const ReportContext &contexto, QWidget *parent = nullptr);
    ~TfrmBit() override;

    QComboBox *ComboAno = nullptr, *ComboMes = nullptr, *ComboFecha = nullptr, *ComboHora = nullptr,
              *ComboUsuario = nullptr, *ComboAccion = nullptr, *ComboTabla = nullptr, *ComboContrato = nullptr;
    QPushButton *BSeleccionar = nullptr, *VerReporte = nullptr, *Button1 = nullptr;
    db::DBGrid *DBGrid1 = nullptr;
    db::Dataset *QBitacora = nullptr;   // the viewer's own query
    std::unique_ptr<TfrmBitPrint> frmBitPrint;

    // Refills the combos (first entries chosen) and runs the statement last run well.
    void FormActivate();
    // "Filtrar" and any combo chosen by the user: the filter of the combos' texts.
    void BSeleccionarClick();
    // "Ver reporte": the filter, then the printed rows in the preview.
    void VerReporteClick();
    // A click on a column's title: sorts by it, ascending then descending.
    void DBGrid1TitleClick(int columna);

    FiltroBitacora filtro() const;

protected:
    bool event(QEvent *e) override;

private:
    void abre(const Sentencia &s);
    db::Connection *conec_;
    ReportContext contexto_;
    db::DataSource *fuente_ = nullptr;
    Sentencia buena_;            // the last statement that ran well
    bool omitirActivacion_ = false;
};

} // namespace reports
