// The schema files: they load into fresh databases, hold every table and column the program
// names, and their keys, references and defaults behave as the program relies on.

#include "testdb.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <stdexcept>

namespace {

// Resolves the path against the source tree through testdb::sourcePath and decodes the bytes as
// UTF-8. qFatal aborts the whole test process, so an unreadable schema file stops every case
// instead of failing one row.
QString readSource(const QString &relative)
{
    QFile f(testdb::sourcePath(relative));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(relative));
    return QString::fromUtf8(f.readAll());
}

// A new empty database owned by the role, as the installation creates them.
testdb::Params createEmpty(const QString &name)
{
    // Starts from the admin connection parameters and only swaps the database name. The drop comes
    // first, so a database left behind by an earlier failed run is replaced. The name is pasted
    // into the statement unquoted, so it must be a plain lower-case identifier such as
    // tst_schema_load1. TEMPLATE template0 gives a database with no copied objects and lets UTF8
    // be chosen whatever template1 uses.
    const testdb::Params admin = testdb::server();
    testdb::drop(name);
    testdb::exec(admin, QStringLiteral("CREATE DATABASE %1 OWNER \"Vestu\" ENCODING 'UTF8' TEMPLATE template0").arg(name));
    testdb::Params p = admin;
    p.database = name;
    return p;
}

// Returns the column names in declaration order. An empty list is how callers detect that the
// relation does not exist. Views are listed in information_schema.columns too, so a name passed
// here can be a table or a view.
QStringList columnsOf(const testdb::Params &p, const QString &table)
{
    return testdb::column(p, QStringLiteral("select column_name from information_schema.columns "
                                            "where table_schema = 'public' and table_name = '%1' "
                                            "order by ordinal_position")
                                 .arg(table));
}

// Runs one statement on the Qt connection; returns the SQLSTATE of its failure, empty on success.
QString sqlState(const QString &connection, const QString &sql)
{
    // Uses the named Qt connection opened in initTestCase, so it runs inside whatever transaction
    // the caller opened on it.
    QSqlQuery q(QSqlDatabase::database(connection));
    if (q.exec(sql))
        return QString();
    const QString code = q.lastError().nativeErrorCode();
    // A failure that carries no code still returns a non-empty string ("?"), so callers can keep
    // treating an empty result as success.
    return code.isEmpty() ? QStringLiteral("?") : code;
}

// Paths relative to the source tree, resolved by readSource.
const char *const kTornakFile = "db/tornak.sql";
const char *const kExportarFile = "db/exportar.sql";

} // namespace

// Qt Test runs the private slots in declaration order. initTestCase runs before all of them and
// cleanupTestCase after all of them. Each slot with a _data partner runs once per row that partner
// adds.
class TstSchema : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void loadsIntoFreshDatabases_data();
    void loadsIntoFreshDatabases();

    void inventory_data();
    void inventory();
    void columnTypes_data();
    void columnTypes();
    void exportRouteStatisticsMatchPositionally();

    void keysAndReferences_data();
    void keysAndReferences();
    void defaultsOfNewRows_data();
    void defaultsOfNewRows();

    void programStatementsRun_data();
    void programStatementsRun();
    void auditFunctionsFillTheLog();
    void resetTextRunsOnEmptySchema();

private:
    // Connection parameters of the schema database built once in initTestCase. The inventory, type
    // and key cases all read it; the key cases also write to it but roll back.
    testdb::Params tornak_;
    // Connection parameters of the export database, read by inventory rows tagged "e" and by the
    // positional route statistics check.
    testdb::Params exportar_;
};

void TstSchema::initTestCase()
{
    // Only tornak_ gets a named Qt connection. keysAndReferences and sqlState need it for
    // transactions; the other cases go through testdb::exec and testdb::value with the parameters.
    tornak_ = testdb::fresh(QStringLiteral("tst_schema"));
    exportar_ = testdb::freshExportar(QStringLiteral("tst_schema_exp"));
    testdb::addQtConnection(tornak_, QStringLiteral("tornak"));
}

void TstSchema::cleanupTestCase()
{
    // The temporary QSqlDatabase is destroyed at the end of this statement, so no handle still
    // refers to the connection when removeDatabase runs; Qt warns if one does.
    QSqlDatabase::database(QStringLiteral("tornak")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("tornak"));
}

// ---------------------------------------------------------------------------------------------

void TstSchema::loadsIntoFreshDatabases_data()
{
    // One row per schema file, so each file is loaded on its own.
    QTest::addColumn<QString>("file");
    QTest::newRow("tornak") << QString::fromLatin1(kTornakFile);
    QTest::newRow("exportar") << QString::fromLatin1(kExportarFile);
}

// The whole text as one execution, twice, into two new databases: the second load must not depend
// on anything the first one left behind, and every object must end up owned by the role.
void TstSchema::loadsIntoFreshDatabases()
{
    QFETCH(QString, file);
    // The file is read once; both loads below execute the identical text.
    const QString text = readSource(file);
    // Two rounds under the names tst_schema_load1 and tst_schema_load2. The second round shows the
    // text does not rely on objects the first load left behind.
    for (int i = 1; i <= 2; ++i) {
        const QString name = QStringLiteral("tst_schema_load%1").arg(i);
        const testdb::Params p = createEmpty(name);
        try {
            // The text goes to the server as a single execution, not split into statements, as the
            // installation sends it.
            testdb::exec(p, text);
        } catch (const std::runtime_error &e) {
            // QFAIL returns from the slot, so a failing load skips the checks and the drop below.
            // The next run's createEmpty removes that database.
            QFAIL(qPrintable(QStringLiteral("%1, load %2: %3").arg(file).arg(i).arg(QString::fromUtf8(e.what()))));
        }
        // pg_class counts tables, indexes, sequences and views alike; at least one must land in
        // public for the load to count.
        QVERIFY(testdb::value(p, QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                                "where n.nspname = 'public'")).toInt() > 0);
        // Any relation in public whose owner is not the role is counted here, including indexes
        // and sequences the text creates implicitly.
        QCOMPARE(testdb::value(p, QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                                 "where n.nspname = 'public' and pg_get_userbyid(c.relowner) <> 'Vestu'")),
                 QStringLiteral("0"));
        // Confirms the encoding chosen in createEmpty survived the load.
        QCOMPARE(testdb::value(p, QStringLiteral("select pg_encoding_to_char(encoding) from pg_database "
                                                 "where datname = current_database()")),
                 QStringLiteral("UTF8"));
        // Dropped only after every check passed.
        testdb::drop(name);
    }
}

