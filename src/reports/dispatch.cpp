#include "reports/dispatch.h"

#include "data/datos.h"
#include "platform/report/printer.h"
#include "reports/catalog.h"
#include "reports/reportbase.h"
#include "reports/reportkit.h"

#include <QImage>

namespace reports {

namespace {

using Llena = std::function<void(TfrmQR &, const Eleccion &)>;

// Q of the work month and the route; the further query of its own (K, C) of the route.
Llena rutaMesTrabajo(const char *otra = nullptr)
{
    return [otra](TfrmQR &r, const Eleccion &e) {
        setParamOf(&r.Q, QStringLiteral("idMesAno"), IdMesAnoActual);
        setParamOf(&r.Q, QStringLiteral("idRuta"), e.ruta);
        if (otra)
            setParamOf(r.query(QLatin1String(otra)), QStringLiteral("idRuta"), e.ruta);
    };
}

Llena soloRuta(const char *otra = nullptr)
{
    return [otra](TfrmQR &r, const Eleccion &e) {
        setParamOf(&r.Q, QStringLiteral("idRuta"), e.ruta);
        if (otra)
            setParamOf(r.query(QLatin1String(otra)), QStringLiteral("idRuta"), e.ruta);
    };
}

Llena mes()
{
    return [](TfrmQR &r, const Eleccion &e) { setParamOf(&r.Q, QStringLiteral("idMesAno"), e.mes); };
}

Llena documento()
{
    return [](TfrmQR &r, const Eleccion &e) {
        setParamOf(&r.Q, QStringLiteral("idMesAno"), e.mes);
        setParamOf(&r.Q, QStringLiteral("Docum"), e.documento);
    };
}

} // namespace

const std::vector<Despacho> &tablaDespacho()
{
    static const std::vector<Despacho> tabla = {
        {Dialogo::Ruta, QStringLiteral("Rpt2T"), QStringLiteral("TfrmRpt2Tm"),
         QStringLiteral("R-1.1 RELACION DE RECIBOS DE COBRO EMITIDOS EN EL SECTOR RESIDENCIAL TARIFADO"),
         Logo::Ninguno, false, rutaMesTrabajo("K")},
        {Dialogo::Ruta, QStringLiteral("Rpt2M"), QStringLiteral("TfrmRpt2Mm"),
         QStringLiteral("R-1.2 RELACION DE RECIBOS DE COBRO EMITIDOS EN EL SECTOR RESIDENCIAL METRADO"),
         Logo::Ninguno, false, rutaMesTrabajo("K")},
        {Dialogo::MesAno, QStringLiteral("Rpt3"), QStringLiteral("TfrmRpt3"),
         QStringLiteral("R-1.3 RESUMEN OFICINA COMERCIAL DE RECIBOS EMITIDOS EN EL SECTOR RESIDENCIAL"),
         Logo::Ninguno, true, mes()},
        {Dialogo::MesAno, QStringLiteral("Rpt3T"), QStringLiteral("TfrmRpt3T"),
         QStringLiteral("R-1.3 RESUMEN OFICINA COMERCIAL DE RECIBOS EMITIDOS EN EL SECTOR RESIDENCIAL - TARIFADO"),
         Logo::Ninguno, true, mes()},
        {Dialogo::MesAno, QStringLiteral("Rpt3M"), QStringLiteral("TfrmRpt3M"),
         QStringLiteral("R-1.3 RESUMEN OFICINA COMERCIAL DE RECIBOS EMITIDOS EN EL SECTOR RESIDENCIAL - METRADO"),
         Logo::Ninguno, true, mes()},
        {Dialogo::MesAno, QStringLiteral("RptVentas"), QStringLiteral("TfrmRptVentas1"),
         QStringLiteral("R-2.1 RESUMEN OFICINA COMERCIAL DEL IMPORTE FACTURADO SECTOR RESIDENCIAL"),
         Logo::Ninguno, true, mes()},
        {Dialogo::MesAno, QStringLiteral("RptVentasT"), QStringLiteral("TfrmRptVentas1T"),
         QStringLiteral("R-2.1 RESUMEN OFICINA COMERCIAL FACTURADO SECTOR RESIDENCIAL - ACUEDUCTO TARIFADO"),
         Logo::Ninguno, true, mes()},
        {Dialogo::MesAno, QStringLiteral("RptVentasM"), QStringLiteral("TfrmRptVentas1M"),
         QStringLiteral("R-2.1 RESUMEN OFICINA COMERCIAL FACTURADO SECTOR RESIDENCIAL - ACUEDUCTO METRADO"),
         Logo::Ninguno, true, mes()},
        {Dialogo::MesAno, QStringLiteral("RptVentasAl"), QStringLiteral("TfrmRptVentas1Al"),
         QStringLiteral("R-2.1 RESUMEN OFICINA COMERCIAL FACTURADO SECTOR RESIDENCIAL - ALCANTARILLADO"),
         Logo::Ninguno, true, mes()},
        {Dialogo::Ruta, QStringLiteral("Rpt7"), QStringLiteral("TfrmRpt7"),
         QStringLiteral("R-2.2 RELACIÓN DE CLIENTES METRADOS FACTURADOS POR CONSUMO PROMEDIO"), Logo::Ninguno,
         false, soloRuta()},
        {Dialogo::MesAno, QStringLiteral("RptResVentas"), QStringLiteral("TfrmRptVentas2"),
         QStringLiteral("R-2.3 RESUMEN DE FACTURACIÓN"), Logo::Ninguno, false, mes()},
        {Dialogo::Ruta, QStringLiteral("Rpt8"), QStringLiteral("TfrmRpt8"),
         QStringLiteral("R-3.1 RELACION DE CLIENTES PARALIZADOS"), Logo::Ninguno, false,
         [](TfrmQR &r, const Eleccion &e) { setEveryParam(r.Q, e.ruta); }},
        {Dialogo::Ruta, QStringLiteral("Rpt9"), QStringLiteral("TfrmRPT9"),
         QStringLiteral("R-4.1 SALDO POR CLIENTES EN LA CUENTA DE COBROS ANTICIPADOS AL CIERRE DEL MES"),
         Logo::Ninguno, false, rutaMesTrabajo()},
        {Dialogo::MesAno, QStringLiteral("Rpt112"), QStringLiteral("TfrmRpt112"),
         QStringLiteral("R-4.3 REPORTE DE INGRESOS A LA CUENTA DE COBROS ANTICIPADOS POR RUTAS"), Logo::Archivo,
         true, mes()},
        {Dialogo::Ruta, QStringLiteral("Rpt16"), QStringLiteral("TfrmRpt16"),
         QStringLiteral("R-5.2 RELACIÓN DE CLIENTES CON CUENTAS POR COBRAR"), Logo::Principal, false,
         [](TfrmQR &r, const Eleccion &e) {
             setParamOf(&r.Q, QStringLiteral("idRuta"), e.ruta);
             setParamOf(&r.Q, QStringLiteral("IdMesAno"), IdMesAnoActual);
         }},
        {Dialogo::Lector, QStringLiteral("Rpt16X"), QStringLiteral("TfrmRpt16X"),
         QStringLiteral("R-5.3 RELACIÓN DE RECIBOS PENDIENTES DE COBRO DEL LECTOR-COBRADOR:"), Logo::Principal,
         false,
         [](TfrmQR &r, const Eleccion &e) {
             setParamOf(&r.Q, QStringLiteral("idLector"), e.lector);
             setParamOf(&r.Q, QStringLiteral("idMesAno1"), e.desde);
             setParamOf(&r.Q, QStringLiteral("idMesAno2"), e.hasta);
             setParamOf(r.query(QStringLiteral("QPeriodo1")), QStringLiteral("IdMesAno"), e.desde);
             setParamOf(r.query(QStringLiteral("QPeriodo2")), QStringLiteral("IdMesAno"), e.hasta);
         }},
        {Dialogo::MesAno, QStringLiteral("Rpt172"), QStringLiteral("TfrmRpt172"),
         QStringLiteral("R-6.1 CANCELACIONES POR RUTAS"), Logo::Principal, true, mes()},
        {Dialogo::MesAnoDoc, QStringLiteral("Rpt20"), QStringLiteral("TfrmRpt20"),
         QStringLiteral("R-6.2 CANCELACIONES"), Logo::Principal, false, documento()},
        {Dialogo::MesAnoDoc, QStringLiteral("Rpt18"), QStringLiteral("TfrmRpt18"),
         QStringLiteral("R-7.1 DEPÓSITOS POR RECIBOS DE COBRO"), Logo::Principal, false, documento()},
        {Dialogo::MesAnoDoc, QStringLiteral("Rpt19"), QStringLiteral("TfrmRpt19"),
         QStringLiteral("R-7.2 DEPÓSITOS POR COBRO ANTICIPADO"), Logo::Principal, false, documento()},
        {Dialogo::Ruta, QStringLiteral("RptConsRuta"), QStringLiteral("TfrmRptConsRuta"),
         QStringLiteral("R-9.1 INFORME DE CONSUMOS CLIENTES METRADOS POR RUTA"), Logo::Principal, false,
         soloRuta("C")},
    };
    return tabla;
}

const Despacho *despacho(const QString &codigo)
{
    for (const Despacho &d : tablaDespacho())
        if (d.codigo == codigo)
            return &d;
    return nullptr;
}

bool reporteDisponible(const QString &codigo)
{
    const Despacho *d = despacho(codigo);
    return d && reportClasses().contains(d->clase);
}

std::unique_ptr<TfrmQR> preparaReporte(const QString &codigo, const Eleccion &e, db::Connection *conec)
{
    const Despacho *d = despacho(codigo);
    if (!d)
        return nullptr;
    std::unique_ptr<TfrmQR> r = createReport(d->clase, conec);
    if (!r)
        return nullptr;
    if (r->QRImage1) {
        if (d->logo == Logo::Principal) {
            r->QRImage1->setImage(TfrmQR::currentLogo());
        } else if (d->logo == Logo::Archivo) {
            QImage logo;
            if (logo.load(QStringLiteral("Logo.bmp")))
                r->QRImage1->setImage(logo);
        }
    }
    if (d->etiquetaMes)
        r->setMesAno(e.textoMes);
    d->llena(*r, e);
    r->openQueries();
    return r;
}

bool ejecutaReporte(const QString &codigo, const Eleccion &e, db::Connection *conec, QWidget *parent)
{
    std::unique_ptr<TfrmQR> r = preparaReporte(codigo, e, conec);
    if (!r || !r->prepare())
        return false;
    rpt::showPreview(r->QRep.printer(), parent);
    return true;
}

} // namespace reports
