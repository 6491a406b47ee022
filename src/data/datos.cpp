/*
 * Holds the shared database module: two connections with the same host and login, the datasets and
 * data sources the windows use, their master-detail links, field display settings and record
 * hooks. New records get ids proposed as the table's largest plus one. Before each write,
 * alEscribir locks the document being changed and, for inserts, takes a per-table turn and takes
 * the ids again, refusing a typed key that is already used. It also fills combo boxes from
 * datasets, reopens the reference lists, writes to the user log and creates the log's tables and
 * triggers.
 */
#include "data/datos.h"

#include "platform/db/errors.h"
#include "platform/db/transaction.h"

#include <QComboBox>
#include <QDate>

#include <algorithm>

// The latest month's id, set each time MaxIdMesAno opens; 0 while that table is empty.
int IdMesAnoActual = 0;
int TipoUsuarioActual = 0;
bool LoginAceptado = false;
// Points to the module while it lives: set at the end of the constructor and cleared by the
// destructor only if it still points here.
TfrmDatos *frmDatos = nullptr;

// The one login both connections use.
const QString TfrmDatos::UsuarioBD = QStringLiteral("Vestu");
const QString TfrmDatos::ClaveBD = QStringLiteral("tq618#+=");

namespace {

// Log texts are cut to these lengths, which match the varchar(250) detalles and varchar(20) accion
// columns of usuario_bitacora in the script below.
constexpr int kDetallesMax = 250;
constexpr int kAccionMax = 20;

// Keys of the locks under which clerks adding to one table take its new ids in turn.
constexpr qint64 kIdsTipoMetro = 0x546F726E4901LL;
// Each table has its own key, so clerks adding to one table never wait on those adding to another.
constexpr qint64 kIdsEntrega = 0x546F726E4902LL;
constexpr qint64 kIdsPago = 0x546F726E4903LL;
constexpr qint64 kIdsPagoAdel = 0x546F726E4904LL;
constexpr qint64 kIdsCancelacion = 0x546F726E4905LL;
constexpr qint64 kIdsContrato = 0x546F726E4906LL;
constexpr qint64 kIdsMetro = 0x546F726E4907LL;

// "1" -> "Sí", "0" -> "No", anything else -> "".
QString textoSiNo(const db::Field &f, bool)
{
    const QString v = f.asString();
    if (v == QLatin1String("1"))
        return QStringLiteral("Sí");
    if (v == QLatin1String("0"))
        return QStringLiteral("No");
    return QString();
}

// "0" shows as Tarifado, both "1" and "2" as Metrado, anything else as empty text.
QString textoTipoFacturado(const db::Field &f, bool)
{
    const QString v = f.asString();
    if (v == QLatin1String("0"))
        return QStringLiteral("Tarifado");
    if (v == QLatin1String("1") || v == QLatin1String("2"))
        return QStringLiteral("Metrado");
    return QString();
}

// A dataset that is already open is not reopened.
void abreSiCerrado(db::Dataset *ds)
{
    if (!ds->isOpen())
        ds->open();
}

} // namespace

// Returns the TInteger id that LlenaCombo stores as item data. A null combo, an index out of range
// (including -1 when nothing is selected) or item data of another type gives 0; for example, index
// 2 of a two-item combo gives 0.
int IdDeCombo(const QComboBox *combo, int index)
{
    if (!combo || index < 0 || index >= combo->count())
        return 0;
    const QVariant v = combo->itemData(index);
    return v.canConvert<TInteger>() ? v.value<TInteger>().Value : 0;
}

