#include "collection/listas.h"

#include "platform/db/dataset.h"

#include <QPushButton>

namespace collection {

QPushButton *boton(const QString &texto, const char *nombre, QWidget *parent)
{
    auto *b = new QPushButton(texto, parent);
    b->setObjectName(QLatin1String(nombre));
    b->setAutoDefault(false);
    return b;
}

void reabre(db::Dataset *ds)
{
    ds->disableControls();
    try {
        ds->close();
        ds->open();
    } catch (...) {
        ds->enableControls();
        throw;
    }
    ds->enableControls();
}

void vuelveA(db::Dataset *ds, int n)
{
    if (ds->isEmpty())
        return;
    if (n >= 1 && n <= ds->recordCount())
        ds->setRecNo(n);
    else
        ds->last();
}

} // namespace collection
