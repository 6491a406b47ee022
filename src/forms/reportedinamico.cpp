/*
 * Builds and previews a list report from a dataset or a grid. The constructor sets up the fixed
 * bands: the page header with date and page number, the title, and the heights of the other bands.
 * MuestraDataSet or MuestraGrid then opens the dataset through preparaDataset. For each column it
 * adds a header label, a detail field and, for tagged numeric fields, a summary total. finaliza
 * then shrinks the columns to the printable width, places the title and page number, and runs the
 * preview. Items are named Cab_, Dat_ and Total_ plus the field name so that ajustaAlAncho can
 * find them again.
 */
#include "forms/reportedinamico.h"

#include "forms/formrules.h"

#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"
#include "platform/report/datasetsource.h"

#include <QHeaderView>

#include <algorithm>
#include <QWidget>

using rpt::BandType;

namespace {
const QString kBookman = QStringLiteral("Bookman Old Style");
const QString kArial = QStringLiteral("Arial");

// Keeps only the horizontal bits of an alignment; one with none, such as AlignVCenter alone, reads
// as left.
Qt::Alignment horizontal(Qt::Alignment a)
{
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    return h ? h : Qt::AlignLeft;
}
} // namespace

TfrmReporteDinamico::TfrmReporteDinamico(QObject *parent) : QObject(parent)
{
    rep_.setFont(QFont(kArial, 10));
    rep_.page().size = QPageSize(QPageSize::Letter);
    rep_.page().orientation = QPageLayout::Portrait;
    rep_.page().marginsMm = QMarginsF(12.7, 12.7, 12.7, 12.7);
    rep_.setPrintFirstPageHeader(true);
    rep_.setPrintLastPageFooter(true);
    rep_.setPrintIfEmpty(true);

    rpt::Band &ph = rep_.band(BandType::PageHeader);
    ph.setHeight(30);
    const QFont f12(kArial, 12);
    ph.addSystemData(QStringLiteral("Fecha"), rpt::TextItem::System::Date, QRectF(0, 0, 200, 22))->setFont(f12);
    // Kept so that finaliza can move it to the right edge once the printable width is known.
    pagina_ = ph.addSystemData(QStringLiteral("Pagina"), rpt::TextItem::System::PageNumber, QRectF(0, 0, 200, 22),
                               QStringLiteral("Página # "));
    pagina_->setFont(f12);
    pagina_->setAlignment(Qt::AlignRight | Qt::AlignTop);

    rpt::Band &tb = rep_.band(BandType::Title);
    tb.setHeight(32);
    tb.setFrame(true, true);
    QFont ft(kBookman, 16);
    ft.setBold(true);
    Titulo_ = tb.addLabel(QStringLiteral("Titulo"), QString(), QRectF(0, 2, 200, 28));
    Titulo_->setFont(ft);
    Titulo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    rep_.band(BandType::ColumnHeader).setHeight(27);
    rep_.band(BandType::Detail).setHeight(19);
    rep_.band(BandType::Summary).setHeight(20);
    rep_.band(BandType::PageFooter).setHeight(40);
}

TfrmReporteDinamico::~TfrmReporteDinamico() = default;

TfrmReporteDinamico::Datos TfrmReporteDinamico::preparaDataset(db::Dataset *ds)
{
    // A null dataset stops the report here; MuestraGrid also passes null for a grid without a data
    // source.
    if (!ds)
        throw db::Error(QStringLiteral("No hay datos que mostrar."));
    // Totals name the dataset.
    if (ds->objectName().isEmpty())
        ds->setObjectName(QStringLiteral("DSName"));
    ds->open();
    // The source is held in src_, so a later call replaces the one before.
    src_ = std::make_unique<rpt::DatasetSource>(*ds, ds->objectName());
    rep_.setMainSource(ds->objectName(), src_.get());
    columnas_.clear();
    return {ds, ds->objectName()};
}

