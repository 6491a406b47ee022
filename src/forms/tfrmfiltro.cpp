/*
 * Runs the filter dialog used by the browse windows. The constructor lays out a filter page and a
 * read-only examples page, and wires each control to its action method. FiltraDataset stores the
 * dataset and runs the dialog modally. Each showing then refills the field list from the dataset's
 * non-calculated fields and records the dataset's filter as the initial one, and done() lets go of
 * the dataset again. Clicks on fields, operators and the "+" button add text to the memo, and
 * aplica makes the memo text the dataset's filter, keeping the former one when the new one fails.
 * Each filter that applies without error joins Historial, which the previous and next buttons step
 * through.
 */
#include "forms/tfrmfiltro.h"

#include "forms/messages.h"
#include "platform/db/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace forms {

namespace {
// Sample expressions for the examples tab, each under a "//" line that says what it shows; the
// code only displays them and never evaluates them.
const char *kEjemplos =
    "// Igualdad en un campo de texto: el valor entre comillas simples\n"
    "Nombre = 'PEDRO PEREZ'\n"
    "\n"
    "// Textos que comienzan con ...\n"
    "Nombre LIKE 'PED%'\n"
    "\n"
    "// Textos que contienen ...\n"
    "Direccion LIKE '%MARTI%'\n"
    "\n"
    "// Igualdad y comparación numérica (punto decimal)\n"
    "Contrato = 1025\n"
    "Importe > 12.50\n"
    "\n"
    "// Rango de fechas (día/mes/año entre comillas)\n"
    "Fecha >= '01/01/2004' AND Fecha <= '31/01/2004'\n"
    "\n"
    "// Dos criterios que deben cumplirse a la vez\n"
    "idRuta = 3 AND Importe > 100\n"
    "\n"
    "// Basta con que se cumpla uno de los dos criterios\n"
    "idRuta = 3 OR idRuta = 5\n";

// Buttons made here are not auto-default, so focusing one does not take over Enter, and Enter in
// the dialog presses btnAgregar, the one default button.
QPushButton *boton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}
} // namespace

// Built once, on first call; the order matters because LBOperadores is filled from this list and
// LBOperadoresClick maps a clicked row back to the same index.
const QStringList &TfrmFiltro::operadores()
{
    static const QStringList ops = {QStringLiteral("AND"), QStringLiteral("OR"),   QStringLiteral("NOT"),
                                    QStringLiteral("NULL"), QStringLiteral("LIKE '%%'"), QStringLiteral("LIKE '%'"),
                                    QStringLiteral("="),   QStringLiteral("'"),    QStringLiteral(">"),
                                    QStringLiteral("<"),   QStringLiteral("<>"),   QStringLiteral(">="),
                                    QStringLiteral("<="),  QStringLiteral("+"),    QStringLiteral("-"),
                                    QStringLiteral("*"),   QStringLiteral("/")};
    return ops;
}