// ---------------------------------------------------------------------------------------------

void TstSchema::inventory_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("table");
    // For example "idmes mes" means exactly those two columns.
    QTest::addColumn<QString>("columns"); // blank-separated; empty: only the table must exist
    // When false, both lists are sorted before comparing, so only the set of names matters. When
    // true, the names must also match position by position.
    QTest::addColumn<bool>("ordered");    // filled without a column list or read by position

    // Plain C strings keep the long table compact; they are turned into QStrings when the rows are
    // added.
    struct Row {
        const char *db, *table, *columns;
        bool ordered;
    };
    const Row rows[] = {
        {"t", "contrato", "contrato idruta nombre direccion consecutivo npersonas servacu servalc nucleo tipofacturado "
                          "cerrado servacu1 servalc1", false},
        {"t", "directivo", "iddirectivo nombre cargo", true},
        {"t", "e_acu_met", "idruta idmesano contratos npersonas consumo importe", true},
        {"t", "e_acu_met_par", "idruta idmesano contratos npersonas consumo importe", true},
        {"t", "e_acu_met_roto", "idruta idmesano contratos npersonas consumo importe", true},
        {"t", "e_acu_nomet", "idruta idmesano contratos npersonas importe", true},
        {"t", "e_acu_nomet_par", "idruta idmesano contratos npersonas importe", true},
        {"t", "e_alc", "idruta idmesano contratos npersonas importe", true},
        {"t", "e_alc_par", "idruta idmesano contratos npersonas importe", true},
        {"t", "lectorcobrador", "idlector nombre ci fechacontrato localizaren", true},
        {"t", "mesano", "idmesano idmes ano", true},
        {"t", "meses", "idmes mes", false},
        {"t", "metro", "idmetro idmesanoini contrato idtipometro numeroserie fechainst lecturaactual lecturaanterior "
                       "npersonasanterior consumo importe idmesanofin mesesroto roto causa", false},
        {"t", "metro_causas", "causa", false},
        {"t", "metro_consumo", "idmetro idmesano npersonas lecturaactual consumo importe", false},
        {"t", "metro_roto", "", false},
        {"t", "metro_tarifas", "id desde hasta tarifa", false},
        {"t", "oficina", "idoficina idprovincia provincia idempresa empresa idueb ueb idmunicipio municipio tarifaacu "
                         "tarifaalc normaconsumo tarifaxnorma mesescalcpromedioconsumo mesesmetroroto prefoliada foliada",
         false},
        {"t", "pagoadel", "idvalepagoadel idmesano ano vale idlector fecha cantidad importe enproceso", false},
        {"t", "pagoadel_contrato", "idvalepagoadel contrato pagado", false},
        {"t", "pagoadel_credito", "contrato credito", false},
        {"t", "pagoadel_descuentos", "idmesano contrato descontado", true},
        {"t", "prefoliar", "idmesano contrato importeacu importealc tipofacturado idruta consecutivo folio", false},
        {"t", "recibo", "idrecibo idmesano contrato folio tipofacturado importeacu importealc idactaentrega "
                        "idvalepagorec idcancelacion", true},
        {"t", "recibo_cancelacion", "idcancelacion idmesano ano acta fecha iddirectivo cantidad importe enproceso", false},
        {"t", "recibo_cancelacion_d", "idcancelacion idrecibo", true},
        {"t", "recibo_entrega", "idactaentrega idlector fecha cantidad importe enproceso", false},
        {"t", "recibo_entrega_d", "idactaentrega idrecibo", true},
        {"t", "recibo_pago", "idvalepagorec idmesano idlector fecha ano cantidad importe enproceso vale", false},
        {"t", "recibo_pago_d", "idvalepagorec idrecibo", true},
        {"t", "ruta", "idruta procesado paralizada paralizadoalc", false},
        {"t", "ruta_mes", "idruta idmesano cont npers contalc npersalc importealc contalc_par npersalc_par importealc_par "
                          "contacu_nomet npersacu_nomet importeacu_nomet contacu_nomet_par npersacu_nomet_par "
                          "importeacu_nomet_par contacu_met npersacu_met consumoacu_met importeacu_met contacu_met_par "
                          "npersacu_met_par importeacu_met_par contacu_met_roto npersacu_met_roto consumoacu_met_roto "
                          "importeacu_met_roto contacures npersacures", true},
        {"t", "servicio", "idservicio servicio", false},
        {"t", "tipo_usuario_opciones", "idtipo idopcion nivel1 nivel2 boton si", false},
        {"t", "tipometro", "idtipometro modelo diametro digitosenteros mesesvidautil", true},
        {"t", "tipousuario", "idtipo tipo diascaducaclave", false},
        {"t", "useractual", "useractual", false},
        {"t", "usuario", "usuario clave idtipo fechacambio", false},
        {"t", "usuario_claves", "usuario clave fecha", false},
        {"t", "contratosmetrados", "contrato", false},
        {"t", "contratosmetradosnorotos", "contrato", false},
        {"t", "qmesano", "idmesano mesano", false},
        {"t", "consumo_estado", "idruta consumo noconsumo unalectura total rotos", false},
        {"t", "metro_lectura", "contrato roto nombre direccion consumo sector dh2 barra lecturaactual lecturaanterior "
                               "npersonas", true},
        {"t", "metro_lectura_error", "contrato error", true},
        {"t", "metro_lectura_ok", "contrato lectura consumo importe", true},
        {"t", "pago_recibo", "idruta total_recibos total_importe recibos_pagados importe_pagado recibos_pendientes "
                             "importe_pendiente", false},
        {"t", "tmp_cobro", "idrecibo contrato nombre folio importe", true},
        {"t", "bitacora", "id fecha usuario pc accion tabla contrato detalles", true},
        {"t", "usuario_bitacora", "id fecha usuario pc accion tabla contrato detalles", true},
        {"e", "ex_cuenta_pagoanticipado", "idoficina idruta idmesano descontado saldo", true},
        {"e", "ex_cuentasxcobrar", "idoficina idruta vidmesano total hasta30 hasta60 hasta90 hasta120 mas120 conttotal "
                                   "conthasta30 conthasta60 conthasta90 conthasta120 contmas120", true},
        {"e", "ex_foliar", "idoficina idmesano idruta consecutivo contrato nucleo nombre direccion npersonas "
                           "lecturaactual lecturaanterior consumo importeacu importealc folio", true},
        {"e", "ex_folios", "idruta folioini foliofin cantcont imptotal cantacu importeacu cantalc importealc", true},
        {"e", "ex_idoficinames", "idoficina idmesano", true},
        {"e", "ex_oficinames", "idoficina idruta idmesano cont npers contalc npersalc importealc contalc_par npersalc_par "
                               "importealc_par contacu_nomet npersacu_nomet importeacu_nomet contacu_nomet_par "
                               "npersacu_nomet_par importeacu_nomet_par contacu_met npersacu_met consumoacu_met "
                               "importeacu_met contacu_met_par npersacu_met_par importeacu_met_par contacu_met_roto "
                               "npersacu_met_roto consumoacu_met_roto importeacu_met_roto contacures npersacures", true},
    };
    // Each row is tagged with its table name, so a failure report names the table directly.
    for (const Row &r : rows)
        QTest::newRow(r.table) << QString::fromLatin1(r.db) << QString::fromLatin1(r.table)
                               << QString::fromLatin1(r.columns) << r.ordered;
}

