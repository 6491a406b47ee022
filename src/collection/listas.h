#pragma once
// Small pieces shared by the document windows: their buttons and how their lists are reopened.

#include <QString>

class QPushButton;
class QWidget;

namespace db {
class Dataset;
}

namespace collection {

// A button that is not a default button, named for the tests.
QPushButton *boton(const QString &texto, const char *nombre, QWidget *parent);
// Reopens `ds` with its views frozen.
void reabre(db::Dataset *ds);
// Back on row `n` when the list still has it, else on its last row.
void vuelveA(db::Dataset *ds, int n);

} // namespace collection