TfrmFiltro::TfrmFiltro(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Filtro Personalizado"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // Starts with no dataset; FormShow binds it, and both DBText1 and the "Datos" grid read
    // through it.
    DataSource1 = new db::DataSource(nullptr, this);

    auto *lay = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    lay->addWidget(PageControl1);

    auto *filtrar = new QWidget;
    PageControl1->addTab(filtrar, QStringLiteral("&Filtrar"));
    auto *fl = new QHBoxLayout(filtrar);
    auto *izq = new QVBoxLayout;
    fl->addLayout(izq, 1);

    auto *gCampos = new QGroupBox(QStringLiteral(" Campos ---------------------- Condición "), filtrar);
    auto *gc = new QHBoxLayout(gCampos);
    LBCampos = new QListWidget(gCampos);
    LBOperadores = new QListWidget(gCampos);
    LBOperadores->addItems(operadores());
    LBOperadores->setMaximumWidth(90);
    gc->addWidget(LBCampos, 2);
    gc->addWidget(LBOperadores, 1);
    izq->addWidget(gCampos, 1);

    auto *filaValor = new QHBoxLayout;
    auto *gValor = new QGroupBox(QStringLiteral("Valor Actual"), filtrar);
    auto *gv = new QHBoxLayout(gValor);
    DBText1 = new db::DBLabel(gValor);
    DBText1->setMinimumWidth(160);
    btnAgregar = new QPushButton(QStringLiteral("+"), gValor);
    btnAgregar->setDefault(true);
    gv->addWidget(DBText1, 1);
    gv->addWidget(btnAgregar);
    auto *gBuscar = new QGroupBox(QStringLiteral("  Buscar  "), filtrar);
    auto *gb = new QHBoxLayout(gBuscar);
    Edit1 = new QLineEdit(gBuscar);
    gb->addWidget(Edit1);
    filaValor->addWidget(gValor, 1);
    filaValor->addWidget(gBuscar, 1);
    izq->addLayout(filaValor);

    PageControl2 = new QTabWidget(filtrar);
    // Memo1 and DBGrid1 get no parent here; addTab reparents them to PageControl2.
    Memo1 = new QPlainTextEdit;
    PageControl2->addTab(Memo1, QStringLiteral("Filtro"));
    DBGrid1 = new db::DBGrid;
    DBGrid1->setDataSource(DataSource1);
    PageControl2->addTab(DBGrid1, QStringLiteral("Datos"));
    izq->addWidget(PageControl2, 1);

    auto *der = new QVBoxLayout;
    btnAplicaFil = boton(QStringLiteral("A&plicar Filtro"), filtrar);
    btnSalvaFil = boton(QStringLiteral("&Salvar Filtro"), filtrar);
    btnCargaFil = boton(QStringLiteral("C&argar Filtro"), filtrar);
    btnLimpiar = boton(QStringLiteral("&Limpiar Filtro"), filtrar);
    btnQuitaFil = boton(QStringLiteral("&Quitar Filtro"), filtrar);
    Button6 = boton(QStringLiteral("Filtro &Inicial"), filtrar);
    btnFilAnt = boton(QStringLiteral("Filtro A&nterior"), filtrar);
    btnFilSig = boton(QStringLiteral("Filtro Si&guiente"), filtrar);
    btnCerrar = boton(QStringLiteral("&Cerrar"), filtrar);
    for (QPushButton *b : {btnAplicaFil, btnSalvaFil, btnCargaFil, btnLimpiar, btnQuitaFil, Button6, btnFilAnt,
                           btnFilSig})
        der->addWidget(b);
    der->addStretch();
    der->addWidget(btnCerrar);
    fl->addLayout(der);
    // Clearing waits until the memo has text (see the textChanged handler below); the history
    // buttons wait until a filter has been applied.
    btnLimpiar->setEnabled(false);
    btnFilAnt->setEnabled(false);
    btnFilSig->setEnabled(false);

    MemoEjemplos = new QPlainTextEdit;
    MemoEjemplos->setReadOnly(true);
    MemoEjemplos->setPlainText(QString::fromUtf8(kEjemplos));
    PageControl1->addTab(MemoEjemplos, QStringLiteral("&Ejemplos de Filtros"));

    using db::connectGuarded;
    connectGuarded(LBCampos, &QListWidget::itemClicked, this,
                   [this](QListWidgetItem *it) { LBCamposClick(LBCampos->row(it)); });
    connectGuarded(LBOperadores, &QListWidget::itemClicked, this,
                   [this](QListWidgetItem *it) { LBOperadoresClick(LBOperadores->row(it)); });
    connectGuarded(btnAgregar, &QPushButton::clicked, this, [this] { btnAgregarClick(); });
    connectGuarded(btnAplicaFil, &QPushButton::clicked, this, [this] { btnAplicaFilClick(); });
    connectGuarded(btnFilAnt, &QPushButton::clicked, this, [this] { btnFilAntClick(); });
    connectGuarded(btnFilSig, &QPushButton::clicked, this, [this] { btnFilSigClick(); });
    connectGuarded(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connectGuarded(btnQuitaFil, &QPushButton::clicked, this, [this] { btnQuitaFilClick(); });
    connectGuarded(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
    connectGuarded(btnSalvaFil, &QPushButton::clicked, this, [this] { btnSalvaFilClick(); });
    connectGuarded(btnCargaFil, &QPushButton::clicked, this, [this] { btnCargaFilClick(); });
    // Closing goes through reject and so through done(), which unbinds the dataset.
    connect(btnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(Memo1, &QPlainTextEdit::textChanged, this,
            [this] { btnLimpiar->setEnabled(!Memo1->toPlainText().isEmpty()); });
    // The filter tracks Edit1's key presses and releases to drive autocompletion.
    Edit1->installEventFilter(this);
}

TfrmFiltro::~TfrmFiltro() = default;

// exec blocks until the dialog closes; ds_ is a QPointer, so it reads as null if the dataset is
// destroyed meanwhile.
void TfrmFiltro::FiltraDataset(db::Dataset *DataSet)
{
    ds_ = DataSet;
    exec();
}

void TfrmFiltro::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only show events the application sends, not spontaneous ones from the window system, rerun
    // FormShow.
    if (!e->spontaneous())
        db::guard([this] { FormShow(); });
}

// State is reset first, so nothing from a former dataset survives; CamposFiltro is kept parallel
// to LBCampos row by row, with calculated fields left out of both.
void TfrmFiltro::FormShow()
{
    LBCampos->clear();
    CamposFiltro.clear();
    DBText1->bind(DataSource1, QString());
    Edit1->clear();
    CampoActual.clear();
    ValorActual.clear();
    if (!ds_) {
        DataSource1->setDataset(nullptr);
        return;
    }
    // Opening comes before reading the fields and the filter; the filter read here is what "Filtro
    // Inicial" later restores.
    ds_->open();
    for (db::Field *f : ds_->fields()) {
        if (f->kind() == db::FieldKind::Calculated)
            continue;
        LBCampos->addItem(f->displayLabel());
        CamposFiltro.push_back(f);
    }
    DataSource1->setDataset(ds_);
    FiltroInicial = ds_->filter();
    Memo1->setPlainText(FiltroInicial);
}

// DBText1 is unbound before DataSource1 drops the dataset, so the label does not keep a field of
// it.
void TfrmFiltro::done(int r)
{
    // The dialog lets go of the dataset; its filter stays.
    DBText1->bind(DataSource1, QString());
    DataSource1->setDataset(nullptr);
    QDialog::done(r);
}

// Null when no row is current (row -1) or the row is past CamposFiltro.
db::Field *TfrmFiltro::campoElegido() const
{
    const int row = LBCampos->currentRow();
    if (row < 0 || row >= int(CamposFiltro.size()))
        return nullptr;
    return CamposFiltro[size_t(row)];
}

void TfrmFiltro::LBCamposClick(int row)
{
    if (!ds_ || row < 0 || row >= int(CamposFiltro.size()))
        return;
    LBCampos->setCurrentRow(row);
    db::Field *f = CamposFiltro[size_t(row)];
    const bool lookup = f->kind() == db::FieldKind::Lookup;
    // A lookup field puts its key fields' names into the filter rather than its own name, since
    // its shown value is not a stored column.
    CampoActual = lookup ? f->keyFields() : f->name();
    Memo1->setPlainText(forms::agregaAFiltro(Memo1->toPlainText(), CampoActual));
    DBText1->bind(DataSource1, f->name());
    Edit1->clear();
    // A lookup field filters by its key, so the value offered is the key's.
    db::Field *valor = lookup ? ds_->findField(f->keyFields()) : f;
    // ValorActual stays empty when the key field is not found or the dataset is closed or has no
    // rows.
    ValorActual = valor && ds_->isOpen() && !ds_->isEmpty() ? forms::formatoValor(*valor, valor->asString())
                                                             : QString();
}

void TfrmFiltro::LBOperadoresClick(int row)
{
    // Row indexes operadores() directly, matching the order the list was filled in.
    if (row < 0 || row >= operadores().size())
        return;
    Memo1->setPlainText(forms::agregaAFiltro(Memo1->toPlainText(), operadores().at(row)));
}

void TfrmFiltro::btnAgregarClick()
{
    const QString t = Memo1->toPlainText();
    if (t == QLatin1String(" ") || ValorActual == QLatin1String(" "))
        return;
    // The value is appended after one space; an empty ValorActual adds just the space.
    Memo1->setPlainText(t + QLatin1Char(' ') + ValorActual);
}

// Returns false without a dataset. Filtering is switched off before the text changes, so the new
// text is checked only when filtering is switched back on. On db::Error the former text and on/off
// state come back, an error while restoring is ignored, and `mensaje` is shown.
bool TfrmFiltro::aplica(const QString &texto, const QString &mensaje)
{
    if (!ds_)
        return false;
    const QString antes = ds_->filter();
    const bool filtrado = ds_->isFiltered();
    ds_->setFiltered(false);
    ds_->setFilter(texto);
    try {
        ds_->setFiltered(true);
    } catch (const db::Error &) {
        // The filter in force before stays.
        ds_->setFilter(antes);
        try {
            ds_->setFiltered(filtrado);
        } catch (const db::Error &) {
        }
        forms::inform(mensaje, this);
        return false;
    }
    return true;
}

void TfrmFiltro::btnAplicaFilClick()
{
    const QString texto = Memo1->toPlainText();
    // An empty memo is never applied; "Quitar Filtro" is the way to switch filtering off.
    if (texto.isEmpty())
        return;
    if (!aplica(texto, QStringLiteral("Filtro incorrecto.")))
        return;
    // Only a filter that applied without error joins the history, and the two step buttons follow
    // its new position.
    Historial.add(texto);
    btnFilAnt->setEnabled(Historial.canPrevious());
    btnFilSig->setEnabled(Historial.canNext());
}

void TfrmFiltro::btnFilAntClick()
{
    if (!Historial.canPrevious())
        return;
    // The history moves and the memo changes before applying, so a filter that now fails still
    // leaves the history at the new position.
    const QString texto = Historial.previous();
    Memo1->setPlainText(texto);
    btnFilSig->setEnabled(Historial.canNext());
    btnFilAnt->setEnabled(Historial.canPrevious());
    aplica(texto, QStringLiteral("Filtro incorrecto."));
}

void TfrmFiltro::btnFilSigClick()
{
    if (!Historial.canNext())
        return;
    const QString texto = Historial.next();
    Memo1->setPlainText(texto);
    btnFilAnt->setEnabled(Historial.canPrevious());
    btnFilSig->setEnabled(Historial.canNext());
    aplica(texto, QStringLiteral("Filtro incorrecto."));
}

void TfrmFiltro::Button6Click()
{
    if (!ds_)
        return;
    // Unlike btnAplicaFilClick, this applies the initial filter even when it is empty, and does
    // not add it to the history.
    aplica(FiltroInicial, QStringLiteral("Filtro Incorrecto"));
    Memo1->setPlainText(FiltroInicial);
}

void TfrmFiltro::btnQuitaFilClick()
{
    // Only switches filtering off; the filter text stays on the dataset.
    if (ds_)
        ds_->setFiltered(false);
}

void TfrmFiltro::btnLimpiarClick()
{
    Memo1->clear();
    btnLimpiar->setEnabled(false);
}

// Writes each line followed by CR LF, so "A\nB" becomes "A\r\nB\r\n". Empty text writes nothing,
// because splitting it gives one empty line, which is dropped. A failed open or a short write
// throws db::Error.
void TfrmFiltro::salvarFiltro(const QString &path, const QString &texto)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw db::Error(QStringLiteral("No se puede escribir el archivo %1.").arg(path));
    QStringList lines = texto.split(QLatin1Char('\n'));
    if (texto.isEmpty())
        lines.clear();
    QByteArray out;
    for (const QString &l : lines)
        out += l.toUtf8() + "\r\n";
    if (f.write(out) != out.size())
        throw db::Error(QStringLiteral("No se puede escribir el archivo %1.").arg(path));
}

// Undoes salvarFiltro: CR LF becomes LF and one trailing LF is dropped, so "A\r\nB\r\n" reads back
// as "A\nB".
QString TfrmFiltro::cargarFiltro(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("No se puede leer el archivo %1.").arg(path));
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

void TfrmFiltro::btnSalvaFilClick()
{
    const QString path = forms::chooseFile(true, QStringLiteral("Guardar Filtro"), QStringLiteral("Filtros (*.flt)"),
                                           QStringLiteral("flt"), this);
    if (path.isEmpty())
        return;
    // An empty path means the file dialog was cancelled; an existing file is overwritten only
    // after the user agrees.
    if (QFileInfo::exists(path) &&
        !forms::ask(QStringLiteral("Desea Sobreescribir %1").arg(path), QString(), this))
        return;
    salvarFiltro(path, Memo1->toPlainText());
}

void TfrmFiltro::btnCargaFilClick()
{
    const QString path = forms::chooseFile(false, QStringLiteral("Abrir Fichero de Filtro"),
                                           QStringLiteral("Filtros (*.flt)"), QStringLiteral("flt"), this);
    if (path.isEmpty())
        return;
    Memo1->setPlainText(cargarFiltro(path));
}

bool TfrmFiltro::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == Edit1) {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(e)->key();
            // After Delete or Backspace, the release that follows must not autocomplete the
            // removed text back in.
            SinCompletar = k == Qt::Key_Delete || k == Qt::Key_Backspace;
        } else if (e->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(e)->isAutoRepeat()) {
            db::guard([this] { Edit1KeyUp(); });
        }
    }
    // Events are never consumed here; Edit1 still handles every key.
    return QDialog::eventFilter(obj, e);
}

