/*
 * Builds the R-8.3 meter-history report for one contract, plus two helpers: the list of months a
 * range can span and the exact totals of consumption and amount. The constructor gives Q the
 * statement from textoQ() and lays out the title, column-header, detail and summary bands.
 * setRange binds the three parameters that statement names. After Q opens, afterOpen sums its rows
 * through historyTotals, writes the two summary labels and caches the totals that totals()
 * returns. The sums go through rpt::Decimal rather than double, so adding many rows keeps the
 * decimal digits exact.
 */
#include "billing/contracts/readinghistory.h"

#include "platform/db/connection.h"
#include "platform/report/decimal.h"

#include "reports/reportkit.h"

namespace billing {

namespace {

// Turns a field value into a Decimal, where null or invalid gives a default Decimal. The text form
// is tried first and the double form only when the text does not parse. If both fail, the result
// is a fresh Decimal rather than whatever the failed parses left in d.
rpt::Decimal decimalOf(const QVariant &v)
{
    rpt::Decimal d;
    if (v.isNull() || !v.isValid())
        return d;
    if (!rpt::Decimal::parse(v.toString(), &d) && !rpt::Decimal::fromDouble(v.toDouble(), &d))
        return rpt::Decimal();
    return d;
}

// One font builder for the bold column headers and the summary labels; size is in points, as QFont
// takes it.
QFont arial(int size, bool bold = false)
{
    QFont f(QStringLiteral("Arial"), size);
    f.setBold(bold);
    return f;
}

} // namespace

// Reads qmesano rows in idmesano order, with column 0 as the id and column 1 as the display text;
// an empty table gives an empty list.
QList<QPair<int, QString>> historyMonths(db::Connection &conn)
{
    const db::Result r = conn.query(QStringLiteral("select idmesano, mesano from qmesano order by idmesano"));
    QList<QPair<int, QString>> out;
    for (int i = 0; i < r.rows(); ++i)
        out.append({int(r.integer(i, 0)), r.text(i, 1)});
    return out;
}

// Walks the dataset's view rows (viewCount and viewValue), so the totals follow the rows the view
// shows, and a closed dataset gives zero totals. Consumo keeps its own scale while importe is
// fixed to two places: consumos 12.5 and 45 give "57.5", and importes 10.1 and 5 give "15.10".
HistoryTotals historyTotals(const db::Dataset &q)
{
    rpt::Decimal consumo, importe;
    if (q.isOpen()) {
        const db::Field &fc = q.fieldByName(QStringLiteral("consumo"));
        const db::Field &fi = q.fieldByName(QStringLiteral("importe"));
        for (int row = 0; row < q.viewCount(); ++row) {
            consumo = consumo + decimalOf(q.viewValue(row, fc));   // raises on overflow
            importe = importe + decimalOf(q.viewValue(row, fi));
        }
    }
    return {consumo.toString(), importe.toFixed(2)};
}

// Joins each meter reading to its month and month name, filtered to one contract and an IdMesAno
// range. BETWEEN includes both ends. Rows are ordered by month and then by meter, so several
// meters of one month print together.
QString TfrmRptHistoMetrado::textoQ()
{
    return QStringLiteral(
        "SELECT Metro.contrato, Metro.NumeroSerie, MesAno.Ano, Meses.Mes, Metro.Roto, "
        "Metro_Consumo.NPersonas, Metro_Consumo.LecturaActual, Metro_Consumo.Consumo, Metro_Consumo.Importe, "
        "MesAno.IdMesAno\n"
        "FROM Meses INNER JOIN (MesAno INNER JOIN (Metro INNER JOIN Metro_Consumo ON Metro.idMetro = "
        "Metro_Consumo.idMetro) ON MesAno.IdMesAno = Metro_Consumo.idMesAno) ON Meses.IdMes = MesAno.IdMes\n"
        "WHERE (((Metro.Contrato)= :Contrato AND ((MesAno.IdMesAno) Between :idmesanoIni And  :idmesanoFin "
        "))) order by idmesano, Metro.idMetro");
}

TfrmRptHistoMetrado::TfrmRptHistoMetrado(db::Connection *conec) : reports::TfrmQR(conec)
{
    Q.setSql(textoQ());
    Titulo->setText(QStringLiteral("R-8.3 Histórico del Sistema Metrado"));
    // Height 50 leaves room below the title for the contract line placed at y 28.
    TitleBand1.setHeight(50);
    TitleBand1.addLabel(QStringLiteral("QRLabelContrato"), QStringLiteral("Contrato:"), QRectF(0, 28, 70, 17));
    contrato_ = TitleBand1.addField(QStringLiteral("QRDBTextContrato"), QStringLiteral("contrato"),
                                    QRectF(72, 28, 120, 17));

    // Columns: x and width of each.
    struct Col {
        const char *title, *field;
        double x, w;
        Qt::Alignment align;
        const char *mask;
    };
    // Each entry makes a header label named H plus the field and a detail field named D plus the
    // field, at the same x and width, so headers stay aligned with their data; only Importe
    // carries a mask.
    const Col cols[] = {
        {"Nro. Serie", "numeroserie", 0, 130, Qt::AlignLeft, ""},
        {"Año", "ano", 136, 50, Qt::AlignLeft, ""},
        {"Mes", "mes", 190, 100, Qt::AlignLeft, ""},
        {"Personas", "npersonas", 296, 70, Qt::AlignHCenter, ""},
        {"Lectura", "lecturaactual", 372, 80, Qt::AlignRight, ""},
        {"Consumo", "consumo", 460, 100, Qt::AlignRight, ""},
        {"Importe", "importe", 570, 110, Qt::AlignRight, "0.00"},
    };
    for (const Col &c : cols) {
        auto *h = ColumnHeaderBand1.addLabel(QStringLiteral("H") + QLatin1String(c.field), QString::fromUtf8(c.title),
                                             QRectF(c.x, 3, c.w, 17));
        h->setAlignment(c.align | Qt::AlignTop);
        h->setFont(arial(10, true));
        auto *d = DetailBand1.addField(QStringLiteral("D") + QLatin1String(c.field), QLatin1String(c.field),
                                       QRectF(c.x, 1, c.w, 16), QLatin1String(c.mask));
        d->setAlignment(c.align | Qt::AlignTop);
    }

    auto *tot = SummaryBand1.addLabel(QStringLiteral("QRLabelTotales"), QStringLiteral("Totales"),
                                      QRectF(0, 4, 100, 17));
    tot->setFont(arial(10, true));
    // TotalConsumo spans 440 to 560, the same right edge as the Consumo column (460 + 100).
    // TotalImporte matches the Importe column exactly, so the right-aligned totals end under their
    // columns.
    totalConsumo_ = SummaryBand1.addLabel(QStringLiteral("TotalConsumo"), QString(), QRectF(440, 4, 120, 17));
    totalImporte_ = SummaryBand1.addLabel(QStringLiteral("TotalImporte"), QString(), QRectF(570, 4, 110, 17));
    for (rpt::TextItem *i : {totalConsumo_, totalImporte_}) {
        i->setFont(arial(10, true));
        i->setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    reports::signatures(SummaryBand1, 50);
}

void TfrmRptHistoMetrado::afterOpen()
{
    // Runs once Q is open, so historyTotals sees the selected rows.
    totals_ = historyTotals(Q);
    totalConsumo_->setText(totals_.consumo);
    totalImporte_->setText(totals_.importe);
    // Without lines the title still names the contract.
    const QVariant c = Q.param(QStringLiteral("Contrato"));
    // With no rows, the quoted Contrato parameter is shown, so contract 1234 prints '1234'.
    // Otherwise the text is set back to "contrato", the string the field was created with.
    contrato_->setText(Q.isEmpty() ? QStringLiteral("'") + c.toString() + QStringLiteral("'")
                                   : QStringLiteral("contrato"));
}

// The two month ids are IdMesAno values, and textoQ's BETWEEN includes both.
void TfrmRptHistoMetrado::setRange(int contrato, int idMesAnoIni, int idMesAnoFin)
{
    setParam(QStringLiteral("Contrato"), contrato);
    setParam(QStringLiteral("idmesanoIni"), idMesAnoIni);
    setParam(QStringLiteral("idmesanoFin"), idMesAnoFin);
}

} // namespace billing
