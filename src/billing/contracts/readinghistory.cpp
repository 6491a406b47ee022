#include "billing/contracts/readinghistory.h"

#include "platform/db/connection.h"
#include "platform/report/decimal.h"

namespace billing {

namespace {

constexpr double kWidth = 196 * 96 / 25.4; // printable width of Letter with 10 mm margins

rpt::Decimal decimalOf(const QVariant &v)
{
    rpt::Decimal d;
    if (v.isNull() || !v.isValid())
        return d;
    if (!rpt::Decimal::parse(v.toString(), &d) && !rpt::Decimal::fromDouble(v.toDouble(), &d))
        return rpt::Decimal();
    return d;
}

QFont arial(int size, bool bold = false)
{
    QFont f(QStringLiteral("Arial"), size);
    f.setBold(bold);
    return f;
}

} // namespace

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

TfrmRptHistoMetrado::TfrmRptHistoMetrado(db::Connection *conec)
    : Q(conec, textoQ()), source_(Q, QStringLiteral("Q"))
{
    Q.setReadOnly(true);
    QRep.page().size = QPageSize(QPageSize::Letter);
    QRep.page().orientation = QPageLayout::Portrait;
    QRep.page().marginsMm = QMarginsF(10, 10, 10, 10);
    QRep.setFont(arial(10));
    QRep.setTitle(QStringLiteral("R-8.3 Histórico del Sistema Metrado"));
    QRep.setMainSource(QStringLiteral("Q"), &source_);

    rpt::Band &header = QRep.band(rpt::BandType::PageHeader);
    header.setHeight(44);
    header.setFrame(false, true);
    header.addLabel(QStringLiteral("QRLabelEmpresa"), QStringLiteral("Empresa de Acueductos y Alcantarillado:"),
                    QRectF(0, 2, 250, 17));
    empresa_ = header.addLabel(QStringLiteral("OficEmpresa"), QString(), QRectF(252, 2, 330, 17));
    mesAno_ = header.addLabel(QStringLiteral("MaxIdMesAnoMesAno"), QString(), QRectF(kWidth - 150, 2, 150, 17));
    mesAno_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    header.addLabel(QStringLiteral("QRLabelUEB"), QStringLiteral("UEB:"), QRectF(0, 22, 34, 17));
    ueb_ = header.addLabel(QStringLiteral("OficUEB"), QString(), QRectF(36, 22, 250, 17));
    header.addLabel(QStringLiteral("QRLabelMunicipio"), QStringLiteral("Municipio:"), QRectF(292, 22, 66, 17));
    municipio_ = header.addLabel(QStringLiteral("OficMunicipio"), QString(), QRectF(360, 22, 170, 17));
    header.addLabel(QStringLiteral("QRLabelOficina"), QStringLiteral("Oficina:"), QRectF(536, 22, 52, 17));
    oficina_ = header.addLabel(QStringLiteral("OficIdOficina"), QString(), QRectF(590, 22, 100, 17));

    rpt::Band &title = QRep.band(rpt::BandType::Title);
    title.setHeight(50);
    auto *t = title.addLabel(QStringLiteral("Titulo"), QStringLiteral("R-8.3 Histórico del Sistema Metrado"),
                             QRectF(0, 6, kWidth, 20));
    t->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    t->setFont(arial(11, true));
    title.addLabel(QStringLiteral("QRLabelContrato"), QStringLiteral("Contrato:"), QRectF(0, 30, 70, 17));
    contrato_ = title.addField(QStringLiteral("QRDBTextContrato"), QStringLiteral("contrato"), QRectF(72, 30, 120, 17));

    // Columns: x and width of each.
    struct Col {
        const char *title, *field;
        double x, w;
        Qt::Alignment align;
        const char *mask;
    };
    const Col cols[] = {
        {"Nro. Serie", "numeroserie", 0, 130, Qt::AlignLeft, ""},
        {"Año", "ano", 136, 50, Qt::AlignLeft, ""},
        {"Mes", "mes", 190, 100, Qt::AlignLeft, ""},
        {"Personas", "npersonas", 296, 70, Qt::AlignHCenter, ""},
        {"Lectura", "lecturaactual", 372, 80, Qt::AlignRight, ""},
        {"Consumo", "consumo", 460, 100, Qt::AlignRight, ""},
        {"Importe", "importe", 570, 110, Qt::AlignRight, "0.00"},
    };
    rpt::Band &colHeader = QRep.band(rpt::BandType::ColumnHeader);
    colHeader.setHeight(22);
    colHeader.setFrame(true, true);
    rpt::Band &detail = QRep.band(rpt::BandType::Detail);
    detail.setHeight(18);
    for (const Col &c : cols) {
        auto *h = colHeader.addLabel(QStringLiteral("H") + QLatin1String(c.field), QString::fromUtf8(c.title),
                                     QRectF(c.x, 3, c.w, 17));
        h->setAlignment(c.align | Qt::AlignTop);
        h->setFont(arial(10, true));
        auto *d = detail.addField(QStringLiteral("D") + QLatin1String(c.field), QLatin1String(c.field),
                                  QRectF(c.x, 1, c.w, 16), QLatin1String(c.mask));
        d->setAlignment(c.align | Qt::AlignTop);
    }

    rpt::Band &summary = QRep.band(rpt::BandType::Summary);
    summary.setHeight(130);
    summary.setFrame(true, false);
    auto *tot = summary.addLabel(QStringLiteral("QRLabelTotales"), QStringLiteral("Totales"), QRectF(0, 4, 100, 17));
    tot->setFont(arial(10, true));
    totalConsumo_ = summary.addLabel(QStringLiteral("TotalConsumo"), QString(), QRectF(440, 4, 120, 17));
    totalImporte_ = summary.addLabel(QStringLiteral("TotalImporte"), QString(), QRectF(570, 4, 110, 17));
    for (rpt::TextItem *i : {totalConsumo_, totalImporte_}) {
        i->setFont(arial(10, true));
        i->setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    summary.addLabel(QStringLiteral("Entrega"), QStringLiteral("Entrega:_________________________________"),
                     QRectF(0, 50, 320, 17));
    summary.addLabel(QStringLiteral("Recibe"), QStringLiteral("Recibe:_________________________________"),
                     QRectF(360, 50, 320, 17));
    summary.addLabel(QStringLiteral("Fecha"), QStringLiteral("Fecha:__________________________"),
                     QRectF(0, 90, 320, 17));
}

void TfrmRptHistoMetrado::readHeader()
{
    db::Connection *c = Q.connection();
    if (!c)
        return;
    db::Result r = c->query(QStringLiteral("select empresa, ueb, municipio, idoficina from oficina limit 1"));
    if (r.rows() > 0) {
        empresa_->setText(r.text(0, 0).trimmed());
        ueb_->setText(r.text(0, 1).trimmed());
        municipio_->setText(r.text(0, 2).trimmed());
        oficina_->setText(r.text(0, 3));
    }
    mesAno_->setText(c->value(QStringLiteral("select mesano from qmesano order by idmesano desc limit 1")));
}

bool TfrmRptHistoMetrado::prepare(int contrato, int idMesAnoIni, int idMesAnoFin)
{
    Q.close();
    Q.setParam(QStringLiteral("Contrato"), contrato);
    Q.setParam(QStringLiteral("idmesanoIni"), idMesAnoIni);
    Q.setParam(QStringLiteral("idmesanoFin"), idMesAnoFin);
    Q.open();
    readHeader();
    totals_ = historyTotals(Q);
    totalConsumo_->setText(totals_.consumo);
    totalImporte_->setText(totals_.importe);
    // Without lines the title still names the contract.
    contrato_->setText(Q.isEmpty() ? QStringLiteral("'") + QString::number(contrato) + QStringLiteral("'")
                                   : QStringLiteral("contrato"));
    return QRep.prepare();
}

bool TfrmRptHistoMetrado::preview(int contrato, int idMesAnoIni, int idMesAnoFin, QWidget *parent)
{
    if (!prepare(contrato, idMesAnoIni, idMesAnoFin))
        return false;
    rpt::showPreview(QRep.printer(), parent);
    return true;
}

} // namespace billing
