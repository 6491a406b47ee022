#pragma once
// A dialog created at start with one list, filled each time it is shown, whose choice sets one
// parameter of its report window before the report runs.

#include "reports/tfrmselecdialogo.h"

namespace reports {

class TfrmSelecLista : public TfrmSelecDialogo
{
    Q_OBJECT
public:
    enum class Lista { Meses, Rutas };
    TfrmSelecLista(const ReportContext &contexto, ReportBase *reporte, Lista lista, const QString &etiqueta,
                   const QString &nombreLista, const QString &parametro, const QString &mensajeVacia,
                   QWidget *parent = nullptr);

    void BitBtn1Click() override;

protected:
    void showEvent(QShowEvent *e) override;
    // Runs the report for the chosen id; the default sets the parameter and runs the window.
    virtual void ejecuta(int id);

    QComboBox *lista_;
    ReportBase *reporte_;

private:
    Lista tipo_;
    QString parametro_, mensajeVacia_;
};

} // namespace reports