// Every dataset is built on Conec. ConecIO only gets its host, login and database name here and is
// never opened by this module.
TfrmDatos::TfrmDatos(const QString &servidor, QObject *parent, const QString &database,
                     const QString &databaseIO)
    : QObject(parent), servidor_(servidor.trimmed())
{
    setObjectName(QStringLiteral("frmDatos"));
    Conec = new db::Connection(this);
    Conec->setObjectName(QStringLiteral("Conec"));
    ConecIO = new db::Connection(this);
    ConecIO->setObjectName(QStringLiteral("ConecIO"));
    for (db::Connection *c : {Conec, ConecIO}) {
        c->setHost(servidor_);
        c->setUser(UsuarioBD);
        c->setPassword(ClaveBD);
    }
    Conec->setDatabaseName(database);
    ConecIO->setDatabaseName(databaseIO);

    // crea puts each dataset on Conec and makes the module its owner.
    Ofic = crea(QStringLiteral("Ofic"), QStringLiteral("Select * from Oficina"));
    Meses = crea(QStringLiteral("Meses"), QStringLiteral("Select * from meses"));
    MesAno = crea(QStringLiteral("MesAno"), QStringLiteral("select * from MesAno order by idmesano asc"));
    MaxIdMesAno = crea(QStringLiteral("MaxIdMesAno"),
                       QStringLiteral("SELECT MesAno.IdMesAno AS IdMesAno, MesAno.IdMes AS IdMes, MesAno.Ano AS Ano, "
                                      "Meses.Mes || '/' || MesAno.Ano AS MesAno\n"
                                      "FROM Meses INNER JOIN MesAno ON Meses.IdMes = MesAno.IdMes\n"
                                      "WHERE (((MesAno.IdMesAno)=(SELECT Max(MesAno.IdMesAno) AS MaxDeIdMesAno\n"
                                      "FROM MesAno)));"));
    // This join with a subquery is only read, never written through.
    MaxIdMesAno->setReadOnly(true);
    Ruta = crea(QStringLiteral("Ruta"), QStringLiteral("Select * from Ruta order by idRuta"));
    Lector = crea(QStringLiteral("Lector"), QStringLiteral("Select * from LectorCobrador"));
    TipoMetro = crea(QStringLiteral("TipoMetro"), QStringLiteral("Select * from TipoMetro"));
    Directivo = crea(QStringLiteral("Directivo"), QStringLiteral("Select * from Directivo"));
    // Only the open contracts of the route bound to :IdRuta, which comes from its master Ruta.
    Cont = crea(QStringLiteral("Cont"),
                QStringLiteral("Select * from Contrato where idRuta = :IdRuta and Cerrado = false"));
    Metro = crea(QStringLiteral("Metro"), QStringLiteral("SELECT Metro.*\nFROM Metro\n"
                                                         "WHERE (((Metro.Contrato)= :Contrato ) AND "
                                                         "((Metro.idMesAnoFin)=0));"));
    Tarifa = crea(QStringLiteral("Tarifa"), QStringLiteral("select * from Metro_Tarifas"));
    Metro_Tarifas = crea(QStringLiteral("Metro_Tarifas"), QStringLiteral("select * from Metro_Tarifas"));
    ServicioAcu = crea(QStringLiteral("ServicioAcu"), QStringLiteral("Select * from Servicio"));
    ServicioAlc = crea(QStringLiteral("ServicioAlc"), QStringLiteral("Select * from Servicio"));
    // Unlike Pago, PagoAdel and Cancel, delivery acts have no month parameter: every act in
    // process shows.
    Entrega = crea(QStringLiteral("Entrega"), QStringLiteral("Select * from Recibo_Entrega where EnProceso = True"));
    Pago = crea(QStringLiteral("Pago"),
                QStringLiteral("Select * from Recibo_Pago where idMesAno= :idMesAno and EnProceso = True"));
    PagoAdel = crea(QStringLiteral("PagoAdel"),
                    QStringLiteral("select * from PagoAdel where idMesAno= :idMesAno and EnProceso = True"));
    PagoAdelCont = crea(QStringLiteral("PagoAdelCont"),
                        QStringLiteral("Select * from PagoAdel_Contrato where idValePagoAdel= :idValePagoAdel "
                                       "order by contrato"));
    Cancel = crea(QStringLiteral("Cancel"),
                  QStringLiteral("select * from Recibo_Cancelacion where idMesAno= :idMesAno and EnProceso = True"));
    Cancel_D = crea(QStringLiteral("Cancel_D"),
                    QStringLiteral("Select * from Recibo_Cancelacion_D where idCancelacion= :idCancelacion"));
    Recibo = crea(QStringLiteral("Recibo"), QStringLiteral("select * from recibo where idmesano = :idmesano"));
    Usuario = crea(QStringLiteral("Usuario"), QStringLiteral("select * from Usuario"));
    TipoUsuario = crea(QStringLiteral("TipoUsuario"), QStringLiteral("select * from TipoUsuario"));
    QCausas = crea(QStringLiteral("QCausas"), QStringLiteral("select causa from metro_causas"));

    dsRuta = fuente(Ruta, QStringLiteral("dsRuta"));
    dsCont = fuente(Cont, QStringLiteral("dsCont"));
    dsMetro = fuente(Metro, QStringLiteral("dsMetro"));
    DSMesAno = fuente(MesAno, QStringLiteral("DSMesAno"));
    DSEntrega = fuente(Entrega, QStringLiteral("DSEntrega"));
    DSPago = fuente(Pago, QStringLiteral("DSPago"));
    DSPagoAdel = fuente(PagoAdel, QStringLiteral("DSPagoAdel"));
    DSPagoAdelCont = fuente(PagoAdelCont, QStringLiteral("DSPagoAdelCont"));
    DSCancel = fuente(Cancel, QStringLiteral("DSCancel"));
    DSCancel_D = fuente(Cancel_D, QStringLiteral("DSCancel_D"));
    DSMaxIdMesAno = fuente(MaxIdMesAno, QStringLiteral("DSMaxIdMesAno"));
    DSMetro_Tarifas = fuente(Metro_Tarifas, QStringLiteral("DSMetro_Tarifas"));
    DSCausas = fuente(QCausas, QStringLiteral("DSCausas"));

    // Masters: a detail's parameter takes the master's field of the same name.
    Cont->setMaster(Ruta);
    Metro->setMaster(Cont);
    // Pago, PagoAdel, Cancel and Recibo all take their month from MaxIdMesAno, so they show only
    // the latest month's rows.
    Pago->setMaster(MaxIdMesAno);
    PagoAdel->setMaster(MaxIdMesAno);
    Cancel->setMaster(MaxIdMesAno);
    Recibo->setMaster(MaxIdMesAno);
    // Each document's lines follow their header: voucher lines follow PagoAdel, cancellation lines
    // follow Cancel.
    PagoAdelCont->setMaster(PagoAdel);
    Cancel_D->setMaster(Cancel);

    // Fields and hooks are set before Conec opens; no dataset is opened here.
    defineCampos();
    defineEventos();

    // The main connection opens with the module.
    Conec->open();
    // The global is set only after Conec opens, so if the open throws it stays as it was.
    frmDatos = this;
}