void TstSchema::inventory()
{
    QFETCH(QString, database);
    QFETCH(QString, table);
    QFETCH(QString, columns);
    QFETCH(bool, ordered);
    // "e" selects the export database; any other value selects the schema database.
    const testdb::Params &p = database == QLatin1String("e") ? exportar_ : tornak_;
    QStringList actual = columnsOf(p, table);
    // An empty column list is the only sign that the table is absent.
    QVERIFY2(!actual.isEmpty(), qPrintable(table + QStringLiteral(" is missing")));
    // Rows with an empty column string stop here, after only the existence check.
    if (columns.isEmpty())
        return;
    // Blank-separated names; SkipEmptyParts drops empty pieces from doubled spaces.
    QStringList expected = columns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Unordered rows compare as sorted lists. For example, sorting turns "idmes mes" and a table
    // declared as (mes, idmes) into the same list. A duplicated or missing name still fails.
    if (!ordered) {
        actual.sort();
        expected.sort();
    }
    QCOMPARE(actual, expected);
}

void TstSchema::columnTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");
    // Type names are written as information_schema.columns reports them in data_type, for example
    // "double precision" and "character varying", not the short aliases.
    struct Row {
        const char *table, *column, *type;
    };
    // Money summed through round(x, 2) is numeric; tariffs and the pre-folio amounts stay float.
    const Row rows[] = {
        {"recibo", "importeacu", "numeric"},
        {"recibo", "importealc", "numeric"},
        {"pagoadel_contrato", "pagado", "numeric"},
        {"pagoadel_credito", "credito", "numeric"},
        {"pagoadel_descuentos", "descontado", "numeric"},
        {"ruta_mes", "importeacu_met", "numeric"},
        {"ruta_mes", "cont", "integer"},
        {"metro", "importe", "numeric"},
        {"metro", "consumo", "double precision"},
        {"metro_consumo", "consumo", "numeric"},
        {"metro_tarifas", "desde", "double precision"},
        {"metro_tarifas", "tarifa", "double precision"},
        {"oficina", "tarifaacu", "double precision"},
        {"prefoliar", "importeacu", "double precision"},
        {"contrato", "idruta", "smallint"},
        {"contrato", "npersonas", "smallint"},
        {"ruta", "idruta", "smallint"},
        {"mesano", "ano", "character varying"},
        {"oficina", "provincia", "character"},
        {"oficina", "prefoliada", "boolean"},
        {"ruta", "procesado", "boolean"},
        {"contrato", "cerrado", "boolean"},
        {"metro", "roto", "boolean"},
        {"recibo_entrega", "enproceso", "boolean"},
        {"usuario_bitacora", "fecha", "timestamp without time zone"},
        {"bitacora", "contrato", "integer"},
    };
    // Tags read as table.column, for example "recibo.importeacu".
    for (const Row &r : rows)
        QTest::newRow(qPrintable(QStringLiteral("%1.%2").arg(QLatin1String(r.table), QLatin1String(r.column))))
            << QString::fromLatin1(r.table) << QString::fromLatin1(r.column) << QString::fromLatin1(r.type);
}

void TstSchema::columnTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, type);
    // Checks the schema database only; the export tables have no type rows.
    QCOMPARE(testdb::value(tornak_, QStringLiteral("select data_type from information_schema.columns where "
                                                   "table_schema = 'public' and table_name = '%1' and column_name = '%2'")
                                        .arg(table, column)),
             type);
}

// The export copies office id + every ruta_mes column by position into ex_oficinames.
void TstSchema::exportRouteStatisticsMatchPositionally()
{
    // Joining name and type makes the comparison below fail on a renamed column, a changed type or
    // a column out of order.
    const QString q = QStringLiteral("select column_name || ' ' || data_type from information_schema.columns "
                                     "where table_schema = 'public' and table_name = '%1' order by ordinal_position");
    QStringList exported = testdb::column(exportar_, q.arg(QStringLiteral("ex_oficinames")));
    // Guards removeFirst, which must not be called on an empty list.
    QVERIFY(!exported.isEmpty());
    // Drops the export table's leading office column. What remains, from idruta and idmesano
    // onward, must equal ruta_mes column for column, matching the inventory rows of both tables.
    exported.removeFirst();
    QCOMPARE(exported, testdb::column(tornak_, q.arg(QStringLiteral("ruta_mes"))));
}

// ---------------------------------------------------------------------------------------------

