/*
 * Builds and runs the editor of the office record. The constructor binds every field to Ofic
 * through DataSource1, lays out four group boxes and hides the month controls until the first
 * showing decides. Abrir reopens Ofic and puts it in append or edit state before exec, so the base
 * editor's accept and cancel act on a pending row. On each showing MuestraMesInicial reads the
 * work month, shows the month controls only when firstMonthEditable allows, and reopens the month
 * datasets. modoMes_ and idEditado_ tell the accept button whether to edit the month, insert one
 * or leave it alone; the show and the initialisation button set them.
 */
#include "billing/contracts/tfrmedofic.h"

#include "billing/month/firstmonthcontrols.h"
#include "billing/month/monthdata.h"
#include "billing/month/monthinit.h"
#include "billing/month/processui.h"
#include "billing/rules/money.h"
#include "data/datos.h"
#include "forms/labels.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"
#include "platform/sys/help.h"
#include "platform/sys/helpcontexts.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace billing {

namespace {

using forms::label;
using forms::labeled;

// Money fields show and edit with two decimals whatever the locale.
QString dosDecimales(const db::Field &f, bool)
{
    // A null field shows as empty text, not as a zero amount. The bool argument is not used.
    return f.isNull() ? QString() : formatMoney(f.asFloat());
}

} // namespace

TfrmEdOfic::TfrmEdOfic(TfrmDatos &datos, ProcessUi &ui, QWidget *parent)
    : forms::TfrmBaseEdita(parent), datos_(datos), ui_(ui)
{
    setObjectName(QStringLiteral("frmEdOfic"));
    setWindowTitle(QStringLiteral("Datos Generales de la Oficina"));
    sys::Help::setContext(this, sys::ayuda::Oficina);
    DataSource1->setDataset(datos_.Ofic);
    // The text getter goes on the dataset's definition of each field rather than on one edit, so
    // any control bound to these four fields shows two decimals.
    for (const char *f : {"TarifaAcu", "TarifaAlc", "NormaConsumo", "TarifaXNorma"})
        datos_.Ofic->define(QLatin1String(f)).setGetText(dosDecimales);

    auto *root = new QGridLayout(FirstControl);
    root->addWidget(buildOfficeBox(), 0, 0, 1, 2);
    root->addWidget(buildBelongsBox(), 1, 0, 1, 2);
    root->addWidget(buildTariffBox(), 2, 0);
    root->addWidget(buildBrokenMeterBox(), 2, 1);
    setTabOrders();

    // The month names are loaded once per editor. show(false) keeps them hidden until FormShow
    // checks whether the first month can still be edited.
    controlesMes().fillMonths(*datos_.Conec);
    controlesMes().show(false);
    wireSignals();
}

db::DBEdit *TfrmEdOfic::campo(const char *field, QWidget *parent, int width)
{
    auto *e = new db::DBEdit(DataSource1, QLatin1String(field), parent);
    // A width of 0 leaves the edit's size to the layout. Any other value fixes it in pixels.
    if (width)
        e->setFixedWidth(width);
    return e;
}

// "Oficina": code, work month and its initialisation.
QGroupBox *TfrmEdOfic::buildOfficeBox()
{
    auto *gOfic = new QGroupBox(QStringLiteral("Oficina"), FirstControl);
    auto *go = new QGridLayout(gOfic);
    edIdOficina = campo("IdOficina", gOfic, 60);
    labeled(go, QStringLiteral("C&ódigo de Oficina"), edIdOficina, 0, 0, Qt::AlignLeft);
    // The work month is read from DSMaxIdMesAno, not from Ofic, so this label changes only when
    // reabreMeses reopens that dataset.
    lblMesAno = new db::DBLabel(datos_.DSMaxIdMesAno, QStringLiteral("MesAno"), gOfic);
    QFont bold = lblMesAno->font();
    bold.setBold(true);
    lblMesAno->setFont(bold);
    lblMesAno->setMinimumWidth(120);
    go->addWidget(label(QStringLiteral("Mes y Año de Trabajo"), gOfic), 1, 0);
    go->addWidget(lblMesAno, 1, 1);
    dbCodigo = new QLineEdit(gOfic);
    dbCodigo->setFixedWidth(60);
    // Disabled until FirstMonthControls::show(true) enables it for an editable or new month.
    dbCodigo->setEnabled(false);
    labeled(go, QStringLiteral("Código"), dbCodigo, 2, 0, Qt::AlignLeft);
    dbLkCbMes = new QComboBox(gOfic);
    // The month and year labels are kept as members so controlesMes can hide them together with
    // their inputs.
    lblMes = labeled(go, QStringLiteral("Mes"), dbLkCbMes, 3);
    dbEAno = new QLineEdit(gOfic);
    dbEAno->setMaxLength(4);
    dbEAno->setFixedWidth(60);
    lblAno = labeled(go, QStringLiteral("Ano"), dbEAno, 4, 0, Qt::AlignLeft);
    BitBtn3 = new QPushButton(QStringLiteral("Inicializar Mes"), gOfic);
    BitBtn3->setAutoDefault(false);
    // The button spans rows 0 and 1 of a third column, beside the code and the work month.
    go->addWidget(BitBtn3, 0, 2, 2, 1);
    return gOfic;
}

