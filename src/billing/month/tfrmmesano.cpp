/*
 * A dialog that shows the work month and lets the user start a new month or, where the database
 * allows it, edit or enter the first month. The constructor builds the widgets, fills the month
 * list and runs FormShow. FormShow loads the work month and sets mode_ to Edit or Browse.
 * Inicializa runs MonthInit and can switch to Insert, and Aceptar saves through FirstMonthControls
 * whenever mode_ is not Browse. mode_ and editedId_ are the state these handlers share, and
 * monthControls() wraps the same five widgets anew on each call.
 */
#include "billing/month/tfrmmesano.h"

#include "billing/month/firstmonthcontrols.h"
#include "billing/month/monthdata.h"
#include "billing/month/monthinit.h"
#include "billing/month/processui.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace billing {

TfrmMesAno::TfrmMesAno(db::Connection &conn, ProcessUi &ui, QWidget *parent)
    : QDialog(parent), conn_(conn), ui_(ui)
{
    setWindowTitle(QStringLiteral("Mes y Año de Trabajo"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *note = new QLabel(QStringLiteral("Antes de Inicializar un nuevo mes se recomienda hacer una salva de sus datos"),
                            this);
    note->setWordWrap(true);
    lblMesAno = new QLabel(this);
    QFont bold = lblMesAno->font();
    bold.setBold(true);
    lblMesAno->setFont(bold);
    dbCodigo = new QLineEdit(this);
    // The month's id is only displayed and is never typed by the user.
    dbCodigo->setEnabled(false);
    dbLkCbMes = new QComboBox(this);
    dbEAno = new QLineEdit(this);
    dbEAno->setMaxLength(4);
    lblMes = new QLabel(QStringLiteral("Mes"), this);
    lblMes->setBuddy(dbLkCbMes);
    lblAno = new QLabel(QStringLiteral("Ano"), this);
    lblAno->setBuddy(dbEAno);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Mes y Año de Trabajo"), this), 0, 0);
    grid->addWidget(lblMesAno, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Código"), this), 1, 0);
    grid->addWidget(dbCodigo, 1, 1);
    grid->addWidget(lblMes, 2, 0);
    grid->addWidget(dbLkCbMes, 2, 1);
    grid->addWidget(lblAno, 3, 0);
    grid->addWidget(dbEAno, 3, 1);

    Inicializa = new QPushButton(QStringLiteral("&Inicializar Mes"), this);
    Aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BitBtn2 = new QPushButton(QStringLiteral("&Cerrar"), this);
    // Without an auto-default button, Enter does not press Aceptar; keyPressEvent moves the focus
    // instead.
    for (QPushButton *b : {Inicializa, Aceptar, BitBtn2})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Inicializa);
    buttons->addStretch();
    buttons->addWidget(Aceptar);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The two buttons whose handlers reach the database are wrapped by db::connectGuarded. Cerrar
    // only closes the dialog, so it is connected directly.
    db::connectGuarded(Inicializa, &QPushButton::clicked, this, [this] { InicializaClick(); });
    db::connectGuarded(Aceptar, &QPushButton::clicked, this, [this] { AceptarClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    // The combo must hold the months before FormShow, because loadWorkMonth looks the month up
    // with findData. The controls stay hidden until a mode is chosen.
    monthControls().fillMonths(conn_);
    monthControls().show(false);
    db::guard([this] { FormShow(); });
}

// Returns a value built from the five month widgets. Copies therefore share the dialog's widgets
// and keep none of its state.
FirstMonthControls TfrmMesAno::monthControls() const
{
    return {dbCodigo, lblMes, dbLkCbMes, lblAno, dbEAno};
}

void TfrmMesAno::loadWorkMonth()
{
    const WorkMonth m = readWorkMonth(conn_);
    // editedId_ is set even when there is no work month. A later Edit save then receives an id of
    // 0 or less.
    editedId_ = m.id;
    // An id of 0 or less means there is no work month, so both the label and the code are cleared.
    if (m.id <= 0) {
        lblMesAno->clear();
        dbCodigo->clear();
        return;
    }
    const int i = dbLkCbMes->findData(m.month);
    // A month value that is not in the combo leaves the name empty, so the label reads "/"
    // followed by the year.
    lblMesAno->setText((i >= 0 ? dbLkCbMes->itemText(i) : QString()) + QLatin1Char('/') + QString::number(m.year));
    monthControls().load(m);
}

// MuestraMesInicial.
void TfrmMesAno::FormShow()
{
    loadWorkMonth();
    // Editing is offered only while firstMonthEditable holds. Otherwise the controls stay hidden
    // and Aceptar just closes.
    mode_ = firstMonthEditable(conn_) ? Mode::Edit : Mode::Browse;
    monthControls().show(mode_ == Mode::Edit);
}

void TfrmMesAno::InicializaClick()
{
    // Results other than FirstMonth and Done leave the mode and the controls as they were.
    switch (MonthInit::run(conn_, ui_, MonthInit::Origin::WorkMonthDialog)) {
    case MonthInit::Result::FirstMonth:
        // In Insert mode, AceptarClick later saves with the edit flag false, so a new month is
        // entered instead of editedId_ being updated.
        mode_ = Mode::Insert;
        monthControls().startEntry();
        break;
    case MonthInit::Result::Done:
        // Refreshes the shared data before the new month is read back into the label.
        ui_.refreshData();
        loadWorkMonth();
        mode_ = Mode::Browse;
        monthControls().show(false);
        break;
    default:
        break;
    }
}

void TfrmMesAno::AceptarClick()
{
    if (mode_ != Mode::Browse) {
        // When the save fails, the dialog stays open in its current mode so the entry can be
        // corrected.
        if (!monthControls().save(conn_, ui_, mode_ == Mode::Edit, editedId_))
            return;
        mode_ = Mode::Browse;
    }
    ui_.refreshData();
    accept();
}

void TfrmMesAno::BitBtn2Click()
{
    // Resetting the mode makes isEditing() false after closing, whatever was being entered.
    mode_ = Mode::Browse;
    reject();
}

void TfrmMesAno::keyPressEvent(QKeyEvent *event)
{
    // Treats Enter, Up and Down as field navigation. The combo and multi-line text widgets keep
    // the keys they need, and anything left over goes to QDialog.
    QWidget *w = focusWidget();
    auto *combo = qobject_cast<QComboBox *>(w);
    const bool memo = qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w);
    switch (event->key()) {
    case Qt::Key_Escape:
        // While the combo's list is open, Escape is passed to the base handler instead of closing
        // the dialog.
        if (combo && combo->view() && combo->view()->isVisible())
            break;
        // Uses click() rather than reject() so Escape follows the same BitBtn2Click path, which
        // also resets the mode.
        BitBtn2->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (memo)
            break;
        focusNextChild();
        return;
    case Qt::Key_Up:
        if (combo || memo)
            break;
        focusPreviousChild();
        return;
    case Qt::Key_Down:
        if (combo || memo)
            break;
        focusNextChild();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

} // namespace billing