void TstSchema::keysAndReferences_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("statement");
    // 23505 is PostgreSQL's unique violation, 23503 a foreign key violation and 23514 a check
    // violation.
    QTest::addColumn<QString>("state"); // expected SQLSTATE, empty: accepted

    // Shared setup: route 1, meter type 1, contracts 1 and 2 on route 1, and meter 1 on contract 1
    // from month 5. keysAndReferences splits setup and statements on ';', so no literal here may
    // contain a semicolon.
    const QString contracts = QStringLiteral(
        "insert into ruta (idruta) values (1);"
        "insert into tipometro (idtipometro, modelo, digitosenteros) values (1, 'M', 4);"
        "insert into contrato (contrato, idruta, npersonas, tipofacturado) values (1, 1, 3, '1'), (2, 1, 2, '0');"
        "insert into metro (idmetro, idmesanoini, contrato, idtipometro) values (1, 5, 1, 1);");

    QTest::newRow("contrato duplicado") << contracts << "insert into contrato (contrato) values (2)" << "23505";
    QTest::newRow("metro duplicado") << contracts << "insert into metro (idmetro, contrato) values (1, 2)" << "23505";
    // Meter 1 is still open here, its idmesanofin keeping the default that defaultsOfNewRows
    // checks. Adding a second meter for contract 1 from the same month must be refused.
    QTest::newRow("segundo metro actual")
        << contracts << "insert into metro (idmetro, idmesanoini, contrato) values (2, 5, 1)" << "23505";
    // Once meter 1 is closed at month 5, a new meter on the same contract from month 6 is
    // accepted. Taken with the row above, this bounds how the uniqueness rule on meters may be
    // changed.
    QTest::newRow("metro anterior y actual")
        << contracts
        << "update metro set idmesanofin = 5 where idmetro = 1;"
           "insert into metro (idmetro, idmesanoini, contrato) values (2, 6, 1)"
        << "";
    QTest::newRow("metro con historia") << contracts + QStringLiteral(
        "insert into metro_consumo (idmetro, idmesano, npersonas, lecturaactual, consumo, importe) "
        "values (1, 5, 3, 10, 10, 2.5);") << "delete from metro where idmetro = 1" << "23503";
    // Contract 2 has no meter and contract 1's meter has no history here, so nothing holds meter 1
    // back.
    QTest::newRow("metro sin historia") << contracts << "delete from metro where idmetro = 1" << "";
    QTest::newRow("historia de metro inexistente")
        << contracts << "insert into metro_consumo (idmetro, idmesano) values (99, 5)" << "23503";
    QTest::newRow("mes de historia duplicado") << contracts + QStringLiteral(
        "insert into metro_consumo (idmetro, idmesano) values (1, 5);")
        << "insert into metro_consumo (idmetro, idmesano) values (1, 5)" << "23505";
    QTest::newRow("contrato con metro") << contracts << "delete from contrato where contrato = 1" << "23503";
    QTest::newRow("contrato con recibo") << contracts + QStringLiteral(
        "insert into recibo (idrecibo, idmesano, contrato) values (1, 5, 2);")
        << "delete from contrato where contrato = 2" << "23503";
    // Contract 2 has neither a meter nor a receipt in this setup, so deleting it must succeed.
    QTest::newRow("contrato libre") << contracts << "delete from contrato where contrato = 2" << "";
    QTest::newRow("tipo de metro en uso") << contracts << "delete from tipometro where idtipometro = 1" << "23503";
    QTest::newRow("ruta con contratos") << contracts << "delete from ruta where idruta = 1" << "23503";
    QTest::newRow("ruta sin contratos")
        << contracts << "insert into ruta (idruta) values (2); delete from ruta where idruta = 2" << "";
    // The route cannot be deleted while contracts use it, yet a contract may be pointed at
    // undefined route 77. A change to the route key has to keep both behaviours.
    QTest::newRow("contrato a ruta no definida")
        << contracts << "update contrato set idruta = 77 where contrato = 2" << "";
    QTest::newRow("recibo duplicado") << contracts + QStringLiteral(
        "insert into recibo (idrecibo, idmesano, contrato) values (1, 5, 2);")
        << "insert into recibo (idrecibo, idmesano, contrato) values (1, 6, 1)" << "23505";
    // Receipt 2 is refused only because contract 2 already has a receipt for month 5.
    QTest::newRow("dos recibos del mes") << contracts + QStringLiteral(
        "insert into recibo (idrecibo, idmesano, contrato) values (1, 5, 2);")
        << "insert into recibo (idrecibo, idmesano, contrato) values (2, 5, 2)" << "23505";
    QTest::newRow("acta de entrega duplicada")
        << "insert into recibo_entrega (idactaentrega) values (1);"
        << "insert into recibo_entrega (idactaentrega) values (1)" << "23505";
    QTest::newRow("vale de pago duplicado")
        << "insert into recibo_pago (idvalepagorec) values (1);"
        << "insert into recibo_pago (idvalepagorec) values (1)" << "23505";
    QTest::newRow("cancelacion duplicada")
        << "insert into recibo_cancelacion (idcancelacion) values (1);"
        << "insert into recibo_cancelacion (idcancelacion) values (1)" << "23505";
    QTest::newRow("pago adelantado duplicado")
        << "insert into pagoadel (idvalepagoadel) values (1);"
        << "insert into pagoadel (idvalepagoadel) values (1)" << "23505";
    // Each entry pairs a document header insert prefix with its line table. Line rows are
    // positional: header id, then receipt id.
    const struct {
        const char *name, *header, *lines;
    } documentos[] = {{"acta", "recibo_entrega (idactaentrega)", "recibo_entrega_d"},
                      {"vale", "recibo_pago (idvalepagorec)", "recibo_pago_d"},
                      {"cancelacion", "recibo_cancelacion (idcancelacion)", "recibo_cancelacion_d"}};
    for (const auto &d : documentos) {
        // Creates headers 1 and 2. Both keep the enproceso default, so both are open.
        const QString headers = QStringLiteral("insert into %1 values (1);insert into %1 values (2);").arg(d.header);
        const QString lines = QString::fromLatin1(d.lines);
        // Receipt 10 exists in no receipt table here and the setup still accepts it, so the line
        // tables are checked against their header but not against recibo.
        QTest::addRow("recibo dos veces en un %s", d.name)
            << headers + QStringLiteral("insert into %1 values (1, 10);").arg(lines)
            << QStringLiteral("insert into %1 values (1, 10)").arg(lines) << "23505";
        // The same receipt may not sit in two open documents.
        QTest::addRow("recibo en dos %s abiertos", d.name)
            << headers + QStringLiteral("insert into %1 values (1, 10);").arg(lines)
            << QStringLiteral("insert into %1 values (2, 10)").arg(lines) << "23505";
        // Header 3 was never created, so the line is refused.
        QTest::addRow("linea de %s inexistente", d.name)
            << headers << QStringLiteral("insert into %1 values (3, 10)").arg(lines) << "23503";
        // Deleting the header frees its receipts for the next document.
        QTest::addRow("%s borrado con sus lineas", d.name)
            << headers + QStringLiteral("insert into %1 values (1, 10);").arg(lines)
            << QStringLiteral("delete from %1 where %2 = 1; insert into %3 values (2, 10)")
                   .arg(QString::fromLatin1(d.header).section(QLatin1Char(' '), 0, 0),
                        QString::fromLatin1(d.header).section(QLatin1Char('('), 1).chopped(1), lines)
            << "";
    }
    // Advance payment lines are positional: voucher, contract, amount. The same contract twice in
    // voucher 1 is refused.
    QTest::newRow("contrato dos veces en un vale adelantado")
        << "insert into pagoadel (idvalepagoadel) values (1); insert into pagoadel_contrato values (1, 5, 10);"
        << "insert into pagoadel_contrato values (1, 5, 3)" << "23505";
    // Contract 12345 does not exist and the line is still accepted, unlike the credit row below,
    // which must name an existing contract.
    QTest::newRow("linea adelantada de cualquier contrato")
        << "insert into pagoadel (idvalepagoadel) values (1);"
        << "insert into pagoadel_contrato values (1, 12345, 10)" << "";
    QTest::newRow("linea adelantada sin vale") << "" << "insert into pagoadel_contrato values (1, 5, 10)" << "23503";
    // Re-inserting the same voucher and line after deleting the voucher succeeds only if its lines
    // went with it.
    QTest::newRow("vale adelantado borrado con sus lineas")
        << "insert into pagoadel (idvalepagoadel) values (1); insert into pagoadel_contrato values (1, 5, 10);"
        << "delete from pagoadel; insert into pagoadel (idvalepagoadel) values (1);"
           "insert into pagoadel_contrato values (1, 5, 10)"
        << "";
    QTest::newRow("credito de contrato inexistente")
        << "" << "insert into pagoadel_credito (contrato, credito) values (12345, 10)" << "23503";
    // The second office is refused although its id differs, so the table holds a single row.
    QTest::newRow("segunda oficina")
        << "insert into oficina (idoficina) values (1);" << "insert into oficina (idoficina) values (2)" << "23505";
    // mesano rows are positional: idmesano, idmes, ano.
    QTest::newRow("mes duplicado")
        << "insert into mesano values (1, 1, '2024');" << "insert into mesano values (1, 2, '2024')" << "23505";
    // Month 1 is accepted in the row above, but month 13 is refused as a reference.
    QTest::newRow("mes inexistente") << "" << "insert into mesano values (1, 13, '2024')" << "23503";
    // A password may not be reused by another user; columns are positional: usuario, clave, fecha.
    QTest::newRow("clave ya usada")
        << "insert into usuario_claves values ('a', '777', current_date);"
        << "insert into usuario_claves values ('b', '777', current_date)" << "23505";
    // Contracts with zero people, an unknown service letter, or a billing type other than the '0'
    // and '1' used in the setup are refused by checks.
    QTest::newRow("contrato sin personas") << "" << "insert into contrato (contrato, npersonas) values (1, 0)" << "23514";
    QTest::newRow("servicio desconocido") << "" << "insert into contrato (contrato, servacu) values (1, 'X')" << "23514";
    QTest::newRow("tipo de facturado desconocido")
        << "" << "insert into contrato (contrato, tipofacturado) values (1, '3')" << "23514";
    QTest::newRow("ruta duplicada") << "insert into ruta (idruta) values (4);"
                                    << "insert into ruta (idruta) values (4)" << "23505";
    QTest::newRow("lector duplicado") << "insert into lectorcobrador (idlector) values (4);"
                                      << "insert into lectorcobrador (idlector) values (4)" << "23505";
    QTest::newRow("directivo duplicado") << "insert into directivo (iddirectivo) values (4);"
                                         << "insert into directivo (iddirectivo) values (4)" << "23505";
    QTest::newRow("tramo de tarifa duplicado") << "insert into metro_tarifas (id) values (4);"
                                               << "insert into metro_tarifas (id) values (4)" << "23505";
}

