/*
 * Builds the fixed report catalogue and finds rows in it. Each row pairs a class name with a
 * factory, a dialog code and kind, a logo, a month-label flag and a filler that copies the
 * dialog's choices into the report's query parameters. The fillers come from small helper
 * factories; most write to the query named "Q", and some also write to a second query named by the
 * row. The table is built once on first use, so the references and row pointers it hands out stay
 * valid for the rest of the run.
 */
#include "reports/catalog.h"

#include "data/datos.h"
#include "reports/catalog/cobros.h"
#include "reports/catalog/metros.h"
#include "reports/catalog/recibos.h"

namespace reports {

namespace {

using Llena = std::function<void(ReportBase &, const Eleccion &)>;

// Turns a report class into the row's factory; T must be constructible from a db::Connection
// pointer.
template <typename T>
std::function<std::unique_ptr<ReportBase>(db::Connection *)> make()
{
    return [](db::Connection *c) { return std::make_unique<T>(c); };
}

// Most fillers below set their parameters on the query named "Q".
db::Dataset *q(ReportBase &r)
{
    return r.query(QStringLiteral("Q"));
}

// Q of the work month and the route; the further query of its own (K, C) of the route.
Llena rutaMesTrabajo(const char *otra = nullptr)
{
    // The month is always IdMesAnoActual, never the dialog's e.mes. The extra query, such as "K",
    // gets only idRuta. `otra` is kept as a raw pointer, which works here because every caller
    // passes a string literal.
    return [otra](ReportBase &r, const Eleccion &e) {
        setParamOf(q(r), QStringLiteral("idMesAno"), IdMesAnoActual);
        setParamOf(q(r), QStringLiteral("idRuta"), e.ruta);
        if (otra)
            setParamOf(r.query(QLatin1String(otra)), QStringLiteral("idRuta"), e.ruta);
    };
}

// Same as rutaMesTrabajo, but without any month.
Llena soloRuta(const char *otra = nullptr)
{
    return [otra](ReportBase &r, const Eleccion &e) {
        setParamOf(q(r), QStringLiteral("idRuta"), e.ruta);
        if (otra)
            setParamOf(r.query(QLatin1String(otra)), QStringLiteral("idRuta"), e.ruta);
    };
}

Llena mes()
{
    return [](ReportBase &r, const Eleccion &e) { setParamOf(q(r), QStringLiteral("idMesAno"), e.mes); };
}

// Both values come from the dialog: the chosen month id and the document's text.
Llena documento()
{
    return [](ReportBase &r, const Eleccion &e) {
        setParamOf(q(r), QStringLiteral("idMesAno"), e.mes);
        setParamOf(q(r), QStringLiteral("Docum"), e.documento);
    };
}

// Every query's IdMesAno is the work month.
Llena mesTrabajo()
{
    return [](ReportBase &r, const Eleccion &) { r.setParam(QStringLiteral("IdMesAno"), IdMesAnoActual); };
}

} // namespace

const std::vector<Despacho> &tablaDespacho()
{
    using D = Dialogo;
    // Rows appear in the order of the reports menu. A row with an empty code can only be found by
    // its class name. A null filler means the report takes no parameters.
    static const std::vector<Despacho> tabla = {
        {"TfrmRpt2Tm", make<TfrmRpt2Tm>(), "Rpt2T", D::Ruta, Logo::Ninguno, false, rutaMesTrabajo("K")},
        {"TfrmRpt2Mm", make<TfrmRpt2Mm>(), "Rpt2M", D::Ruta, Logo::Ninguno, false, rutaMesTrabajo("K")},
        {"TfrmRpt3", make<TfrmRpt3>(), "Rpt3", D::MesAno, Logo::Ninguno, true, mes()},
        {"TfrmRpt3T", make<TfrmRpt3T>(), "Rpt3T", D::MesAno, Logo::Ninguno, true, mes()},
        {"TfrmRpt3M", make<TfrmRpt3M>(), "Rpt3M", D::MesAno, Logo::Ninguno, true, mes()},
        {"TfrmRptRecibosMet", make<TfrmRptRecibosMet>(), "", D::Ninguno, Logo::Principal, false, nullptr},
        {"TfrmRptVentas1", make<TfrmRptVentas1>(), "RptVentas", D::MesAno, Logo::Ninguno, true, mes()},
        {"TfrmRptVentas1T", make<TfrmRptVentas1T>(), "RptVentasT", D::MesAno, Logo::Ninguno, true, mes()},
        {"TfrmRptVentas1M", make<TfrmRptVentas1M>(), "RptVentasM", D::MesAno, Logo::Ninguno, true, mes()},
        {"TfrmRptVentas1Al", make<TfrmRptVentas1Al>(), "RptVentasAl", D::MesAno, Logo::Ninguno, true, mes()},
        {"TfrmRpt7", make<TfrmRpt7>(), "Rpt7", D::Ruta, Logo::Ninguno, false, soloRuta()},
        {"TfrmRptVentas2", make<TfrmRptVentas2>(), "RptResVentas", D::MesAno, Logo::Ninguno, false, mes()},
        {"TfrmRpt8", make<TfrmRpt8>(), "Rpt8", D::Ruta, Logo::Ninguno, false,
         [](ReportBase &r, const Eleccion &e) { setEveryParam(*q(r), e.ruta); }},
        {"TfrmRPT9", make<TfrmRPT9>(), "Rpt9", D::Ruta, Logo::Ninguno, false, rutaMesTrabajo()},
        {"TfrmRPT9R", make<TfrmRPT9R>(), "", D::Ninguno, Logo::Principal, false, mesTrabajo()},
        {"TfrmRpt112", make<TfrmRpt112>(), "Rpt112", D::MesAno, Logo::Archivo, true, mes()},
        {"TfrmRpt12", make<TfrmRpt12>(), "", D::Ninguno, Logo::Principal, false, mesTrabajo()},
        {"TfrmRpt16", make<TfrmRpt16>(), "Rpt16", D::Ruta, Logo::Principal, false,
         [](ReportBase &r, const Eleccion &e) {
             // The route comes from the dialog, but the month is the work month.
             setParamOf(q(r), QStringLiteral("idRuta"), e.ruta);
             setParamOf(q(r), QStringLiteral("IdMesAno"), IdMesAnoActual);
         }},
        {"TfrmRpt16X", make<TfrmRpt16X>(), "Rpt16X", D::Lector, Logo::Principal, false,
         [](ReportBase &r, const Eleccion &e) {
             // Q receives the whole desde..hasta range, while each period query receives only its
             // own end of the range.
             setParamOf(q(r), QStringLiteral("idLector"), e.lector);
             setParamOf(q(r), QStringLiteral("idMesAno1"), e.desde);
             setParamOf(q(r), QStringLiteral("idMesAno2"), e.hasta);
             setParamOf(r.query(QStringLiteral("QPeriodo1")), QStringLiteral("IdMesAno"), e.desde);
             setParamOf(r.query(QStringLiteral("QPeriodo2")), QStringLiteral("IdMesAno"), e.hasta);
         }},
        {"TfrmRpt172", make<TfrmRpt172>(), "Rpt172", D::MesAno, Logo::Principal, true, mes()},
        {"TfrmRpt20", make<TfrmRpt20>(), "Rpt20", D::MesAnoDoc, Logo::Principal, false, documento()},
        {"TfrmRpt18", make<TfrmRpt18>(), "Rpt18", D::MesAnoDoc, Logo::Principal, false, documento()},
        {"TfrmRpt19", make<TfrmRpt19>(), "Rpt19", D::MesAnoDoc, Logo::Principal, false, documento()},
        {"TfrmRpt21", make<TfrmRpt21>(), "", D::Ninguno, Logo::Principal, false, nullptr},
        {"TfrmRptConsRuta", make<TfrmRptConsRuta>(), "RptConsRuta", D::Ruta, Logo::Principal, false, soloRuta("C")},
        {"TfrmRptConsOfic", make<TfrmRptConsOfic>(), "", D::Ninguno, Logo::Principal, false, nullptr},
    };
    return tabla;
}

const Despacho *despacho(const QString &clave, const std::vector<Despacho> &tabla)
{
    // The first row that matches wins. An empty code is skipped, so rows without a dialog never
    // match by code. For example, "Rpt3" and "TfrmRpt3" both find the same row.
    for (const Despacho &d : tabla)
        if (d.clase == clave || (!d.codigo.isEmpty() && d.codigo == clave))
            return &d;
    return nullptr;
}

} // namespace reports
