/*
 * A modal dialog that asks for the first and last folio of the receipts to number. Aceptar passes
 * both texts to FolioProcess::run and records whether the office had already been folio'd.
 * execAction creates the dialog inside a callback handed to FolioProcess::execute, and the
 * callback returns false when that was found.
 */
#include "billing/month/tfrmprevfoliar.h"

#include "billing/month/folioprocess.h"
#include "platform/db/errors.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace billing {

TfrmPrevFoliar::TfrmPrevFoliar(db::Connection &conn, ProcessUi &ui, QWidget *parent)
    : QDialog(parent), conn_(conn), ui_(ui)
{
    setWindowTitle(QStringLiteral("Foliar Recibos de Cobro"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    const auto folioEdit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // Qt's mask ">AA999999" upper-cases the input and requires two letters followed by six
        // digits, for example "AB001234". The 8-character limit matches that length.
        e->setInputMask(QStringLiteral(">AA999999;_"));
        e->setMaxLength(8);
        return e;
    };
    FolioINI = folioEdit("FolioINI");
    FolioFIN = folioEdit("FolioFIN");
    auto *form = new QFormLayout;
    auto *lIni = new QLabel(QStringLiteral("Folio &Inicial"), this);
    lIni->setBuddy(FolioINI);
    auto *lFin = new QLabel(QStringLiteral("Folio &Final"), this);
    lFin->setBuddy(FolioFIN);
    form->addRow(lIni, FolioINI);
    form->addRow(lFin, FolioFIN);

    BitBtn1 = new QPushButton(QStringLiteral("&Aceptar"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Cerrar"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    db::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPrevFoliar::BitBtn1Click()
{
    const auto result = FolioProcess::run(conn_, ui_, FolioINI->text(), FolioFIN->text());
    // The flag is overwritten on every click, so only the last numbering decides it. accept()
    // closes the dialog whatever run returned.
    foundFolioed_ = result == FolioProcess::Result::AlreadyFolioed;
    accept();
}

void TfrmPrevFoliar::execAction(db::Connection &conn, ProcessUi &ui, QWidget *parent)
{
    // The dialog lives only inside the callback, and it captures conn, ui and parent by reference.
    // The callback returns true unless the last numbering found the office already folio'd.
    FolioProcess::execute(conn, ui, [&] {
        TfrmPrevFoliar dialog(conn, ui, parent);
        dialog.exec();
        return !dialog.foundFolioed();
    });
}

} // namespace billing