// Each case runs in a transaction that is rolled back, so the cases do not see each other.
void TstSchema::keysAndReferences()
{
    QFETCH(QString, setup);
    QFETCH(QString, statement);
    QFETCH(QString, state);
    const QString c = QStringLiteral("tornak");
    QSqlDatabase db = QSqlDatabase::database(c);
    // Everything below runs in one transaction on the shared connection and is rolled back, so
    // tornak_ stays as loaded for later rows.
    QVERIFY(db.transaction());
    QString got;
    // Statements go one at a time so that a failure can be traced to the statement that caused it.
    for (const QString &s : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString err = sqlState(c, s);
        if (!err.isEmpty()) {
            // Rolls back before QFAIL returns, so the connection is not left inside an aborted
            // transaction.
            db.rollback();
            QFAIL(qPrintable(QStringLiteral("setup failed (%1): %2").arg(err, s)));
        }
    }
    // Stops at the first failure. After an error PostgreSQL rejects every later statement in the
    // transaction with another code, which would hide the one that matters. got stays empty when
    // all statements succeed.
    for (const QString &s : statement.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        got = sqlState(c, s);
        if (!got.isEmpty())
            break;
    }
    // Rolls back before the comparison, because a failing QCOMPARE returns from the slot.
    db.rollback();
    QCOMPARE(got, state);
}