TfrmDatos::~TfrmDatos()
{
    if (frmDatos == this)
        frmDatos = nullptr;
}

db::Dataset *TfrmDatos::crea(const QString &name, const QString &sql)
{
    auto *ds = new db::Dataset(Conec, sql, this);
    ds->setObjectName(name);
    return ds;
}

db::DataSource *TfrmDatos::fuente(db::Dataset *ds, const QString &name)
{
    auto *src = new db::DataSource(ds, this);
    src->setObjectName(name);
    return src;
}

// Display settings only: money fields show with two decimals, and the other calls set sizes,
// labels, visibility, edit masks, lookups and calculated fields.
void TfrmDatos::defineCampos()
{
    const QString dinero = QStringLiteral("0.00");
    const QString &mascaraFecha = MascaraFecha;

    for (const char *f : {"TarifaAcu", "TarifaAlc", "NormaConsumo", "TarifaXNorma"})
        Ofic->define(QLatin1String(f)).setDisplayFormat(dinero);

    MesAno->define(QStringLiteral("Ano")).setSize(4);
    // Mes is looked up in Meses by IdMes; MesAno's afterOpen opens Meses for this.
    MesAno->addLookup(QStringLiteral("Mes"), Meses, QStringLiteral("IdMes"), QStringLiteral("IdMes"),
                      QStringLiteral("Mes"));
    // Filled by onCalcFields with the Mes text, a slash and the Ano text.
    MesAno->addCalculated(QStringLiteral("MesAno"));

    Ruta->define(QStringLiteral("idRuta")).setDisplayLabel(QStringLiteral("Ruta"));
    // The 1/0 flags show as Sí/No through textoSiNo.
    Ruta->define(QStringLiteral("paralizada")).setDisplayLabel(QStringLiteral("Paralizada")).setGetText(textoSiNo);
    Ruta->define(QStringLiteral("procesado")).setDisplayLabel(QStringLiteral("Procesado")).setGetText(textoSiNo);
    Ruta->define(QStringLiteral("paralizadoalc")).setDisplayLabel(QStringLiteral("Paralizado")).setGetText(textoSiNo);

    Lector->define(QStringLiteral("IdLector")).setDisplayLabel(QStringLiteral("Identificador"));
    Lector->define(QStringLiteral("Nombre")).setDisplayLabel(QStringLiteral("Nombre Apellidos")).setSize(35);
    Lector->define(QStringLiteral("CI")).setDisplayLabel(QStringLiteral("Carnet de Identidad")).setSize(11);
    Lector->define(QStringLiteral("FechaContrato"))
        .setDisplayLabel(QStringLiteral("Fecha de Contrato"))
        .setEditMask(mascaraFecha);
    Lector->define(QStringLiteral("localizaren")).setDisplayLabel(QStringLiteral("Localizar en"));

    TipoMetro->define(QStringLiteral("idTipoMetro")).setDisplayLabel(QStringLiteral("Id Modelo"));
    TipoMetro->define(QStringLiteral("Modelo")).setDisplayLabel(QStringLiteral("Modelo"));
    TipoMetro->define(QStringLiteral("Diametro")).setDisplayLabel(QStringLiteral("Diámetro"));
    TipoMetro->define(QStringLiteral("DigitosEnteros")).setDisplayLabel(QStringLiteral("Dígitos Enteros"));
    TipoMetro->define(QStringLiteral("MesesVidaUtil")).setDisplayLabel(QStringLiteral("Meses de Vida Util"));

    Directivo->define(QStringLiteral("Nombre")).setSize(35);
    Directivo->define(QStringLiteral("Cargo")).setSize(35);

    Cont->define(QStringLiteral("idRuta")).setVisible(false);
    Cont->define(QStringLiteral("Contrato"));
    Cont->define(QStringLiteral("Nombre")).setDisplayLabel(QStringLiteral("Jefe de Núcleo")).setSize(35);
    Cont->define(QStringLiteral("Direccion")).setDisplayLabel(QStringLiteral("Dirección")).setSize(30);
    Cont->define(QStringLiteral("Consecutivo"));
    Cont->define(QStringLiteral("NPersonas")).setDisplayLabel(QStringLiteral("Cantidad de Personas"));
    Cont->define(QStringLiteral("ServAcu")).setDisplayLabel(QStringLiteral("Acueducto"));
    Cont->define(QStringLiteral("ServAlc")).setDisplayLabel(QStringLiteral("Alcantarillado"));
    Cont->define(QStringLiteral("Nucleo")).setSize(5);
    // Hidden in grids, and shown as Tarifado or Metrado through textoTipoFacturado.
    Cont->define(QStringLiteral("TipoFacturado")).setVisible(false).setGetText(textoTipoFacturado);
    Cont->define(QStringLiteral("cerrado")).setVisible(false);

    Metro->define(QStringLiteral("NumeroSerie")).setDisplayLabel(QStringLiteral("Numero de Serie")).setSize(15);
    Metro->define(QStringLiteral("FechaInst"))
        .setDisplayLabel(QStringLiteral("Fecha Instalación"))
        .setEditMask(mascaraFecha);
    Metro->define(QStringLiteral("LecturaActual")).setDisplayLabel(QStringLiteral("Lectura Actual"));
    Metro->define(QStringLiteral("LecturaAnterior")).setDisplayLabel(QStringLiteral("Lectura Anterior"));
    Metro->define(QStringLiteral("Consumo")).setDisplayFormat(dinero);
    Metro->define(QStringLiteral("Importe")).setDisplayFormat(dinero);
    Metro->define(QStringLiteral("roto")).setDisplayLabel(QStringLiteral("Roto"));
    Metro->define(QStringLiteral("causa")).setSize(40);

    for (const char *f : {"Desde", "Hasta", "Tarifa"})
        Metro_Tarifas->define(QLatin1String(f)).setDisplayFormat(dinero);

    for (db::Dataset *s : {ServicioAcu, ServicioAlc}) {
        s->define(QStringLiteral("IdServicio")).setSize(1);
        s->define(QStringLiteral("Servicio")).setSize(50);
    }

    Entrega->define(QStringLiteral("idactaentrega")).setVisible(false);
    Entrega->define(QStringLiteral("idLector")).setVisible(false);
    // Lector here is the reader-collector's name, filled by nombreLector.
    Entrega->addCalculated(QStringLiteral("Lector"));
    Entrega->define(QStringLiteral("Fecha"))
        .setDisplayFormat(QStringLiteral("dd/mm/yyyy"))
        .setEditMask(mascaraFecha);
    Entrega->define(QStringLiteral("Importe")).setDisplayFormat(dinero);
    Entrega->define(QStringLiteral("enproceso")).setVisible(false);

    Pago->define(QStringLiteral("idLector")).setVisible(false);
    Pago->addCalculated(QStringLiteral("Lector"));
    Pago->define(QStringLiteral("Ano")).setVisible(false);
    Pago->define(QStringLiteral("Importe")).setDisplayFormat(dinero);
    Pago->define(QStringLiteral("enproceso")).setVisible(false);
    Pago->define(QStringLiteral("vale")).setDisplayLabel(QStringLiteral("Vale"));

    PagoAdel->define(QStringLiteral("Vale")).setSize(5);
    PagoAdel->addCalculated(QStringLiteral("Lector"));
    PagoAdel->define(QStringLiteral("Importe")).setDisplayFormat(dinero);

    PagoAdelCont->define(QStringLiteral("Pagado")).setDisplayFormat(dinero);
    // Nombre and Direccion are declared as calculated, but this module sets no onCalcFields for
    // PagoAdelCont.
    PagoAdelCont->addCalculated(QStringLiteral("Nombre"));
    PagoAdelCont->addCalculated(QStringLiteral("Direccion"));

    Cancel->define(QStringLiteral("acta")).setDisplayLabel(QStringLiteral("Acta")).setSize(5);
    Cancel->define(QStringLiteral("fecha")).setDisplayLabel(QStringLiteral("Fecha"));
    Cancel->addCalculated(QStringLiteral("Directivo"));
    Cancel->define(QStringLiteral("Importe")).setDisplayFormat(dinero);

    Recibo->define(QStringLiteral("folio")).setSize(8);

    // The password column is hidden from grids.
    Usuario->define(QStringLiteral("Clave")).setVisible(false).setSize(50);
    Usuario->define(QStringLiteral("IdTipo")).setVisible(false).setSize(1);
    Usuario->addLookup(QStringLiteral("Tipo"), TipoUsuario, QStringLiteral("IdTipo"), QStringLiteral("IdTipo"),
                       QStringLiteral("Tipo"));
    Usuario->define(QStringLiteral("FechaCambio")).setDisplayLabel(QStringLiteral("Fecha de cambio"));

    TipoUsuario->define(QStringLiteral("IdTipo")).setSize(1);
    TipoUsuario->define(QStringLiteral("Tipo")).setSize(15);
}

