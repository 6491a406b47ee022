/*
 * Single-list dialog of months or routes. It sets one named parameter of the given report to the
 * chosen id and runs the report. The list is refilled on each show that the application itself
 * requests.
 */
#include "reports/tfrmseleclista.h"

#include "data/datos.h"
#include "platform/db/errors.h"

#include <QComboBox>
#include <QShowEvent>

namespace reports {

TfrmSelecLista::TfrmSelecLista(const ReportContext &contexto, ReportBase *reporte, Lista lista, const QString &etiqueta,
                               const QString &nombreLista, const QString &parametro, const QString &mensajeVacia,
                               QWidget *parent)
    : TfrmSelecDialogo(contexto, parent), reporte_(reporte), tipo_(lista), parametro_(parametro),
      mensajeVacia_(mensajeVacia)
{
    lista_ = this->lista(etiqueta, nombreLista);
}

void TfrmSelecLista::showEvent(QShowEvent *e)
{
    // Emptied first, so that each entry is listed once however often the dialog shows.
    if (!e->spontaneous())
        db::guard([this] { tipo_ == Lista::Meses ? llenaMeses(lista_) : llenaRutas(lista_); });
    TfrmSelecDialogo::showEvent(e);
}

void TfrmSelecLista::BitBtn1Click()
{
    if (lista_->currentIndex() < 0)
        return mensaje(mensajeVacia_);
    // ejecuta sets the parameter and runs the report; the dialog stays open, so another entry can
    // be run.
    ejecuta(IdDeCombo(lista_, lista_->currentIndex()));
}

void TfrmSelecLista::ejecuta(int id)
{
    reporte_->setParam(parametro_, id);
    reporte_->run(contexto_, this);
}

} // namespace reports
