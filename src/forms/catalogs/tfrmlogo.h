#pragma once
// The logo printed on the reports: shows Logo.bmp of the working folder, lets the user choose a
// picture and saves it as Logo.bmp (a bitmap) with its source path in Logo.txt.

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

namespace forms {

class TfrmLogo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogo(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QPushButton *Button1 = nullptr;   // "Seleccionar logotipo"
    QPushButton *Button2 = nullptr;   // "Aceptar"
    QPushButton *Button3 = nullptr;   // "Salir"

    // The picture file chosen last (empty until one is chosen).
    QString ArchivoLogo;
    const QImage &imagen() const { return imagen_; }

public slots:
    void Button1Click();
    void Button2Click();

protected:
    void FormShow();
    void showEvent(QShowEvent *e) override;

private:
    void muestra(const QImage &img);
    QImage imagen_;
};

} // namespace forms
