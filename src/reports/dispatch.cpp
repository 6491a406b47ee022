/*
 * Resolves a report key to its catalogue row, then either runs the report at once or shows the
 * row's selection dialog. fila throws db::Error for a key the catalogue lacks, so neither path
 * continues with an unknown report. preparaReporte builds the report through the row's factory and
 * applies logo, month label and fill hook in that order. ejecutaReporte runs the report, which is
 * freed when the temporary unique_ptr ends with the statement.
 */
#include "reports/dispatch.h"

#include "data/datos.h"
#include "platform/db/errors.h"
#include "reports/tfrmseleclector.h"
#include "reports/tfrmselecmesanodoc.h"
#include "reports/tfrmselecruta.h"

namespace reports {

namespace {

const Despacho &fila(const QString &clave, const ReportContext &ctx)
{
    // The context's own catalogue wins; without one the global table is searched.
    const Despacho *d = despacho(clave, ctx.catalogo ? *ctx.catalogo : tablaDespacho());
    if (!d)
        throw db::Error(QStringLiteral("El programa no tiene el reporte %1.").arg(clave));
    return *d;
}

template <typename Dialogo>
void muestra(const Despacho &d, const ReportContext &ctx, QWidget *parent)
{
    Dialogo dialogo(ctx, parent);
    dialogo.CodigoReporte = d.codigo;
    // The dialog is a local, so it is freed as soon as its modal exec returns.
    dialogo.exec();
}

} // namespace

std::unique_ptr<ReportBase> preparaReporte(const Despacho &d, const Eleccion &e, db::Connection *conec)
{
    std::unique_ptr<ReportBase> r = d.crea(conec);
    r->setLogo(d.logo);
    // Only rows flagged etiquetaMes take the chosen month's text, and the fill hook may be empty.
    if (d.etiquetaMes)
        r->setMesAno(e.textoMes);
    if (d.llena)
        d.llena(*r, e);
    return r;
}

void ejecutaReporte(const QString &clave, const Eleccion &e, const ReportContext &ctx, QWidget *parent)
{
    // A context without datos hands the row's factory a null connection.
    preparaReporte(fila(clave, ctx), e, ctx.datos ? ctx.datos->Conec : nullptr)->run(ctx, parent);
}

void launch(const QString &clave, const ReportContext &ctx, QWidget *parent)
{
    const Despacho &d = fila(clave, ctx);
    switch (d.dialogo) {
    case Dialogo::Ninguno: return ejecutaReporte(clave, Eleccion(), ctx, parent);
    case Dialogo::Ruta: return muestra<TfrmSelecRuta>(d, ctx, parent);
    case Dialogo::MesAno: return muestra<TfrmSelecMesAno>(d, ctx, parent);
    case Dialogo::MesAnoDoc: return muestra<TfrmSelecMesAnoDoc>(d, ctx, parent);
    case Dialogo::Lector: return muestra<TfrmSelecLector>(d, ctx, parent);
    }
}

} // namespace reports