void TfrmDatos::defineEventos()
{
    // Each open of MaxIdMesAno sets the global month id. An empty result gives 0, which new Metro
    // rows then take as IdMesAnoIni.
    MaxIdMesAno->afterOpen = [](db::Dataset &ds) {
        IdMesAnoActual = ds.isEmpty() ? 0 : ds.fieldByName(QStringLiteral("IdMesAno")).asInteger();
    };

    // Lookup lists open with the datasets that read them.
    MesAno->afterOpen = [this](db::Dataset &) { abreSiCerrado(Meses); };
    MesAno->onCalcFields = [](db::Dataset &ds) {
        ds.setValue(QStringLiteral("MesAno"),
                    ds.fieldByName(QStringLiteral("Mes")).asString() + QLatin1Char('/') +
                        ds.fieldByName(QStringLiteral("Ano")).asString());
    };
    Usuario->afterOpen = [this](db::Dataset &) { abreSiCerrado(TipoUsuario); };

    // Names of reader-collectors and directors, looked up without moving the shared lists.
    auto nombreLector = [this](db::Dataset &ds) {
        abreSiCerrado(Lector);
        const QVariant id = ds.value(QStringLiteral("idLector"));
        if (!id.isNull())
            ds.setValue(QStringLiteral("Lector"),
                        Lector->lookup(QStringLiteral("idLector"), {id}, QStringLiteral("Nombre")));
    };
    Entrega->onCalcFields = nombreLector;
    Pago->onCalcFields = nombreLector;
    PagoAdel->onCalcFields = nombreLector;
    // Cancellation acts show their director's name the same way, by idDirectivo in the Directivo
    // list.
    Cancel->onCalcFields = [this](db::Dataset &ds) {
        abreSiCerrado(Directivo);
        const QVariant id = ds.value(QStringLiteral("idDirectivo"));
        if (!id.isNull())
            ds.setValue(QStringLiteral("Directivo"),
                        Directivo->lookup(QStringLiteral("idDirectivo"), {id}, QStringLiteral("Nombre")));
    };

    // New records: ids are the table's largest plus one, taken when the record is started and again
    // when it is written (the contract editor's service runs the same write hook on its own save).
    claveNueva(Metro, QStringLiteral("Metro"), QStringLiteral("IdMetro"), kIdsMetro,
               QStringLiteral("Ya existe el Metro Contador %1; escriba otro número (el siguiente libre es %2)."));
    claveNueva(Cont, QStringLiteral("Contrato"), QStringLiteral("Contrato"), kIdsContrato,
               QStringLiteral("Ya existe el Contrato %1; escriba otro número (el siguiente libre es %2)."));
    // A new meter starts in the current month and belongs to Cont's current contract.
    Metro->onNewRecord = [this](db::Dataset &ds) {
        proponeIds(ds);
        ds.setValue(QStringLiteral("IdMesAnoIni"), IdMesAnoActual);
        ds.setValue(QStringLiteral("Contrato"), Cont->value(QStringLiteral("Contrato")));
    };
    // A new contract goes on Ruta's current route.
    Cont->onNewRecord = [this](db::Dataset &ds) {
        proponeIds(ds);
        ds.setValue(QStringLiteral("IdRuta"), Ruta->value(QStringLiteral("idRuta")));
    };
    idNuevo(TipoMetro, QStringLiteral("TipoMetro"), QStringLiteral("IdTipoMetro"), kIdsTipoMetro);
    // Each of the four documents gets a new id on its own turn key, plus the header hook that
    // locks the document before each write.
    const struct {
        db::Dataset *ds;
        const data::Cabecera &c;
        qint64 turno;
    } documentos[] = {
        {Entrega, data::cabeceraEntrega(), kIdsEntrega},
        {Pago, data::cabeceraPago(), kIdsPago},
        {PagoAdel, data::cabeceraPagoAdel(), kIdsPagoAdel},
        {Cancel, data::cabeceraCancelacion(), kIdsCancelacion},
    };
    for (const auto &d : documentos) {
        idNuevo(d.ds, d.c.tabla, d.c.idCampo, d.turno);
        cabecera(d.ds, d.c);
    }
    // A voucher's number follows the largest of the latest month.
    idNuevo(Pago, data::cabeceraPago().tabla, QStringLiteral("vale"), kIdsPago,
            QStringLiteral("SELECT Max(Vale) FROM Recibo_Pago where idmesano = (select max(idmesano) from mesano)"));
    // Lines lock their parent document by idValePagoAdel or idCancelacion, not by an id of their
    // own.
    lineas(PagoAdelCont, data::cabeceraPagoAdel(), QStringLiteral("idValePagoAdel"));
    lineas(Cancel_D, data::cabeceraCancelacion(), QStringLiteral("idCancelacion"));

    TipoMetro->onNewRecord = [this](db::Dataset &ds) { proponeIds(ds); };
    Entrega->onNewRecord = [this](db::Dataset &ds) {
        proponeIds(ds);
        ds.setValue(QStringLiteral("fecha"), QDate::currentDate());
    };
    // A payment voucher takes today's date and the year and month id of the latest month.
    Pago->onNewRecord = [this](db::Dataset &ds) {
        proponeIds(ds);
        ds.setValue(QStringLiteral("fecha"), QDate::currentDate());
        ds.setValue(QStringLiteral("Ano"), MaxIdMesAno->value(QStringLiteral("Ano")));
        ds.setValue(QStringLiteral("idMesAno"), MaxIdMesAno->value(QStringLiteral("IdMesAno")));
    };
    // An advance-payment voucher takes the latest month's year and id, but no date.
    PagoAdel->onNewRecord = [this](db::Dataset &ds) {
        proponeIds(ds);
        ds.setValue(QStringLiteral("Ano"), MaxIdMesAno->value(QStringLiteral("Ano")));
        ds.setValue(QStringLiteral("idMesAno"), MaxIdMesAno->value(QStringLiteral("IdMesAno")));
    };
    Cancel->onNewRecord = [this](db::Dataset &ds) {
        proponeIds(ds);
        ds.setValue(QStringLiteral("Ano"), MaxIdMesAno->value(QStringLiteral("Ano")));
        ds.setValue(QStringLiteral("idMesAno"), MaxIdMesAno->value(QStringLiteral("IdMesAno")));
        ds.setValue(QStringLiteral("fecha"), QDate::currentDate());
    };

    // Users: "Administrador" cannot be deleted and keeps its name and type.
    const QString admin = QStringLiteral("Administrador");
    // Deleting the user named Administrador is stopped by throwing Abort.
    Usuario->beforeDelete = [admin](db::Dataset &ds) {
        if (ds.value(QStringLiteral("Usuario")).toString() == admin)
            throw db::Abort();
    };
    // The read-only flags are set on every edit, one way or the other, so editing another user
    // after Administrador unlocks the fields again.
    Usuario->beforeEdit = [admin](db::Dataset &ds) {
        const bool fijo = ds.value(QStringLiteral("Usuario")).toString() == admin;
        ds.fieldByName(QStringLiteral("Usuario")).setReadOnly(fijo);
        ds.fieldByName(QStringLiteral("IdTipo")).setReadOnly(fijo);
    };
    // A new user is never Administrador when it starts, so any lock left by the last edit is
    // lifted.
    Usuario->beforeInsert = [](db::Dataset &ds) {
        ds.fieldByName(QStringLiteral("Usuario")).setReadOnly(false);
        ds.fieldByName(QStringLiteral("IdTipo")).setReadOnly(false);
    };
    Usuario->onNewRecord = [](db::Dataset &ds) { ds.setValue(QStringLiteral("FechaCambio"), QDate::currentDate()); };
}