// "Pertenece a": province, company, unit and municipality.
QGroupBox *TfrmEdOfic::buildBelongsBox()
{
    auto *gPert = new QGroupBox(QStringLiteral("Pertenece a: "), FirstControl);
    auto *gp = new QGridLayout(gPert);
    gp->addWidget(label(QStringLiteral("Código"), gPert), 0, 1);
    gp->addWidget(label(QStringLiteral("Nombre"), gPert), 0, 2);
    struct Par {
        const char *titulo, *id, *nombre;
        db::DBEdit **eId, **eNombre;
    };
    // Each entry gives the caption, the id and name fields, and the two members that receive the
    // edits. The loop below fills eight members, four rows of code and name.
    const Par pares[] = {{"&Provincia", "IdProvincia", "Provincia", &edIdProvincia, &edProvincia},
                         {"&Empresa", "idEmpresa", "Empresa", &edIdEmpresa, &edEmpresa},
                         {"&UEB", "IdUEB", "UEB", &edIdUEB, &edUEB},
                         {"&Municipio", "IdMunicipio", "Municipio", &edIdMunicipio, &edMunicipio}};
    int row = 1;
    for (const Par &p : pares) {
        *p.eId = campo(p.id, gPert, 60);
        *p.eNombre = campo(p.nombre, gPert, 0);
        (*p.eNombre)->setUpperCase(true);
        (*p.eNombre)->setMinimumWidth(320);
        labeled(gp, QString::fromUtf8(p.titulo), *p.eId, row);
        // The name goes in column 2, after labeled has placed the caption and the id. row++ then
        // moves the next pair one row down.
        gp->addWidget(*p.eNombre, row++, 2);
    }
    return gPert;
}

// "Tarifas": fixed and metered.
QGroupBox *TfrmEdOfic::buildTariffBox()
{
    auto *gTar = new QGroupBox(QStringLiteral("Tarifas "), FirstControl);
    auto *gt = new QGridLayout(gTar);
    edTarifaAcu = campo("TarifaAcu", gTar, 70);
    edTarifaAlc = campo("TarifaAlc", gTar, 70);
    edNormaConsumo = campo("NormaConsumo", gTar, 70);
    edTarifaXNorma = campo("TarifaXNorma", gTar, 70);
    gt->addWidget(label(QStringLiteral("Tarifas Fijas"), gTar), 0, 0, 1, 2);
    labeled(gt, QStringLiteral("Acue&ducto"), edTarifaAcu, 1);
    labeled(gt, QStringLiteral("Alcan&tarillado"), edTarifaAlc, 2);
    gt->addWidget(label(QStringLiteral("Acueducto Metrado"), gTar), 0, 2, 1, 2);
    labeled(gt, QStringLiteral("&Norma de Consumo"), edNormaConsumo, 1, 2);
    labeled(gt, QStringLiteral("&Tarifa/m"), edTarifaXNorma, 2, 2);
    return gTar;
}

// "Metro Roto": months for the average and for a broken meter.
QGroupBox *TfrmEdOfic::buildBrokenMeterBox()
{
    auto *gRoto = new QGroupBox(QStringLiteral("Metro Roto"), FirstControl);
    auto *gr = new QGridLayout(gRoto);
    edMesesCalcPromedioConsumo = campo("MesesCalcPromedioConsumo", gRoto, 50);
    edMesesMetroRoto = campo("MesesMetroRoto", gRoto, 50);
    labeled(gr, QStringLiteral("Cantidad de meses a tener en cuenta\nen el cálculo del Consumo Promedio:"),
            edMesesCalcPromedioConsumo, 0);
    labeled(gr, QStringLiteral("Cantidad de meses que se permite un Metro Roto"), edMesesMetroRoto, 1);
    return gRoto;
}

