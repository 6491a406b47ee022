#pragma once
// Common ground of the report selection dialogs: the report code, the report context (the data
// module whose lists they show, what the report runs with), and previews that outlive the dialog.

#include "forms/tfrmbasedialogo.h"
#include "reports/reportbase.h"

#include <QString>

class QComboBox;
class QGridLayout;
class TfrmDatos;

namespace db {
class Connection;
}

namespace reports {

// Hands the preview windows (and text viewers) opened from `dialogo` to the window below it (the main
// window), so that they stay open and usable when the dialog closes or is freed.
void entregaVistasPrevias(QWidget *dialogo);

class TfrmSelecDialogo : public forms::TfrmBaseDialogo
{
    Q_OBJECT
public:
    explicit TfrmSelecDialogo(const ReportContext &contexto, QWidget *parent = nullptr);

    QString CodigoReporte;   // set by the launch (dispatch.h) before showing

    // "&Aceptar": checks the choices and runs the report with them; the dialog stays open.
    virtual void BitBtn1Click() = 0;
    void done(int r) override;

protected:
    // Empties the list and fills it with the months, oldest first, the first one selected.
    void llenaMeses(QComboBox *cb);
    void llenaRutas(QComboBox *cb);
    void llenaLectores(QComboBox *cb);
    // A label with its buddy list in the next row of the dialog's grid.
    QComboBox *lista(const QString &etiqueta, const QString &nombre);
    db::Connection *conexion() const;
    // Shows a message through the prompt seam.
    void mensaje(const QString &texto);

    ReportContext contexto_;
    TfrmDatos *datos_;
    QGridLayout *grid_ = nullptr;
    int filas_ = 0;
};

} // namespace reports
