/*
 * Builds the meter and consumption reports: installed models, expired and broken meters, meters on
 * their first reading, readings per route, meter state counts per route, and per-person
 * consumption by route or by office. The ReportBase reports share meterHeader, which draws the
 * page header and returns the y where the column titles start, and two of them also share
 * meterColumns. The TfrmQR consumption reports share consumptionColumns and consumptionStats.
 * TfrmConsumoEstado keeps state in the database: openQueries rebuilds the consumo_estado table
 * under a lock before its two queries read it.
 */
#include "reports/catalog/metros.h"

#include "platform/db/connection.h"
#include "platform/db/transaction.h"

namespace reports {

namespace {

const double kW = kPortraitWidth;

// The page header of the meter windows: logo, company and date, municipality, period and page,
// the UEB line, the report's own title; returns the bottom, where the column titles go.
double meterHeader(ReportBase &w, rpt::ImageItem **logo, const QString &title, const std::vector<Pair> &ueb)
{
    // logo may be null; then no image is added and every line starts at x 0 instead of 64, as in
    // the readings report.
    rpt::Band &ph = w.QRep.band(rpt::BandType::PageHeader);
    double x = 0;
    if (logo) {
        *logo = ph.addImage("QRImage1", QRectF(0, 0, 56, 40));
        x = 64;
    }
    companyLine(ph, x, 2, kW - 150);
    // The date and page number sit in a 140-wide strip at the right; the company line is cut to kW
    // − 150 to stay clear of it.
    pairs(ph, kW - 140, 2, {{"Fecha:", QString(), 0}});
    today(ph, QRectF(kW - 90, 2, 90, 17));
    pairs(ph, x, 22, {{"Municipio:", "Ofic.Municipio", 150}, {"Período:", "MaxIdMesAno.MesAno", 120}});
    pairs(ph, kW - 140, 22, {{"Hoja No.", "PAGENUMBER", 40}});
    pairs(ph, x, 42, ueb);
    label(ph, title, QRectF(0, 64, kW, 20), Qt::AlignHCenter, true);
    // The returned 88 equals the band height, so callers build their column titles from there. The
    // readings report adds a Ruta line at that y and builds its table 22 lower.
    ph.setHeight(88);
    return 88;
}

// The meter columns of the broken-meter and first-reading lists.
void meterColumns(Table &t)
{
    // Eight columns shared by R8.4 and R8.6, whose queries both return these lowercase fields;
    // R8.4 adds three more after them. COPY(nombre,1,15) keeps the first 15 characters of the name
    // for the 96-wide column.
    t.setFontSize(8);
    t.col("Ruta", "idruta", 26).l();
    t.col("trato", "contrato", 40).t("Con-");
    t.col("Nombre", "COPY(nombre,1,15)", 96).l().g();
    t.col("Dirección", "direccion", 104).l().g();
    t.col("Modelo", "modelo", 70).l().g();
    t.col("metro", "diametro", 34).t("Diá-");
    t.col("lado", "fechainst", 58).t("Insta-").l();
    t.col("útil", "vidautil", 34).t("Vida");
}

void consumptionStats(TfrmQR &r)
{
    // Each row pairs a caption with a field of the query added as "C".
    const char *lines[][2] = {
        {"Consumo promedio (L/hab/dia):", "C.ConsProm"},
        {"Cantidad de núcleos con consumo >= 300 (L/hab/dia):", "C.CantNuc300"},
        {"% de núcleos con consumo >= 300 (L/hab/dia):", "C.PorCie300"},
        {"Cantidad de núcleos con consumo >= 1500 (L/hab/dia):", "C.CantNuc1500"},
        {"% de núcleos con consumo >= 1500 (L/hab/dia):", "C.PorCie1500"},
        {"Máximo consumo registrado (L/hab/dia):", "C.MaxConsProm"},
    };
    // Rows start at y 6 and step 20, so after the six rows y is 126 and the signatures go at 146.
    double y = 6;
    for (const auto &l : lines) {
        label(r.SummaryBand1, l[0], QRectF(0, y, 360, 17));
        field(r.SummaryBand1, l[1], QRectF(370, y, 120, 17), {}, Qt::AlignRight);
        y += 20;
    }
    signatures(r.SummaryBand1, y + 20);
}

void consumptionColumns(TfrmQR &r, bool office)
{
    Table t;
    t.setFontSize(9);
    t.col("Contrato", "Contrato", 56);
    t.col("Nombre y Apellidos", "Nombre", 190).l().g();
    t.col("Dirección", "Direccion", 180).l().g();
    t.col("Total", "Consumo", 80);
    // The office's per-person titles go under their columns' titles.
    t.col("m3/hab/mes", "ConsXPer", 90).u(office ? "Pers/Dia" : QString());
    t.col("L/hab/día", "ConsXPerDiario", 90).u(office ? "Pers/Dia" : QString());
    // Columns 3–5 (Total, m3/hab/mes, L/hab/día) share the consumption heading after 0 Contrato, 1
    // Nombre and 2 Dirección.
    t.span("C   O   N   S   U   M   O   S", 3, 5);
    // No total row is set up; the summary band holds consumptionStats instead.
    t.build(r.QRep, r.ColumnHeaderBand1, r.DetailBand1);
}

} // namespace

// --- R-8.1 -------------------------------------------------------------------------------------

TfrmRpt21::TfrmRpt21(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-8.1 HIDRÓMETROS INSTALADOS POR TIPOS EN EL SECTOR RESIDENCIAL");
    // Counts only meters still installed (idMesAnoFin 0), grouped by model and listed from the
    // most common down.
    Q.setSql("SELECT TipoMetro.Modelo, round(Count(Metro.idMetro),0) AS Cantidad FROM TipoMetro INNER JOIN Metro "
             "ON TipoMetro.idTipoMetro = Metro.idTipoMetro WHERE (((Metro.idMesAnoFin)=0)) GROUP BY "
             "TipoMetro.Modelo ORDER BY Count(Metro.idMetro) DESC;");
    Table t;
    t.col("Tipo de Hidrómetro", "Modelo", 300).l();
    t.col("Cantidad", "Cantidad", 120).sum("SUM(Q.Cantidad)");
    signedTable(*this, t, "Total");
}

// --- R8.2 ------------------------------------------------------------------------------------

TVencidos::TVencidos(db::Connection *c) : ReportBase(c)
{
    // Months of use against the latest month, one pass over the meters.
    addQuery("QVencidos", "select distinct "
                          "contrato.idruta,contrato.contrato,contrato.nombre,contrato.direccion,metro.idmetro,fechainst,tipometro.mesesvidautil "
                          "as vidautil,(select max(idmesano) from mesano)-metro.idmesanoini as mesesdeuso from "
                          "metro,contrato,tipometro where metro.contrato=contrato.contrato and "
                          "metro.idtipometro=tipometro.idtipometro and (select max(idmesano) from "
                          "mesano)-metro.idmesanoini>tipometro.mesesvidautil order by idruta,direccion,contrato.contrato", true);
    // The UEB line shows Ofic.IdUEB and, with no caption, Ofic.UEB beside it.
    const double y = meterHeader(*this, &QRImage1, "1.4- Hidrómetros con vida útil vencida",
                                 {{"UEB:", "Ofic.IdUEB", 30}, {QString(), "Ofic.UEB", 250}});
    rpt::Band &ph = QRep.band(rpt::BandType::PageHeader);
    Table t;
    t.setFontSize(8);
    t.col("Ruta", "QVencidos.idruta", 30).l();
    t.col("Contrato", "QVencidos.contrato", 46);
    t.col("Nombre", "QVencidos.nombre", 130).l().g();
    t.col("Dirección", "QVencidos.direccion", 120).l().g();
    t.col("Metro", "QVencidos.idmetro", 40);
    t.col("instalación", "QVencidos.fechainst", 70).t("Fecha de").l();
    t.col("vida útil", "QVencidos.vidautil", 54).t("Meses de");
    // mesesdeuso is the latest month id minus the install month id. For example, latest 120 and
    // installed 60 give 60, which is listed when vida útil is 48.
    t.col("en uso", "QVencidos.mesesdeuso", 54).t("Meses ");
    // The column titles go into the page header just below its 88-high top part.
    t.build(QRep, ph, QRep.band(rpt::BandType::Detail), y);
    ph.setFrame(false, true);
    // As laid out, the signature lines print under every meter.
    rpt::Band &detail = QRep.band(rpt::BandType::Detail);
    signatures(detail, 20);
    // Each route starts on a new page, with its number in a 24-high group header.
    rpt::Group &g = QRep.addGroup("QVencidos.idruta");
    g.setForceNewPage(true);
    pairs(g.header(), 0, 4, {{"Ruta:", "QVencidos.idruta", 60}});
    g.header().setHeight(24);
}

// --- R8.4 ------------------------------------------------------------------------------------

TfrmMetroRoto::TfrmMetroRoto(db::Connection *c) : ReportBase(c)
{
    // Months left against the latest month, one pass over the meters.
    addQuery("QRotos", "select distinct "
                       "contrato.idruta,contrato.contrato,contrato.nombre,contrato.direccion,metro.idmetro,tipometro.modelo,tipometro.diametro,fechainst,tipometro.mesesvidautil "
                       "as vidautil,metro.mesesroto,tipometro.mesesvidautil-((select max(idmesano) from "
                       "mesano)-metro.idmesanoini) as restante,causa from metro,contrato,tipometro where "
                       "metro.contrato=contrato.contrato and metro.idtipometro=tipometro.idtipometro and metro.roto and "
                       "idmesanofin=0 order by idruta,direccion,contrato.contrato", true);
    // restante is the useful life minus the months in use, so it goes negative past the life: life
    // 48 on a meter installed 60 months before the latest month gives −12.
    const double y =
        meterHeader(*this, &QRImage1, "R8.4 Hidrómetros Rotos", {{"UEB:", "Ofic.UEB", 300}});
    rpt::Band &ph = QRep.band(rpt::BandType::PageHeader);
    Table t;
    meterColumns(t);
    // Added after the eight shared columns: months broken, the cause, and the life left.
    t.col("roto", "mesesroto", 34).t("Meses");
    t.col("Causa rotura", "causa", 90).l().g();
    t.col("restante", "restante", 44).t("Vida");
    t.build(QRep, ph, QRep.band(rpt::BandType::Detail), y);
    ph.setFrame(false, true);
    // Per route, a header reads 'Ruta: ' plus the id and a footer counts the route's broken
    // meters; the summary counts them for the whole office.
    rpt::Group &g = QRep.addGroup("QRotos.idruta");
    field(g.header(), "'Ruta: ' + QRotos.idruta", QRectF(0, 4, 200, 17), {}, Qt::AlignLeft, true);
    g.header().setHeight(24);
    label(g.footer(), "Total hidrómetros rotos en la ruta:", QRectF(0, 4, 260, 17));
    field(g.footer(), "COUNT", QRectF(264, 4, 60, 17));
    g.footer().setHeight(26);
    rpt::Band &summary = QRep.band(rpt::BandType::Summary);
    summary.setFrame(true, false);
    label(summary, "Total hidrómetros rotos en la oficina:", QRectF(0, 4, 260, 17), Qt::AlignLeft, true);
    field(summary, "COUNT", QRectF(264, 4, 60, 17), {}, Qt::AlignLeft, true);
}

// --- R8.5 ------------------------------------------------------------------------------------

QStringList TfrmConsumoEstado::qCreaConsumoEstado()
{
    // openQueries runs these in list order: drop and recreate consumo_estado, then five inserts.
    // Each insert fills one count column per route and leaves the others at DEFAULT 0, so a route
    // gets up to five rows, e.g. (3, 12, 0, 0, 0, 0) and (3, 0, 4, 0, 0, 0), which the readers sum
    // back together. The filters differ by column: unalectura has no ServAcu or TipoFacturado
    // test, and total and rotos have no TipoFacturado test.
    return {
        "DROP TABLE if exists consumo_estado",
        "CREATE TABLE consumo_estado (   idruta smallint NOT NULL,   consumo integer DEFAULT 0,   noconsumo "
            "integer DEFAULT 0,   unalectura integer DEFAULT 0,   total integer DEFAULT 0,   rotos integer "
            "DEFAULT 0 ) WITH (   OIDS=FALSE )",
        "ALTER TABLE consumo_estado OWNER TO \"Vestu\"",
        "ALTER TABLE consumo_estado ALTER COLUMN idruta SET STATISTICS 0",
        "CREATE INDEX consumo_estado_idx   ON consumo_estado   USING btree   (idruta )",
        "insert into consumo_estado (idruta,consumo) (select idruta,count(contrato.contrato) as consumo from "
            "contrato inner join metro on (contrato.contrato=metro.contrato) where TipoFacturado IN ('1','2') "
            "AND cerrado=false AND contrato.ServAcu IN ('S','P') AND idmesanofin=0 and roto=false and consumo<>0 "
            "and cerrado=false group by idruta)",
        "insert into consumo_estado (idruta,noconsumo) (SELECT idRuta, Count(contrato.contrato) AS NoConsumo "
            "FROM contrato INNER JOIN metro on (contrato.contrato=metro.contrato) WHERE  TipoFacturado IN "
            "('1','2')  AND Cerrado=False AND ServAcu IN ('S','P') AND idMesAnoFin=0 and not roto AND consumo=0  "
            "GROUP BY idRuta order by idruta)",
        "insert into consumo_estado (idruta,unalectura)   (select idruta,count(contrato.contrato) as "
            "unalectura from contrato inner join metro on (contrato.contrato=metro.contrato) where idmesanofin=0 "
            "and not roto and (not cerrado)  and idmesanoini=(select max(idmesano) from mesano) group by "
            "contrato.idruta)",
        "insert into consumo_estado (idruta,total)   (select idruta,count(contrato.contrato) as total from "
            "contrato inner join metro on (contrato.contrato=metro.contrato) where idmesanofin=0 and (not "
            "cerrado) and (servacu in('S','P'))   group by contrato.idruta)",
        "insert into consumo_estado (idruta,rotos) (select idruta,count(contrato.contrato) as rotos from "
            "contrato inner join metro on (contrato.contrato=metro.contrato) where idmesanofin=0 and roto and "
            "(not cerrado) and (servacu in('S','P')) group by contrato.idruta)",
    };
}

TfrmConsumoEstado::TfrmConsumoEstado(db::Connection *c) : ReportBase(c)
{
    // QTotal sums the whole table into one row for the summary; QConsumoEstado merges each route's
    // rows into one.
    addQuery("QTotal", "select sum(consumo) as consumo,sum(noconsumo) as noconsumo,sum(unalectura) as unalectura,sum(total) "
                       "as total,sum(rotos)  as rotos from consumo_estado");
    addQuery("QConsumoEstado", "SELECT idruta,sum(consumo) as consumo,sum(noconsumo) as noconsumo,sum(unalectura) as "
                               "unalectura,sum(total) as total,sum(rotos) as rotos from consumo_estado group by idruta order by "
                               "idruta;", true);
    const double y = meterHeader(*this, &QRImage1, "Hidrómetros Instalados por Ruta (Consumo/Estado)",
                                 {{"UEB:", "Ofic.IdOficina", 30}, {QString(), "Ofic.UEB", 250}});
    rpt::Band &ph = QRep.band(rpt::BandType::PageHeader);
    Table t;
    t.col("Ruta", "QConsumoEstado.idruta", 60).l();
    t.col("Consumo>0", "QConsumoEstado.consumo", 100).t("Metros con");
    t.col("Consumo=0", "QConsumoEstado.noconsumo", 100).t("Metros con");
    t.col("1a Lectura", "QConsumoEstado.unalectura", 100).t("Metros con");
    t.col("Instalados", "QConsumoEstado.total", 100).t("Metros");
    t.col("Rotos", "QConsumoEstado.rotos", 100).t("Metros");
    t.build(QRep, ph, QRep.band(rpt::BandType::Detail), y);
    ph.setFrame(false, true);
    rpt::Band &summary = QRep.band(rpt::BandType::Summary);
    summary.setFrame(true, false);
    label(summary, "Total", QRectF(0, 4, 60, 17), Qt::AlignLeft, true);
    const char *totals[] = {"QTotal.consumo", "QTotal.noconsumo", "QTotal.unalectura", "QTotal.total", "QTotal.rotos"};
    for (int i = 0; i < 5; ++i) {
        // Column i + 1 skips Ruta, so totals[0] sits under Consumo>0 and totals[4] under Rotos,
        // each taking that column's x, width and group.
        const Table::Column &col = t.column(i + 1);
        field(summary, totals[i], QRectF(col.x, 4, col.width, 17), {}, Qt::AlignRight, true)->setShrinkGroup(col.group);
    }
}

void TfrmConsumoEstado::openQueries()
{
    // Two clerks take turns: the table is rebuilt and read under its lock, then released.
    db::Transaction tx(*conec_, kConsumoEstadoLock);
    // The script has to finish before reopen, or the queries would read the previous build; commit
    // comes only after the reading.
    runScript(*conec_, qCreaConsumoEstado());
    queries_.reopen();
    tx.commit();
}

// --- R8.6, R8.7 ------------------------------------------------------------------------------

TfrmPrimeraLectura::TfrmPrimeraLectura(db::Connection *c) : ReportBase(c)
{
    // Selects meters still installed and not broken whose install month id equals the latest month
    // id in mesano.
    addQuery("QPrimeraLectura", "select "
                                "contrato.idruta,contrato.contrato,contrato.nombre,contrato.direccion,numeroserie,tipometro.modelo,tipometro.diametro,fechainst,tipometro.mesesvidautil "
                                "as vidautil  from metro inner join contrato on (metro.contrato=contrato.contrato) inner join "
                                "tipometro on (metro.idtipometro=tipometro.idtipometro)  where idmesanofin=0 and not roto and "
                                "idmesanoini=(select max(idmesano) from mesano) order by contrato.idruta,contrato.contrato", true);
    const double y = meterHeader(*this, &QRImage1, "R8.6 Hidrómetros con Primera Lectura",
                                 {{"UEB:", "Ofic.UEB", 300}});
    rpt::Band &ph = QRep.band(rpt::BandType::PageHeader);
    Table t;
    meterColumns(t);
    t.build(QRep, ph, QRep.band(rpt::BandType::Detail), y);
    ph.setFrame(false, true);
    rpt::Group &g = QRep.addGroup("QPrimeraLectura.idruta");
    field(g.header(), "'Ruta: ' + QPrimeraLectura.idruta", QRectF(0, 4, 200, 17), {}, Qt::AlignLeft, true);
    g.header().setHeight(24);
    signatures(QRep.band(rpt::BandType::Summary), 20);
}

TfrmLectConsumo::TfrmLectConsumo(db::Connection *c) : ReportBase(c)
{
    // Selects the installed meters of open contracts of route :idruta, listed by address.
    addQuery("QLecturas", "select metro.contrato,idruta,nombre,direccion,lecturaanterior,lecturaactual,consumo from metro "
                          "inner join contrato on metro.contrato=contrato.contrato where  idruta=:idruta and idmesanofin=0 and "
                          "(not cerrado) order by direccion;", true);
    // No logo here, so the header lines start at x 0.
    double y = meterHeader(*this, nullptr, "Lecturas y Consumo de los Metros en una Ruta",
                           {{"UEB:", "Ofic.IdOficina", 30}, {QString(), "Ofic.UEB", 250}});
    rpt::Band &ph = QRep.band(rpt::BandType::PageHeader);
    // The Ruta line takes the 22 below the header, which is why the column titles are built at y +
    // 22.
    pairs(ph, 0, y, {{"Ruta:", "QLecturas.idruta", 60}});
    Table t;
    t.setFontSize(9);
    t.col("Contrato", "QLecturas.contrato", 56);
    t.col("Cliente", "QLecturas.nombre", 190).l().g();
    t.col("Dirección", "QLecturas.direccion", 170).l().g();
    t.col("Lectura Inicial", "QLecturas.lecturaanterior", 96);
    t.col("Lectura Final", "QLecturas.lecturaactual", 96);
    t.col("Consumo", "STR(QLecturas.consumo)", 90);
    t.build(QRep, ph, QRep.band(rpt::BandType::Detail), y + 22);
    ph.setFrame(false, true);
    rpt::Band &summary = QRep.band(rpt::BandType::Summary);
    summary.setFrame(true, false);
    label(summary, "Total", QRectF(0, 4, 60, 17), Qt::AlignLeft, true);
    // Under their columns, wherever the columns are fitted.
    for (const auto &[col, expr] : {std::pair{0, "COUNT"}, std::pair{5, "SUM(QLecturas.consumo)"}}) {
        const Table::Column &c = t.column(col);
        field(summary, expr, QRectF(c.x, 4, c.width, 17), {}, Qt::AlignRight, true)->setShrinkGroup(c.group);
    }
}

// --- R-9 -------------------------------------------------------------------------------------

TfrmRptConsRuta::TfrmRptConsRuta(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-9.1 INFORME DE CONSUMOS CLIENTES METRADOS POR RUTA");
    // ConsXPer is Consumo/NPersonas, the m³ per person in the month, and ConsXPerDiario is that
    // divided by 30 and multiplied by 1000. For example, 18 m³ for 3 people gives 6 and 200. Rows
    // run from the highest per-person consumption down.
    Q.setSql("SELECT Ruta.idRuta, Contrato.Contrato, Contrato.Nombre, Contrato.Direccion, Metro.Consumo, "
             "Consumo/NPersonas AS ConsXPer, ((Consumo/NPersonas)/30)*1000 AS ConsXPerDiario FROM Ruta INNER JOIN "
             "(Contrato INNER JOIN Metro ON Contrato.Contrato = Metro.Contrato) ON Ruta.idRuta = Contrato.idRuta "
             "WHERE (((Ruta.idRuta)= :IdRuta ) AND ((Contrato.TipoFacturado)='1') AND ((Ruta.Paralizada)=False) "
             "AND ((Contrato.Cerrado)=False) AND ((Metro.idMesAnoFin)=0) AND ((Contrato.ServAcu)='S')) ORDER BY "
             "Consumo/NPersonas DESC;");
    // Returns one row for route :idRuta. ConsProm is total consumption × 1000 / total people / 30,
    // and the 0.3 and 1.5 thresholds on m³ per person per day match the 300 and 1500 L of the
    // captions. PorCie300 is 100 × CantNuc300 / CantNuc; e.g. 10 of 40 gives 25.
    addQuery("C", "SELECT Ruta.idRuta, (Sum(Consumo)*1000/Sum(NPersonas))/30 AS ConsProm, Count(Contrato.Contrato) AS "
                  "CantNuc,  Sum(CASE WHEN (Consumo/NPersonas/30) >= 0.3 THEN 1 ELSE 0 END) AS CantNuc300, "
                  "(100*Sum(CASE WHEN (Consumo/NPersonas/30) >= 0.3 THEN 1 ELSE 0 END))/Count(Contrato.Contrato) AS "
                  "PorCie300,  Sum(CASE WHEN (Consumo/NPersonas/30) >= 1.5 THEN 1 ELSE 0 END) AS CantNuc1500, "
                  "(100*Sum(CASE WHEN (Consumo/NPersonas/30) >= 1.5 THEN 1 ELSE 0 END))/Count(Contrato.Contrato) AS "
                  "PorCie1500,  Max((Consumo*1000/NPersonas)/30) AS MaxConsProm FROM Ruta INNER JOIN (Contrato INNER "
                  "JOIN Metro ON Contrato.Contrato = Metro.Contrato) ON Ruta.idRuta = Contrato.idRuta WHERE "
                  "(((Contrato.TipoFacturado)='1') AND ((Ruta.Paralizada)=False) AND ((Contrato.Cerrado)=False) AND "
                  "((Metro.idMesAnoFin)=0) AND ((Contrato.ServAcu)='S')) GROUP BY Ruta.idRuta HAVING (((Ruta.idRuta)= "
                  ":idRuta))  order by Ruta.idRuta LIMIT 5;");
    pairs(PageHeaderBand1, 64, headerLine(), {{QString(), "idRuta", 40}, {"Ruta:", "idRuta", 60}});
    consumptionColumns(*this, false);
    consumptionStats(*this);
}

TfrmRptConsOfic::TfrmRptConsOfic(db::Connection *c) : TfrmQR(c)
{
    Titulo->setText("R-9.2 INFORME DE CONSUMOS CLIENTES METRADOS POR OFICINA");
    Q.setSql("SELECT Contrato.idRuta, Contrato.Contrato, Contrato.Nombre, Contrato.Direccion, Metro.Consumo, "
             "Consumo/NPersonas AS ConsXPer, ((Consumo/NPersonas)/30)*1000 AS ConsXPerDiario FROM Ruta INNER JOIN "
             "(Contrato INNER JOIN Metro ON Contrato.Contrato = Metro.Contrato) ON Ruta.idRuta = Contrato.idRuta "
             "WHERE (((Contrato.TipoFacturado)='1') AND ((Ruta.Paralizada)=False) AND ((Contrato.Cerrado)=False) "
             "AND ((Metro.idMesAnoFin)=0) AND ((Contrato.ServAcu)='S')) ORDER BY Consumo/NPersonas DESC;");
    // The same statistics over every metered contract of the office, as one row with no grouping.
    addQuery("C", "SELECT (Sum(Consumo)*1000/Sum(NPersonas))/30 AS ConsProm, Count(Contrato.Contrato) AS CantNuc, "
                  "Sum(CASE WHEN (Consumo/NPersonas/30)>=0.3 THEN 1 ELSE 0 END) AS CantNuc300, (100*Sum(CASE WHEN "
                  "(Consumo/NPersonas/30)>=0.3 THEN 1 ELSE 0 END))/Count(Contrato.Contrato) AS PorCie300, Sum(CASE "
                  "WHEN (Consumo/NPersonas/30)>=1.5 THEN 1 ELSE 0 END) AS CantNuc1500, (100*Sum(CASE WHEN "
                  "(Consumo/NPersonas/30)>=1.5 THEN 1 ELSE 0 END))/Count(Contrato.Contrato) AS PorCie1500, "
                  "Max((Consumo*1000/NPersonas)/30) AS MaxConsProm FROM Ruta INNER JOIN (Contrato INNER JOIN Metro ON "
                  "Contrato.Contrato = Metro.Contrato) ON Ruta.idRuta = Contrato.idRuta WHERE "
                  "(((Contrato.TipoFacturado)='1') AND ((Ruta.Paralizada)=False) AND ((Contrato.Cerrado)=False) AND "
                  "((Metro.idMesAnoFin)=0) AND ((Contrato.ServAcu)='S')) LIMIT 5;");
    consumptionColumns(*this, true);
    consumptionStats(*this);
}

} // namespace reports
