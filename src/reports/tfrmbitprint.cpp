/*
 * Lays out the printed audit log on Letter landscape: a page header with logo, title, company
 * name, date and six column titles, and a detail band of six fields bound to the viewer's query.
 * The query is registered as the main one and, since openQueries does nothing, is printed as the
 * viewer left it. afterOpen fills the company name from the office record at each run.
 */
#include "reports/tfrmbitprint.h"

#include "data/office.h"
#include "platform/db/connection.h"

#include <cmath>

namespace reports {

TfrmBitPrint::TfrmBitPrint(db::Dataset &qBitacora, db::Connection *conec) : ReportBase(conec)
{
    QRep.page().size = QPageSize(QPageSize::Letter);
    QRep.page().orientation = QPageLayout::Landscape;
    QRep.page().marginsMm = QMarginsF(10, 10, 10, 10);
    QRep.setFont(QFont(QStringLiteral("Arial"), 9));
    // With print-if-empty on, a filter with no rows still gives a page with its header.
    QRep.setPrintIfEmpty(true);
    QRep.setPrintFirstPageHeader(true);
    addQuery(QStringLiteral("QBitacora"), &qBitacora, true);

    // 279.4 mm is the long side of Letter; taking off both 10 mm margins leaves the printable
    // width that the title, date and last column reach to.
    const double ancho = rpt::mm(279.4 - 20);
    rpt::Band &cabeza = QRep.band(rpt::BandType::PageHeader);
    cabeza.setHeight(rpt::mm(30));
    cabeza.setFrame(false, true);
    QRImage1 = cabeza.addImage(QStringLiteral("QRImage1"), QRectF(0, 0, rpt::mm(22), rpt::mm(16)));
    QRImage1->setStretch(true);
    rpt::TextItem *titulo = cabeza.addLabel(QStringLiteral("QRLabel1"), QStringLiteral("Bitácora de Sucesos"),
                                            QRectF(0, rpt::mm(1), ancho, rpt::mm(7)));
    titulo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont grande(QStringLiteral("Arial"), 14);
    grande.setBold(true);
    titulo->setFont(grande);
    cabeza.addLabel(QStringLiteral("QRLabel2"), QStringLiteral("Empresa de Acueductos y Alcantarillado:"),
                    QRectF(rpt::mm(25), rpt::mm(11), rpt::mm(70), rpt::mm(5)));
    Empresa = cabeza.addLabel(QStringLiteral("Empresa"), QString(), QRectF(rpt::mm(96), rpt::mm(11), rpt::mm(110), rpt::mm(5)));
    Empresa->setShrinkToFit(true);
    rpt::TextItem *fecha = cabeza.addSystemData(QStringLiteral("QRSysData1"), rpt::TextItem::System::Date,
                                                QRectF(ancho - rpt::mm(50), rpt::mm(11), rpt::mm(50), rpt::mm(5)),
                                                QStringLiteral("Fecha: "));
    fecha->setAlignment(Qt::AlignRight | Qt::AlignTop);

    // Columns at about 2, 23, 39, 67 and 87 mm; "Tabla" as wide as the longest table name of the
    // schema, and the details after it up to the margin, on as many lines as they take.
    const QFont normal(QStringLiteral("Arial"), 9);
    QFont negrita = normal;
    negrita.setBold(true);
    // The table column is the larger of 19 mm and the Arial 9 width of "tipo_usuario_opciones",
    // rounded up, plus 2 units.
    const double tabla = qMax(rpt::mm(19), std::ceil(rpt::textAdvance(normal, QStringLiteral("tipo_usuario_opciones"))) + 2);
    // The details column starts 1 mm after the table column ends (87 mm plus its width), and its
    // width in the next line runs it to the right margin.
    const double x[] = {rpt::mm(2), rpt::mm(23), rpt::mm(39), rpt::mm(67), rpt::mm(87), rpt::mm(88) + tabla};
    const double w[] = {rpt::mm(20), rpt::mm(15), rpt::mm(27), rpt::mm(19), tabla, ancho - x[5]};
    const char *titulos[] = {"Fecha", "Hora", "Usuario", "Acción", "Tabla", "Detalles"};
    const char *campos[] = {"fecha", "hora", "usuario", "accion", "tabla", "detalles"};
    rpt::Band &detalle = QRep.band(rpt::BandType::Detail);
    detalle.setHeight(rpt::mm(5));
    for (int i = 0; i < 6; ++i) {
        // A column keeps one size: smaller as a whole when a value does not fit.
        const QString columna = QStringLiteral("Columna%1").arg(i + 1);
        rpt::TextItem *t = cabeza.addLabel(QStringLiteral("Titulo%1").arg(i + 1), QString::fromUtf8(titulos[i]),
                                           QRectF(x[i], rpt::mm(24), w[i], rpt::mm(5)));
        t->setFont(negrita);
        rpt::TextItem *f = detalle.addField(QString::fromLatin1(campos[i]),
                                            QStringLiteral("QBitacora.") + QLatin1String(campos[i]),
                                            QRectF(x[i], 0, w[i], rpt::mm(4.5)));
        // Only the details wrap. Each other column puts its title and field in one shrink group
        // named after the column, so a long value shrinks that column's title and rows together.
        if (i == 5) {
            f->setWordWrap(true);
        } else {
            for (rpt::TextItem *item : {t, f}) {
                item->setShrinkToFit(true);
                item->setShrinkGroup(columna);
            }
        }
    }
}

void TfrmBitPrint::afterOpen()
{
    // Without a connection the company label keeps the empty text it was created with.
    if (conec_)
        Empresa->setText(data::readOffice(*conec_).empresa.trimmed());
}

} // namespace reports