// ---------------------------------------------------------------------------------------------

void TstSchema::defaultsOfNewRows_data()
{
    QTest::addColumn<QString>("insert");
    // The check is used as a scalar subquery, so it must return one row with one boolean.
    QTest::addColumn<QString>("check"); // a query answering true
    QTest::newRow("acta de entrega en proceso")
        << "insert into recibo_entrega (idactaentrega) values (1)"
        << "select enproceso from recibo_entrega where idactaentrega = 1";
    QTest::newRow("vale de pago en proceso")
        << "insert into recibo_pago (idvalepagorec, idmesano) values (1, 5)"
        << "select enproceso from recibo_pago where idvalepagorec = 1";
    QTest::newRow("cancelacion en proceso")
        << "insert into recibo_cancelacion (idcancelacion, idmesano) values (1, 5)"
        << "select enproceso from recibo_cancelacion where idcancelacion = 1";
    QTest::newRow("pago adelantado en proceso")
        << "insert into pagoadel (idvalepagoadel, idmesano) values (1, 5)"
        << "select enproceso from pagoadel where idvalepagoadel = 1";
    // The contract row gets every column but its key from defaults. The check then reads the new
    // meter's closing month, broken flag, months broken, consumption, amount and previous people
    // count all at their zero or false defaults.
    QTest::newRow("metro nuevo actual y sano")
        << "insert into contrato (contrato) values (1); insert into metro (idmetro, idmesanoini, contrato) values (1, 5, 1)"
        << "select idmesanofin = 0 and not roto and mesesroto = 0 and consumo = 0 and importe = 0 "
           "and npersonasanterior = 0 from metro where idmetro = 1";
    QTest::newRow("contrato nuevo abierto")
        << "insert into contrato (contrato) values (1)" << "select not cerrado from contrato where contrato = 1";
    QTest::newRow("ruta nueva sin marcas")
        << "insert into ruta (idruta) values (1)"
        << "select not procesado and not paralizada and not paralizadoalc from ruta where idruta = 1";
    // No where clause is needed since the table allows only one row.
    QTest::newRow("oficina nueva sin prefoliar")
        << "insert into oficina (idoficina) values (1)" << "select not prefoliada and not foliada from oficina";
    QTest::newRow("recibo sin documentos")
        << "insert into contrato (contrato) values (1); insert into recibo (idrecibo, idmesano, contrato) values (1, 5, 1)"
        << "select idactaentrega = 0 and idvalepagorec = 0 and idcancelacion = 0 from recibo";
    // Only cont and npers are given. Every other statistic, sampled here across water, sewer and
    // broken-meter groups, must default to zero.
    QTest::newRow("estadistica en cero")
        << "insert into ruta_mes (idruta, idmesano, cont, npers) values (1, 5, 10, 30)"
        << "select contalc = 0 and importealc = 0 and contacu_met_roto = 0 and importeacu_met_roto = 0 "
           "and contacures = 0 and npersacures = 0 from ruta_mes";
    // The month row (1, 12, '2024') must appear in qmesano as 'Diciembre/2024'. This checks how
    // the view formats idmes and ano.
    QTest::newRow("mes en la lista de meses")
        << "insert into mesano values (1, 12, '2024')" << "select mesano = 'Diciembre/2024' from qmesano";
}

void TstSchema::defaultsOfNewRows()
{
    QFETCH(QString, insert);
    QFETCH(QString, check);
    // Inserts and checks in one execution that rolls back.
    try {
        // The insert, a DO block that raises when the check is false, and a rollback go in one
        // text. A raised exception reaches this code as the std::runtime_error from testdb::exec.
        // QString::arg with two arguments substitutes %1 and %2 in one pass, so a percent sign
        // inside the insert is not replaced again.
        testdb::exec(tornak_, QStringLiteral("begin; %1; do $$ begin if not (%2) then raise exception 'falso'; "
                                             "end if; end $$; rollback;")
                                  .arg(insert, check));
    } catch (const std::runtime_error &e) {
        QFAIL(e.what());
    }
}

// ---------------------------------------------------------------------------------------------