void TfrmReporteDinamico::agregaTotal(const Datos &d, const QString &campo, bool flotante, double x, double ancho,
                                      const QFont &base, Qt::Alignment al)
{
    QFont f = base;
    f.setFamily(kBookman);
    f.setBold(true);
    // A total uses the column's font two points smaller, in bold Bookman; its expression reads,
    // for example, sum(DSName.Importe).
    f.setPointSizeF(base.pointSizeF() - 2);
    rpt::TextItem *t = rep_.band(BandType::Summary)
                           .addExpression(QStringLiteral("Total_") + campo,
                                          QStringLiteral("sum(") + d.nombre + QLatin1Char('.') + campo +
                                              QLatin1Char(')'),
                                          QRectF(x, 0, ancho, 20), flotante ? QStringLiteral("0.00")
                                                                             : QStringLiteral("0"));
    t->setFont(f);
    t->setAlignment(al | Qt::AlignTop);
}

void TfrmReporteDinamico::MuestraDataSet(db::Dataset *DataSet, const QString &Titulo, int Espacio, bool AlinearIzq)
{
    const Datos d = preparaDataset(DataSet);
    QFont cabecera(kArial, 11);
    cabecera.setBold(true);
    cabecera.setFamily(kBookman);
    QFont valor = rep_.font();
    valor.setFamily(kBookman);
    double x = 0;
    // Each visible field gets a column, and x advances by its width plus Espacio. Example: widths
    // 80 and 72 with Espacio 5 put the columns at 0 and 85.
    for (db::Field *f : d.ds->fields()) {
        if (!f->isVisible())
            continue;
        const double ancho = forms::anchoColumna(f->displayWidth(), f->name());
        const Qt::Alignment al = AlinearIzq ? Qt::AlignLeft : horizontal(f->alignment());
        rpt::TextItem *h = rep_.band(BandType::ColumnHeader)
                               .addLabel(QStringLiteral("Cab_") + f->name(), f->displayLabel(), QRectF(x, 0, ancho, 27));
        h->setFont(cabecera);
        h->setAlignment(al | Qt::AlignTop);
        rpt::TextItem *v = rep_.band(BandType::Detail)
                               .addField(QStringLiteral("Dat_") + f->name(), d.nombre + QLatin1Char('.') + f->name(),
                                         QRectF(x, 0, ancho, 19), f->isFloat() ? QStringLiteral("0.00") : QString());
        v->setFont(valor);
        v->setAlignment(al | Qt::AlignTop);
        // Only fields that have tag 1 and are numeric get a total; a tagged text field gets none.
        const bool total = f->tag() == 1 && f->isNumeric();
        if (total) {
            agregaTotal(d, f->name(), f->isFloat(), x, ancho, valor, al);
            rep_.band(BandType::Summary).setFrame(true, true);
        }
        columnas_.push_back({f->name(), f->displayLabel(), x, ancho, total});
        x += ancho + Espacio;
    }
    finaliza(Titulo);
}