// Registers one id column for ds: its maximum query (select max(campo) from tabla unless sqlMax is
// given) and the turn key. Several calls on one dataset add columns in call order, and the last
// call's turn key is the one used. Each call sets beforeWrite to alEscribir, replacing any earlier
// hook.
void TfrmDatos::idNuevo(db::Dataset *ds, const QString &tabla, const QString &campo, qint64 turno,
                        const QString &sqlMax)
{
    Escritura &e = escrituras_[ds];
    e.turno = turno;
    const QString maximo = sqlMax.isEmpty() ? QStringLiteral("select max(%1) from %2").arg(campo, tabla) : sqlMax;
    e.ids.push_back(IdNuevo{campo, maximo, QVariant(), QString(), QString()});
    ds->beforeWrite = [this](db::Dataset &d) { alEscribir(d); };
}

// existe finds a row that already holds the typed value. In yaExiste, %1 gets that value and %2
// the next free id.
void TfrmDatos::claveNueva(db::Dataset *ds, const QString &tabla, const QString &campo, qint64 turno,
                           const QString &yaExiste)
{
    idNuevo(ds, tabla, campo, turno);
    IdNuevo &n = escrituras_[ds].ids.back();
    n.existe = QStringLiteral("select 1 from %1 where %2 = :v").arg(tabla, campo);
    n.yaExiste = yaExiste;
}

