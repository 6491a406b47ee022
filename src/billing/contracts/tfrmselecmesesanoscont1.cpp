/*
 * Asks for a contract number and a month range, and launches the reading history report for them.
 * Both month lists are reloaded from historyMonths on each show that is not spontaneous. The two
 * combos get the same entries, each carrying the month id as item data. Aceptar checks both
 * selections and the contract text, then calls launch. By default launch builds a
 * TfrmRptHistoMetrado on the connection and runs it with the ReportContext captured at
 * construction.
 */
#include "billing/contracts/tfrmselecmesesanoscont1.h"

#include "billing/contracts/readinghistory.h"
#include "data/datos.h"
#include "forms/messages.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace billing {

TfrmSelecMesesAnosCont1::TfrmSelecMesesAnosCont1(db::Connection *conec, const reports::ReportContext &informes,
                                                 QWidget *parent)
    : QDialog(parent), conec_(conec)
{
    setObjectName(QStringLiteral("frmSelecMesesAnosCont1"));
    setWindowTitle(QStringLiteral("frmSelecMesesAnosCont1"));
    auto *grid = new QGridLayout(this);
    CB1 = new QComboBox(this);
    CB2 = new QComboBox(this);
    edCont = new QLineEdit(this);
    Label4 = new QLabel(this);
    Label4->setMinimumWidth(260);
    auto *l1 = new QLabel(QStringLiteral("&Desde"), this);
    auto *l2 = new QLabel(QStringLiteral("&Hasta"), this);
    auto *l3 = new QLabel(QStringLiteral("C&ontrato"), this);
    l1->setBuddy(CB1);
    l2->setBuddy(CB2);
    l3->setBuddy(edCont);
    grid->addWidget(l3, 0, 0);
    grid->addWidget(edCont, 0, 1);
    grid->addWidget(Label4, 1, 0, 1, 2);
    grid->addWidget(l1, 2, 0);
    grid->addWidget(CB1, 2, 1);
    grid->addWidget(l2, 3, 0);
    grid->addWidget(CB2, 3, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("&Aceptar"), this);
    BitBtn2 = new QPushButton(QStringLiteral("&Cerrar"), this);
    bar->addWidget(BitBtn1);
    bar->addWidget(BitBtn2);
    grid->addLayout(bar, 4, 0, 1, 2);
    setTabOrder(edCont, CB1);
    setTabOrder(CB1, CB2);
    setTabOrder(CB2, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    // informes is captured by value, so the lambda keeps its own copy of the context. Replacing
    // launch changes what Aceptar shows but keeps its checks.
    launch = [this, informes](int contrato, int ini, int fin) {
        TfrmRptHistoMetrado rpt(conec_);
        rpt.setLogo(reports::Logo::Ninguno);
        rpt.setRange(contrato, ini, fin);
        rpt.run(informes, this);
    };
    db::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSelecMesesAnosCont1::LlenaMeses()
{
    CB1->clear();
    CB2->clear();
    // With no connection both lists stay empty, and BitBtn1Click then stops at the first combo.
    if (!conec_)
        return;
    for (const auto &[idMesAno, text] : historyMonths(*conec_)) {
        const QVariant id = QVariant::fromValue(TInteger(idMesAno));
        CB1->addItem(text, id);
        CB2->addItem(text, id);
    }
    // An empty list gets index -1, which BitBtn1Click treats as no selection.
    CB1->setCurrentIndex(CB1->count() ? 0 : -1);
    CB2->setCurrentIndex(CB2->count() ? 0 : -1);
}

void TfrmSelecMesesAnosCont1::showEvent(QShowEvent *e)
{
    // A spontaneous show comes from the window system, such as restoring a minimised window. Only
    // shows caused by the program reload the lists, so the current picks survive the others.
    if (!e->spontaneous())
        db::guard([this] { LlenaMeses(); });
    QDialog::showEvent(e);
}

void TfrmSelecMesesAnosCont1::BitBtn1Click()
{
    for (QComboBox *cb : {CB1, CB2})
        if (cb->currentIndex() < 0) {
            forms::inform(QStringLiteral("Debe seleccionar correctamente la Fecha"), this);
            cb->setFocus();
            return;
        }
    bool ok = false;
    // After trimming, " 45 " gives 45. Empty or non-numeric text such as "12a" sets ok to false.
    const int contrato = edCont->text().trimmed().toInt(&ok);
    if (!ok) {
        forms::inform(QStringLiteral("Debe escribir un número de Contrato válido."), this);
        edCont->setFocus();
        return;
    }
    launch(contrato, IdDeCombo(CB1, CB1->currentIndex()), IdDeCombo(CB2, CB2->currentIndex()));
}

} // namespace billing
