/*
 * Edits routes through the data module's Ruta dataset. The combo box lists the route numbers;
 * choosing one first saves any pending flag edit with catalogos::guardaRuta, then moves Ruta to
 * that route. The three check boxes mirror the current row's flags and write into it when clicked.
 * Contratos reopens the contract and meter datasets and shows the contracts with an editor built
 * by the factory the caller supplies. The last button runs a query for the chosen route's meters
 * without a reading and shows the rows in a report.
 */
#include "forms/catalogs/tfrmrutacont.h"

#include "data/datos.h"
#include "forms/catalogs/catalogos.h"
#include "forms/messages.h"
#include "forms/reportedinamico.h"
#include "forms/tfrmbasemostrar.h"
#include "platform/db/errors.h"
#include "platform/sys/helpcontexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace forms {

TfrmRutaCont::TfrmRutaCont(QWidget *parent, TfrmDatos *datos)
    : TfrmBaseEdita(parent), datos_(datos ? datos : frmDatos)
{
    setObjectName(QStringLiteral("frmRutaCont"));
    setWindowTitle(QStringLiteral("Rutas-Contratos"));
    DataSource1->setDataset(datos_->Ruta);

    auto *g = new QGridLayout(FirstControl);
    auto *lbl = new QLabel(QStringLiteral("&Ruta"), FirstControl);
    // A list only: a typed text could name no route.
    CB2 = new QComboBox(FirstControl);
    CB2->setObjectName(QStringLiteral("CB2"));
    CB2->setEditable(false);
    CB2->setMinimumWidth(90);
    lbl->setBuddy(CB2);
    BitBtn3 = new QPushButton(QStringLiteral("C&ontratos"), FirstControl);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    // Stays disabled until setEditorContratos supplies a factory.
    BitBtn3->setEnabled(false);
    Procesada = new QCheckBox(QStringLiteral("Procesada"), FirstControl);
    Procesada->setObjectName(QStringLiteral("Procesada"));
    AcuParalizado = new QCheckBox(QStringLiteral("Acueducto Paralizado"), FirstControl);
    AcuParalizado->setObjectName(QStringLiteral("AcuParalizado"));
    AlcParalizado = new QCheckBox(QStringLiteral("Alcantarillado Paralizado"), FirstControl);
    AlcParalizado->setObjectName(QStringLiteral("AlcParalizado"));
    g->addWidget(lbl, 0, 0);
    g->addWidget(CB2, 0, 1);
    g->addWidget(BitBtn3, 0, 2);
    g->addWidget(Procesada, 1, 0, 1, 3);
    g->addWidget(AcuParalizado, 2, 0, 1, 3);
    g->addWidget(AlcParalizado, 3, 0, 1, 3);

    BitBtn4 = new QPushButton(QStringLiteral("&Ver metros sin lectura"), Panel1);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setAutoDefault(false);
    // Inserted at index 0, ahead of everything already in the panel's bar.
    if (auto *bar = qobject_cast<QHBoxLayout *>(Panel1->layout()))
        bar->insertWidget(0, BitBtn4);

    ADOQuery1 = new db::Dataset(datos_->Conec, QString(), this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    // It only feeds the report of meters without a reading, so it is opened read-only.
    ADOQuery1->setReadOnly(true);

    // "&Aceptar" saves the route with its contracts' services.
    disconnect(BitBtn1, &QPushButton::clicked, nullptr, nullptr);
    // The base's click connections were removed just above, so this handler is the only reaction
    // to Aceptar.
    db::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    db::connectGuarded(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    db::connectGuarded(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    // activated is emitted only on a user choice, not on setCurrentIndex, so restoring the index
    // after a failed save does not re-enter CB2Change.
    db::connectGuarded(CB2, &QComboBox::activated, this, [this](int i) { CB2Change(i); });
    // Only the user's clicks write; boxes set from the data do not.
    db::connectGuarded(Procesada, &QCheckBox::clicked, this,
                       [this](bool on) { marca(QStringLiteral("procesado"), on); });
    db::connectGuarded(AcuParalizado, &QCheckBox::clicked, this,
                       [this](bool on) { marca(QStringLiteral("paralizada"), on); });
    db::connectGuarded(AlcParalizado, &QCheckBox::clicked, this,
                       [this](bool on) { marca(QStringLiteral("paralizadoalc"), on); });
}

TfrmRutaCont::~TfrmRutaCont() = default;

void TfrmRutaCont::setEditorContratos(FabricaEditor fabrica)
{
    // An empty function disables Contratos; BitBtn3Click also checks it before calling it.
    fabrica_ = std::move(fabrica);
    BitBtn3->setEnabled(bool(fabrica_));
}

void TfrmRutaCont::FormShow()
{
    TfrmBaseEdita::FormShow();
    db::guard([this] {
        db::Dataset *ruta = datos_->Ruta;
        // Opened only when closed, so an already open Ruta keeps its current state.
        if (!ruta->isOpen())
            ruta->open();
        // Emptied on every show before the list is rebuilt from the open Ruta.
        CB2->clear();
        datos_->LlenaCombo(CB2, ruta, QStringLiteral("IdRuta"), QStringLiteral("IdRuta"), true);
        // Moves to the first row so that the flags shown belong to a known route.
        ruta->first();
        MuestraEstadoRuta();
    });
}

void TfrmRutaCont::MuestraEstadoRuta()
{
    db::Dataset *ruta = datos_->Ruta;
    auto estado = [&](const char *campo) {
        // A closed or empty dataset, or a missing column, reads as unchecked instead of failing.
        db::Field *f = ruta->isOpen() && !ruta->isEmpty() ? ruta->findField(QLatin1String(campo)) : nullptr;
        return f && catalogos::banderaActiva(f->asString());
    };
    for (auto [caja, campo] : {std::pair{Procesada, "procesado"}, std::pair{AcuParalizado, "paralizada"},
                               std::pair{AlcParalizado, "paralizadoalc"}}) {
        // setChecked emits toggled, not clicked. The blocker stops any toggled listener from
        // treating a refresh from data as a user change.
        const QSignalBlocker b(caja);
        caja->setChecked(estado(campo));
    }
}

void TfrmRutaCont::marca(const QString &campo, bool activa)
{
    db::Dataset *ruta = datos_->Ruta;
    // With no row to write to, the boxes are redrawn from the data. Each one reads as unchecked
    // there, which undoes the click on screen.
    if (!ruta->isOpen() || ruta->isEmpty()) {
        MuestraEstadoRuta();
        return;
    }
    // The first click puts the row into edit mode and it stays there. Several clicks therefore
    // build one pending change for guardaRuta to save.
    if (!ruta->isEditing())
        ruta->edit();
    // textoBandera turns the checked state into the stored flag text that banderaActiva reads
    // back.
    ruta->setValue(campo, catalogos::textoBandera(activa));
}

void TfrmRutaCont::CB2Change(int index)
{
    // A negative index names no entry.
    if (index < 0)
        return;
    db::Dataset *ruta = datos_->Ruta;
    if (ruta->isEditing()) {
        // Pending flags must be saved before locate moves the dataset away from their row.
        try {
            catalogos::guardaRuta(*ruta);
        } catch (...) {
            // Stay on the route whose changes could not be saved.
            const int actual = ruta->fieldByName(QStringLiteral("IdRuta")).asInteger();
            // The list is pointed back at the route still being edited, then the error is
            // rethrown. For example, if saving route 5 fails while route 7 is picked, the combo
            // box shows 5 again and the edits stay on that row.
            const QSignalBlocker b(CB2);
            for (int i = 0; i < CB2->count(); ++i)
                if (IdDeCombo(CB2, i) == actual)
                    CB2->setCurrentIndex(i);
            throw;
        }
    }
    // The route number is read from the chosen entry, Ruta is moved to it, and the boxes are
    // redrawn from the new row.
    ruta->locate(QStringLiteral("IdRuta"), IdDeCombo(CB2, index));
    MuestraEstadoRuta();
}

void TfrmRutaCont::BitBtn1Click()
{
    db::Dataset *ruta = datos_->Ruta;
    if (ruta->isEditing())
        catalogos::guardaRuta(*ruta);   // a failure keeps the window open with the changes
    // The dialog result is not what commits the changes; any pending edit was saved above.
    reject();
}

void TfrmRutaCont::BitBtn3Click()
{
    if (!fabrica_)
        return;
    db::Dataset *cont = datos_->Cont, *metro = datos_->Metro;
    // Cont and Metro are closed and reopened so the list reads current data, then closed again
    // once the list window is gone.
    cont->close();
    metro->close();
    cont->open();
    metro->open();
    TfrmBaseMostrar browse(this);
    // browse is a stack object, so it and any child the factory creates with it as parent are
    // destroyed when this method returns.
    QDialog *editor = fabrica_(&browse);
    TfrmBaseMostrar::Mostrar(&browse, editor, cont, QStringLiteral("Contratos"), nullptr, sys::ayuda::Usuarios);
    metro->close();
    cont->close();
}

void TfrmRutaCont::BitBtn4Click()
{
    // The route is taken from the combo box, not from Ruta's current row.
    const int idRuta = IdDeCombo(CB2, CB2->currentIndex());
    ADOQuery1->close();
    ADOQuery1->setSql(catalogos::sentenciaMetrosSinLectura());
    ADOQuery1->setParam(QStringLiteral("idRuta"), idRuta);
    ADOQuery1->open();
    // An empty result shows a message instead of an empty report.
    if (ADOQuery1->isEmpty()) {
        forms::inform(catalogos::mensajeSinMetrosPorLeer(idRuta), this);
        return;
    }
    TfrmReporteDinamico rep(this);
    rep.MuestraDataSet(ADOQuery1, QStringLiteral("Metros No Rotos sin Lectura Actual."), 10, true);
}

} // namespace forms
