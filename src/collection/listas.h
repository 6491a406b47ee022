#pragma once
// Small pieces shared by the document windows: their buttons, how their lists are reopened, the save
// of a record under its document's lock and the deletion of headers from a list.

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QEvent;
class QHBoxLayout;
class QLabel;
class QObject;
class QPushButton;
class QWidget;

namespace db {
class DBGrid;
class DataSource;
class Dataset;
}

namespace forms {
class TfrmBaseMostrar;
}

namespace collection {

struct Documento;

// Posts the record `ds` is editing (a header, or a line of one); the data module's write hook locks
// its document and finds it in process. When the document has left process the clerk reads why, the
// edit is dropped and false comes back; a post that could not be committed leaves `ds` as the
// database holds it.
bool guardaEnProceso(db::Dataset *ds, QWidget *parent);

// The delete of a list of headers of kind `d`: the rows selected in its grid (or the current one)
// deleted by the service, then the list read again. When one of them is no longer in process none
// is deleted and the clerk reads its kind's reason.
void eliminaSeleccion(forms::TfrmBaseMostrar *lista, const Documento &d);

// A button that is not a default button, named for the tests.
QPushButton *boton(const QString &texto, const char *nombre, QWidget *parent);
// Reopens `ds` with its views frozen.
void reabre(db::Dataset *ds);
// Back on row `n` when the list still has it, else on its last row.
void vuelveA(db::Dataset *ds, int n);

// Reopens an open list keeping its row (else its last row); a closed list stays closed.
void refrescaLista(db::Dataset *ds);

// Candidate and line lists: their fields and their grid columns.
void preparaLista(db::Dataset *ds);
void columnasCandidatos(db::DBGrid *g);
void columnasLineas(db::DBGrid *g);

// The header summary: each label with the bold value of its field of `src`.
QHBoxLayout *filaResumen(QWidget *parent, db::DataSource *src, const QList<QPair<QString, QString>> &campos);
// The totals "Cantidad:" and "Importe:" of the lines, and how they show.
QHBoxLayout *filaTotales(QWidget *parent, QLabel **cantidad, QLabel **importe);
void muestraTotales(QLabel *cantidad, QLabel *importe, int n, double importeTotal);

// Space on the candidates' grid adds the current candidate, on the lines' grid removes the current
// line (errors shown, not thrown). True when `e` was that key on one of them.
bool espacioEnListas(QObject *obj, QEvent *e, QObject *candidatos, QObject *lineas,
                     const std::function<void()> &agrega, const std::function<void()> &quita);

} // namespace collection