// Marks ds as a document header, locked by its own id field before each write.
void TfrmDatos::cabecera(db::Dataset *ds, const data::Cabecera &c)
{
    Escritura &e = escrituras_[ds];
    e.cabecera = &c;
    e.campoCabecera = c.idCampo;
    ds->beforeWrite = [this](db::Dataset &d) { alEscribir(d); };
}

// Like cabecera, but the lock uses the line's parent field campo, and the parent a line now points
// to is locked as well.
void TfrmDatos::lineas(db::Dataset *ds, const data::Cabecera &c, const QString &campo)
{
    cabecera(ds, c);
    Escritura &e = escrituras_[ds];
    e.campoCabecera = campo;
    e.lineas = true;
}

// Sets each registered id to the largest plus one as read now and remembers that proposal.
// alEscribir then tells a proposal left untouched from a value the clerk typed.
void TfrmDatos::proponeIds(db::Dataset &ds)
{
    for (IdNuevo &n : escrituras_[&ds].ids) {
        n.propuesto = NuevoId(n.sqlMax);
        ds.setValue(n.campo, n.propuesto);
    }
}

void TfrmDatos::alEscribir(db::Dataset &ds)
{
    Escritura &e = escrituras_[&ds];
    db::Connection &conn = *ds.connection();
    // Whether this write is an insert decides both which documents get locked and whether ids are
    // taken again.
    const bool inserta = ds.state() == db::Dataset::Insert;
    if (e.cabecera) {
        // The document as read and, for a line, the one it goes to; locked in every clerk's order.
        std::vector<int> docs;
        // An edit or delete locks the document as read. A line being inserted or edited also locks
        // the parent it now points to. For example, a line moved from voucher 9 to voucher 4 locks
        // 4, then 9; a header insert locks nothing.
        if (!inserta)
            docs.push_back(ds.oldValue(e.campoCabecera).toInt());
        if (e.lineas && ds.state() != db::Dataset::Browse)
            docs.push_back(ds.value(e.campoCabecera).toInt());
        // Sorted and with duplicates removed, so a line that keeps its parent locks that document
        // only once.
        std::sort(docs.begin(), docs.end());
        docs.erase(std::unique(docs.begin(), docs.end()), docs.end());
        for (int id : docs)
            data::bloqueaEnProceso(conn, *e.cabecera, id);
    }
    // Only inserts into a dataset with registered ids go on; edits and deletes end after the
    // locks.
    if (!inserta || e.ids.empty())
        return;
    // Clerks adding to the table take turns from here to their commit; each reads the largest id
    // after the last one's insert. The turn joins the write's transaction, which holds it to its end.
    db::Transaction turno(conn, e.turno, db::Transaction::Join::JoinOpen);
    for (IdNuevo &n : e.ids) {
        const QVariant v = ds.value(n.campo);
        // A null value, a missing proposal or a value that differs from the proposal counts as the
        // clerk's own.
        if (v.isNull() || n.propuesto.isNull() || v.toString() != n.propuesto.toString()) {
            // A value of the clerk's own: kept, unless it is a key another row holds.
            if (!v.isNull() && !n.existe.isEmpty() && !conn.value(n.existe, {{QStringLiteral("v"), v}}).isEmpty())
                throw db::Error(n.yaExiste.arg(v.toString()).arg(NuevoId(n.sqlMax)));
            continue;
        }
        // A proposal left untouched is taken again inside the turn. For example, if two clerks
        // both proposed 41 and the first has written it, the second reads 41 as the largest and
        // writes 42.
        n.propuesto = NuevoId(n.sqlMax);
        ds.setValue(n.campo, n.propuesto);
    }
    // If any step before this throws, the commit is not reached.
    turno.commit();
}

