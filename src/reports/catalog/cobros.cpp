/*
 * Builds the collection reports: advance-payment balances and income, debts by age, pending
 * receipts of a reader-collector, cancellations, deposits, deliveries, the monthly voucher summary
 * and the checkbook act. Each constructor sets a title, sets its main SQL or registers named
 * queries with addQuery, and then lays out the header, column and total bands. The TfrmQR reports
 * share the helpers in the anonymous namespace for header pairs and for two repeated tables, and
 * each one finishes through signedTable. The ReportBase reports place their items directly on
 * QRep's bands. None of the constructors binds the SQL parameters such as :IdMesAno, :idRuta or
 * :Docum; they stay as placeholders in the text.
 */
#include "reports/catalog/cobros.h"

namespace reports {

namespace {

// Page width used by the hand-placed items; the Table-built reports give their columns literal
// widths instead.
const double kW = kPortraitWidth;

// Label-and-value pairs on a new line of the page header.
void headerPairs(TfrmQR &r, const std::vector<Pair> &items)
{
    // Starts at x 64, the same indent the hand-built headers below use beside their 56-wide logo,
    // on the next y that headerLine() hands out.
    pairs(r.PageHeaderBand1, 64, r.headerLine(), items);
}

void headerMesAno(TfrmQR &r)
{
    // Shared by R-4.3 and R-6.1; it uses the same x 64 and the next header y as headerPairs, with
    // a width of 200.
    r.PageHeaderBand1.addLabel("MesAno", "MesAno", QRectF(64, r.headerLine(), 200, 17));
}

// The receipts of a document: route, month, folio (titled `folioHead`), contract, client, address
// and amount.
void documentReceipts(TfrmQR &r, const QString &folioHead, const QString &totalLabel)
{
    // Seven columns totalling 690 wide (34+96+66+54+190+170+80) at font size 9; the queries of
    // R-5.3 and R-6.2 both return idRuta, MesAno, Folio, Contrato, Cliente, Direccion and Importe
    // under these names.
    Table t;
    t.setFontSize(9);
    t.col("Ruta", "idRuta", 34).l();
    t.col("Mes/Año", "MesAno", 96).l();
    t.col(folioHead, "Folio", 66).l();
    t.col("Contrato", "Contrato", 54);
    t.col("Nombre y Apellidos", "Cliente", 190).l().g();
    t.col("Dirección", "Direccion", 170).l().g();
    t.col("Importe", "Importe", 80).sum("SUM(Importe)").amount();
    // Only the amount column has a total; totalLabel goes to signedTable, so each caller picks its
    // own caption ("Total " or "Total Oficina").
    signedTable(r, t, totalLabel);
}

// per contract or route, the month's discount and the balance left, with totals.
void creditBalance(TfrmQR &r, const QString &head, const QString &field)
{
    // head and field set the first column: "Contrato"/"Contrat" per contract in R-4.1, or
    // "Ruta"/"idRuta" per route in R-4.2; both queries return Descontado and Credito.
    Table t;
    t.col(head, field, 90).l();
    t.col("Descuento en el mes", "Descontado", 150).sum("Sum(Descontado)").amount();
    t.col("Saldo en Cuenta", "Credito", 150).sum("Sum(Credito)").amount();
    signedTable(r, t, "Total");
}

// The ages of a debt, amounts (and counts) by months back from the work month.
const char *kAges[] = {"30 días", "31-60 días", "61-90 días", "91-120 días", "Más 120 días"};
// Index i names the same age in both arrays. R-5.1 uses the field names as they are for amounts
// and with a "Cont" prefix for counts, so each name has to match an alias in its SQL, e.g. Hasta60
// and ContHasta60.
const char *kAgeFields[] = {"Hasta30", "Hasta60", "Hasta90", "Hasta120", "Mas120"};

} // namespace

// --- R-4 -----------------------------------------------------------------------------------

TfrmRPT9::TfrmRPT9(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-4.1 SALDO POR CLIENTES EN LA CUENTA DE COBROS ANTICIPADOS AL CIERRE DEL MES");
    // Joins the open contracts of route :idRuta to their credit, then left-joins that month's
    // discounts, so a contract with credit but no discount still shows, with an empty Descontado.
    // The outer WHERE keeps a row if its credit is above zero or it has a discount. For example,
    // credit 0 with a discount of 15 is listed, while credit 0 with no discount is dropped.
    Q.setSql("SELECT Tabla1.idRuta, Tabla1.Contrat, Tabla1.Credito, tabla2.Descontado FROM (SELECT "
             "Contrato.idRuta as idRuta, PagoAdel_Credito.Contrato as Contrat, PagoAdel_Credito.Credito as "
             "Credito FROM Contrato INNER JOIN PagoAdel_Credito ON Contrato.Contrato = PagoAdel_Credito.Contrato "
             "WHERE (((Contrato.Cerrado)=False) and (Contrato.IdRuta) = :idRuta )) AS Tabla1 LEFT JOIN (select * "
             "From PagoAdel_Descuentos where idMesAno = :IdMesAno ) AS tabla2 ON Tabla1.Contrat = tabla2.Contrato "
             "WHERE (((Tabla1.Credito)>0)) OR (((tabla2.Descontado) Is Not Null)) order by tabla1.idRuta, "
             "tabla1.contrat ;");
    // Every row has the same idRuta, so the route number is printed once in the header.
    headerPairs(*this, {{"Ruta:", "idRuta", 60}});
    creditBalance(*this, "Contrato", "Contrat");
}

TfrmRPT9R::TfrmRPT9R(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-4.2 SALDO POR RUTAS EN LA CUENTA DE COBROS ANTICIPADOS AL CIERRE DEL MES");
    // Both sides are summed per route before the join: Tabla1 totals the credit of open contracts
    // and tabla2 the discounts of :IdMesAno. The same keep rule as R-4.1 then applies per route,
    // and no route parameter is needed.
    Q.setSql("SELECT Tabla1.idRuta, Tabla1.Credito, tabla2.Descontado FROM (SELECT Contrato.idRuta AS idRuta, "
             "Sum(PagoAdel_Credito.Credito) AS Credito FROM Contrato INNER JOIN PagoAdel_Credito ON "
             "Contrato.Contrato = PagoAdel_Credito.Contrato WHERE (((Contrato.Cerrado)=False)) GROUP BY "
             "Contrato.idRuta) AS Tabla1 LEFT JOIN (SELECT Contrato.idRuta as IdRuta, "
             "Sum(PagoAdel_Descuentos.Descontado) AS Descontado FROM Contrato INNER JOIN PagoAdel_Descuentos ON "
             "Contrato.Contrato = PagoAdel_Descuentos.Contrato WHERE (((PagoAdel_Descuentos.IdMesAno)= "
             ":IdMesAno)) GROUP BY Contrato.idRuta) AS tabla2 ON Tabla1.idRuta = tabla2.IdRuta WHERE "
             "(((Tabla1.Credito)>0)) OR (((tabla2.Descontado) Is Not Null)) order by tabla1.idRuta;");
    creditBalance(*this, "Ruta", "idRuta");
}

TfrmRpt112::TfrmRpt112(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-4.3 REPORTE DE INGRESOS A LA CUENTA DE COBROS ANTICIPADOS POR RUTAS");
    // Links each advance-payment voucher to its month and its contracts, counting contract rows
    // and summing Pagado per route. The month test sits in HAVING after grouping by route and
    // month, so each output row is one route within :idMesAno.
    Q.setSql("SELECT Contrato.idRuta, round(Count(PagoAdel_Contrato.Contrato),2) AS Cant, "
             "Sum(PagoAdel_Contrato.Pagado) AS Pagado FROM (PagoAdel INNER JOIN QMesAno ON PagoAdel.idMesAno = "
             "QMesAno.IdMesAno) INNER JOIN (Contrato INNER JOIN PagoAdel_Contrato ON Contrato.Contrato = "
             "PagoAdel_Contrato.Contrato) ON PagoAdel.idValePagoAdel = PagoAdel_Contrato.idValePagoAdel GROUP BY "
             "Contrato.idRuta, QMesAno.IdMesAno HAVING (((QMesAno.IdMesAno)= :idMesAno )) order by "
             "Contrato.idRuta;");
    headerMesAno(*this);
    Table t;
    t.col("Ruta", "idRuta", 100).l();
    t.col("Contratos", "Cant", 110).t("Cantidad").sum("SUM(Cant)");
    t.col("Anticipado", "Pagado", 130).t("Importe Pago").sum("SUM(Pagado)").amount();
    signedTable(*this, t, "Total Oficina");
}

// --- R-5 -----------------------------------------------------------------------------------

TfrmRpt12::TfrmRpt12(db::Connection *c) : TfrmQR(c)
{
    setLandscape();
    Titulo->setText("R-5.1 ESTADO OFICINA DE LAS CUENTAS POR COBRAR POR EDADES POR RUTAS");
    // Ages count month ids back from the work month N: Hasta30 is N, Hasta60 is N−1, Hasta90 is
    // N−2, Hasta120 is N−3, and Mas120 is anything before N−3, while Total takes every month up to
    // N. Only receipts with no payment voucher and no cancellation (both ids 0) count. For N = 40,
    // a receipt of month 38 falls in Hasta90 and one of month 35 in Mas120. HAVING drops routes
    // whose Total is not above zero.
    Q.setSql("SELECT Contrato.idRuta,  Sum(CASE WHEN IdMesAno<= :IdMesAno THEN (ImporteAcu+ImporteAlc) ELSE 0 "
             "END) AS Total,  Round(Sum(CASE WHEN IdMesAno<= :IdMesAno THEN 1 ELSE 0 END),0) AS TotalCont,  "
             "Sum(CASE WHEN IdMesAno= :IdMesAno THEN (ImporteAcu+ImporteAlc) ELSE 0 END) AS Hasta30,  "
             "Round(Sum(CASE WHEN IdMesAno= :IdMesAno THEN 1 ELSE 0 END),0) AS ContHasta30,  Sum(CASE WHEN "
             "IdMesAno= :IdMesAno -1 THEN (ImporteAcu+ImporteAlc) ELSE 0 END) AS Hasta60,  Round(Sum(CASE WHEN "
             "IdMesAno= :IdMesAno -1 THEN 1 ELSE 0 END),0) AS ContHasta60,  Sum(CASE WHEN IdMesAno= :IdMesAno -2 "
             "THEN (ImporteAcu+ImporteAlc) ELSE 0 END) AS Hasta90,  Round(Sum(CASE WHEN IdMesAno= :IdMesAno -2 "
             "THEN 1 ELSE 0 END),0) AS ContHasta90,  Sum(CASE WHEN IdMesAno= :IdMesAno -3 THEN "
             "(ImporteAcu+ImporteAlc) ELSE 0 END) AS Hasta120,  Round(Sum(CASE WHEN IdMesAno= :IdMesAno -3 THEN 1 "
             "ELSE 0 END),0) AS ContHasta120,  Sum(CASE WHEN IdMesAno< :IdMesAno -3 THEN (ImporteAcu+ImporteAlc) "
             "ELSE 0 END) AS Mas120,  Round(Sum(CASE WHEN IdMesAno< :IdMesAno -3 THEN 1 ELSE 0 END),0) AS "
             "ContMas120  FROM Contrato INNER JOIN Recibo ON Contrato.Contrato = Recibo.Contrato WHERE "
             "(((Recibo.idValePagoRec)=0) AND ((Recibo.idCancelacion)=0)) GROUP BY Contrato.idRuta HAVING "
             "(Sum(CASE WHEN IdMesAno<= :IdMesAno THEN (ImporteAcu+ImporteAlc) ELSE 0 END)>0) order by "
             "Contrato.idRuta;");
    // Columns by index: 0 Ruta, 1 Imp Total, 2–6 the five age amounts, 7 Cont Total, 8–12 the five
    // age counts. The two spans below depend on this order.
    Table t;
    t.setFontSize(9);
    t.col("Ruta", "idRuta", 44).l();
    t.col("Imp Total", "Total", 76).m("0.00").sum("Sum(Total)", "0.00");
    // Field i of kAgeFields both names the column and builds its total, e.g. Hasta60 is totalled
    // with Sum(Hasta60).
    for (int i = 0; i < 5; ++i)
        t.col(kAges[i], kAgeFields[i], 70).sum(QStringLiteral("Sum(%1)").arg(kAgeFields[i])).amount();
    t.col("Cont Total", "TotalCont", 60).sum("Sum(TotalCont)");
    // The same ages again for the counts, reading ContHasta30 to ContMas120 and totalling
    // Sum(ContHasta30) and the rest.
    for (int i = 0; i < 5; ++i)
        t.col(kAges[i], QStringLiteral("Cont%1").arg(kAgeFields[i]), 62)
            .sum(QStringLiteral("Sum(Cont%1)").arg(kAgeFields[i]));
    // Columns 1–6 put the total and its five ages under IMPORTES, and columns 7–12 put the counts
    // under CONTRATOS; adding a column before them shifts both ranges.
    t.span("IMPORTES", 1, 6);
    t.span("CONTRATOS", 7, 12);
    signedTable(*this, t, "Total");
}

TfrmRpt16::TfrmRpt16(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-5.2 RELACIÓN DE CLIENTES CON CUENTAS POR COBRAR ");
    // The same age buckets as R-5.1, but grouped per contract of route :idRuta and ordered by
    // contract; no counts are computed.
    Q.setSql("SELECT Contrato.idRuta, Contrato.Contrato, Contrato.Nombre, Contrato.Direccion,  Sum(CASE WHEN "
             "IdMesAno<= :IdMesAno THEN (ImporteAcu+ImporteAlc) ELSE 0 END) AS Total,  Sum(CASE WHEN IdMesAno< "
             ":IdMesAno - 3 THEN (ImporteAcu+ImporteAlc) ELSE 0 END) AS Mas120,  Sum(CASE WHEN IdMesAno = "
             ":IdMesAno - 3 THEN (ImporteAcu+ImporteAlc) ELSE 0 END) AS Hasta120,  Sum(CASE WHEN IdMesAno = "
             ":IdMesAno - 2 THEN (ImporteAcu+ImporteAlc) ELSE 0 END) AS Hasta90,  Sum(CASE WHEN IdMesAno = "
             ":IdMesAno - 1 THEN (ImporteAcu+ImporteAlc) ELSE 0 END) AS Hasta60,  Sum(CASE WHEN IdMesAno = "
             ":IdMesAno THEN (ImporteAcu+ImporteAlc) ELSE 0 END) AS Hasta30  FROM Contrato INNER JOIN Recibo ON "
             "Contrato.Contrato = Recibo.Contrato WHERE (((Recibo.idValePagoRec)=0) AND "
             "((Recibo.idCancelacion)=0) AND (Contrato.idRuta)= :idRuta) GROUP BY Contrato.idRuta, "
             "Contrato.Contrato, Contrato.Nombre, Contrato.Direccion HAVING (Sum(CASE WHEN IdMesAno<= :IdMesAno "
             "THEN (ImporteAcu+ImporteAlc) ELSE 0 END) >0) ORDER BY Contrato.Contrato;");
    headerPairs(*this, {{"Ruta", "idRuta", 60}});
    Table t;
    t.setFontSize(8);
    t.col("Contrato", "Contrato", 44);
    t.col("Nombre y Apellidos", "Nombre", 140).l().g();
    t.col("Dirección", "Direccion", 120).l().g();
    t.col("Imp Total", "Total", 64).sum("SUM(Q.Total)").amount();
    // Shorter titles than kAges, to fit the 62-wide columns; heads[i], sums[i] and kAgeFields[i]
    // are paired by index.
    const char *heads[] = {"30 días", "31-60", "61-90", "91-120", "Más 120"};
    const char *sums[] = {"SUM(Q.HASTA30)", "SUM(Q.HASTA60)", "SUM(Q.HASTA90)", "SUM(Q.HASTA120)", "SUM(Q.MAS120)"};
    for (int i = 0; i < 5; ++i)
        t.col(heads[i], kAgeFields[i], 62).sum(sums[i]).amount();
    signedTable(*this, t, "Total");
}

TfrmRpt16X::TfrmRpt16X(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-5.3 RELACIÓN DE RECIBOS PENDIENTES DE COBRO DEL LECTOR-COBRADOR:");
    // The title takes the left 72% of the page, right-aligned so it ends next to the
    // reader-collector's name. The Lector field starts 6 further and is 0.28·kW − 6 wide, so it
    // ends exactly at kW.
    Titulo->setGeometry(QRectF(0, 6, kW * 0.72, 20));
    Titulo->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The reader-collector on the title's line, in the title's font.
    field(TitleBand1, "Lector", QRectF(kW * 0.72 + 6, 6, kW * 0.28 - 6, 20))->setFont(*Titulo->font());
    // Selects unpaid, uncancelled receipts delivered to reader-collector :IdLector in any month
    // from :IdMesAno1 to :IdMesAno2, both ends included by BETWEEN. MesAno is built from the month
    // id, '/' and the year, and rows are ordered by route, reader, month text and folio.
    Q.setSql("SELECT Contrato.idRuta, LectorCobrador.Nombre AS Lector, IdMes || '/' || Ano AS MesAno, "
             "Recibo.Folio, Recibo.Contrato, Contrato.Nombre AS Cliente, Contrato.Direccion, "
             "(ImporteAcu+ImporteAlc) AS Importe FROM MesAno INNER JOIN (LectorCobrador INNER JOIN (Contrato "
             "INNER JOIN (Recibo_Entrega INNER JOIN Recibo ON Recibo_Entrega.idActaEntrega = "
             "Recibo.IdActaEntrega) ON Contrato.Contrato = Recibo.Contrato) ON LectorCobrador.IdLector = "
             "Recibo_Entrega.idLector) ON MesAno.IdMesAno = Recibo.idMesAno WHERE (((Recibo.idValePagoRec)=0) AND "
             "((Recibo.idCancelacion)=0) AND ((LectorCobrador.IdLector)= :IdLector ) AND (MesAno.IdMesAno between "
             ":IdMesAno1 and :IdMesAno2)) ORDER BY Contrato.idRuta, LectorCobrador.Nombre, IdMes || '/' || Ano, "
             "Recibo.Folio;");
    // QPeriodo1 and QPeriodo2 carry the same SQL. Each gets its own idmesano, so they turn the two
    // ends of the range into month/year texts for the Desde and Hasta pairs.
    addQuery("QPeriodo1", "select meses.mes,ano,meses.mes||'/'||cast(ano as varchar) as mesano from meses, (select idmes,ano "
                          "from mesano where idmesano=:idmesano) as mm where meses.idmes=mm.idmes;");
    addQuery("QPeriodo2", "select meses.mes,ano,meses.mes||'/'||cast(ano as varchar) as mesano from meses, (select idmes,ano "
                          "from mesano where idmesano=:idmesano) as mm where meses.idmes=mm.idmes;");
    headerPairs(*this, {{"Desde", "QPeriodo1.mesano", 120}, {"Hasta", "QPeriodo2.mesano", 120}});
    documentReceipts(*this, "Folio Recibo", "Total ");
}

// --- R-6, R-7 ------------------------------------------------------------------------------

TfrmRpt172::TfrmRpt172(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-6.1 CANCELACIONES POR RUTAS");
    // Counts and sums, per route, the receipts of cancellations recorded in month :idMesAno,
    // keeping ImporteAcu and ImporteAlc apart, with Total as their sum.
    Q.setSql("SELECT Contrato.idRuta, round(Count(Recibo.Contrato),2) AS Cant, Sum(Recibo.ImporteAcu) AS "
             "ImporteAcu, Sum(Recibo.ImporteAlc) AS ImporteAlc, ( Sum(Recibo.ImporteAcu)+ Sum(Recibo.ImporteAlc)) "
             "AS Total, QMesAno.MesAno FROM Contrato INNER JOIN ((Recibo_Cancelacion INNER JOIN Recibo ON "
             "Recibo_Cancelacion.idCancelacion = Recibo.idCancelacion) INNER JOIN QMesAno ON "
             "Recibo_Cancelacion.idMesAno = QMesAno.IdMesAno) ON Contrato.Contrato = Recibo.Contrato WHERE "
             "(((Recibo_Cancelacion.idMesAno)= :idMesAno )) GROUP BY Contrato.idRuta, QMesAno.MesAno order by "
             "Contrato.idRuta;");
    headerMesAno(*this);
    Table t;
    t.col("Ruta", "idRuta", 60).l();
    t.col("Contratos", "Cant", 90).sum("Sum(Cant)");
    amountColumns(t, 110, 110);
    signedTable(*this, t, "Total");
}

TfrmRpt20::TfrmRpt20(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-6.2 CANCELACIONES");
    // Selects the receipts of one cancellation act: :Docum matches the act number and :idMesAno
    // its month, and Directivo is the name linked through the act's idDirectivo.
    Q.setSql("SELECT Recibo_Cancelacion.Acta, Recibo_Cancelacion.Fecha, Directivo.Nombre AS Directivo, "
             "Contrato.idRuta, Recibo.Contrato, Contrato.Nombre AS Cliente, Contrato.Direccion, Recibo.Folio, "
             "ImporteAcu+ImporteAlc AS Importe, QMesAno.MesAno FROM Directivo INNER JOIN (Contrato INNER JOIN "
             "((Recibo_Cancelacion INNER JOIN Recibo ON Recibo_Cancelacion.idCancelacion = Recibo.idCancelacion) "
             "INNER JOIN QMesAno ON Recibo_Cancelacion.idMesAno = QMesAno.IdMesAno) ON Contrato.Contrato = "
             "Recibo.Contrato) ON Directivo.idDirectivo = Recibo_Cancelacion.idDirectivo WHERE "
             "(((Recibo_Cancelacion.Acta)= :Docum ) AND ((Recibo_Cancelacion.idMesAno)= :idMesAno )) ORDER BY "
             "Contrato.idRuta, Recibo.Contrato;");
    // All rows come from one act, so its number, date and authorising directivo go in the header
    // rather than in the table.
    headerPairs(*this, {{"Cancelación:", "Acta", 60}, {"Fecha:", "Fecha", 90}, {"Autoriza:", "Directivo", 240}});
    documentReceipts(*this, "Folio", "Total Oficina");
}

TfrmRpt18::TfrmRpt18(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-7.1 DEPÓSITOS POR RECIBOS DE COBRO");
    // Selects the receipts paid through one voucher (Vale = :Docum) of month :idMesAno, each with
    // the reader-collector of the delivery act it went out on. Importe is ImporteAcu + ImporteAlc,
    // and both parts are also returned for their own columns.
    Q.setSql("SELECT Recibo_Pago.Vale, LectorCobrador.Nombre AS Lector, Recibo_Pago.Fecha, Contrato.idRuta, "
             "Recibo.Contrato, Contrato.Nombre AS Cliente, Contrato.Direccion, Recibo.Folio, "
             "ImporteAcu+ImporteAlc AS Importe, ImporteAcu, ImporteAlc FROM LectorCobrador INNER JOIN (Contrato "
             "INNER JOIN (Recibo_Entrega INNER JOIN (Recibo_Pago INNER JOIN Recibo ON Recibo_Pago.idValePagoRec = "
             "Recibo.idValePagoRec) ON Recibo_Entrega.idActaEntrega = Recibo.IdActaEntrega) ON Contrato.Contrato "
             "= Recibo.Contrato) ON LectorCobrador.IdLector = Recibo_Entrega.idLector WHERE (((Recibo_Pago.Vale)= "
             ":Docum ) AND ((Recibo_Pago.idMesAno)= :idMesAno )) ORDER BY Contrato.idRuta, Recibo.Folio;");
    headerPairs(*this, {{"Depósito:", "Vale", 60}, {"Fecha:", "Fecha", 90}, {"Lector-Cobrador:", "Lector", 240}});
    Table t;
    t.setFontSize(9);
    t.col("Ruta", "idRuta", 34).l();
    t.col("Contrato", "Contrato", 54);
    t.col("Nombre y Apellidos", "Cliente", 170).l().g();
    t.col("Dirección", "Direccion", 150).l().g();
    t.col("Folio", "Folio", 66).l();
    t.col("Acu", "importeacu", 70).sum("SUM(Importeacu)").amount();
    t.col("Alc", "importealc", 70).sum("SUM(Importealc)").amount();
    t.col("Total", "Importe", 80).sum("SUM(Importe)").amount();
    // Columns 5–7 (Acu, Alc, Total) share the Importes heading; columns 0 Ruta to 4 Folio come
    // before them.
    t.span("Importes", 5, 7);
    signedTable(*this, t, "Total");
}

TfrmRpt19::TfrmRpt19(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-7.2 DEPÓSITOS POR COBRO ANTICIPADO");
    // Selects the contracts credited by one advance-payment voucher (Vale = :Docum) of month
    // :idMesAno, with what each one paid.
    Q.setSql("SELECT PagoAdel.Vale, PagoAdel.Fecha, LectorCobrador.Nombre AS Lector, Contrato.idRuta, "
             "Contrato.Contrato, Contrato.Nombre AS Cliente, Contrato.Direccion, PagoAdel_Contrato.Pagado FROM "
             "(LectorCobrador INNER JOIN PagoAdel ON LectorCobrador.IdLector = PagoAdel.idLector) INNER JOIN "
             "(Contrato INNER JOIN PagoAdel_Contrato ON Contrato.Contrato = PagoAdel_Contrato.Contrato) ON "
             "PagoAdel.idValePagoAdel = PagoAdel_Contrato.idValePagoAdel WHERE (((PagoAdel.Vale)= :Docum ) AND "
             "((PagoAdel.idMesAno)= :idMesAno )) ORDER BY Contrato.idRuta, Contrato.Contrato;");
    headerPairs(*this, {{"Depósito:", "Vale", 60}, {"Fecha:", "Fecha", 90}, {"Lector-Cobrador:", "Lector", 240}});
    Table t;
    t.col("Ruta", "idRuta", 40).l();
    t.col("Contrato", "Contrato", 60);
    t.col("Nombre y Apellidos", "Cliente", 220).l().g();
    t.col("Dirección", "Direccion", 200).l().g();
    t.col("Importe", "Pagado", 100).sum("SUM(Pagado)").amount();
    signedTable(*this, t, "Total Oficina");
}

// --- R7.3, R7.4: five across ---------------------------------------------------------------

namespace {

// The page header of the two lists of a reader-collector, the five "Folio"/"Importe" header pairs,
// the detail five across and the footer of the reader-collector's group.
void fiveAcross(ReportBase &w, rpt::ImageItem **logo, const QString &q, const QString &title,
                const std::vector<Pair> &titleLine, const QString &groupExpr)
{
    // Places everything on w.QRep directly. The page header gets the logo, the company, period,
    // office and date lines, the reader-collector's name from query q, the title, the optional
    // titleLine and five Folio/Importe heading pairs; then come the detail, the group footer and
    // the summary signatures.
    rpt::Report &rep = w.QRep;
    rpt::Band &ph = rep.band(rpt::BandType::PageHeader);
    *logo = ph.addImage("QRImage1", QRectF(0, 0, 56, 40));
    companyLine(ph, 64, 2, kW);
    // Fecha: has no field; today() draws the date at the right edge of the same line.
    pairs(ph, 64, 22, {{"Período:", "QPeriodo.mes + '/'+QPeriodo.ano", 110}, {"Municipio:", "Ofic.Municipio", 130},
                       {"Oficina:", "Ofic.IdOficina", 40}, {"Fecha:", QString(), 0}});
    today(ph, QRectF(kW - 90, 22, 90, 17));
    pairs(ph, 64, 42, {{"Lector-Cobrador:", q + ".nombre", 250}});
    label(ph, title, QRectF(0, 64, kW, 20), Qt::AlignHCenter, true);
    pairs(ph, 0, 86, titleLine);
    // Each of the five columns is kW/5 wide. Folio sits at i·colW and is 70 wide; Importe starts
    // at i·colW + 72 and is colW − 80 wide, so it ends 8 short of the next column.
    const double colW = kW / 5;
    for (int i = 0; i < 5; ++i) {
        label(ph, "Folio", QRectF(i * colW, 106, 70, 17), Qt::AlignLeft, true);
        label(ph, "Importe", QRectF(i * colW + 72, 106, colW - 80, 17), Qt::AlignRight, true);
    }
    ph.setHeight(126);
    ph.setFrame(false, true);

    // The detail fields reuse the offsets and widths of the first heading pair (0 wide 70, then 72
    // wide colW − 80), in an 18-high band.
    rpt::Band &detail = rep.band(rpt::BandType::Detail);
    detail.setColumns(5);
    detail.setHeight(18);
    field(detail, q + ".folio", QRectF(0, 1, 70, 16));
    field(detail, q + ".importe", QRectF(72, 1, colW - 80, 16), "###0.00", Qt::AlignRight);

    // groupExpr decides when the footer prints. The footer shows COUNT of the records and the sum
    // of q.importe, each right-aligned under its caption.
    rpt::Group &g = rep.addGroup(groupExpr);
    rpt::Band &f = g.footer();
    f.setFrame(true, false);
    label(f, "Total", QRectF(0, 4, 80, 17), Qt::AlignLeft, true);
    label(f, "Folios", QRectF(100, 4, 80, 17), Qt::AlignRight, true);
    label(f, "Importe", QRectF(200, 4, 100, 17), Qt::AlignRight, true);
    field(f, "COUNT", QRectF(100, 22, 80, 17), {}, Qt::AlignRight);
    field(f, "SUM(" + q + ".importe)", QRectF(200, 22, 100, 17), "#####0.00", Qt::AlignRight);
    f.setHeight(42);
    signatures(rep.band(rpt::BandType::Summary), 20);
}

} // namespace

TfrmRptDeposito::TfrmRptDeposito(db::Connection *c) : ReportBase(c)
{
    // Returns the month name and year of idmesano; the Período pair joins them with '/'.
    addQuery("QPeriodo", "select meses.mes,ano from meses, (select idmes,ano from mesano where idmesano=:idmesano) as mm "
                         "where meses.idmes=mm.idmes");
    // Selects the receipts of one payment voucher of one reader-collector in the month, with
    // importe as the sum of the two amounts, ordered by folio so the five-across grid reads in
    // folio order.
    addQuery("QDeposito", "select "
                          "lectorcobrador.nombre,lectorcobrador.idlector,recibo.idmesano,recibo.contrato,recibo.folio,vale,(recibo.importeacu+recibo.importealc) "
                          "as importe  from recibo inner join (recibo_pago INNER JOIN lectorcobrador ON "
                          "recibo_pago.idlector=lectorcobrador.idlector) ON recibo.idvalepagorec=recibo_pago.idvalepagorec "
                          "where recibo_pago.idmesano=:idmesano and recibo_pago.idlector=:idlector and "
                          "recibo_pago.idvalepagorec=:idvalepagorec order by folio;", true);
    // Grouped by idlector; the Vale pair fills the title line.
    fiveAcross(*this, &QRImage1, "QDeposito", "R7.3-Relación de Recibos depositados por un cobrador",
               {{"Vale:", "QDeposito.vale", 80}}, "QDeposito.idlector");
}

TfrmRptEntrega::TfrmRptEntrega(db::Connection *c) : ReportBase(c)
{
    addQuery("QPeriodo", "select meses.mes,ano,meses.mes||'/'||cast(ano as varchar) as mesano from meses, (select idmes,ano "
                         "from mesano where idmesano=:idmesano) as mm where meses.idmes=mm.idmes");
    // Selects the receipts of one delivery act of one reader-collector whose receipt month is
    // :idmesano. Unlike QDeposito it has no ORDER BY.
    addQuery("QEntrega", "select "
                         "lectorcobrador.nombre,lectorcobrador.idlector,recibo.idmesano,recibo.contrato,recibo.folio,(recibo.importeacu+recibo.importealc) "
                         "as importe  from recibo inner join (recibo_entrega INNER JOIN lectorcobrador ON "
                         "recibo_entrega.idlector=lectorcobrador.idlector) ON "
                         "recibo.idactaentrega=recibo_entrega.idactaentrega where recibo.idmesano=:idmesano and "
                         "recibo_entrega.idlector=:idlector and recibo_entrega.idactaentrega=:idactaentrega", true);
    // No title line, and grouped by the reader's name instead of the id.
    fiveAcross(*this, &QRImage1, "QEntrega", "R7.4-Relación de recibos entregados a un cobrador", {},
               "QEntrega.nombre");
}

// --- R1.8, checkbook act -------------------------------------------------------------------

TfrmDeposito::TfrmDeposito(db::Connection *c) : ReportBase(c)
{
    addQuery("QPeriodo", "select meses.mes,ano from meses, (select idmes,ano from mesano where idmesano=:idmesano) as mm "
                         "where meses.idmes=mm.idmes");
    // Selects every voucher of the month whose enproceso is false, with its reader-collector's
    // name. Ordering by name, then date and amount, keeps each reader's vouchers together.
    addQuery("Q", "select recibo_pago.*,lectorcobrador.nombre from recibo_pago inner join lectorcobrador on "
                  "recibo_pago.idlector=lectorcobrador.idlector where idmesano=:idmesano and not(enproceso) order by "
                  "nombre,fecha,importe;", true);
    // The company line is cut to kW − 200 so the period fits from kW − 190. The UEB, municipality
    // and office pairs follow at y 22, and the 42-high band ends just below them.
    rpt::Band &ph = QRep.band(rpt::BandType::PageHeader);
    companyLine(ph, 0, 2, kW - 200);
    pairs(ph, kW - 190, 2, {{"Periodo:", "QPeriodo.mes + '/'+QPeriodo.ano", 120}});
    pairs(ph, 0, 22, {{"UEB:", "Ofic.UEB", 220}, {"Municipio:", "Ofic.Municipio", 150}, {"Oficina:", "Ofic.IdOficina", 50}});
    ph.setHeight(42);
    ph.setFrame(false, true);
    // The report title sits in its own 30-high title band rather than in the page header.
    rpt::Band &tb = QRep.band(rpt::BandType::Title);
    label(tb, "R1.8-RESUMEN DEPOSITOS REALIZADOS POR COBRADOR EN UN MES", QRectF(0, 6, kW, 20), Qt::AlignHCenter, true);
    tb.setHeight(30);
    Table t;
    t.col("Lector-Cobrador", "nombre", 250).l().g();
    t.col("Fecha", "fecha", 90).l();
    t.col("Vale", "vale", 70);
    t.col("recibos", "cantidad", 80).t("Cantidad").sum("SUM(Q.cantidad)");
    // The total of Importe uses the same #####0.00 format as its detail.
    t.col("Importe", "importe", 110).m("#####0.00").sum("SUM(Q.importe)", "#####0.00");
    rpt::Band &ch = QRep.band(rpt::BandType::ColumnHeader);
    // Column titles go to the column-header band and values to the detail band; the summary then
    // gets the totals of the two summed columns.
    t.build(QRep, ch, QRep.band(rpt::BandType::Detail));
    ch.setFrame(false, true);
    rpt::Band &summary = QRep.band(rpt::BandType::Summary);
    summary.setFrame(true, false);
    t.totals(summary, 4, "Totales...............................");
}

TfrmChequeras::TfrmChequeras(db::Connection *c) : ReportBase(c)
{
    // Every month query here picks the largest idmesano in recibo, the latest month with receipts.
    // QFolios returns that month's lowest and highest folio, the summed amounts and count(folio).
    addQuery("QFolios", "select min(folio) as folio_ini,max(folio) as folio_fin,sum(importeacu+importealc) as "
                        "importe,count(folio) as folios from recibo where idmesano=(select max(idmesano) from recibo);");
    addQuery("QRecibos", "select * from recibo where idmesano=(select max(idmesano) from recibo);");
    addQuery("QOficina", "select * from oficina");
    // The month of the receipts the act hands over.
    addQuery("QMesRecibos", "select mesano from qmesano where idmesano=(select max(idmesano) from recibo);");
    rpt::Band &tb = QRep.band(rpt::BandType::Title);
    QRImage1 = tb.addImage("QRImage1", QRectF(0, 0, 56, 40));
    label(tb, "ACTA DE ENTREGA DE CHEQUERAS", QRectF(0, 50, kW, 22), Qt::AlignHCenter, true);
    // Fecha: is placed with no field at kW − 200, and today() prints the date from kW − 140.
    pairs(tb, kW - 200, 80, {{"Fecha:", QString(), 0}});
    today(tb, QRectF(kW - 140, 80, 140, 17));
    const double x = 40;
    pairs(tb, x, 110, {{"Empresa:", "Ofic.Empresa", 560}});
    pairs(tb, x, 134, {{"UEB:", "STR(QOficina.idueb)+' '+QOficina.ueb", 400}});
    // The x that pairs returns after the empty Importe: pair is where the amount field starts, so
    // the amount gets its own 0.00 format.
    const double importe = pairs(tb, x, 158, {{"Importe:", QString(), 0}});
    field(tb, "QFolios.importe", QRectF(importe, 158, 120, 17), "0.00");
    // The value under "Cantidad de Contratos:" is QFolios.folios, the count of that month's
    // folios.
    pairs(tb, x, 182, {{"Cantidad de Contratos:", "QFolios.folios", 100}});
    pairs(tb, x, 206, {{"MES:", "QMesRecibos.mesano", 200}});
    pairs(tb, x, 230, {{"Folio Inicial:", "QFolios.folio_ini", 100}});
    pairs(tb, x, 254, {{"Folio Final:", "QFolios.folio_fin", 100}});
    // Signature lines for the one who hands over and the one who receives, at y 320 inside the
    // 344-high title band.
    label(tb, "Entrega:_______________________________", QRectF(0, 320, 330, 17));
    label(tb, "Recibe:________________________________", QRectF(380, 320, 330, 17));
    tb.setHeight(344);
}

} // namespace reports
