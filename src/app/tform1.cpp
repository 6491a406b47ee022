/*
 * Builds an empty top-level window whose object name and title are Form1.
 */
#include "app/tform1.h"

namespace app {

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
}

} // namespace app
