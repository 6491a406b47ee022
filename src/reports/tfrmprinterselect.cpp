/*
 * Lets the user pick a printer from the system's printer names, starting from a remembered index.
 * The list is refilled from the system on every show. The starting entry is selected only while it
 * still falls inside the list. The result is read back through chosenIndex.
 */
#include "reports/tfrmprinterselect.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

TfrmPrinterSelect::TfrmPrinterSelect(int current, QWidget *parent) : QDialog(parent), current_(current)
{
    setWindowTitle(QStringLiteral("Seleccione el Impresor"));
    auto *label = new QLabel(QStringLiteral("Impresor"), this);
    cbPrinters = new QComboBox(this);
    cbPrinters->setMinimumWidth(280);
    label->setBuddy(cbPrinters);
    btnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnPorDefecto = new QPushButton(QStringLiteral("&Por Defecto"), this);
    btnAceptar->setDefault(true);
    connect(btnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPorDefecto, &QPushButton::clicked, this, &TfrmPrinterSelect::selectDefault);

    auto *v = new QVBoxLayout(this);
    v->addWidget(label);
    v->addWidget(cbPrinters);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAceptar);
    buttons->addWidget(btnCancelar);
    buttons->addWidget(btnPorDefecto);
    v->addLayout(buttons);
}

int TfrmPrinterSelect::chosenIndex() const
{
    return cbPrinters->currentIndex();
}

void TfrmPrinterSelect::showEvent(QShowEvent *e)
{
    // The list is filled here rather than in the constructor, so it matches the printers present
    // each time the dialog appears.
    fill();
    QDialog::showEvent(e);
}

void TfrmPrinterSelect::fill()
{
    cbPrinters->clear();
    cbPrinters->addItems(QPrinterInfo::availablePrinterNames());
    // An index outside the list, for example 3 when only two printers exist, leaves nothing
    // selected rather than some other printer; -1 ends up the same way.
    cbPrinters->setCurrentIndex(current_ >= 0 && current_ < cbPrinters->count() ? current_ : -1);
}

void TfrmPrinterSelect::selectDefault()
{
    // findText gives -1 when the default printer's name is not among the entries, and that clears
    // the selection.
    cbPrinters->setCurrentIndex(cbPrinters->findText(QPrinterInfo::defaultPrinterName()));
}

} // namespace reports
