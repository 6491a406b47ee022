#include "billing/readings/tfrmimportalectura.h"

#include "billing/readings/readingsimport.h"
#include "billing/readings/tfrmerrorimporta.h"
#include "forms/messages.h"
#include "platform/db/errors.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace billing {

TfrmImportaLectura::TfrmImportaLectura(db::Connection &conn, QWidget *parent, TfrmErrorImporta *errorReport)
    : QDialog(parent), conn_(conn), errors_(errorReport ? errorReport : new TfrmErrorImporta(conn, this))
{
    setObjectName(QStringLiteral("frmImportaLectura"));
    setWindowTitle(QStringLiteral("Importar Lecturas de los Metros"));

    Button1 = new QPushButton(QStringLiteral("Importar"), this);
    Button1->setToolTip(QStringLiteral("Importa lectura de los metros"));
    Button2 = new QPushButton(QStringLiteral("Mostrar errores"), this);
    Button2->setToolTip(QStringLiteral("Muestra errores de importación"));
    Button4 = new QPushButton(QStringLiteral("Calcular todos los metros"), this);
    Button3 = new QPushButton(QStringLiteral("Salir"), this);
    Button3->setToolTip(QStringLiteral("Cerrar"));

    auto *top = new QHBoxLayout;
    top->addWidget(Button1);
    top->addWidget(Button2);
    top->addWidget(Button4);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button3);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addStretch(1);
    main->addLayout(bottom);

    db::connectGuarded(Button1, &QPushButton::clicked, this, [this] { importar(); });
    db::connectGuarded(Button2, &QPushButton::clicked, this, [this] { mostrarErrores(); });
    db::connectGuarded(Button4, &QPushButton::clicked, this, [this] { calcularTodos(); });
    connect(Button3, &QPushButton::clicked, this, &QDialog::close);

    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmImportaLectura::importar()
{
    const QString path = forms::chooseFile(false, windowTitle(), QString(), QString(), this);
    // No file chosen: the last refusals go all the same, and nothing is loaded.
    if (path.isEmpty())
        clearReadingsImport(conn_);
    else
        importReadings(conn_, path);
    forms::informDone(QStringLiteral("Proceso terminado"), this);
}

void TfrmImportaLectura::mostrarErrores() { errors_->mostrar(); }

void TfrmImportaLectura::calcularTodos()
{
    recomputeAllMeters(conn_);
    forms::informDone(QStringLiteral("Proceso terminado"), this);
}

} // namespace billing
