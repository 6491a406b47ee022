/*
 * A dialog for editing the list of meter-breakage causes, with a grid and a navigator over its own
 * dataset. The dataset uses the connection passed in, or else the data module's main connection.
 * It is reopened each time the dialog is shown by the program or activated, unless a row is being
 * edited, so it shows rows written elsewhere meanwhile.
 */
#include "forms/catalogs/tcausas.h"

#include "data/datos.h"
#include "forms/catalogs/catalogos.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"

#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace forms {

TCausas::TCausas(QWidget *parent, db::Connection *conn) : QDialog(parent)
{
    setObjectName(QStringLiteral("Causas"));
    setWindowTitle(QStringLiteral("Causas de roturas de los Metro Contadores"));
    resize(420, 360);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Añada las posibles causas de rotura de los metro contadores"), this));

    // With no connection passed, frmDatos must already exist.
    QCausas = new db::Dataset(conn ? conn : frmDatos->Conec, catalogos::sentenciaCausas(), this);
    QCausas->setObjectName(QStringLiteral("QCausas"));
    DSCausas = new db::DataSource(QCausas, this);

    DBGridCausas = new db::DBGrid(this);
    DBGridCausas->setObjectName(QStringLiteral("DBGridCausas"));
    DBGridCausas->setDataSource(DSCausas);
    DBGridCausas->addColumn(QStringLiteral("causa"), QStringLiteral("Causas de la rotura"), 320);
    QFont negrita = DBGridCausas->horizontalHeader()->font();
    negrita.setBold(true);
    DBGridCausas->horizontalHeader()->setFont(negrita);
    DBGridCausas->setEditing(true);
    lay->addWidget(DBGridCausas, 1);

    DBNavigator1 = new db::DBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(DSCausas);
    using B = db::DBNavigator;
    const QList<B::Button> botones = {B::First, B::Prior, B::Next, B::Last, B::Insert,
                                      B::Delete, B::Edit, B::Post, B::Cancel};
    DBNavigator1->setVisibleButtons(botones);
    const char *hints[] = {"Primero",  "Anterior",  "Próximo",  "Último",  "Insertar",
                           "Eliminar", "Modificar", "Guardar", "Cancelar"};
    // Tooltips are matched to botones by position, so both lists must keep the same order and
    // length.
    for (int i = 0; i < botones.size(); ++i)
        DBNavigator1->button(botones[i])->setToolTip(QString::fromUtf8(hints[i]));
    lay->addWidget(DBNavigator1);
}

void TCausas::FormActivate()
{
    // Reopening would discard an open edit or insert, so the dataset is left as it is.
    if (QCausas->isEditing())
        return;
    QCausas->close();
    QCausas->open();
}

void TCausas::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, such as a restore; only the program's
    // own show reloads here, while activation is handled in event.
    if (!e->spontaneous())
        db::guard([this] { FormActivate(); });
}

bool TCausas::event(QEvent *e)
{
    // guard catches errors from reopening, so activation and event handling carry on.
    if (e->type() == QEvent::WindowActivate)
        db::guard([this] { FormActivate(); });
    return QDialog::event(e);
}

} // namespace forms
