/*
 * Edits one line of an advance-payment voucher, bound to the line dataset. Typing a contract looks
 * up the open contract and shows its name and address. Aceptar validates the line, ties it to the
 * current voucher and writes it through guardaEnProceso. When the voucher has left process, it
 * sets valeCerrado so the master editor can close as well.
 */
#include "collection/tfrmedpagoadelcont.h"

#include "collection/listas.h"
#include "collection/pagoadel.h"
#include "data/datos.h"
#include "forms/messages.h"
#include "platform/db/dataset.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace collection {

TfrmEdPagoAdelCont::TfrmEdPagoAdelCont(TfrmDatos &datos, QWidget *parent) : forms::TfrmBaseEdita(parent), datos_(datos)
{
    setObjectName(QStringLiteral("frmEdPagoAdelCont"));
    setWindowTitle(QStringLiteral("Pago Adelantado Contrato"));
    DataSource1->setDataset(datos.PagoAdelCont);
    auto *g = new QGridLayout(FirstControl);
    Contrato = new db::DBEdit(DataSource1, QStringLiteral("Contrato"), FirstControl);
    Contrato->setObjectName(QStringLiteral("Contrato"));
    Pagado = new db::DBEdit(DataSource1, QStringLiteral("Pagado"), FirstControl);
    Pagado->setObjectName(QStringLiteral("Pagado"));
    Nombre = new QLabel(FirstControl);
    Direccion = new QLabel(FirstControl);
    for (QLabel *l : {Nombre, Direccion}) {
        l->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
        l->setMinimumWidth(240);
    }
    auto *l1 = new QLabel(QStringLiteral("Contrato"), FirstControl);
    l1->setBuddy(Contrato);
    auto *l2 = new QLabel(QStringLiteral("Pagado"), FirstControl);
    l2->setBuddy(Pagado);
    g->addWidget(l1, 0, 0, Qt::AlignRight);
    g->addWidget(Contrato, 0, 1);
    g->addWidget(Nombre, 0, 2);
    g->addWidget(Direccion, 1, 2);
    g->addWidget(l2, 2, 0, Qt::AlignRight);
    g->addWidget(Pagado, 2, 1);

    // Every text change repeats the lookup, so the labels follow each keystroke.
    db::connectGuarded(Contrato, &QLineEdit::textChanged, this, [this] { DBEdit1Change(); });
    // The base click handler is removed so the button runs only Aceptar with its checks.
    disconnect(BitBtn1, &QPushButton::clicked, this, nullptr);
    db::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { Aceptar(); });
}

void TfrmEdPagoAdelCont::DBEdit1Change()
{
    // The labels are cleared first, so a blank contract leaves them empty instead of showing the
    // previous contract.
    Nombre->clear();
    Direccion->clear();
    const QString texto = Contrato->text().trimmed();
    if (texto.isEmpty())
        return;
    const DatosContrato c = contratoAbierto(*datos_.Conec, texto);
    Nombre->setText(c.nombre);
    Direccion->setText(c.direccion);
}

void TfrmEdPagoAdelCont::FormShow()
{
    // The flag is reset at each showing, so it reports only how the last showing ended.
    valeCerrado_ = false;
    forms::TfrmBaseEdita::FormShow();
    // Fills the labels for the contract of the record shown when the form opens.
    db::guard([this] { DBEdit1Change(); });
}

void TfrmEdPagoAdelCont::Aceptar()
{
    db::Dataset *ds = DataSource1->dataset();
    // Nothing happens unless a line is being inserted or edited.
    if (!ds || !ds->isEditing())
        return;
    bool ok = false;
    // toInt fails on empty or non-numeric text such as "12a", which is refused the same way as a
    // contract that does not exist.
    const int contrato = Contrato->text().trimmed().toInt(&ok);
    if (!ok || !collection::contratoExiste(*datos_.Conec, contrato)) {
        forms::inform(QStringLiteral("El contrato no existe."), this);
        Contrato->setFocus();
        return;
    }
    if (!db::isNumericText(Pagado->text().trimmed())) {
        forms::inform(QStringLiteral("Debe escribir un valor correcto en el campo Pagado"), this);
        Pagado->setFocus();
        return;
    }
    // A line without its voucher id takes the id of the current PagoAdel record, so it belongs to
    // that voucher.
    if (ds->value(QStringLiteral("idValePagoAdel")).isNull())
        ds->setValue(QStringLiteral("idValePagoAdel"), datos_.PagoAdel->value(QStringLiteral("idValePagoAdel")));
    // The state is read before saving, because the save changes it.
    const bool nueva = ds->state() == db::Dataset::Insert;
    if (!collection::guardaEnProceso(ds, this)) {
        // The master editor reads this flag after the line editor returns and closes the voucher
        // too.
        valeCerrado_ = true;
        reject();
        return;
    }
    // As the base editor: after a new line the next one starts.
    if (nueva) {
        ds->append();
        EnfocaPrimerControl();
    } else {
        reject();
    }
}

} // namespace collection
