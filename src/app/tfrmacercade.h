#pragma once

#include <QDialog>

namespace app {

// About box "Acerca de Tornak". Deletes itself when closed.
class TfrmAcercade : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAcercade(QWidget *parent = nullptr);

    // Creates the box and shows it modally.
    static void Muestra(QWidget *parent);
};

} // namespace app
