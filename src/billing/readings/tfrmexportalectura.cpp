#include "billing/readings/tfrmexportalectura.h"

#include "billing/readings/readingsheet.h"
#include "forms/messages.h"
#include "platform/db/errors.h"
#include "platform/sys/prompts.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace billing {

namespace {

// The save dialog proposing `proposed` in the working folder: the chosen file's absolute path,
// empty when cancelled. The working folder does not change.
QString chooseSheetFile(QWidget *parent, const QString &caption, const QString &proposed)
{
    sys::FileRequest request;
    request.save = true;
    request.caption = caption;
    request.fileName = proposed;
    request.confirmOverwrite = true;
    return sys::prompts().chooseFile(parent, request);
}

} // namespace

TfrmExportaLectura::TfrmExportaLectura(db::Connection &conn, QWidget *parent) : QDialog(parent), conn_(conn)
{
    setObjectName(QStringLiteral("frmExportaLectura"));
    setWindowTitle(QStringLiteral("Exportar Contratos para leer Metros"));

    CB1 = new QComboBox(this);
    CB1->setEditable(true);
    CB1->setMinimumWidth(120);
    auto *label = new QLabel(QStringLiteral("Ruta:"), this);
    label->setBuddy(CB1);
    Button1 = new QPushButton(QStringLiteral("Exportar"), this);
    Button3 = new QPushButton(QStringLiteral("Salir"), this);
    Button3->setToolTip(QStringLiteral("Cerrar"));

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(CB1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    auto *main = new QVBoxLayout(this);
    main->addLayout(row);
    main->addStretch(1);
    main->addLayout(buttons);

    db::connectGuarded(Button1, &QPushButton::clicked, this, [this] { exportar(); });
    connect(Button3, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmExportaLectura::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    db::guard([this] { fillRoutes(); });
}

void TfrmExportaLectura::fillRoutes()
{
    CB1->clear();
    for (const int id : routeIds(conn_))
        CB1->addItem(QString::number(id), id);
    if (CB1->count() > 0)
        CB1->setCurrentIndex(0);
}

void TfrmExportaLectura::exportar()
{
    // The route of the selected item; typed text is not looked at.
    const int index = CB1->currentIndex();
    if (index < 0) {
        forms::inform(QStringLiteral("Debe seleccionar una ruta."), this);
        return;
    }
    const int route = CB1->itemData(index).toInt();
    const QString proposed = readingSheetBaseName(officeIdText(conn_), route) + QStringLiteral(".txt");

    const QString path = chooseSheetFile(this, windowTitle(), proposed);
    if (path.isEmpty())
        return;
    exportReadingSheet(conn_, route, path);
    forms::informDone(QStringLiteral("Proceso terminado"), this);
}

} // namespace billing
