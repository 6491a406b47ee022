/*
 * Builds the receipt, billing, paralyzed-customer and collection reports of a commercial office.
 * Each constructor sets a title and the SQL of its queries, then lays out its bands through the
 * Table column builder and the shared layout helpers. The helpers at the top let the tariffed and
 * metered variants, and the per-route and whole-office variants, share one layout and differ by a
 * flag. TfrmRptCobrado also owns the pago_recibo work table: setMonth binds the month, and
 * openQueries rebuilds the table and reopens the queries inside one locked transaction, so
 * setMonth has to come first.
 */
#include "reports/catalog/recibos.h"

#include "platform/db/connection.h"
#include "platform/db/transaction.h"

#include <array>

namespace reports {

namespace {

// Full printable width, used for centred full-width titles and to place right-hand header items by
// subtracting from the right edge.
const double kW = kPortraitWidth;

// The route line of the page header: "Ruta:" and the expression giving it.
void routeLine(TfrmQR &r, const QString &caption, const QString &expr)
{
    // The y of this line comes from headerLine, so the order of calls to the line helpers sets the
    // order of the header lines.
    const double y = r.headerLine();
    // Caption and value start at x 64, and the value is 60 wide.
    pairs(r.PageHeaderBand1, 64, y, {{caption, expr, 60}});
}

// The period label alone on a line of the page header.
void headerMesAno(TfrmQR &r)
{
    const double y = r.headerLine();
    // Text item named MesAno bound to the expression MesAno, 200 wide and 17 high, at the same x
    // of 64 as routeLine so both header lines align.
    rpt::TextItem *m = r.PageHeaderBand1.addLabel(QStringLiteral("MesAno"), QStringLiteral("MesAno"),
                                                  QRectF(64, y, 200, 17));
    m->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// of the tariffed or the metered receipts: `kind` is the condition on Recibo.TipoFacturado.
QString tariffedOrMeteredSummarySql(const char *kind)
{
    // Per route: first and last folio, receipt count, total amount, and how many receipts carry a
    // positive water (Acu) or sewer (Alc) amount, with the amounts rounded to 2 decimals. `kind`
    // is pasted into the SQL text right after the column, so it must be a literal operator and
    // value: "= '0'" gives "((Recibo.TipoFacturado) = '0'))". The month is bound through
    // :idMesAno.
    return QStringLiteral(
               "SELECT Contrato.idRuta, Min(Recibo.Folio) AS FolioINI, Max(Recibo.Folio) AS FolioFIN, "
               "Round(Count(Recibo.Contrato),0) AS CantCont,  Round(Sum((Recibo.ImporteAcu+Recibo.ImporteAlc)),2) "
               "AS ImpTotal,  Round(Sum(CASE WHEN (Recibo.ImporteAcu>0) THEN 1 ELSE 0 END),0) AS CantAcu, "
               "Round(Sum(Recibo.ImporteAcu),2) AS ImporteAcu,  Round(Sum(CASE WHEN (Recibo.ImporteAlc>0) THEN 1 "
               "ELSE 0 END),0) AS CantAlc, Round(Sum(Recibo.ImporteAlc),2) AS ImporteAlc  FROM Contrato INNER JOIN "
               "Recibo ON Contrato.Contrato = Recibo.Contrato WHERE (((Recibo.idMesAno)= :idMesAno ) and "
               "((Recibo.TipoFacturado) ")
        + QLatin1String(kind) + QStringLiteral(")) GROUP BY Contrato.idRuta ORDER BY Contrato.idRuta;");
}

// of one service, per route and in total: contracted (contracts, persons), billed and
// stopped (contracts, persons, amount each); `f` names those eight columns in that order.
void contractedBilledStopped(TfrmQR &r, const std::array<QString, 8> &f)
{
    // Column 0 is the route, 1–2 contracted, 3–5 billed and 6–8 stopped. These indices are the
    // ones the span calls below rely on.
    Table t;
    t.col("Ruta", "idRuta", 40).l();
    t.col("Contratos", f[0], 70).sum("SUM(" + f[0] + ")");
    t.col("Personas", f[1], 70).sum("SUM(" + f[1] + ")");
    // k = 2 adds columns 3, 4 and 5 from f[2], f[3] and f[4]; k = 5 adds 6, 7 and 8 from f[5],
    // f[6] and f[7]. Changing f's order therefore moves columns under the wrong span.
    for (const size_t k : {size_t(2), size_t(5)}) {
        // The billed and stopped counts give "0" as the total's format, unlike the contracted
        // counts above.
        t.col("Contratos", f[k], 70).sum("Sum(" + f[k] + ")", "0");
        t.col("Personas", f[k + 1], 70).sum("Sum(" + f[k + 1] + ")", "0");
        t.col("Importe", f[k + 2], 90).sum("SUM(" + f[k + 2] + ")").amount();
    }
    t.span("CONTRATADO", 1, 2);
    t.span("FACTURADO", 3, 5);
    t.span("PARALIZADO", 6, 8);
    signedTable(r, t, "Total");
}

// The receipts of a route: columns, count, totals and signatures.
void receiptList(rpt::Report &report, bool metered)
{
    // Bands are taken from the report itself, so the same list works for a TfrmQR report and for a
    // ReportBase report with its own header.
    rpt::Band &header = report.band(rpt::BandType::ColumnHeader);
    rpt::Band &detail = report.band(rpt::BandType::Detail);
    rpt::Band &summary = report.band(rpt::BandType::Summary);
    Table t;
    t.setFontSize(9);
    t.col("FOLIO", "Folio", 62).l();
    // The metered layout narrows the contract column from 72 to 50 and the address from 150 to 140
    // to make room for CONS. Summing the widths gives 688 for the tariffed list and 696 for the
    // metered one.
    t.col(metered ? "CONT" : "CONTRATO", "Contrato", metered ? 50 : 72);
    t.col(metered ? "NOMBRE" : "NOMBRE Y APELLIDOS", "Nombre", 156).l().g();
    t.col("DIRECCION PARTICULAR", "Direccion", metered ? 140 : 150).l().g();
    if (metered) {
        // The caption here is empty and t() supplies the upper line, so the header reads "NR PE"
        // above a blank second line.
        t.col("", "NPersonas", 28).sum("sum(NPersonas)").t("NR PE");
        t.col("CONS", "Consumo", 40).sum("sum(Consumo)");
    } else {
        t.col("PE", "NPersonas", 28).sum("sum(NPersonas)").t("NR");
    }
    // Amounts are shown and totalled with two decimals; "IMP" is the line above ACU, ALC and
    // TOTAL.
    t.col("ACU", "ImporteAcu", 58).m("######0.00").sum("sum(ImporteAcu)", "0.00").t("IMP");
    t.col("ALC", "ImporteAlc", 58).m("######0.00").sum("sum(ImporteAlc)", "0.00").t("IMP");
    // The two queries name the row total differently: the metered SQL aliases it Total and the
    // tariffed SQL ImpteTotal.
    const QString total = metered ? "Total" : "ImpteTotal";
    t.col("TOTAL", total, 62).m("######0.00").sum("sum(" + total + ")", "0.00").t("IMP");
    // A receipt with vale 0 shows a blank "____" to be filled in by hand instead of a number.
    t.col("VALE", "IF(Q.vale = 0,'____',Q.vale)", 42);
    // Column titles go to the column header band and the fields to the detail band.
    t.build(report, header, detail);
    // COUNT counts the detail rows, i.e. the receipts listed for the route.
    pairs(summary, 0, 4, {{"Total de Contratos:", "COUNT", 60}});
    // totals puts the column sums at y 24 and returns a y, from which the signatures are placed 24
    // lower.
    const double y = t.totals(summary, 24, "Totales");
    signatures(summary, y + 24);
}

// the receipts of the route named in the page header.
void routeReceiptList(TfrmQR &r, bool metered)
{
    // The route shown in the header comes from K, a one-row lookup on the same :IdRuta parameter,
    // not from Q's rows.
    r.addQuery("K", "select IdRuta from ruta where IdRuta=:IdRuta");
    routeLine(r, "Ruta:", "K.idRuta");
    receiptList(r.QRep, metered);
}

// and its variants: per route the folios, counts and amounts.
void monthSummary(TfrmQR &r, bool folios)
{
    Table t;
    // folios is true for the whole-office summary and adds the first and last folio columns.
    // Without them the route column widens from 40 to 96 to fill the page: 596 against 520 in
    // total.
    t.col("Ruta", "idRuta", folios ? 40 : 96).l();
    if (folios) {
        t.col("Inicial", "FolioINI", 66).l().t("Folio");
        t.col("Final", "FolioFIN", 66).l().t("Folio");
    }
    const bool q = folios;   // the whole-office variant names its fields through Q
    t.col("Emitidos", "CantCont", 60).t("Recibos").sum(q ? "SUM(Q.cantcont)" : "SUM(CantCont)");
    t.col("Total", "ImpTotal", 80).t("Importe").sum(q ? "SUM(Q.ImpTotal)" : "SUM(ImpTotal)").amount();
    t.col("Contratos", "CantAcu", 62).sum(q ? "Sum(Q.cantacu)" : "Sum(CantAcu)", "0");
    t.col("Importe", "ImporteAcu", 80).sum(q ? "SUM(Q.ImporteAcu)" : "SUM(ImporteAcu)").amount();
    t.col("Contratos", "CantAlc", 62).sum(q ? "SUM(Q.cantalc)" : "SUM(CantAlc)", "0");
    t.col("Importe", "ImporteAlc", 80).sum(q ? "SUM(Q.ImporteAlc)" : "SUM(ImporteAlc)").amount();
    // Span indices shift with the folio columns: with folios the water pair is columns 5–6 and
    // sewer 7–8; without them 3–4 and 5–6.
    const int acu = folios ? 5 : 3;
    t.span("A c u e d u c t o s", acu, acu + 1);
    t.span("A l c a n t a r i l l a d o s", acu + 2, acu + 3);
    // The folios flag is also handed to signedTable as its last argument.
    signedTable(r, t, "Total Oficina", folios);
}

} // namespace

// --- R-1.2 ----------------------------------------------------------------------------

TfrmRpt2Tm::TfrmRpt2Tm(db::Connection *c) : TfrmQR(c)
{
    // Tariffed receipts of one route and month: contracts with TipoFacturado '0' that are not
    // closed, in folio order.
    Titulo->setText("R-1.1 RELACION DE RECIBOS DE COBRO EMITIDOS EN EL SECTOR RESIDENCIAL TARIFADO");
    Q.setSql("SELECT Contrato.idRuta, Recibo.idMesAno, Recibo.Folio, Contrato.Contrato, Contrato.Nombre, "
             "Contrato.Direccion, Contrato.NPersonas, Recibo.ImporteAcu, Recibo.ImporteAlc, "
             "Recibo.ImporteAcu+Recibo.ImporteAlc AS ImpteTotal,Recibo_Pago.Vale AS Vale FROM Contrato  INNER "
             "JOIN Recibo ON Contrato.Contrato = Recibo.Contrato LEFT JOIN Recibo_Pago ON "
             "Recibo.idvalepagorec=Recibo_Pago.idvalepagorec WHERE (((Contrato.idRuta)= :IdRuta ) AND "
             "((Recibo.idMesAno)= :IdMesAno ) AND ((Contrato.TipoFacturado)='0') AND ((Contrato.Cerrado)=False)) "
             "order by Recibo.Folio");
    routeReceiptList(*this, false);
}

TfrmRpt2Mm::TfrmRpt2Mm(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-1.2 RELACION DE RECIBOS DE COBRO EMITIDOS EN EL SECTOR RESIDENCIAL METRADO");
    // Metered receipts: TipoFacturado '1' or '2', joined to the meter row whose idMesAnoFin is 0.
    // The consumption comes from Metro, not from a month's consumption row.
    Q.setSql("SELECT Contrato.idRuta, Recibo.Folio, Contrato.Contrato, Contrato.Nombre, Contrato.Direccion, "
             "Contrato.NPersonas, Metro.Consumo, Recibo.ImporteAcu, Recibo.ImporteAlc, ImporteAcu+ImporteAlc AS "
             "Total, Recibo.idMesAno,Recibo_Pago.Vale AS Vale FROM (Contrato INNER JOIN Metro ON "
             "Contrato.Contrato = Metro.Contrato) INNER JOIN Recibo ON Contrato.Contrato = Recibo.Contrato LEFT "
             "JOIN Recibo_Pago ON Recibo.idvalepagorec=Recibo_Pago.idvalepagorec WHERE (((Contrato.idRuta)= "
             ":idRuta ) AND ((Recibo.idMesAno)= :idMesAno ) AND ((Contrato.TipoFacturado)='1' Or "
             "(Contrato.TipoFacturado)='2') AND ((Metro.idMesAnoFin)=0)) ORDER BY Contrato.idRuta, Recibo.Folio;");
    routeReceiptList(*this, true);
}

// --- R-1.3 -----------------------------------------------------------------------------------

TfrmRpt3::TfrmRpt3(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-1.3 RESUMEN OFICINA COMERCIAL DE RECIBOS EMITIDOS EN EL SECTOR RESIDENCIAL");
    // All billing types together. Amounts are summed without the rounding used by
    // tariffedOrMeteredSummarySql.
    Q.setSql("SELECT Contrato.idRuta, Min(Recibo.Folio) AS FolioINI, Max(Recibo.Folio) AS FolioFIN, "
             "round(Count(Recibo.Contrato),0) AS CantCont,  Sum((Recibo.ImporteAcu+Recibo.ImporteAlc)) AS "
             "ImpTotal,  round (Sum(CASE WHEN Recibo.ImporteAcu>0 THEN 1 ELSE 0 END),0) AS CantAcu, "
             "Sum(Recibo.ImporteAcu) AS ImporteAcu,  round (Sum(CASE WHEN Recibo.ImporteAlc>0 THEN 1 ELSE 0 "
             "END),0) AS CantAlc, Sum(Recibo.ImporteAlc) AS ImporteAlc  FROM Contrato INNER JOIN Recibo ON "
             "Contrato.Contrato = Recibo.Contrato WHERE (((Recibo.idMesAno)= :idMesAno )) GROUP BY "
             "Contrato.idRuta order by Contrato.idRuta");
    headerMesAno(*this);
    monthSummary(*this, true);
}

TfrmRpt3T::TfrmRpt3T(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-1.3 RESUMEN OFICINA COMERCIAL DE RECIBOS EMITIDOS EN EL SECTOR RESIDENCIAL - TARIFADO");
    // Only receipts with TipoFacturado '0'.
    Q.setSql(tariffedOrMeteredSummarySql("= '0'"));
    headerMesAno(*this);
    monthSummary(*this, false);
}

TfrmRpt3M::TfrmRpt3M(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-1.3 RESUMEN OFICINA COMERCIAL DE RECIBOS EMITIDOS EN EL SECTOR RESIDENCIAL - METRADO");
    // As a string comparison, "> '0'" admits '1' and '2', the metered types used elsewhere in this
    // file.
    Q.setSql(tariffedOrMeteredSummarySql("> '0'"));
    headerMesAno(*this);
    monthSummary(*this, false);
}

// --- R-2.1 -----------------------------------------------------------------------------------

TfrmRptVentas1::TfrmRptVentas1(db::Connection *c) : TfrmQR(c)
{
    // One Ruta_Mes row per route and month. Water figures add the unmetered (_NoMet) and metered
    // (_Met) parts.
    Titulo->setText("R-2.1 RESUMEN OFICINA COMERCIAL DEL IMPORTE FACTURADO SECTOR RESIDENCIAL");
    titleMesAno();
    Q.setSql("SELECT Ruta_Mes.IdRuta, Ruta_Mes.IdMesAno,  Ruta_Mes.Cont AS CantCont,  Ruta_Mes.NPers AS CantPers, "
             " ImporteAcu_NoMet+ImporteAcu_Met+ImporteAlc AS ImporteTot,  ContAcu_NoMet+ContAcu_Met AS ContAcu,  "
             "NPersAcu_NoMet+NPersAcu_Met AS NPerAcu,  ImporteAcu_NoMet+ImporteAcu_Met AS ImporteAcu,  "
             "Ruta_Mes.ContAlc, Ruta_Mes.NPersAlc,  Ruta_Mes.ImporteAlc FROM Ruta_Mes WHERE "
             "(((Ruta_Mes.IdMesAno)= :IdMesAno)) order by Ruta_Mes.IdRuta;");
    // The group names Acu and Alc are the lower caption, and t() puts Contratos, Personas or
    // Importe on the line above.
    Table t;
    t.setFontSize(9);
    t.col("Ruta", "idRuta", 36).l();
    t.col("Contratos", "CantCont", 58).sum("SUM(CantCont)");
    t.col("Personas", "CantPers", 58).sum("SUM(CantPers)");
    t.col("Total", "ImporteTot", 82).t("Importe").sum("SUM(ImporteTot)").amount();
    t.col("Acu", "ContAcu", 58).t("Contratos").sum("Sum(ContAcu)", "0");
    t.col("Acu", "NPerAcu", 58).t("Personas").sum("Sum(NPerAcu)", "0");
    t.col("Acu", "ImporteAcu", 82).t("Importe").sum("SUM(ImporteAcu)").amount();
    t.col("Alc", "ContAlc", 58).t("Contratos").sum("SUM(ContAlc)", "0");
    t.col("Alc", "NPersAlc", 58).t("Personas").sum("SUM(NPersAlc)", "0");
    t.col("Alc", "ImporteAlc", 82).t("Importe").sum("SUM(ImporteAlc)").amount();
    // Only the contract and person columns 1–2 get a spanning heading.
    t.span("CONTRATADO", 1, 2);
    signedTable(*this, t, "Total");
}

TfrmRptVentas1T::TfrmRptVentas1T(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-2.1 RESUMEN OFICINA COMERCIAL FACTURADO SECTOR RESIDENCIAL - ACUEDUCTO TARIFADO");
    titleMesAno();
    // Routes with neither billed nor stopped unmetered water contracts are left out by the WHERE
    // clause.
    Q.setSql("SELECT Ruta_Mes.IdRuta, Ruta_Mes.IdMesAno, Ruta_Mes.ContAcu_NoMet, Ruta_Mes.NPersAcu_NoMet, "
             "Ruta_Mes.ImporteAcu_NoMet, Ruta_Mes.ContAcu_NoMet_Par, Ruta_Mes.NPersAcu_NoMet_Par, "
             "Ruta_Mes.ImporteAcu_NoMet_Par FROM Ruta_Mes WHERE (((Ruta_Mes.IdMesAno)= :IdMesAno ) and "
             "((ContAcu_NoMet + ContAcu_NoMet_Par) > 0)) order by Ruta_Mes.IdRuta;");
    // The first two fields are Q expressions, so "contracted" is computed per row as billed plus
    // stopped. For example, 12 billed and 3 stopped contracts show 15.
    contractedBilledStopped(*this, {"Q.ContAcu_NoMet + Q.ContAcu_NoMet_Par", "Q.NPersAcu_NoMet + Q.NPersAcu_NoMet_Par",
                                    "ContAcu_NoMet", "NPersAcu_NoMet", "ImporteAcu_NoMet", "ContAcu_NoMet_Par",
                                    "NPersAcu_NoMet_Par", "ImporteAcu_NoMet_Par"});
}

TfrmRptVentas1M::TfrmRptVentas1M(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-2.1 RESUMEN OFICINA COMERCIAL FACTURADO SECTOR RESIDENCIAL - ACUEDUCTO METRADO");
    titleMesAno();
    // Routes without metered or stopped metered water contracts are filtered out.
    Q.setSql("SELECT Ruta_Mes.IdRuta, Ruta_Mes.IdMesAno, Ruta_Mes.ContAcu_Met, "
             "Ruta_Mes.NPersAcu_Met,Ruta_Mes.ContAcuRes, Ruta_Mes.NPersAcuRes, Ruta_Mes.ConsumoAcu_Met, "
             "Ruta_Mes.ImporteAcu_Met, Ruta_Mes.ContAcu_Met_Roto, Ruta_Mes.NPersAcu_Met_Roto, "
             "Ruta_Mes.ConsumoAcu_Met_Roto, Ruta_Mes.ImporteAcu_Met_Roto, Ruta_Mes.ContAcu_Met_Par, "
             "Ruta_Mes.NPersAcu_Met_Par, Ruta_Mes.ImporteAcu_Met_Par FROM Ruta_Mes WHERE (((Ruta_Mes.IdMesAno)= "
             ":IdMesAno ) and ((ContAcu_Met + ContAcu_Met_Par) >0)) order by Ruta_Mes.IdRuta;");
    Table t;
    // Font size 7 lets 18 columns fit: the widths add up to 688.
    t.setFontSize(7);
    t.col("Ruta", "idRuta", 24).l();
    t.col("Cont", "Q.ContAcu_Met + Q.ContAcu_Met_Par", 30).sum("SUM(Q.ContAcu_Met + Q.ContAcu_Met_Par)");
    t.col("Personas", "Q.NPersAcu_Met + Q.NPersAcu_Met_Par", 38).sum("SUM(Q.NPersAcu_Met + Q.NPersAcu_Met_Par)");
    t.col("Cont", "contacu_met", 30).sum("Sum(ContAcu_Met)", "0");
    t.col("Personas", "npersacu_met", 38).sum("Sum(NPersAcu_Met)", "0");
    t.col("Consumo", "ConsumoAcu_Met", 44).sum("Sum(ConsumoAcu_Met)", "0");
    t.col("Importe", "ImporteAcu_Met", 50).sum("SUM(ImporteAcu_Met)").amount();
    // "Working" meters are derived per row as billed minus broken. For example, 40 billed and 6
    // broken contracts give 34.
    t.col("Cont", "Q.ContAcu_Met - Q.ContAcu_Met_Roto", 30).sum("Sum(Q.ContAcu_Met - Q.ContAcu_Met_Roto)", "0");
    t.col("Personas", "Q.NPersAcu_Met - Q.NPersAcu_Met_Roto", 38)
        .sum("Sum(Q.NPersAcu_Met - Q.NPersAcu_Met_Roto)", "0");
    t.col("Consumo", "Q.ConsumoAcu_Met - Q.ConsumoAcu_Met_Roto", 44)
        .sum("Sum(Q.ConsumoAcu_Met - Q.ConsumoAcu_Met_Roto)", "0");
    t.col("Importe", "Q.ImporteAcu_Met - Q.ImporteAcu_Met_Roto", 50)
        .sum("SUM(Q.ImporteAcu_Met - Q.ImporteAcu_Met_Roto)")
        .amount();
    t.col("Cont", "ContAcu_Met_Roto", 30).sum("Sum(ContAcu_Met_Roto)", "0");
    t.col("Personas", "NPersAcu_Met_Roto", 38).sum("Sum(NPersAcu_Met_Roto)", "0");
    t.col("Consumo", "ConsumoAcu_Met_Roto", 44).sum("Sum(ConsumoAcu_Met_Roto)", "0");
    t.col("Importe", "ImporteAcu_Met_Roto", 50).sum("SUM(ImporteAcu_Met_Roto)").amount();
    t.col("Cont", "ContAcu_Met_Par", 30).sum("Sum(ContAcu_Met_Par)", "0");
    t.col("Pers", "NPersAcu_Met_Par", 30).sum("Sum(NPersAcu_Met_Par)", "0");
    t.col("Importe", "ImporteAcu_Met_Par", 50).sum("SUM(ImporteAcu_Met_Par)").amount();
    // Column 0 is the route. Managed is 1–2, total billed 3–6, working 7–10, broken 11–14 and
    // stopped 15–17, matching the column order above.
    t.span("METRADO GESTIONADO", 1, 2);
    t.span("TOTAL FACTURADO", 3, 6);
    t.span("METRADO FUNCIONANDO", 7, 10);
    t.span("METRADO ROTO", 11, 14);
    t.span("PARALIZADO", 15, 17);
    signedTable(*this, t, "Total", true);
}

TfrmRptVentas1Al::TfrmRptVentas1Al(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-2.1 RESUMEN OFICINA COMERCIAL FACTURADO SECTOR RESIDENCIAL - ALCANTARILLADO");
    titleMesAno();
    // Contracted counts are computed in SQL as billed plus stopped, so contractedBilledStopped
    // gets plain field names here.
    Q.setSql("SELECT IdRuta, IdMesAno, (ContAlc+ContAlc_Par) as ContAlc_Cont, (NPersAlc+NPersAlc_Par) as "
             "NPersAlc_Cont, ContAlc, NPersAlc, ImporteAlc, ContAlc_Par, NPersAlc_Par, ImporteAlc_Par FROM "
             "Ruta_Mes WHERE ((IdMesAno= :IdMesAno ) and (ContAlc+ContAlc_Par)>0) Order by IdRuta;");
    contractedBilledStopped(*this, {"ContAlc_Cont", "NPersAlc_Cont", "ContAlc", "NPersAlc", "ImporteAlc",
                                    "ContAlc_Par", "NPersAlc_Par", "ImporteAlc_Par"});
}

// --- R-3.1 -----------------------------------------------------------------------

TfrmRpt7::TfrmRpt7(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-2.2 RELACIÓN DE CLIENTES METRADOS FACTURADOS POR CONSUMO PROMEDIO");
    // Metered contracts billed by average (TipoFacturado '2') on a route that is not paralyzed.
    // The water amount is the meter's Importe when ServAcu is 'S', the sewer amount is TarifaAlc ×
    // NPersonas when servAlc is 'S', and Total is their sum.
    Q.setSql("SELECT Contrato.idRuta, Contrato.Contrato, Contrato.Nombre, Contrato.Direccion, Contrato.NPersonas, "
             "Metro.Consumo, (CASE WHEN ServAcu='S' THEN Importe ELSE 0 END) AS ImporteAcu, (CASE WHEN "
             "servAlc='S' THEN (TarifaAlc*NPersonas) ELSE 0 END) AS ImporteAlc, ((CASE WHEN ServAcu='S' THEN "
             "Importe ELSE 0 END) + (CASE WHEN servAlc='S' THEN (TarifaAlc*NPersonas) ELSE 0 END)) AS Total FROM "
             "Oficina, Ruta INNER JOIN (Contrato INNER JOIN Metro ON Contrato.Contrato = Metro.Contrato) ON "
             "Ruta.idRuta = Contrato.idRuta WHERE (((Contrato.idRuta)= :idRuta ) AND "
             "((Contrato.TipoFacturado)='2') AND ((Metro.idMesAnoFin)=0) AND ((Contrato.Cerrado)=False) AND "
             "((Ruta.Paralizada)=False)) order by Contrato.idRuta, Contrato.Contrato;");
    // Here the route comes from Q's own idRuta field, not from a separate lookup query.
    routeLine(*this, "Ruta", "idRuta");
    Table t;
    t.setFontSize(9);
    t.col("Cliente", "Contrato", 54);
    t.col("Nombre y Apellidos", "Nombre", 170).l().g();
    t.col("Dirección", "Direccion", 150).l().g();
    t.col("Personas", "NPersonas", 50);
    t.col("Consumo", "Consumo", 56);
    amountColumns(t, 70, 80);
    signedTable(*this, t, "Total");
}

TfrmRptVentas2::TfrmRptVentas2(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-2.3 RESUMEN DE FACTURACIÓN");
    // The month of the rows, not a period label.
    field(TitleBand1, "MesAno", QRectF(0, 26, kW, 17), {}, Qt::AlignHCenter);
    // 46 leaves room for the month field placed at y 26 with height 17, ending at 43.
    TitleBand1.setHeight(46);
    // The HAVING clause keeps the requested month. ConsumoTarifado is unmetered persons ×
    // NormaConsumo, while ConsumoMetrado is the metered consumption stored per route.
    Q.setSql("SELECT Ruta_Mes.IdRuta,  round(Sum(Ruta_Mes.Cont),0) AS CantCont,  round(Sum(Ruta_Mes.NPers),0) AS "
             "CantPers,  round(Sum(ContAcu_NoMet+ContAcu_Met),0) AS ContAcu, "
             "round(Sum(NPersAcu_NoMet+NPersAcu_Met),0) AS NPerAcu,  round(Sum(ContAcu_NoMet+ContAcuRes),0) AS "
             "ContAcu1, round(Sum(NPersAcu_NoMet+NPersAcuRes),0) AS NPerAcu1,  "
             "round(Sum(ContAcu_NoMet_Par+ContAcu_Met_Par),0) AS ContAcuPar,  "
             "round(Sum(NPersAcu_NoMet_Par+NPersAcu_Met_Par),0) AS NPerAcuPar,  Sum(NPersAcu_NoMet*NormaConsumo) "
             "AS ConsumoTarifado,  Sum(Ruta_Mes.ConsumoAcu_Met) AS ConsumoMetrado,  "
             "round(Sum(Ruta_Mes.ContAlc),0) AS ContAl,  round(Sum(Ruta_Mes.NPersAlc),0) AS NPersAl,  "
             "round(Sum(Ruta_Mes.NPersAlc_Par),0) AS NPersAlcPar,  round(Sum(Ruta_Mes.ContAlc_Par),0) AS "
             "ContAlcPar,  Mes || '/' || Ano AS MesAno FROM Oficina, Meses INNER JOIN (MesAno INNER JOIN Ruta_Mes "
             "ON MesAno.IdMesAno = Ruta_Mes.IdMesAno) ON Meses.IdMes = MesAno.IdMes GROUP BY Ruta_Mes.IdRuta, Mes "
             "|| '/' || Ano, Ruta_Mes.IdMesAno HAVING (((Ruta_Mes.IdMesAno)= :IdMesAno )) order by "
             "Ruta_Mes.IdRuta;");
    Table t;
    t.setFontSize(7);
    t.col("Ruta", "idRuta", 24).l();
    t.col("Contratos", "CantCont", 40).sum("Sum(CantCont)");
    t.col("Personas", "CantPers", 40).sum("Sum(CantPers)");
    // Contracts and persons on the top line, what they count under them; the consumptions the
    // other way round.
    auto counts = [&t](const char *what, const QString &contratos, const QString &personas, double width) {
        t.col(what, contratos, width).t("Contratos").sum("Sum(" + contratos + ")");
        t.col(what, personas, width).t("Personas").sum("Sum(" + personas + ")");
    };
    // Each call adds two 40- or 44-wide columns with their own sums.
    counts("Gest Acu", "ContAcu", "NPerAcu", 40);
    counts("Fact Acu", "ContAcu1", "NPerAcu1", 40);
    counts("Paraliz/Acu", "ContAcuPar", "NPerAcuPar", 44);
    t.col("Tarifado", "ConsumoTarifado", 52).t("Consumo").sum("Sum(ConsumoTarifado)");
    t.col("Metrado", "ConsumoMetrado", 52).t("Consumo").sum("Sum(ConsumoMetrado)");
    counts("Fact Alc", "ContAl", "NPersAl", 40);
    counts("Paraliz/Alc", "ContAlcPar", "NPersAlcPar", 44);
    // Built directly on the bands instead of through signedTable, so totals and the named
    // signatures can sit at their own offsets.
    t.build(QRep, ColumnHeaderBand1, DetailBand1);
    const double y = t.totals(SummaryBand1, 4, "Total");
    signaturesNamed(SummaryBand1, y + 24, 44);
}

TfrmRpt8::TfrmRpt8(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-3.1 RELACION DE CLIENTES PARALIZADOS");
    // A contract is listed if water or sewer is stopped ('P') or its route is paralyzed, and is
    // not closed; each OR branch repeats the route filter. For example, a tariffed contract with 3
    // persons at TarifaAcu 2.50 gives ImporteAcu 7.50. A metered one uses NPersonas × NormaConsumo
    // × TarifaXNorma instead.
    Q.setSql("SELECT Ruta.idRuta, Contrato.Contrato, Contrato.Nombre, Contrato.Direccion, Contrato.NPersonas, "
             "(CASE WHEN TipoFacturado = '0' THEN 'F' ELSE 'M' END) AS Tipo,  (CASE WHEN (ServAcu='P' Or "
             "Ruta.Paralizada = True) THEN (CASE WHEN TipoFacturado='0' THEN NPersonas*TarifaAcu ELSE "
             "(NPersonas*NormaConsumo*TarifaXNorma) END) ELSE 0 END) AS ImporteAcu,  (CASE WHEN ServAlc='P' THEN "
             "NPersonas*TarifaAlc ELSE 0 END) AS ImporteAlc,  ((CASE WHEN (ServAcu='P' Or Ruta.Paralizada = True) "
             "THEN (CASE WHEN TipoFacturado='0' THEN NPersonas*TarifaAcu ELSE "
             "(NPersonas*NormaConsumo*TarifaXNorma) END) ELSE 0 END)+ (CASE WHEN ServAlc='P' THEN "
             "NPersonas*TarifaAlc ELSE 0 END)) AS Total FROM Oficina, Ruta INNER JOIN Contrato ON Ruta.idRuta = "
             "Contrato.idRuta WHERE (((Ruta.idRuta)= :idRuta ) AND ((Contrato.ServAcu)='P') AND (Contrato.cerrado "
             "= false)) OR (((Ruta.idRuta)= :idRuta ) AND ((Contrato.ServAlc)='P') AND (Contrato.cerrado = "
             "false))  OR (((Ruta.idRuta)= :idRuta ) AND ((Ruta.Paralizada)=True) AND (Contrato.cerrado = false)) "
             "order by ruta.idRuta, Contrato.contrato;");
    routeLine(*this, "Ruta", "idRuta");
    Table t;
    t.setFontSize(9);
    t.col("Contrato", "Contrato", 54);
    t.col("Nombre y Apellidos", "Nombre", 180).l().g();
    t.col("Dirección", "Direccion", 160).l().g();
    t.col("N P", "NPersonas", 30);
    // Tipo is 'F' for tariffed (TipoFacturado '0') and 'M' for every other type.
    t.col("Tipo", "Tipo", 34).l();
    amountColumns(t, 70, 80);
    signedTable(*this, t, "Total");
}

// --- R1.4 ------------------------------------------------------------------------------------

TfrmRptRecibosMet::TfrmRptRecibosMet(db::Connection *c) : ReportBase(c)
{
    // No route parameter: every route's open metered contracts. The water amount counts only when
    // the meter's Importe is positive and the route is not paralyzed. A contract is kept if either
    // its water amount with ServAcu 'S' or its sewer amount with ServAlc 'S' is positive. Within a
    // route, the largest water amounts come first.
    addQuery("Q", "SELECT Contrato.idRuta, Contrato.Contrato, Contrato.Nombre, Contrato.Direccion, (CASE WHEN "
                  "(Metro.Importe>0) And Not (Ruta.Paralizada) THEN Metro.Importe ELSE 0 END) AS ImporteAcue, (CASE "
                  "WHEN ServAlc='S' THEN (NPersonas*TarifaAlc) ELSE 0 END) AS ImporteAlc FROM Oficina, Ruta INNER JOIN "
                  "(Contrato INNER JOIN Metro ON Contrato.Contrato = Metro.Contrato) ON Ruta.idRuta = Contrato.idRuta "
                  "WHERE (((CASE WHEN (Metro.Importe>0) And Not (Ruta.Paralizada) THEN Metro.Importe ELSE 0 END)>0  "
                  "AND ((Contrato.TipoFacturado)='1' Or (Contrato.TipoFacturado)='2')  AND ((Contrato.Cerrado)=False) "
                  "AND ((Metro.idMesAnoFin)=0)  AND ((Contrato.ServAcu)='S')) OR ((((CASE WHEN ServAlc='S' THEN "
                  "(NPersonas*TarifaAlc) ELSE 0 END)>0)  AND ((Contrato.TipoFacturado)='1' Or "
                  "(Contrato.TipoFacturado)='2') AND ((Contrato.Cerrado)=False)  AND ((Metro.idMesAnoFin)=0) AND "
                  "((Contrato.ServAlc)='S'))))  ORDER BY idRuta,ImporteAcue DESC,Direccion,Contrato.Contrato;", true);
    rpt::Band &ph = QRep.band(rpt::BandType::PageHeader);
    // The company line spans the full width, and the listing title is centred below it at y 24.
    companyLine(ph, 0, 2, kW);
    label(ph, "LISTADO DE CONTRATOS A FACTURAR METRADOS ORDENADOS POR RUTA E IMPORTE", QRectF(0, 24, kW, 20),
          Qt::AlignHCenter, true);
    ph.setHeight(48);
    ph.setFrame(false, true);

    rpt::Band &ch = QRep.band(rpt::BandType::ColumnHeader);
    rpt::Band &detail = QRep.band(rpt::BandType::Detail);
    Table t;
    t.setFontSize(9);
    t.col("Ruta", "idRuta", 36).l();
    t.col("Contrato", "Contrato", 60);
    t.col("Nombre", "Nombre", 200).l().g();
    t.col("Dirección", "Direccion", 180).l().g();
    t.col("Acu", "ImporteAcue", 90).sum("SUM(Q.ImporteAcue)").amount();
    t.col("Alc", "ImporteAlc", 90).sum("SUM(Q.ImporteAlc)").amount();
    // Columns 4–5 are the two amounts under one "Importes" heading.
    t.span("Importes", 4, 5);
    t.build(QRep, ch, detail);
    ch.setFrame(false, true);

    // Grouping on Q.idRuta relies on the ORDER BY idRuta above. Each route starts a new page and
    // opens with its route line.
    rpt::Group &g = QRep.addGroup("Q.idRuta");
    g.setForceNewPage(true);
    pairs(g.header(), 0, 4, {{"Ruta:", "idRuta", 60}});
    g.header().setHeight(24);
    // Route totals, reset for each route; the office totals again in the summary.
    auto totals = [&](rpt::Band &band, double y) {
        label(band, "Contratos:", QRectF(0, y, 70, 17));
        field(band, "COUNT", QRectF(72, y, 50, 17));
        label(band, "Importe Ruta:", QRectF(130, y, 90, 17));
        // Row amount is water plus sewer, printed with two decimals.
        field(band, "SUM(Q.ImporteAcue+Q.ImporteAlc)", QRectF(222, y, 90, 17), "0.00", Qt::AlignRight);
        return t.totals(band, y, QString());
    };
    g.footer().setFrame(true, false);
    totals(g.footer(), 4);
    rpt::Band &summary = QRep.band(rpt::BandType::Summary);
    label(summary, "Totales:", QRectF(0, 4, 100, 17), Qt::AlignLeft, true);
    const double y = totals(summary, 24);
    signatures(summary, y + 24);
}

// --- 1.5 -------------------------------------------------------------------------------------

QStringList TfrmRptCobrado::qCalculo()
{
    // Run in order by runScript: drop, recreate, owner, index, then three inserts. Each insert
    // fills a different pair of counters and leaves the others empty, so a route can have up to
    // three rows. QCobrado sums them back into one row per route. For example, 10 receipts with 7
    // paid give rows (10,…), (7,…) and (3,…), which sum to 10, 7 and 3. Paid means idvalepagorec >
    // 0 and pending means it is 0, both counting only rows whose idcancelacion is 0.
    return {
        "DROP TABLE IF EXISTS pago_recibo",
        "CREATE TABLE pago_recibo (   idruta integer,   total_recibos numeric,   total_importe numeric,   "
        "recibos_pagados numeric,   importe_pagado numeric,   recibos_pendientes numeric,   importe_pendiente "
        "numeric ) WITH (   OIDS=FALSE )",
        "ALTER TABLE pago_recibo OWNER TO \"Vestu\"",
        "CREATE INDEX pago_recibo_idx   ON pago_recibo   USING btree   (idruta )",
        "INSERT INTO pago_recibo(idruta,total_recibos,total_importe) SELECT "
        "contrato.idruta,COUNT(recibo.folio),SUM(recibo.importeacu+recibo.importealc)  FROM recibo INNER JOIN "
        "contrato ON (contrato.contrato=recibo.contrato)  WHERE idmesano=:idmesano1 AND idcancelacion=0  GROUP BY "
        "contrato.idruta ORDER BY contrato.idruta",
        "INSERT INTO pago_recibo(idruta,recibos_pagados,importe_pagado) SELECT "
        "contrato.idruta,count(recibo.folio),sum(recibo.importeacu+recibo.importealc)  FROM recibo INNER JOIN "
        "contrato ON (contrato.contrato=recibo.contrato)  WHERE idmesano=:idmesano2 AND idcancelacion=0 AND "
        "idvalepagorec>0  GROUP BY contrato.idruta ORDER BY contrato.idruta",
        "INSERT INTO pago_recibo(idruta,recibos_pendientes,importe_pendiente) SELECT "
        "contrato.idruta,COUNT(recibo.folio),SUM(recibo.importeacu+recibo.importealc)  FROM recibo INNER JOIN "
        "contrato ON (contrato.contrato=recibo.contrato)  WHERE idmesano=:idmesano3  AND idcancelacion=0 AND "
        "idvalepagorec=0  GROUP BY contrato.idruta ORDER BY contrato.idruta",
    };
}

void TfrmRptCobrado::rebuild(db::Connection &conn, int idMesAno)
{
    // The table exists in the schema; emptying it first is the dialog's QDelete.
    conn.exec("DELETE FROM pago_recibo;");
    // Each insert binds its own parameter name, so the same month is passed three times.
    runScript(conn, qCalculo(), {{"idmesano1", idMesAno}, {"idmesano2", idMesAno}, {"idmesano3", idMesAno}});
}

TfrmRptCobrado::TfrmRptCobrado(db::Connection *c) : ReportBase(c)
{
    // Month name and year for the header. Its :idmesano parameter is also where openQueries reads
    // the month from.
    addQuery("QPeriodo", "select meses.mes,ano from meses, (select idmes,ano from mesano where idmesano=:idmesano) as mm "
                         "where meses.idmes=mm.idmes");
    // Summing per route merges the partial rows the three inserts leave in pago_recibo.
    addQuery("QCobrado", "SELECT idruta,SUM(total_recibos) AS total_recibos, SUM(total_importe) AS "
                         "total_importe,SUM(recibos_pagados) AS recibos_pagados, SUM(importe_pagado) AS importe_pagado, "
                         "SUM(recibos_pendientes) AS recibos_pendientes, SUM(importe_pendiente) AS importe_pendiente FROM "
                         "pago_recibo  GROUP BY idruta ORDER BY idruta;", true);

    rpt::Band &ph = QRep.band(rpt::BandType::PageHeader);
    // The company line stops 150 short of the right edge to leave room for the date.
    companyLine(ph, 0, 2, kW - 150);
    pairs(ph, kW - 140, 2, {{"Fecha:", QString(), 0}});
    today(ph, QRectF(kW - 90, 2, 90, 17));
    pairs(ph, 0, 22, {{"Municipio:", "Ofic.Municipio", 150}, {"Período:", "QPeriodo.mes + '/'+QPeriodo.ano", 120}});
    pairs(ph, kW - 140, 22, {{"Hoja No.", "PAGENUMBER", 40}});
    pairs(ph, 0, 42, {{"UEB:", "Ofic.UEB", 300}});
    label(ph, "1.5-IMPORTE TOTAL, COBRADO Y PENDIENTE POR RUTA", QRectF(0, 64, kW, 20), Qt::AlignHCenter, true);
    ph.setHeight(88);
    ph.setFrame(false, true);

    Table t;
    t.setFontSize(9);
    t.col("Ruta", "QCobrado.idruta", 40).l();
    t.col("Recibos", "QCobrado.total_recibos", 60).t("Total").sum("SUM(QCobrado.total_recibos)");
    t.col("Importe", "QCobrado.total_importe", 90).m("######0.00").t("Total")
        .sum("SUM(QCobrado.total_importe)", "######0.00");
    t.col("Pagados", "QCobrado.recibos_pagados", 60).t("Recibos").sum("SUM(QCobrado.recibos_pagados)");
    t.col("Pagado", "QCobrado.importe_pagado", 90).m("######0.00").t("Importe")
        .sum("SUM(QCobrado.importe_pagado)", "######0.00");
    // Per row this is the paid share of the route's amount. The footer divides the summed amounts
    // instead of adding percentages: 60 of 80 shows 75.00, and 60+30 of 80+120 totals 45.00.
    t.col("Pagado", "QCobrado.importe_pagado * 100 / QCobrado.total_importe", 70).m("###0.00").t("% Importe")
        .sum("SUM(QCobrado.importe_pagado)*100/SUM(QCobrado.total_importe)", "###0.00");
    t.col("Pendientes", "QCobrado.recibos_pendientes", 70).t("Recibos").sum("SUM(QCobrado.recibos_pendientes)");
    t.col("Pendiente", "QCobrado.importe_pendiente", 90).m("######0.00").t("Importe")
        .sum("SUM(QCobrado.importe_pendiente)", "######0.00");
    // The column titles belong to the page header, under the title.
    t.build(QRep, ph, QRep.band(rpt::BandType::Detail), 88);
    rpt::Band &summary = QRep.band(rpt::BandType::Summary);
    summary.setFrame(true, false);
    const double y = t.totals(summary, 4, "Total");
    signatures(summary, y + 24);
}

void TfrmRptCobrado::setMonth(int idMesAno)
{
    // Binds the month used by QPeriodo and, through openQueries, by the rebuild of pago_recibo.
    setParam("idmesano", idMesAno);
}

void TfrmRptCobrado::openQueries()
{
    // Two clerks take turns: the table is rebuilt and read under its lock, then released.
    db::Transaction tx(*conec_, kPagoReciboLock);
    // The month is read back from QPeriodo's bound parameter, so setMonth must have been called.
    // The rebuild has to come before reopen so that QCobrado reads the fresh rows.
    rebuild(*conec_, query("QPeriodo")->param("idmesano").toInt());
    queries_.reopen();
    // Committing after reopen keeps the lock until the rows have been read.
    tx.commit();
}

// --- R-1.7 ------------------------------------------------------------------------------

namespace {

// The own header of: company and month; municipality and UEB (in that order for
// the other way round for ), office; route.
void receiptWindowHeader(rpt::Report &rep, const QString &title, bool uebFirst)
{
    rpt::Band &ph = rep.band(rpt::BandType::PageHeader);
    companyLine(ph, 0, 2, kW - 124);
    field(ph, "QMesAno.MesAno", QRectF(kW - 120, 2, 120, 17), {}, Qt::AlignRight);
    const Pair municipio{"Municipio:", "Ofic.Municipio", 150}, ueb{"UEB:", "Ofic.UEB", 220};
    // With uebFirst the line reads UEB, Municipio, Oficina; otherwise Municipio, UEB, Oficina.
    pairs(ph, 0, 22, {uebFirst ? ueb : municipio, uebFirst ? municipio : ueb, {"Oficina:", "Ofic.IdOficina", 50}});
    pairs(ph, 0, 42, {{"Ruta:", "idRuta", 60}});
    ph.setHeight(62);
    ph.setFrame(false, true);
    // The report title goes in its own Title band under a frame line, not in the page header that
    // repeats the company and route.
    rpt::Band &tb = rep.band(rpt::BandType::Title);
    label(tb, title, QRectF(0, 6, kW, 20), Qt::AlignHCenter, true);
    tb.setHeight(30);
    tb.setFrame(false, true);
}

} // namespace

TfrmRpt2Tmd::TfrmRpt2Tmd(db::Connection *c) : ReportBase(c)
{
    // K and QMesAno feed the route and month of the page header built by receiptWindowHeader.
    addQuery("K", "select IdRuta from ruta where IdRuta=:IdRuta");
    addQuery("QMesAno", "select meses.mes||'/'||mesano.ano as mesano from mesano inner join meses on "
                        "(mesano.idmes=meses.idmes) where idmesano=:idmesano;");
    // Same selection as TfrmRpt2Tm: tariffed, not closed, for one route and month, in folio order.
    addQuery("Q", "SELECT Contrato.idRuta, Recibo.idMesAno, Recibo.Folio, Contrato.Contrato, Contrato.Nombre, "
                  "Contrato.Direccion, Contrato.NPersonas, Recibo.ImporteAcu, Recibo.ImporteAlc, "
                  "Recibo.ImporteAcu+Recibo.ImporteAlc AS ImpteTotal,Recibo_Pago.Vale AS Vale FROM Contrato  INNER "
                  "JOIN Recibo ON Contrato.Contrato = Recibo.Contrato LEFT JOIN Recibo_Pago ON "
                  "Recibo.idvalepagorec=Recibo_Pago.idvalepagorec WHERE (((Contrato.idRuta)= :IdRuta ) AND "
                  "((Recibo.idMesAno)= :IdMesAno ) AND ((Contrato.TipoFacturado)='0') AND ((Contrato.Cerrado)=False)) "
                  "order by Recibo.Folio", true);
    receiptWindowHeader(QRep, "R-1.6 RELACION DE RECIBOS DE COBRO EMITIDOS EN EL SECTOR RESIDENCIAL TARIFADO", false);
    rpt::Band &summary = QRep.band(rpt::BandType::Summary);
    // receiptList adds the columns, count, totals and signatures to the report's own bands.
    receiptList(QRep, false);
    QRep.band(rpt::BandType::ColumnHeader).setFrame(false, true);
    // The end mark goes into the summary, after the signatures.
    setEndMark(addEndMark(summary));
}

TfrmRpt2Mmd::TfrmRpt2Mmd(db::Connection *c) : ReportBase(c)
{
    addQuery("K", "select IdRuta from ruta where IdRuta=:IdRuta");
    addQuery("QMesAno", "select meses.mes||'/'||mesano.ano as mesano from mesano inner join meses on "
                        "(mesano.idmes=meses.idmes) where idmesano=:idmesano;");
    // Unlike TfrmRpt2Mm, consumption comes from the Metro_Consumo row of the same month. The inner
    // join drops meters that have no consumption row for that month.
    addQuery("Q", "SELECT Contrato.idRuta, Recibo.Folio, Contrato.Contrato, Contrato.Nombre, Contrato.Direccion, "
                  "Contrato.NPersonas, Metro_Consumo.Consumo, Recibo.ImporteAcu, Recibo.ImporteAlc, "
                  "ImporteAcu+ImporteAlc AS Total, Recibo.idMesAno,Recibo_Pago.Vale AS Vale FROM (Contrato INNER JOIN "
                  "Metro ON Contrato.Contrato = Metro.Contrato) inner join Metro_Consumo on "
                  "(Metro.idmetro=Metro_Consumo.idmetro and Metro_Consumo.idmesano=:idMesAno) INNER JOIN Recibo ON "
                  "Contrato.Contrato = Recibo.Contrato LEFT JOIN Recibo_Pago ON "
                  "Recibo.idvalepagorec=Recibo_Pago.idvalepagorec WHERE (((Contrato.idRuta)= :idRuta ) AND "
                  "((Recibo.idMesAno)= :idMesAno) AND ((Contrato.TipoFacturado)='1' Or (Contrato.TipoFacturado)='2') "
                  "AND ((Metro.idMesAnoFin)=0)) ORDER BY Contrato.idRuta, Recibo.Folio;", true);
    // The metered variant puts UEB before Municipio in the header.
    receiptWindowHeader(QRep, "R-1.7 RELACION DE RECIBOS DE COBRO EMITIDOS EN EL SECTOR RESIDENCIAL METRADO", true);
    rpt::Band &summary = QRep.band(rpt::BandType::Summary);
    receiptList(QRep, true);
    QRep.band(rpt::BandType::ColumnHeader).setFrame(false, true);
    setEndMark(addEndMark(summary));
}

} // namespace reports