// Reading order, then the base's buttons.
void TfrmEdOfic::setTabOrders()
{
    QWidget *order[] = {edIdOficina, dbCodigo, dbLkCbMes, dbEAno, BitBtn3, edIdProvincia, edProvincia,
                        edIdEmpresa, edEmpresa, edIdUEB, edUEB, edIdMunicipio, edMunicipio, edTarifaAcu,
                        edTarifaAlc, edNormaConsumo, edTarifaXNorma, edMesesCalcPromedioConsumo,
                        edMesesMetroRoto, BitBtn1, BitBtn2};
    // Each widget passes focus to the next: 21 widgets are chained by 20 calls, starting at index
    // 1.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The base's buttons take this editor's handlers.
void TfrmEdOfic::wireSignals()
{
    // Removes whatever this object already had connected to the two base buttons' clicked signals,
    // so each click reaches only the handlers connected below.
    disconnect(BitBtn1, &QPushButton::clicked, this, nullptr);
    disconnect(BitBtn2, &QPushButton::clicked, this, nullptr);
    db::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    db::connectGuarded(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    db::connectGuarded(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
}

void TfrmEdOfic::Abrir(TfrmDatos &datos, ProcessUi &ui, QWidget *parent)
{
    db::Dataset *ofic = datos.Ofic;
    // Closing and reopening rereads the office row before the editor is built.
    ofic->close();
    ofic->open();
    TfrmEdOfic editor(datos, ui, parent);
    // An empty table gets a new row to fill. Otherwise the existing row is put in edit state, so
    // the editor always opens on a pending record.
    if (ofic->isEmpty())
        ofic->append();
    else
        ofic->edit();
    // exec blocks until the dialog closes. The editor is a local object and is destroyed when
    // Abrir returns.
    editor.exec();
}

FirstMonthControls TfrmEdOfic::controlesMes() const
{
    // Assembled on each call from the member widgets, in the order code, month label, month list,
    // year label, year.
    return {dbCodigo, lblMes, dbLkCbMes, lblAno, dbEAno};
}

void TfrmEdOfic::cargaMesTrabajo()
{
    const WorkMonth m = readWorkMonth(*datos_.Conec);
    idEditado_ = m.id;
    // An id of 0 or less means there is no work month: the controls are emptied, and idEditado_
    // keeps that id.
    if (m.id <= 0) {
        controlesMes().clear();
        return;
    }
    controlesMes().load(m);
}

void TfrmEdOfic::reabreMeses()
{
    for (db::Dataset *ds : {datos_.MaxIdMesAno, datos_.MesAno}) {
        ds->close();
        ds->open();
    }
    // Leaves MesAno on its last row.
    datos_.MesAno->last();
}

void TfrmEdOfic::FormShow()
{
    forms::TfrmBaseEdita::FormShow();
    // The base's show steps run first, then the month display.
    db::guard([this] { MuestraMesInicial(); });
}

void TfrmEdOfic::MuestraMesInicial()
{
    cargaMesTrabajo();
    const bool editable = firstMonthEditable(*datos_.Conec);
    // An editable month enters Editar mode, so BitBtn1 saves it over idEditado_. Ninguno makes
    // BitBtn1 skip the month save.
    modoMes_ = editable ? ModoMes::Editar : ModoMes::Ninguno;
    controlesMes().show(editable);
    reabreMeses();
}

void TfrmEdOfic::BitBtn1Click()
{
    // The month is saved before the office row. If the check or the save refuses, the office edits
    // stay pending and the dialog stays open.
    if (modoMes_ != ModoMes::Ninguno) {
        if (!controlesMes().save(*datos_.Conec, ui_, modoMes_ == ModoMes::Editar, idEditado_))
            return;
        modoMes_ = ModoMes::Ninguno;
        // Reopening after the save refreshes lblMesAno with the month just written.
        reabreMeses();
    }
    forms::TfrmBaseEdita::BitBtn1Click();
    // After the base's accept, the dialog closes through reject.
    reject();
}

void TfrmEdOfic::BitBtn2Click()
{
    forms::TfrmBaseEdita::BitBtn2Click();
    // Cancelling also leaves month mode, so a later accept does not save the month controls.
    modoMes_ = ModoMes::Ninguno;
}

void TfrmEdOfic::BitBtn3Click()
{
    switch (MonthInit::run(*datos_.Conec, ui_, MonthInit::Origin::OfficeRecord)) {
    case MonthInit::Result::FirstMonth:
        // FirstMonth means no month exists yet. The controls are cleared and shown for entry, and
        // Insertar makes BitBtn1 save with editing false.
        modoMes_ = ModoMes::Insertar;
        idEditado_ = 0;
        controlesMes().startEntry();
        break;
    case MonthInit::Result::Done:
    case MonthInit::Result::Failed:
        // The initialisation wrote through its own statements; the office edits stay pending.
        MuestraMesInicial();
        break;
    // Any other result leaves the mode and the controls as they were.
    default:
        break;
    }
}

} // namespace billing
