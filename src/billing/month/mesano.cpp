/*
 * The work-month dialog shows the latest MesAno row and lets the clerk close the month through
 * MonthInit, type the first month by hand when there is none, or correct the only month while the
 * office is not pre-folio'd. mode_ ties the handlers together: FormShow picks Edit or Browse,
 * InicializaClick switches to Insert or back to Browse, and AceptarClick saves only outside
 * Browse. Inicializar and Aceptar go through db::connectGuarded; Cerrar does not. keyPressEvent
 * makes Return and the arrow keys move focus between fields.
 */
#include "billing/month/mesano.h"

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

#include <libpq-fe.h>

TfrmMesAno::TfrmMesAno(db::Connection &conn, billing::ProcessUi &ui, QWidget *parent)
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

    db::connectGuarded(Inicializa, &QPushButton::clicked, this, [this] { InicializaClick(); });
    db::connectGuarded(Aceptar, &QPushButton::clicked, this, [this] { AceptarClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    // Filled before FormShow, because loadWorkMonth finds the work month by its number in the item
    // data.
    db::Result months = conn_.query(QStringLiteral("SELECT idmes, mes FROM meses ORDER BY idmes"));
    for (int i = 0; i < PQntuples(months.get()); ++i)
        dbLkCbMes->addItem(QString::fromUtf8(PQgetvalue(months.get(), i, 1)),
                           QByteArray(PQgetvalue(months.get(), i, 0)).toInt());
    // Hidden, with Código disabled, until FormShow has picked the mode.
    showMonthControls(false);
    db::guard([this] { FormShow(); });
}

void TfrmMesAno::showMonthControls(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(lblMes), static_cast<QWidget *>(dbLkCbMes),
                       static_cast<QWidget *>(lblAno), static_cast<QWidget *>(dbEAno)})
        w->setVisible(on);
    dbCodigo->setEnabled(on);
}

void TfrmMesAno::loadWorkMonth()
{
    const billing::WorkMonth m = billing::readWorkMonth(conn_);
    // Kept as the row an Edit replaces; saveFirstMonth updates the row with this id, even when
    // Código now holds another number.
    editedId_ = m.id;
    if (m.id <= 0) {
        lblMesAno->clear();
        dbCodigo->clear();
        return;
    }
    // findData gives -1 when the month is not in meses: the label then reads "/" plus the year
    // (for example "/2024") and the combo box shows no selection.
    const int i = dbLkCbMes->findData(m.month);
    lblMesAno->setText((i >= 0 ? dbLkCbMes->itemText(i) : QString()) + QLatin1Char('/') + QString::number(m.year));
    dbCodigo->setText(QString::number(m.id));
    dbLkCbMes->setCurrentIndex(i);
    dbEAno->setText(QString::number(m.year));
}

// MuestraMesInicial.
void TfrmMesAno::FormShow()
{
    loadWorkMonth();
    // Edit needs exactly one MesAno row and a pre-folio flag that is not set; any other case is
    // Browse, with the controls hidden.
    mode_ = billing::firstMonthEditable(conn_) ? Mode::Edit : Mode::Browse;
    showMonthControls(mode_ == Mode::Edit);
}

void TfrmMesAno::InicializaClick()
{
    using billing::MonthInit;
    // FirstMonth means no MesAno row exists yet, so entry starts empty in Insert mode. Done
    // reloads the new latest month. Any other result leaves the dialog as it was.
    switch (MonthInit::run(conn_, ui_, MonthInit::Origin::WorkMonthDialog)) {
    case MonthInit::Result::FirstMonth:
        mode_ = Mode::Insert;
        dbCodigo->clear();
        dbLkCbMes->setCurrentIndex(-1);
        dbEAno->clear();
        showMonthControls(true);
        dbCodigo->setFocus();
        break;
    case MonthInit::Result::Done:
        ui_.refreshData();
        loadWorkMonth();
        mode_ = Mode::Browse;
        showMonthControls(false);
        break;
    default:
        break;
    }
}

void TfrmMesAno::AceptarClick()
{
    // In Browse there is nothing to save; Aceptar only refreshes and closes.
    if (mode_ != Mode::Browse) {
        billing::FirstMonthEntry e;
        e.editing = mode_ == Mode::Edit;
        e.oldId = editedId_;
        e.idText = dbCodigo->text();
        // An index of -1, as left by Inicializar, gives month 0, which checkFirstMonth refuses.
        e.month = dbLkCbMes->currentIndex() >= 0 ? dbLkCbMes->currentData().toInt() : 0;
        e.yearText = dbEAno->text();
        const QString error = billing::checkFirstMonth(e);
        if (!error.isEmpty()) {
            // The dialog stays open in the same mode, so the clerk can correct the entry.
            ui_.inform(error);
            return;
        }
        billing::saveFirstMonth(conn_, e);
        mode_ = Mode::Browse;
    }
    ui_.refreshData();
    accept();
}

void TfrmMesAno::BitBtn2Click()
{
    mode_ = Mode::Browse;
    reject();
}

void TfrmMesAno::keyPressEvent(QKeyEvent *event)
{
    QWidget *w = focusWidget();
    auto *combo = qobject_cast<QComboBox *>(w);
    const bool memo = qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w);
    switch (event->key()) {
    case Qt::Key_Escape:
        // With the combo box's list open, Escape goes to the default handling instead of closing
        // the dialog.
        if (combo && combo->view() && combo->view()->isVisible())
            break;
        BitBtn2->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In a multi-line editor Return keeps its own meaning; elsewhere it moves to the next
        // field, and no button is auto-default.
        if (memo)
            break;
        focusNextChild();
        return;
    case Qt::Key_Up:
        // In a combo box Up and Down change the selected month instead of the focus.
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