// Reads through Conec, the connection every dataset here is built on. An empty result gives 1,
// "41" gives 42, and text that is not an integer throws db::Error.
int TfrmDatos::NuevoId(const QString &sql)
{
    const QString max = Conec->value(sql);
    if (max.isEmpty())
        return 1;
    bool ok = false;
    const int n = max.toInt(&ok);
    if (!ok)
        throw db::Error(QStringLiteral("'%1' no es un valor entero válido.").arg(max));
    return n + 1;
}

// Appends without clearing, so two calls list each item twice. A null or disabled combo, or a null
// dataset, is left untouched. The dataset ends past its last row, and is closed again only if it
// was closed before.
void TfrmDatos::LlenaCombo(QComboBox *combo, db::Dataset *ds, const QString &campoId, const QString &campoTexto,
                           bool seleccionaPrimero)
{
    if (!combo || !ds || !combo->isEnabled())
        return;
    const bool estabaAbierto = ds->isOpen();
    if (!estabaAbierto)
        ds->open();
    ds->first();
    while (!ds->eof()) {
        const TInteger id(ds->fieldByName(campoId).asInteger());
        combo->addItem(ds->fieldByName(campoTexto).asString(), QVariant::fromValue(id));
        ds->next();
    }
    if (seleccionaPrimero)
        combo->setCurrentIndex(0);
    if (!estabaAbierto)
        ds->close();
}

