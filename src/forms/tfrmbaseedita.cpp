/*
 * Base of the record edit dialogs: subclasses put their controls in FirstControl and point
 * DataSource1 at a dataset. "Aceptar" posts the record and, after an insert, starts the next one.
 * Every close goes through done, which cancels an edit that was not posted. On each show the first
 * usable control gets the focus. Date edits registered with bindDateEdit prefill an empty date
 * during an insert with the last date left in one of them.
 */
#include "forms/tfrmbaseedita.h"

#include "forms/formkeys.h"
#include "forms/formparts.h"
#include "platform/db/dbwidgets.h"
#include "platform/db/errors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace forms {

TfrmBaseEdita::TfrmBaseEdita(QWidget *parent) : QDialog(parent)
{
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    auto *lay = new QVBoxLayout(this);
    lay->setSizeConstraint(QLayout::SetFixedSize);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    FirstControl = new QFrame(this);
    FirstControl->setObjectName(QStringLiteral("FirstControl"));
    FirstControl->setFrameShape(QFrame::NoFrame);
    lay->addWidget(FirstControl, 1);

    std::tie(Panel1, Panel4, BitBtn1, BitBtn2) = makeButtonBar(this, QStringLiteral("&Cancelar y Cerrar"));
    lay->addWidget(Panel1);

    // Created with no dataset; a subclass sets it.
    DataSource1 = new db::DataSource(nullptr, this);

    db::connectGuarded(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmBaseEdita::BitBtn2Click);
    preview_ = forms::previewKeyPresses(this, [this](QKeyEvent *e, QWidget *focus) { FormKeyDown(e, focus); });
}

TfrmBaseEdita::~TfrmBaseEdita() = default;

void TfrmBaseEdita::BitBtn1Click()
{
    db::Dataset *ds = DataSource1->dataset();
    if (!ds || !ds->isEditing())
        return;
    const db::Dataset::State was = ds->state();
    ds->post();
    // After an insert the dialog stays open on a fresh appended record; after an edit it closes.
    // If post raises, neither step runs and the dialog stays as it was.
    if (was == db::Dataset::Insert) {
        ds->append();
        EnfocaPrimerControl();
    } else {
        reject();
    }
}

void TfrmBaseEdita::BitBtn2Click()
{
    reject();
}

void TfrmBaseEdita::FormClose()
{
    db::Dataset *ds = DataSource1->dataset();
    if (ds && ds->isEditing())
        db::guard([ds] { ds->cancel(); });
}

// Overridden so that accept, reject and Esc all cancel a pending edit before the window closes.
void TfrmBaseEdita::done(int r)
{
    FormClose();
    QDialog::done(r);
}

void TfrmBaseEdita::FormShow()
{
    // Only direct children of FirstControl are recoloured, not controls nested in inner panels.
    for (QObject *o : FirstControl->children())
        if (auto *e = qobject_cast<db::DBEdit *>(o)) {
            QPalette p = e->palette();
            p.setColor(QPalette::Base, Qt::white);
            e->setPalette(p);
        }
}

void TfrmBaseEdita::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Shows made by the window system, such as restoring a minimized window, do not refocus.
    if (e->spontaneous())
        return;
    FormShow();
    // Either the activation handled in event or the queued call focuses the first control,
    // whichever comes first; the flag limits this to once per show.
    activatePending_ = true;
    // The window is active once shown; focus the first control after the show has been handled.
    QMetaObject::invokeMethod(this, [this] {
        if (activatePending_) {
            activatePending_ = false;
            EnfocaPrimerControl();
        }
    }, Qt::QueuedConnection);
}

bool TfrmBaseEdita::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && activatePending_) {
        activatePending_ = false;
        EnfocaPrimerControl();
    }
    return QDialog::event(e);
}

void TfrmBaseEdita::EnfocaPrimerControl()
{
    // FirstControl itself takes no focus; the first usable control inside it does.
    QWidget *w = FirstControl;
    // The count bounds the walk, which also stops on a null link or when the chain wraps back to
    // FirstControl or the dialog.
    for (int i = 0; i < 10000; ++i) {
        w = w->nextInFocusChain();
        if (!w || w == FirstControl || w == this)
            return;
        if (!FirstControl->isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
            try {
                w->setFocus(Qt::TabFocusReason);
                return;
            } catch (...) {
            }
        }
    }
}

void TfrmBaseEdita::FormKeyDown(QKeyEvent *e, QWidget *focus)
{
    const int key = e->key();
    if (key == Qt::Key_Escape) {
        if (!forms::isListOpen(focus, false))
            BitBtn2->click();
    } else if (forms::isEnterKey(key)) {
        if (!forms::isMemo(focus))
            forms::postFocusMove(this, true);
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (!forms::isAnyCombo(focus) && !forms::isMemo(focus))
            forms::postFocusMove(this, key == Qt::Key_Down);
    }
}

void TfrmBaseEdita::keyPressEvent(QKeyEvent *e)
{
    // Esc and Enter are the key preview's; the dialog adds nothing of its own.
    if (!forms::takePreviewKeys(e, true))
        QDialog::keyPressEvent(e);
}

void TfrmBaseEdita::bindDateEdit(db::DBEdit *edit)
{
    edit->installEventFilter(this);
}

bool TfrmBaseEdita::eventFilter(QObject *obj, QEvent *e)
{
    if (auto *edit = qobject_cast<db::DBEdit *>(obj)) {
        if (e->type() == QEvent::FocusIn) {
            // The QPointer skips the queued call when the edit is destroyed before the call runs.
            QPointer<db::DBEdit> p(edit);
            QMetaObject::invokeMethod(this, [this, p] { if (p) db::guard([&] { AlEntrarFecha(p); }); },
                                      Qt::QueuedConnection);
        } else if (e->type() == QEvent::FocusOut) {
            // After the edit has written its text into the field.
            QPointer<db::DBEdit> p(edit);
            QMetaObject::invokeMethod(this, [this, p] { if (p) db::guard([&] { AlSalirFecha(p); }); },
                                      Qt::QueuedConnection);
        }
    }
    // The queued calls run later; the event itself goes on to QDialog's own filter.
    return QDialog::eventFilter(obj, e);
}

void TfrmBaseEdita::AlEntrarFecha(db::DBEdit *edit)
{
    db::Field *f = edit->field();
    db::Dataset *ds = f ? f->dataset() : nullptr;
    // Only a date field that is still empty while the dataset inserts is filled.
    if (!f || !ds || ds->state() != db::Dataset::Insert || !f->asString().isEmpty())
        return;
    // The date kept from the last date edit left is reused; today is the fallback when none is
    // kept.
    const QDate d = UltimaFecha.isValid() ? UltimaFecha.date() : QDate::currentDate();
    f->setValue(d);
    // Selecting all lets typing replace the proposed date.
    edit->selectAll();
}

void TfrmBaseEdita::AlSalirFecha(db::DBEdit *edit)
{
    db::Field *f = edit->field();
    if (!f || !f->dataset() || !f->dataset()->isOpen())
        return;
    // A null field clears the kept date, so the next empty date gets today's.
    UltimaFecha = f->isNull() ? QDateTime() : f->asDateTime();
}

} // namespace forms