void TfrmReporteDinamico::MuestraGrid(db::DBGrid *Grid, const QString &Titulo, int Espacio, bool AlinearIzq,
                                      bool Horizontal, bool Multilinea)
{
    db::Dataset *ds = Grid && Grid->dataSource() ? Grid->dataSource()->dataset() : nullptr;
    const Datos d = preparaDataset(ds);
    if (Horizontal)
        rep_.page().orientation = QPageLayout::Landscape;
    // -1 marks that no position will be restored afterwards, which is the case while the dataset
    // is being edited.
    const db::Dataset::Bookmark marca = ds->isEditing() ? -1 : ds->bookmark();

    QHeaderView *h = Grid->horizontalHeader();
    QAbstractItemModel *m = Grid->model();
    double x = 0;
    // Walks the sections in on-screen order, so columns the user moved appear in the report where
    // they show. Hidden columns and columns without a field are left out.
    for (int v = 0; v < h->count(); ++v) {
        const int col = h->logicalIndex(v);
        db::Field *f = Grid->columnField(col);
        if (!f || h->isSectionHidden(col))
            continue;
        const double ancho = Grid->columnWidth(col);
        const QVariant ta = m->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole);
        // The title alignment comes from the model's header data; it is left when the model gives
        // none or AlinearIzq is set.
        const Qt::Alignment alTitulo = AlinearIzq || !ta.isValid() ? Qt::AlignLeft
                                                                   : horizontal(Qt::Alignment(ta.toInt()));
        const Qt::Alignment alColumna = AlinearIzq ? Qt::AlignLeft : horizontal(f->alignment());
        const QString titulo = m->headerData(col, Qt::Horizontal).toString();

        QFont fh = h->font();
        fh.setFamily(kBookman);
        rpt::TextItem *lab = rep_.band(BandType::ColumnHeader)
                                 .addLabel(QStringLiteral("Cab_") + f->name(), titulo, QRectF(x, 0, ancho, 27));
        lab->setFont(fh);
        lab->setAlignment(alTitulo | Qt::AlignTop);

        QFont fv = Grid->font();
        fv.setFamily(kArial);
        rpt::TextItem *val = rep_.band(BandType::Detail)
                                 .addField(QStringLiteral("Dat_") + f->name(), d.nombre + QLatin1Char('.') + f->name(),
                                           QRectF(x, 0, ancho, 19), f->isFloat() ? QStringLiteral("0.00") : QString());
        val->setFont(fv);
        val->setAlignment(alColumna | Qt::AlignTop);
        // With Multilinea, long values wrap inside the column width.
        val->setWordWrap(Multilinea);

        const bool total = f->tag() == 1 && f->isNumeric();
        if (total)
            agregaTotal(d, f->name(), f->isFloat(), x, ancho, fv, alColumna);
        columnas_.push_back({f->name(), titulo, x, ancho, total});
        x += ancho + Espacio;
    }
    // The current record goes back to the saved bookmark both when the preview fails, before the
    // error is raised again, and when it ends. This happens only when that bookmark is still
    // valid.
    try {
        finaliza(Titulo);
    } catch (...) {
        if (marca >= 0 && ds->bookmarkValid(marca))
            ds->gotoBookmark(marca);
        throw;
    }
    if (marca >= 0 && ds->bookmarkValid(marca) && ds->bookmark() != marca)
        ds->gotoBookmark(marca);
}

// Columns wider together than the paper are narrowed in proportion, their texts with them, so that
// nothing is printed past the right margin.
void TfrmReporteDinamico::ajustaAlAncho(double disponible)
{
    double extremo = 0;
    for (const Columna &c : columnas_)
        extremo = std::max(extremo, c.x + c.ancho);
    if (extremo <= disponible)
        return;
    // Example: columns ending at 900 on a printable width of 600 give k = 2/3. A column at x 300,
    // width 150, moves to 200, width 100, and 10 pt text becomes about 6.7 pt.
    const double k = disponible / extremo;
    for (Columna &c : columnas_) {
        c.x *= k;
        c.ancho *= k;
        for (const QString &prefijo : {QStringLiteral("Cab_"), QStringLiteral("Dat_"), QStringLiteral("Total_")}) {
            rpt::TextItem *t = rep_.textItem(prefijo + c.campo);
            if (!t)
                continue;
            const QRectF r = t->geometry();
            t->setGeometry(QRectF(c.x, r.y(), c.ancho, r.height()));
            // An item without a font of its own is scaled from the report font.
            QFont f = t->font().value_or(rep_.font());
            f.setPointSizeF(f.pointSizeF() * k);
            t->setFont(f);
        }
    }
}

void TfrmReporteDinamico::finaliza(const QString &Titulo)
{
    const double ancho = rep_.page().printableWidth();
    ajustaAlAncho(ancho);
    // The page number takes the rightmost 260 units; the title spans the full width.
    pagina_->setGeometry(QRectF(ancho - 260, 0, 260, 22));
    Titulo_->setGeometry(QRectF(0, 2, ancho, 28));
    Titulo_->setText(Titulo);
    rep_.setTitle(Titulo);
    // The preview is parented to the owner only when the owner is a widget. A false result from
    // the preview becomes a db::Error carrying the report's message.
    QWidget *parent = qobject_cast<QWidget *>(this->parent());
    if (!rep_.preview(parent))
        throw db::Error(rep_.errorString());
}