// Closes all, then opens all in this order. Meses is open before MesAno, whose afterOpen would
// otherwise open it. Reopening MaxIdMesAno also sets IdMesAnoActual again.
void TfrmDatos::RefrescaDatos()
{
    const std::initializer_list<db::Dataset *> orden = {Meses, MaxIdMesAno, MesAno, Ofic, ServicioAcu, ServicioAlc};
    for (db::Dataset *ds : orden)
        ds->close();
    for (db::Dataset *ds : orden)
        ds->open();
}

// The row gets the server's timestamp and the SQL user of the connection; accion is cut to 20
// characters and detalles to 250.
void InsertaBitacora(db::Connection &conn, const QString &accion, const QString &detalles)
{
    conn.exec(QStringLiteral("insert into usuario_bitacora (fecha,usuario,accion,detalles) "
                             "values (CURRENT_TIMESTAMP,user,:accion,:detalles)"),
              {{QStringLiteral("accion"), accion.left(kAccionMax)},
               {QStringLiteral("detalles"), detalles.left(kDetallesMax)}});
}

void TfrmDatos::Bitacora(const QString &accion, const QString &detalles) { InsertaBitacora(*Conec, accion, detalles); }

// The script makes usuario_bitacora, and two triggers: each insert into bitacora copies all of
// bitacora into usuario_bitacora, and each insert into usuario_bitacora then empties bitacora.
// CREATE OR REPLACE, IF EXISTS and IF NOT EXISTS let it run again over what it made before.
QString TfrmDatos::TextoNuevaBitacora()
{
    return QStringLiteral(
        "CREATE OR REPLACE FUNCTION bit_bitacora_ins()\n"
        "  RETURNS trigger AS\n"
        "$BODY$\n"
        "begin\n"
        "insert into usuario_bitacora (select * from bitacora);\n"
        "RETURN NEW;\n"
        "end;\n"
        "$BODY$\n"
        "  LANGUAGE plpgsql VOLATILE\n"
        "  COST 100;\n"
        "ALTER FUNCTION bit_bitacora_ins() OWNER TO \"Vestu\";\n"
        "DROP TRIGGER IF EXISTS ins_bitacora ON bitacora;\n"
        "CREATE TRIGGER ins_bitacora\n"
        "  AFTER INSERT\n"
        "  ON bitacora\n"
        "  FOR EACH ROW\n"
        "  EXECUTE PROCEDURE bit_bitacora_ins();\n"
        "CREATE TABLE IF NOT EXISTS usuario_bitacora\n"
        "(\n"
        "  id serial NOT NULL,\n"
        "  fecha timestamp without time zone NOT NULL,\n"
        "  usuario character varying(20) NOT NULL,\n"
        "  pc character varying(20),\n"
        "  accion character varying(20) NOT NULL,\n"
        "  tabla character varying(20),\n"
        "  contrato integer,\n"
        "  detalles character varying(250)\n"
        ")\n"
        "WITH (\n"
        "  OIDS=FALSE\n"
        ");\n"
        "ALTER TABLE usuario_bitacora OWNER TO \"Vestu\";\n"
        "CREATE OR REPLACE FUNCTION bit_usuario_bitacora_ins()\n"
        "  RETURNS trigger AS\n"
        "$BODY$\n"
        "begin\n"
        "delete from bitacora;\n"
        "RETURN NEW;\n"
        "end;\n"
        "$BODY$\n"
        "  LANGUAGE plpgsql VOLATILE\n"
        "  COST 100;\n"
        "ALTER FUNCTION bit_usuario_bitacora_ins() OWNER TO \"Vestu\";\n"
        "DROP TRIGGER IF EXISTS ins_usuario_bitacora ON usuario_bitacora;\n"
        "CREATE TRIGGER ins_usuario_bitacora\n"
        "  AFTER INSERT\n"
        "  ON usuario_bitacora\n"
        "  FOR EACH ROW\n"
        "  EXECUTE PROCEDURE bit_usuario_bitacora_ins();\n");
}

void NuevaBitacora(db::Connection &conn)
{
    // Each run the definitions tell what already exists or was not there to drop: notices kept off
    // the terminal, for these statements only (an open transaction gets its level back).
    const bool abierta = conn.inTransaction();
    // The level in force is saved only inside an open transaction, since only there would SET
    // LOCAL outlast these statements.
    const QString nivel = abierta ? conn.value(QStringLiteral("SHOW client_min_messages")) : QString();
    conn.exec(QStringLiteral("SET LOCAL client_min_messages = warning;\n") + TfrmDatos::TextoNuevaBitacora());
    if (abierta)
        conn.exec(QStringLiteral("SELECT set_config('client_min_messages', :nivel, true)"),
                  {{QStringLiteral("nivel"), nivel}});
}

// Runs the log script on the main connection.
void TfrmDatos::NuevaBitacora()
{
    ::NuevaBitacora(*Conec);
}
