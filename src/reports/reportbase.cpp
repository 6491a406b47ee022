/*
 * Builds every fixed report's launch. ReportBase owns the report, its named queries and the office
 * header sources, and prepare() fills logo, header and queries in a fixed order, lets the subclass
 * react in afterOpen(), places the end mark and lays the pages out before run() shows the preview.
 * TfrmQR builds the shared portrait layout on top of that: office page header, title, column
 * header, detail and summary, with Q as the main query. Its setLandscape(), headerLine() and
 * titleMesAno() adjust that layout afterwards.
 */
#include "reports/reportbase.h"

#include "platform/db/errors.h"
#include "platform/db/field.h"

namespace reports {

namespace {

QString text(const db::Dataset &ds, const char *field)
{
    // Reads the current row only. A closed or empty dataset, or a missing field, gives an empty
    // string rather than failing.
    if (!ds.isOpen() || ds.isEmpty())
        return QString();
    const db::Field *f = ds.findField(QString::fromLatin1(field));
    return f ? f->asString() : QString();
}

// Page width inside the margins, layout units (Letter less 2 x 10 mm).
const double kWidth = rpt::mm(215.9 - 20);

} // namespace

ReportHeader readReportHeader(const db::Dataset &ofic, const db::Dataset &maxIdMesAno)
{
    ReportHeader h;
    h.empresa = text(ofic, "Empresa");
    h.ueb = text(ofic, "UEB");
    h.municipio = text(ofic, "Municipio");
    h.idOficina = text(ofic, "IdOficina");
    h.idUeb = text(ofic, "IdUEB");
    h.mesAno = text(maxIdMesAno, "MesAno");
    return h;
}

// --- ReportBase -----------------------------------------------------------------------------

ReportBase::ReportBase(db::Connection *conec) : conec_(conec), queries_(QRep), office_(QRep)
{
    // The page settings come first so that later layout code sees the Letter portrait page.
    catalogPage(QRep);
    // Loads a blank header so the Ofic and MaxIdMesAno sources hold one row even when no launch
    // sets a header.
    office_.set(ReportHeader());
}

ReportBase::~ReportBase() = default;

void ReportBase::addQuery(const QString &name, db::Dataset *query, bool main)
{
    queries_.add(name, query, main);
}

db::Dataset *ReportBase::addQuery(const QString &name, const QString &sql, bool main)
{
    // The report keeps these datasets alive in owned_. Each sits in its own heap allocation, so
    // the pointer handed to the query set stays valid as more are added.
    owned_.push_back(std::make_unique<db::Dataset>(conec_, sql));
    addQuery(name, owned_.back().get(), main);
    return owned_.back().get();
}

db::Dataset *ReportBase::query(const QString &name) const
{
    return queries_.find(name);
}

void ReportBase::setParam(const QString &name, const QVariant &value)
{
    queries_.setParam(name, value);
}

void ReportBase::openQueries()
{
    queries_.reopen();
}

void ReportBase::setMesAno(const QString &text)
{
    if (rpt::TextItem *l = QRep.textItem(QStringLiteral("MesAno")))
        l->setText(text);
}

void ReportBase::setHeader(const ReportHeader &h)
{
    office_.set(h);
}

void ReportBase::prepare(const ReportContext &ctx)
{
    // With Logo::Ninguno, or when "Logo.bmp" cannot be loaded, the layout's image is left as it
    // is.
    if (QRImage1) {
        if (logo_ == Logo::Principal) {
            QRImage1->setImage(ctx.logo);
        } else if (logo_ == Logo::Archivo) {
            QImage logo;
            if (logo.load(QStringLiteral("Logo.bmp")))
                QRImage1->setImage(logo);
        }
    }
    // An unset header function keeps the header last set, which is the blank one from the
    // constructor.
    if (ctx.header)
        setHeader(ctx.header());
    // afterOpen() runs only once the queries are open, because it reads their rows. The end mark
    // is placed after it, so it lands below every summary item present at that point.
    openQueries();
    afterOpen();
    if (endMark_)
        placeEndMark(QRep.band(rpt::BandType::Summary), endMark_);
    // The engine reports layout failure by a false return; this turns it into an exception
    // carrying the engine's text.
    if (!QRep.prepare())
        throw db::Error(QRep.errorString());
}

void ReportBase::run(const ReportContext &ctx, QWidget *parent)
{
    prepare(ctx);
    rpt::showPreview(QRep.printer(), ctx.preview, parent);
}

// --- TfrmQR ---------------------------------------------------------------------------------

TfrmQR::TfrmQR(db::Connection *conec)
    : ReportBase(conec),
      Q(conec),
      PageHeaderBand1(QRep.band(rpt::BandType::PageHeader)),
      TitleBand1(QRep.band(rpt::BandType::Title)),
      ColumnHeaderBand1(QRep.band(rpt::BandType::ColumnHeader)),
      DetailBand1(QRep.band(rpt::BandType::Detail)),
      SummaryBand1(QRep.band(rpt::BandType::Summary))
{
    // Registered as the main query, so the detail band walks Q and it opens after every other
    // query.
    addQuery(QStringLiteral("Q"), &Q, true);

    // Page header: logo at the left, the office on two lines, the work month at the right (fields of
    // the sources Ofic and MaxIdMesAno).
    PageHeaderBand1.setHeight(44);
    PageHeaderBand1.setFrame(false, true);
    // The logo takes x 0–56; the office texts start at x 64, leaving an 8-unit gap.
    QRImage1 = PageHeaderBand1.addImage(QStringLiteral("QRImage1"), QRectF(0, 0, 56, 40));
    const double x = 64;
    // The company takes the line up to the work month.
    const double monthWidth = 120;
    // The company field ends 4 units before the month field, which starts at kWidth − 120.
    empresa_ = companyLine(PageHeaderBand1, x, 2, kWidth - monthWidth - 4);
    mesAnoTrabajo_ = PageHeaderBand1.addField(QStringLiteral("MaxIdMesAnoMesAno"), QStringLiteral("MaxIdMesAno.MesAno"),
                                              QRectF(kWidth - monthWidth, 2, monthWidth, 17));
    mesAnoTrabajo_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The second office line starts at y 22, just below the 17-unit first line at y 2. The band
    // height 44 leaves room for both lines.
    PageHeaderBand1.addLabel(QStringLiteral("QRLabelUEB"), QStringLiteral("UEB:"), QRectF(x, 22, 34, 17));
    PageHeaderBand1.addField(QStringLiteral("OficUEB"), QStringLiteral("Ofic.UEB"), QRectF(x + 36, 22, 230, 17));
    PageHeaderBand1.addLabel(QStringLiteral("QRLabelMunicipio"), QStringLiteral("Municipio:"),
                             QRectF(x + 272, 22, 66, 17));
    PageHeaderBand1.addField(QStringLiteral("OficMunicipio"), QStringLiteral("Ofic.Municipio"),
                             QRectF(x + 340, 22, 170, 17));
    PageHeaderBand1.addLabel(QStringLiteral("QRLabelOficina"), QStringLiteral("Oficina:"), QRectF(x + 516, 22, 52, 17));
    PageHeaderBand1.addField(QStringLiteral("OficIdOficina"), QStringLiteral("Ofic.IdOficina"),
                             QRectF(x + 570, 22, 100, 17));

    TitleBand1.setHeight(30);
    TitleBand1.setFrame(false, true);
    Titulo = TitleBand1.addLabel(QStringLiteral("Titulo"), QStringLiteral("Titulo"), QRectF(0, 6, kWidth, 20));
    Titulo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont titleFont(QStringLiteral("Arial"), 11);
    titleFont.setBold(true);
    Titulo->setFont(titleFont);
    Titulo->setShrinkToFit(true);

    ColumnHeaderBand1.setHeight(22);
    ColumnHeaderBand1.setFrame(false, true);
    DetailBand1.setHeight(18);

    SummaryBand1.setHeight(20);
    qrlcp = addEndMark(SummaryBand1);
    setEndMark(qrlcp);
}

void TfrmQR::setLandscape()
{
    QRep.page().orientation = QPageLayout::Landscape;
    // The shift is added each time, so calling this twice moves the month and widens the company
    // and title twice. Tables built afterwards take the landscape width from the page.
    const double shift = kLandscapeWidth - kWidth;
    QRectF m = mesAnoTrabajo_->geometry();
    mesAnoTrabajo_->setGeometry(m.translated(shift, 0));
    QRectF e = empresa_->geometry();
    e.setWidth(e.width() + shift);
    empresa_->setGeometry(e);
    QRectF t = Titulo->geometry();
    t.setWidth(t.width() + shift);
    Titulo->setGeometry(t);
}

double TfrmQR::headerLine()
{
    // Returns the old height as the new line's top and grows the band by 20. The first call on the
    // 44-unit header returns 44 and leaves the band at 64.
    const double top = PageHeaderBand1.height();
    PageHeaderBand1.setHeight(top + 20);
    return top;
}

rpt::TextItem *TfrmQR::titleMesAno()
{
    // With the title band at 30, the label sits at y 26–43 and the band becomes 50. The 4-unit
    // lift tucks it closer under the title.
    const double top = TitleBand1.height();
    TitleBand1.setHeight(top + 20);
    rpt::TextItem *m = TitleBand1.addLabel(QStringLiteral("MesAno"), QStringLiteral("MesAno"), QRectF(0, top - 4, kWidth, 17));
    m->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return m;
}

} // namespace reports
