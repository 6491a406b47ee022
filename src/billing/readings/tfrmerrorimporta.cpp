#include "billing/readings/tfrmerrorimporta.h"

#include "billing/readings/readingsimport.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/report/datasetsource.h"

#include <QWidget>

namespace billing {

using rpt::mm;

TfrmErrorImporta::TfrmErrorImporta(db::Connection &conn, QWidget *parent)
    : QObject(parent),
      parentWidget_(parent),
      errors_(new db::Dataset(&conn, importErrorsSql(), this)),
      office_(new db::Dataset(&conn, importOfficeSql(), this)),
      month_(new db::Dataset(&conn, importWorkMonthSql(), this))
{
    setObjectName(QStringLiteral("frmErrorImporta"));
    errors_->setReadOnly(true);
    office_->setReadOnly(true);
    month_->setReadOnly(true);
    errorsSrc_ = std::make_unique<rpt::DatasetSource>(*errors_, QStringLiteral("QErrorImporta"));
    officeSrc_ = std::make_unique<rpt::DatasetSource>(*office_, QStringLiteral("Ofic"));
    monthSrc_ = std::make_unique<rpt::DatasetSource>(*month_, QStringLiteral("MaxIdMesAno"));

    rpt::Report &r = report_;
    r.page().size = QPageSize(QPageSize::Letter);
    r.page().orientation = QPageLayout::Portrait;
    r.setFont(QFont(QStringLiteral("Arial"), 10));
    r.setPrintIfEmpty(true);
    r.setMainSource(QStringLiteral("QErrorImporta"), errorsSrc_.get());
    r.addSource(QStringLiteral("Ofic"), officeSrc_.get());
    r.addSource(QStringLiteral("MaxIdMesAno"), monthSrc_.get());

    rpt::Band &title = r.band(rpt::BandType::Title);
    title.setHeight(mm(38));
    title.addLabel(QStringLiteral("lblEmpresa"), QStringLiteral("Empresa de Acueductos y Alcantarillado:"),
                   QRectF(0, 0, mm(70), mm(5)));
    // The company takes its line up to the month, smaller rather than cut when still too long.
    title.addField(QStringLiteral("Empresa"), QStringLiteral("Ofic.Empresa"), QRectF(mm(72), 0, mm(77), mm(5)))
        ->setShrinkToFit(true);
    title.addLabel(QStringLiteral("lblUEB"), QStringLiteral("UEB:"), QRectF(0, mm(6), mm(70), mm(5)));
    title.addField(QStringLiteral("UEB"), QStringLiteral("Ofic.UEB"), QRectF(mm(72), mm(6), mm(80), mm(5)));
    title.addLabel(QStringLiteral("lblMunicipio"), QStringLiteral("Municipio:"), QRectF(0, mm(12), mm(70), mm(5)));
    title.addField(QStringLiteral("Municipio"), QStringLiteral("Ofic.Municipio"),
                   QRectF(mm(72), mm(12), mm(80), mm(5)));
    title.addLabel(QStringLiteral("lblOficina"), QStringLiteral("Oficina:"), QRectF(0, mm(18), mm(70), mm(5)));
    title.addField(QStringLiteral("IdOficina"), QStringLiteral("Ofic.IdOficina"),
                   QRectF(mm(72), mm(18), mm(30), mm(5)));
    rpt::TextItem *mes = title.addField(QStringLiteral("MesAno"), QStringLiteral("MaxIdMesAno.MesAno"),
                                        QRectF(mm(150), 0, mm(45), mm(5)));
    mes->setAlignment(Qt::AlignRight);
    rpt::TextItem *headline = title.addLabel(
        QStringLiteral("lblTitulo"), QStringLiteral("ERRORES EN IMPORTACIÓN DE LECTURAS DE METROS CONTADORES"),
        QRectF(0, mm(28), mm(195), mm(6)));
    headline->setAlignment(Qt::AlignHCenter);
    QFont bold(QStringLiteral("Arial"), 11);
    bold.setBold(true);
    headline->setFont(bold);

    rpt::Band &header = r.band(rpt::BandType::ColumnHeader);
    header.setHeight(mm(7));
    header.setFrame(true, true);
    QFont boldItalic(QStringLiteral("Arial"), 10);
    boldItalic.setBold(true);
    boldItalic.setItalic(true);
    header.addLabel(QStringLiteral("lblContrato"), QStringLiteral("Contrato"), QRectF(0, mm(1), mm(30), mm(5)))
        ->setFont(boldItalic);
    header.addLabel(QStringLiteral("lblError"), QStringLiteral("Descripción del error"),
                    QRectF(mm(35), mm(1), mm(150), mm(5)))
        ->setFont(boldItalic);

    rpt::Band &detail = r.band(rpt::BandType::Detail);
    detail.setHeight(mm(6));
    detail.setFrame(false, true);
    detail.addField(QStringLiteral("contrato"), QStringLiteral("contrato"), QRectF(0, mm(0.5), mm(30), mm(5)));
    detail.addField(QStringLiteral("error"), QStringLiteral("error"), QRectF(mm(35), mm(0.5), mm(150), mm(5)));
}

TfrmErrorImporta::~TfrmErrorImporta() = default;

void TfrmErrorImporta::reopen()
{
    for (db::Dataset *ds : {errors_, office_, month_}) {
        ds->close();
        ds->open();
    }
}

bool TfrmErrorImporta::preparar()
{
    reopen();
    return report_.prepare();
}

void TfrmErrorImporta::mostrar()
{
    reopen();
    if (!report_.preview(parentWidget_))
        throw db::Error(report_.errorString());
}

} // namespace billing