void TstSchema::programStatementsRun_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("text");

    // The audit chain: a row inserted into bitacora is copied into usuario_bitacora, and that
    // insert then empties bitacora. DROP TRIGGER IF EXISTS before each CREATE TRIGGER, together
    // with CREATE OR REPLACE and CREATE TABLE IF NOT EXISTS, lets the text run again on the same
    // database.
    const QString audit = QStringLiteral(
        "CREATE OR REPLACE FUNCTION bit_bitacora_ins() RETURNS trigger AS $BODY$ begin insert into usuario_bitacora "
        "(select * from bitacora); RETURN NEW; end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;"
        "ALTER FUNCTION bit_bitacora_ins() OWNER TO \"Vestu\";"
        "DROP TRIGGER IF EXISTS ins_bitacora ON bitacora;"
        "CREATE TRIGGER ins_bitacora AFTER INSERT ON bitacora FOR EACH ROW EXECUTE PROCEDURE bit_bitacora_ins();"
        "CREATE TABLE IF NOT EXISTS usuario_bitacora (id serial NOT NULL, fecha timestamp without time zone NOT NULL, "
        "usuario character varying(20) NOT NULL, pc character varying(20), accion character varying(20) NOT NULL, "
        "tabla character varying(20), contrato integer, detalles character varying(250)) WITH (OIDS=FALSE);"
        "ALTER TABLE usuario_bitacora OWNER TO \"Vestu\";"
        "CREATE OR REPLACE FUNCTION bit_usuario_bitacora_ins() RETURNS trigger AS $BODY$ begin delete from bitacora; "
        "RETURN NEW; end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;"
        "ALTER FUNCTION bit_usuario_bitacora_ins() OWNER TO \"Vestu\";"
        "DROP TRIGGER IF EXISTS ins_usuario_bitacora ON usuario_bitacora;"
        "CREATE TRIGGER ins_usuario_bitacora AFTER INSERT ON usuario_bitacora FOR EACH ROW EXECUTE PROCEDURE "
        "bit_usuario_bitacora_ins();");
    QTest::newRow("esquema de bitacora") << "t" << audit;
    QTest::newRow("fila de bitacora")
        << "t" << "insert into usuario_bitacora (fecha,usuario,accion,detalles) values "
                  "(CURRENT_TIMESTAMP,user,'Entrar','Inicia sesión');";
    // Dropping the column before adding it makes the text repeatable. On a fresh database no row
    // has selec set, so the update changes nothing but must still parse and run.
    QTest::newRow("marca de cambio de ruta")
        << "t" << "ALTER TABLE contrato DROP COLUMN IF EXISTS selec, ADD COLUMN selec boolean DEFAULT false;"
                  "update contrato set idruta=3 where selec;";
    QTest::newRow("tabla de caja")
        << "t" << "DROP TABLE IF EXISTS tmp_cobro; CREATE TABLE tmp_cobro (idrecibo integer NOT NULL, contrato integer "
                  "NOT NULL DEFAULT 0, nombre character varying(35) NOT NULL, folio character varying(8), importe "
                  "numeric NOT NULL DEFAULT 0) WITH (OIDS=FALSE); ALTER TABLE tmp_cobro OWNER TO \"Vestu\";";
    QTest::newRow("borrar pago_recibo") << "t" << "DELETE FROM pago_recibo;";
    // Unquoted mixed-case names such as Metro and LecturaActual fold to lower case in PostgreSQL,
    // so they match the lower-case schema.
    QTest::newRow("lecturas del mes")
        << "t" << "UPDATE Metro SET LecturaAnterior = LecturaActual, LecturaActual = Null From contratosmetrados "
                  "where Metro.Contrato = contratosmetrados.Contrato;"
                  "UPDATE Metro SET Consumo = 0, Importe = 0, NPersonasAnterior = 0, MesesRoto = 0 "
                  "FROM contratosmetradosnorotos WHERE Metro.Contrato = contratosmetradosnorotos.Contrato;";
    // The insert is undone by the delete, so the second run does not hit month 25 as a duplicate.
    // The year goes in as an integer into the varchar ano column through an assignment cast.
    QTest::newRow("mes nuevo") << "t" << "insert into MesAno values(25,1,2010); delete from mesano;";
    QTest::newRow("columnas de la exportacion")
        << "e" << "ALTER TABLE EX_OFICINAMES DROP COLUMN IF EXISTS contacures,DROP COLUMN IF EXISTS npersacures,"
                  "ADD COLUMN contacures integer NOT NULL DEFAULT 0,ADD COLUMN npersacures integer NOT NULL DEFAULT 0;";
    QTest::newRow("vaciar la exportacion")
        << "e" << "Delete from ex_Foliar;Delete from ex_OficinaMes;Delete from ex_Cuenta_PagoAnticipado;"
                  "Delete from ex_CuentasXCobrar;delete from ex_Folios;delete from ex_IdOficinaMes;";
}

// Statements the program sends as they stand: they must run as the role on the schema, again and
// again (the program repeats them at every use).
void TstSchema::programStatementsRun()
{
    QFETCH(QString, database);
    QFETCH(QString, text);
    // Each row gets its own new database of the chosen kind, so rows do not depend on one another.
    const testdb::Params p = database == QLatin1String("e") ? testdb::freshExportar(QStringLiteral("tst_schema_stm_e"))
                                                           : testdb::fresh(QStringLiteral("tst_schema_stm"));
    // Two runs on the same database. The second shows the text tolerates what the first left
    // behind.
    for (int i = 0; i < 2; ++i) {
        try {
            testdb::exec(p, text);
        } catch (const std::runtime_error &e) {
            QFAIL(e.what());
        }
    }
}