// Needs a selected field and a dataset.
void TfrmFiltro::Edit1KeyUp()
{
    db::Field *f = campoElegido();
    if (SinCompletar || !f || !ds_)
        return;
    if (f->kind() != db::FieldKind::Lookup) {
        // A plain field is searched in the dataset itself, and ValorActual takes the field's value
        // at the row the dataset then stands on.
        Autocompletar(Edit1, f->name(), ds_);
        if (!ds_->isEmpty())
            ValorActual = forms::formatoValor(*f, f->asString());
    } else {
        // A lookup field is searched in its lookup dataset by the shown result field, but
        // ValorActual takes the lookup key, which is what the filter compares.
        db::Dataset *lk = f->lookupDataset();
        if (!lk)
            return;
        lk->open();
        Autocompletar(Edit1, f->lookupResultField(), lk);
        db::Field &clave = lk->fieldByName(f->lookupKeyFields());
        if (!lk->isEmpty())
            ValorActual = forms::formatoValor(clave, clave.asString());
    }
    btnAgregar->setEnabled(true);
}

// Completes from the first row whose field starts with the typed text. For example, typed "PED"
// with the cursor at 3 and "PEDRO PEREZ" found: the text becomes "PEDRO PEREZ" with characters 3
// to 11 selected, so the next keystroke replaces the suggested tail.
void TfrmFiltro::Autocompletar(QLineEdit *edit, const QString &fieldName, db::Dataset *ds)
{
    const QString typed = edit->text();
    if (typed.isEmpty())
        return;
    const int pos = edit->cursorPosition();
    if (!ds->locate(fieldName, typed, db::Dataset::PartialKey))
        return;
    db::Field &f = ds->fieldByName(fieldName);
    // Float and date-time fields are located but never completed.
    if (f.isFloat() || f.isDateTimeKind())
        return;
    const QString found = f.asString();
    if (found != typed)
        edit->setText(found);
    edit->setCursorPosition(pos);
    edit->setSelection(pos, int(edit->text().size()) - pos);
}

} // namespace forms
