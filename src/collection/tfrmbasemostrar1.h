#pragma once
// The list of a collection document kind: the browse window with "Mostrar Detalles", which shows the
// line window of the current header. Headers are deleted through the service of the kind of its
// header editor.

#include "forms/tfrmbasemostrar.h"

#include <functional>
#include <memory>

class QBoxLayout;

namespace collection {

class TfrmBaseMostrar1 : public forms::TfrmBaseMostrar
{
    Q_OBJECT
public:
    explicit TfrmBaseMostrar1(QWidget *parent = nullptr);
    ~TfrmBaseMostrar1() override;

    QPushButton *BitBtn2 = nullptr;   // "Mostrar Detalles"

    // The line window of the list now shown, made by `fabrica`; a window whose showing failed is
    // freed and made again at the next "Mostrar Detalles".
    void setDetalles(std::function<QDialog *()> fabrica);
    // Frees the line window (the action that opened the list does it when the list closes).
    void liberaDetalles();
    QDialog *frmDetalles() const { return detalles_.get(); }

    void BitBtn2Click();
    // Asks, then deletes the selected headers itself (only while in process); the base window then
    // deletes nothing.
    bool ConfirmaEliminar() override;

    // The layout of the bottom buttons of a browse window, for windows that add theirs.
    static QBoxLayout *panelBotones(forms::TfrmBaseMostrar *w);

private:
    std::function<QDialog *()> fabrica_;
    std::unique_ptr<QDialog> detalles_;
};

} // namespace collection