// With the audit triggers of the hidden schema script attached, a change lands in the log with its
// table and contract, and the staging table is left empty; the change itself goes through.
void TstSchema::auditFunctionsFillTheLog()
{
    const testdb::Params p = testdb::fresh(QStringLiteral("tst_schema_audit"));
    // Each entry is a table followed by the trigger functions for delete, insert and update. Some
    // tables use one function for all three. The functions must already exist in the freshly
    // loaded database, because the script below only creates triggers.
    const char *tables[][4] = {
        {"contrato", "bit_contrato_del", "bit_contrato_ins", "bit_contrato_mod"},
        {"metro", "bit_metro_del", "bit_metro_ins", "bit_metro_mod"},
        {"metro_consumo", "bit_metro_consumo_del", "bit_metro_consumo_ins", "bit_metro_consumo_mod"},
        {"metro_roto", "bit_metro_roto", "bit_metro_roto", "bit_metro_roto"},
        {"pagoadel", "bit_pagoadel_del", "bit_pagoadel_ins", "bit_pagoadel_mod"},
        {"pagoadel_contrato", "bit_pagoadel_contrato_del", "bit_pagoadel_contrato_ins", "bit_pagoadel_contrato_mod"},
        {"recibo", "bit_recibo", "bit_recibo", "bit_recibo"},
        {"recibo_cancelacion", "bit_recibo_cancelacion", "bit_recibo_cancelacion", "bit_recibo_cancelacion"},
        {"recibo_entrega", "bit_recibo_entrega", "bit_recibo_entrega", "bit_recibo_entrega"},
        {"ruta", "bit_ruta_del", "bit_ruta_ins", "bit_ruta_mod"},
        {"tipometro", "bit_tipometro", "bit_tipometro", "bit_tipometro"},
        {"usuario", "bit_user_del", "bit_user_ins", "bit_user_mod"},
    };
    QString script;
    for (const auto &t : tables) {
        const QString table = QString::fromLatin1(t[0]);
        // The usuario triggers take the suffix user, giving del_user, ins_user and mod_user.
        const QString suffix = table == QLatin1String("usuario") ? QStringLiteral("user") : table;
        // For the recibo entry this yields del_recibo AFTER DELETE, ins_recibo BEFORE INSERT and
        // mod_recibo BEFORE UPDATE, all calling bit_recibo(). The BEFORE triggers must return the
        // row, or the insert or update is silently skipped.
        script += QStringLiteral("CREATE TRIGGER del_%1 AFTER DELETE ON %2 FOR EACH ROW EXECUTE PROCEDURE %3();\n"
                                 "CREATE TRIGGER ins_%1 BEFORE INSERT ON %2 FOR EACH ROW EXECUTE PROCEDURE %4();\n"
                                 "CREATE TRIGGER mod_%1 BEFORE UPDATE ON %2 FOR EACH ROW EXECUTE PROCEDURE %5();\n")
                      .arg(suffix, table, QLatin1String(t[1]), QLatin1String(t[2]), QLatin1String(t[3]));
    }
    try {
        testdb::exec(p, script);
        // Touches each listed table with inserts, updates and deletes in an order the keys allow.
        // Route 3 comes before its contract, and tipousuario '1' before the user that names it.
        // The text includes non-ASCII characters in a name and a folio.
        testdb::exec(p, QStringLiteral(
            "insert into ruta (idruta) values (3);"
            "insert into contrato (contrato, idruta, nombre, npersonas) values (41, 3, 'ANA PÉREZ', 2);"
            "update contrato set npersonas = 3 where contrato = 41;"
            "insert into metro (idmetro, idmesanoini, contrato) values (7, 5, 41);"
            "insert into metro_consumo (idmetro, idmesano, npersonas) values (7, 5, 3);"
            "insert into recibo (idrecibo, idmesano, contrato, folio) values (1, 5, 41, 'AÑ000001');"
            "update recibo set idvalepagorec = 9;"
            "insert into recibo_entrega (idactaentrega) values (1); delete from recibo_entrega;"
            "insert into recibo_cancelacion (idcancelacion) values (1); update recibo_cancelacion set cantidad = 1;"
            "insert into pagoadel (idvalepagoadel) values (1); insert into pagoadel_contrato values (1, 41, 5);"
            "delete from pagoadel_contrato; update pagoadel set cantidad = 0; delete from pagoadel;"
            "insert into metro_roto values (7, 5, 41, 'X'); delete from metro_roto;"
            "insert into tipometro (idtipometro) values (1); update tipometro set modelo = 'M'; delete from tipometro;"
            "insert into tipousuario values ('1', 'T', 30);"
            "insert into usuario values ('u', '1', '1', current_date); update usuario set clave = '2'; delete from usuario;"
            "insert into usuario_bitacora (fecha,usuario,accion,detalles) values (CURRENT_TIMESTAMP,user,'Entrar','x');"));
    } catch (const std::runtime_error &e) {
        QFAIL(e.what());
    }
    // The update passed through the BEFORE UPDATE trigger, so the new value is stored.
    QCOMPARE(testdb::value(p, QStringLiteral("select npersonas from contrato where contrato = 41")), QStringLiteral("3"));
    QCOMPARE(testdb::value(p, QStringLiteral("select count(*) from recibo where idvalepagorec = 9")), QStringLiteral("1"));
    // Every log row passed through the staging table, so it must end empty.
    QCOMPARE(testdb::value(p, QStringLiteral("select count(*) from bitacora")), QStringLiteral("0"));
    const QStringList logged = testdb::column(p, QStringLiteral(
        "select distinct tabla from usuario_bitacora where tabla is not null order by 1"));
    // Every table with triggers must have produced at least one log row with its table name.
    QCOMPARE(logged, QStringList({"contrato", "metro", "metro_consumo", "metro_roto", "pagoadel", "pagoadel_contrato",
                                  "recibo", "recibo_cancelacion", "recibo_entrega", "ruta", "tipometro", "usuario"}));
    // metro_consumo has no contract column. The log's contract 41 has to come through meter 7, and
    // the user must be the connecting role.
    QCOMPARE(testdb::value(p, QStringLiteral("select count(*) from usuario_bitacora where tabla = 'metro_consumo' "
                                             "and contrato = 41 and accion = 'Inserta' and usuario = 'Vestu' "
                                             "and pc is not null")),
             QStringLiteral("1"));
    // Exactly one update touched receipt 1, so exactly one modification row names recibo and
    // contract 41.
    QCOMPARE(testdb::value(p, QStringLiteral("select count(*) from usuario_bitacora where tabla = 'recibo' "
                                             "and accion = 'Modifica' and contrato = 41")),
             QStringLiteral("1"));
    // Copied rows and the program's own rows draw their ids from one sequence.
    QCOMPARE(testdb::value(p, QStringLiteral("select count(*) - count(distinct id) from usuario_bitacora")),
             QStringLiteral("0"));
}

// The reset's single text of deletes names only tables that exist.
void TstSchema::resetTextRunsOnEmptySchema()
{
    const QStringList tables = {"Recibo_Pago", "Recibo_Entrega", "Recibo_Cancelacion", "Recibo", "PreFoliar",
                                "PagoAdel", "PagoAdel_Descuentos", "PagoAdel_Credito", "Metro_Roto", "Metro_Consumo",
                                "Metro", "Ruta_Mes", "Contrato", "Ruta", "MesAno", "Directivo", "LectorCobrador",
                                "TipoMetro", "Recibo_Entrega_D", "Recibo_Pago_D", "Recibo_Cancelacion_D",
                                "PagoAdel_Contrato"};
    // Deletes run in list order. Metro_Consumo precedes Metro, Metro and Recibo precede Contrato,
    // and Contrato precedes Ruta, matching the deletes the key cases show are refused while
    // dependent rows remain. Header tables precede their line tables because deleting a header
    // removes its lines.
    QString text;
    for (const QString &t : tables)
        text += QStringLiteral("delete from %1;\n").arg(t);
    // The last statement has no trailing semicolon, as sent in one text.
    text += QStringLiteral("update Oficina set PreFoliada = false, Foliada = false ");
    const testdb::Params p = testdb::fresh(QStringLiteral("tst_schema_reset"));
    try {
        // Every table is empty on a fresh database, so success here proves that each name resolves
        // after case folding and that the text runs as one execution.
        testdb::exec(p, text);
    } catch (const std::runtime_error &e) {
        QFAIL(e.what());
    }
}

// Builds a main with a QCoreApplication and no GUI. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
