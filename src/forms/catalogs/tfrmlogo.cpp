/*
 * Shows the report logo in a dialog and lets the user replace it. Each show made by the program
 * loads the stored logo into the preview. Button1 lets the user pick a picture file, which is
 * previewed and remembered; Button2 saves the previewed image with that path through
 * catalogos::guardaLogo. The label and imagen_ are only ever set together in muestra, so the saved
 * image is the one on screen.
 */
#include "forms/catalogs/tfrmlogo.h"

#include "forms/catalogs/catalogos.h"
#include "forms/formparts.h"
#include "forms/messages.h"
#include "platform/db/errors.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace forms {

TfrmLogo::TfrmLogo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogo"));
    setWindowTitle(QStringLiteral("Logotipo"));
    auto *lay = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumSize(240, 160);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::StyledPanel);
    lay->addWidget(Image1, 1);
    auto *botones = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Seleccionar logotipo"), this);
    Button2 = new QPushButton(QStringLiteral("Aceptar"), this);
    Button3 = new QPushButton(QStringLiteral("Salir"), this);
    addButtons(botones, {Button1, Button2, Button3});
    lay->addLayout(botones);

    db::connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    db::connectGuarded(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmLogo::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when the window is
    // restored. The file is therefore re-read only when the program itself shows the dialog.
    if (!e->spontaneous())
        FormShow();
}

void TfrmLogo::FormShow()
{
    // A missing or unreadable file shows no picture.
    muestra(catalogos::cargaLogo());
}

void TfrmLogo::muestra(const QImage &img)
{
    imagen_ = img;
    if (img.isNull()) {
        Image1->clear();
        return;
    }
    QPixmap pm = QPixmap::fromImage(img);
    // The picture is only ever shrunk, never enlarged. A 480x320 image in a 240x160 label becomes
    // 240x160, while a 100x50 image keeps its size.
    if (pm.width() > Image1->width() || pm.height() > Image1->height())
        pm = pm.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Image1->setPixmap(pm);
}

void TfrmLogo::Button1Click()
{
    const QString archivo = forms::chooseFile(
        false, QStringLiteral("Seleccionar logotipo"),
        QStringLiteral("Imágenes (*.bmp *.jpg *.jpeg *.png *.gif *.ico);;Todos los archivos (*)"), QString(), this);
    if (archivo.isEmpty())
        return;   // cancelled: the picture chosen last stays
    const QImage img(archivo);
    if (img.isNull()) {
        forms::inform(QStringLiteral("No se puede leer la imagen %1.").arg(QDir::toNativeSeparators(archivo)), this);
        return;
    }
    ArchivoLogo = archivo;
    muestra(img);
}

void TfrmLogo::Button2Click()
{
    // Nothing has been chosen since the dialog was built, so the stored logo is left untouched.
    if (ArchivoLogo.isEmpty())
        return;
    QString error;
    if (!catalogos::guardaLogo(imagen_, ArchivoLogo, &error))
        forms::inform(error, this);
}

} // namespace forms
