#pragma once

#include <QWidget>

namespace app {

// Empty window "Form1" created at start and never used.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
};

} // namespace app
