#pragma once
// The data module: the connections, the datasets shared by the windows, the globals of the run,
// new-record ids, combo filling and the audit row.

#include "data/enproceso.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <map>
#include <vector>

class QComboBox;

// Globals of the run.
extern int IdMesAnoActual;      // IdMesAno of the work month (0 when there is none)
extern int TipoUsuarioActual;   // IdTipo of the logged-in user; 0 is the administrator
extern bool LoginAceptado;      // the login accepted a user

// Holds the record id of one combo-box entry (stored as the entry's item data).
struct TInteger {
    TInteger() = default;
    explicit TInteger(int v) : Value(v) {}
    int Value = 0;
};
Q_DECLARE_METATYPE(TInteger)

// The id carried by entry `index` of a combo filled by LlenaCombo (0 when it carries none).
int IdDeCombo(const QComboBox *combo, int index);

// The edit mask of every date field: four-digit years.
inline const QString MascaraFecha = QStringLiteral("!99/99/0000;1;_");

// Writes an audit row on `conn` (server time and database user); action and detail are cut to their
// columns and travel as parameters.
void InsertaBitacora(db::Connection &conn, const QString &accion, const QString &detalles);
// Makes sure, on `conn`, that the audit table, its trigger functions and triggers exist (raises on failure).
void NuevaBitacora(db::Connection &conn);

class TfrmDatos : public QObject
{
    Q_OBJECT
public:
    // The fixed role and password of every connection.
    static const QString UsuarioBD;
    static const QString ClaveBD;

    // Opens the main connection to `database` on `servidor` (raises db::Error when it cannot).
    explicit TfrmDatos(const QString &servidor, QObject *parent = nullptr,
                       const QString &database = QStringLiteral("Tornak"),
                       const QString &databaseIO = QStringLiteral("Exportar"));
    ~TfrmDatos() override;

    QString Servidor() const { return servidor_; }

    // Connections: main database and export database (opened only by the monthly export).
    db::Connection *Conec = nullptr;
    db::Connection *ConecIO = nullptr;

    // Shared datasets.
    db::Dataset *Ofic, *Meses, *MesAno, *MaxIdMesAno, *Ruta, *Lector, *TipoMetro, *Directivo, *Cont, *Metro,
        *Tarifa, *Metro_Tarifas, *ServicioAcu, *ServicioAlc, *Entrega, *Pago, *PagoAdel, *PagoAdelCont, *Cancel,
        *Cancel_D, *Recibo, *Usuario, *TipoUsuario, *QCausas;

    // Data sources exposed to windows.
    db::DataSource *dsRuta, *dsCont, *dsMetro, *DSMesAno, *DSEntrega, *DSPago, *DSPagoAdel, *DSPagoAdelCont,
        *DSCancel, *DSCancel_D, *DSMaxIdMesAno, *DSMetro_Tarifas, *DSCausas;

    // Name of the program user accepted at login (shown in the status bar).
    QString UsuarioActual;

    // Largest value of the first column of `sql` plus one; 1 when the table is empty.
    int NuevoId(const QString &sql);

    // Fills an enabled combo from `ds`: one entry per row with the text field, carrying a
    // TInteger of the key field. The list is not cleared first.
    void LlenaCombo(QComboBox *combo, db::Dataset *ds, const QString &campoId, const QString &campoTexto,
                    bool seleccionaPrimero);

    // Reopens the month, office and service datasets (sets IdMesAnoActual).
    void RefrescaDatos();

    // Writes an audit row (server time and database user); the detail is cut to its column.
    void Bitacora(const QString &accion, const QString &detalles);

    // The statement text that makes sure the audit table, its trigger functions and triggers exist.
    static QString TextoNuevaBitacora();
    // NuevaBitacora on the main connection.
    void NuevaBitacora();

private:
    // A new record's id (or number) of one dataset: its field, the statement of its largest value and
    // the value proposed to the record being inserted.
    struct IdNuevo {
        QString campo, sqlMax;
        QVariant propuesto;
        QString existe;     // the statement that finds a typed key's row (none: not checked)
        QString yaExiste;   // the refusal of a typed key already taken: %1 the key, %2 the next free one
    };
    struct Escritura {
        qint64 turno = 0;                    // key of the lock on new ids of its table
        std::vector<IdNuevo> ids;
        const data::Cabecera *cabecera = nullptr;   // the document's header
        QString campoCabecera;               // the field holding its id
        bool lineas = false;                 // rows of a document's lines: inserts are checked too
    };
    // Field `campo` of a record `ds` starts is NuevoId(`sqlMax`, by default the largest `campo` of
    // `tabla`) (proponeIds); when the insert is written, under lock `turno` on new ids of `tabla`, it
    // is taken again while it still holds the value proposed, so that two clerks adding at once get
    // one id each.
    void idNuevo(db::Dataset *ds, const QString &tabla, const QString &campo, qint64 turno,
                 const QString &sqlMax = QString());
    // idNuevo on a table's key: a value the clerk typed that another row already holds is refused,
    // under that lock, with `yaExiste` (nothing written).
    void claveNueva(db::Dataset *ds, const QString &tabla, const QString &campo, qint64 turno,
                    const QString &yaExiste);
    void proponeIds(db::Dataset &ds);
    // A collection document's headers: an update or a delete is written only while the row read is
    // still in process, under its lock (data::NoEnProceso otherwise, and nothing written). Its lines
    // (`campo` their header's id): an insert, an update or a delete, while their header is.
    void cabecera(db::Dataset *ds, const data::Cabecera &c);
    void lineas(db::Dataset *ds, const data::Cabecera &c, const QString &campo);
    // The write hook of `ds`: what idNuevo and cabecera ask.
    void alEscribir(db::Dataset &ds);

    db::Dataset *crea(const QString &name, const QString &sql);
    db::DataSource *fuente(db::Dataset *ds, const QString &name);
    void defineCampos();
    void defineEventos();
    QString servidor_;
    std::map<db::Dataset *, Escritura> escrituras_;
};

// The one data module of the program (set while it exists).
extern TfrmDatos *frmDatos;
