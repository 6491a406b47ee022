/*
 * Builds the about box: a scaled copy of the splash picture beside the bold product name, the
 * version from settings and a fixed update number, with a single Close button.
 */
#include "app/tfrmacercade.h"

#include "app/tfrmpresentacion.h"
#include "platform/sys/settings.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

TfrmAcercade::TfrmAcercade(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAcercade"));
    setWindowTitle(QStringLiteral("Acerca de Tornak"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *image = new QLabel(this);
    // Fits within 150 x 101 with its proportions kept, smoothly filtered.
    image->setPixmap(TfrmPresentacion::picture().scaled(150, 101, Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation));
    top->addWidget(image);

    auto *texts = new QGridLayout;
    auto *name = new QLabel(QStringLiteral("Tornak"), this);
    name->setObjectName(QStringLiteral("ProductName"));
    QFont font = name->font();
    font.setBold(true);
    // Bold at 1.6 times the default size; for example 9 pt becomes 14.4 pt.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    name->setFont(font);
    texts->addWidget(name, 0, 0, 1, 2);
    auto *versionLabel = new QLabel(QStringLiteral("versión"), this);
    auto *version = new QLabel(sys::versionString(), this);
    version->setObjectName(QStringLiteral("Version"));
    texts->addWidget(versionLabel, 1, 0);
    texts->addWidget(version, 1, 1);
    auto *updateLabel = new QLabel(QStringLiteral("Actualización"), this);
    // The update number is fixed text, unlike the version above it.
    auto *update = new QLabel(QStringLiteral("1.0"), this);
    update->setObjectName(QStringLiteral("Actualizacion"));
    texts->addWidget(updateLabel, 2, 0);
    texts->addWidget(update, 2, 1);
    // An empty stretching row keeps the three text rows at the top.
    texts->setRowStretch(3, 1);
    top->addLayout(texts);
    layout->addLayout(top);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("&Cerrar"), this);
    close->setObjectName(QStringLiteral("btnCerrar"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmAcercade::Muestra(QWidget *parent)
{
    // Allocated on the heap and deleted through WA_DeleteOnClose when exec returns, so box must
    // not be touched after that call.
    auto *box = new TfrmAcercade(parent);
    box->exec();
}

} // namespace app
