/*
 * Imports meter readings into metro and reprices current meters. importReadings checks the file
 * and writes its records, without the header, to path plus ".txt". It keeps the last non-zero
 * reading of each contract. Then, in one OfficeTransaction, it recreates the work tables, loads
 * the file copy, classifies each reading against the open contracts, and copies the results into
 * metro_lectura_error and metro_lectura_ok. Only metro rows whose values change are updated.
 * recomputeAllMeters reprices every current meter from its stored consumption. The work tables are
 * dropped and recreated on each run, so they hold only the latest run's rows.
 */
#include "billing/readings/readingsimport.h"

#include "billing/month/bulkload.h"
#include "billing/month/monthdata.h"
#include "billing/readings/readingsfile.h"
#include "billing/rules/tariff.h"
#include "data/officelock.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/sys/spanish.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <cmath>
#include <map>
#include <optional>

namespace billing {

namespace {

// Amount of a consumption above 0; a tariff that cannot price it stops the whole run.
double priced(const QVector<TariffBlock> &tariff, int persons, double consumption)
{
    // A missing amount becomes a db::Error thrown before the caller's commit, so nothing of the
    // run is committed.
    const std::optional<double> amount = meteredAmount(tariff, persons, consumption);
    if (!amount)
        throw db::Error(tariffErrorText());
    return *amount;
}

// An amount already rounded to cents as COPY text ("11.00", "-0.50").
QByteArray amountCents(double amount) { return centsText(std::llround(amount * 100)); }

void appendErrorRow(QByteArray &copy, int contract, const QString &error)
{
    // Builds a two-column row for the COPY into metro_lectura_error.
    appendCopyRow(copy, {QByteArray::number(contract), error.toUtf8()});
}

} // namespace

QString brokenMeterText() { return QStringLiteral("El metro está roto"); }
QString suspendedServiceText() { return QStringLiteral("El servicio está paralizado"); }
QString negativeConsumptionText(long long c) { return QStringLiteral("Consumo negativo (%1)").arg(c); }
QString noPersonsText() { return QStringLiteral("El contrato no tiene personas"); }
QString tooManyDigitsText(int digits) { return QStringLiteral("La lectura tiene más de %1 dígitos enteros").arg(digits); }

bool readingFitsMeter(long long reading, int digits)
{
    // A digit count outside 1..18 means unknown, or too large to hold 10^digits in a long long, so
    // every reading is accepted.
    if (digits <= 0 || digits > 18)
        return true;
    long long top = 1;
    for (int i = 0; i < digits; ++i)
        top *= 10;
    // With 5 digits the limit is 100000, so 99999 fits and 100000 does not. A negative reading
    // always fits.
    return reading < top;
}

QString importErrorsSql() { return QStringLiteral("select * from metro_lectura_error"); }
QString importOfficeSql() { return QStringLiteral("select * from oficina"); }
QString importWorkMonthSql()
{
    // The work month is the one with the highest idmesano.
    return QStringLiteral("select mesano from qmesano where idmesano = (select max(idmesano) from mesano)");
}

QString readingWorkTablesSql()
{
    // metro_lectura takes the file's raw text, so most columns are plain varchar. The primary key
    // of metro_lectura_error allows one error per contract, which holds because each caller writes
    // at most one row per contract.
    return QStringLiteral(
        "CREATE TABLE metro_lectura (\n"
        "    contrato        varchar,\n"
        "    roto            varchar,\n"
        "    nombre          varchar(35),\n"
        "    direccion       varchar(30),\n"
        "    consumo         varchar,\n"
        "    sector          varchar,\n"
        "    dh2             varchar,\n"
        "    barra           varchar,\n"
        "    lecturaactual   varchar,\n"
        "    lecturaanterior varchar,\n"
        "    npersonas       varchar\n"
        ");\n"
        "\n"
        "CREATE TABLE metro_lectura_error (\n"
        "    contrato integer NOT NULL,\n"
        "    error    varchar(60),\n"
        "    CONSTRAINT metro_lectura_error_pkey PRIMARY KEY (contrato)\n"
        ");\n"
        "\n"
        "CREATE TABLE metro_lectura_ok (\n"
        "    contrato integer NOT NULL,\n"
        "    lectura  integer,\n"
        "    consumo  numeric,\n"
        "    importe  numeric\n"
        ");\n");
}

void recreateReadingWorkTables(db::Connection &conn)
{
    // Drops and recreates the tables in one statement so they start empty.
    conn.exec(QStringLiteral("DROP TABLE IF EXISTS metro_lectura, metro_lectura_error, metro_lectura_ok;\n")
              + readingWorkTablesSql());
}

void clearReadingsImport(db::Connection &conn)
{
    data::OfficeTransaction tx(conn);
    recreateReadingWorkTables(conn);
    tx.commit();
}

ReadingsImportResult importReadings(db::Connection &conn, const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("No se puede leer el fichero %1: %2").arg(path, sys::fileErrorText(in)));
    const ReadingsFile file = parseReadingsFile(in.readAll());
    in.close();
    if (!file.error.isEmpty())
        throw db::Error(file.error);

    ReadingsImportResult result;
    result.lines = int(file.records.size());
    // The copy sits beside the input file, so "lecturas.csv" gives "lecturas.csv.txt". An earlier
    // copy with that name is replaced.
    result.copyPath = path + QStringLiteral(".txt");
    {
        // The inner scope ends the save file before COPY reads the file by its path.
        QSaveFile copy(result.copyPath);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(file.headerless) != file.headerless.size()
            || !copy.commit())
            throw db::Error(QStringLiteral("No se puede escribir el fichero %1: %2")
                                .arg(result.copyPath, sys::fileErrorText(copy)));
    }

    // Readings of 0 are no readings; of the rest, a contract's last line wins.
    std::map<int, int> readings;
    // std::map keeps the contracts in order, so the error and accepted rows come out in contract
    // order. A later line for the same contract overwrites the earlier one.
    for (const ReadingRecord &r : file.records)
        if (r.reading != 0)
            readings[r.contract] = r.reading;

    data::OfficeTransaction tx(conn);
    setBulkMemory(conn);
    recreateReadingWorkTables(conn);
    // The rows of metro_lectura whose reading is blank or 0 are deleted next, which matches the
    // filter on the readings map.
    conn.copyIn(QStringLiteral("COPY metro_lectura FROM STDIN WITH (FORMAT csv, QUOTE '\"')"), result.copyPath);
    conn.exec(QStringLiteral(
        "DELETE FROM metro_lectura WHERE coalesce(nullif(trim(lecturaactual), ''), '0')::int = 0"));

    // What every reading is checked against: every open contract with a current meter, in one query
    // (cheaper than narrowing it to the file's contracts when the file covers a good part of them).
    const db::Result r = conn.query(QStringLiteral(
        "select c.contrato, c.servacu, c.npersonas, r.paralizada, m.roto, m.lecturaanterior, t.digitosenteros "
        "from contrato c "
        "join metro m on m.contrato = c.contrato and m.idmesanofin = 0 "
        "join ruta r on r.idruta = c.idruta "
        "left join tipometro t on t.idtipometro = m.idtipometro "
        "where not c.cerrado"));
    struct Target {
        bool waterSuspended = false;
        std::optional<int> persons;
        bool paralysed = false, broken = false;
        long long previous = 0;
        int digits = 0; // whole digits of the meter's register; 0 when unknown
    };
    QHash<int, Target> targets;
    targets.reserve(r.rows());
    for (int i = 0; i < r.rows(); ++i) {
        Target t;
        // A servacu value of "P" marks a suspended water service.
        t.waterSuspended = r.text(i, 1) == QLatin1String("P");
        // A null persons value stays empty and later gives the no-persons error.
        if (!r.isNull(i, 2))
            t.persons = int(r.integer(i, 2));
        t.paralysed = r.flag(i, 3);
        t.broken = r.flag(i, 4);
        t.previous = r.integer(i, 5);
        t.digits = int(r.integer(i, 6));
        targets.insert(int(r.integer(i, 0)), t);
    }

    const QVector<TariffBlock> tariff = readTariff(conn);
    QByteArray errors, accepted;
    accepted.reserve(int(readings.size()) * 32);
    for (const auto &[contract, reading] : readings) {
        const auto it = targets.constFind(contract);
        // Contracts that are closed or have no current meter are skipped and counted neither as
        // accepted nor as refused.
        if (it == targets.constEnd())
            continue;
        const Target &t = *it;
        // For example, a previous reading of 120 and a new reading of 135 give a consumption of
        // 15, which is then priced for the contract's persons.
        const long long consumption = reading - t.previous;
        // The checks run in order and the first match decides. A broken meter is reported before
        // suspension, size and negative consumption.
        if (t.broken && reading > 0) {
            appendErrorRow(errors, contract, brokenMeterText());
        } else if (t.waterSuspended || t.paralysed) {
            appendErrorRow(errors, contract, suspendedServiceText());
        } else if (!readingFitsMeter(reading, t.digits)) {
            appendErrorRow(errors, contract, tooManyDigitsText(t.digits));
        } else if (consumption < 0 && reading > 0) {
            appendErrorRow(errors, contract, negativeConsumptionText(consumption));
        } else if (consumption > 0) {
            if (!t.persons || *t.persons <= 0) {
                appendErrorRow(errors, contract, noPersonsText());
                ++result.refused;
                continue;
            }
            const double amount = priced(tariff, *t.persons, double(consumption));
            appendCopyRow(accepted, {QByteArray::number(contract), QByteArray::number(reading),
                                     QByteArray::number(consumption), amountCents(amount)});
            ++result.accepted;
            continue;
        } else {
            // Zero consumption writes no row and counts nothing, so that meter in metro is left as
            // it was.
            continue;
        }
        // The four error branches that do not continue share this count.
        ++result.refused;
    }
    conn.copyInData(QStringLiteral("COPY metro_lectura_error (contrato, error) FROM STDIN"), errors);
    conn.copyInData(QStringLiteral("COPY metro_lectura_ok (contrato, lectura, consumo, importe) FROM STDIN"),
                    accepted);
    // IS DISTINCT FROM compares nulls as values and leaves out rows that already hold the same
    // reading, consumption and amount. Only the current meter row (idmesanofin = 0) is updated.
    conn.exec(QStringLiteral(
        "UPDATE metro SET lecturaactual = o.lectura, consumo = o.consumo, importe = o.importe "
        "FROM metro_lectura_ok o WHERE metro.contrato = o.contrato AND metro.idmesanofin = 0 "
        "AND (metro.lecturaactual, metro.consumo, metro.importe) IS DISTINCT FROM (o.lectura, o.consumo, o.importe)"));
    tx.commit();
    return result;
}

RecomputeResult recomputeAllMeters(db::Connection &conn)
{
    data::OfficeTransaction tx(conn);
    recreateReadingWorkTables(conn);
    // Unlike the import, this query does not filter on cerrado, so the current meters of closed
    // contracts are repriced too.
    const db::Result r = conn.query(QStringLiteral(
        "select m.contrato, m.consumo, c.npersonas from metro m join contrato c on c.contrato = m.contrato "
        "where m.idmesanofin = 0 order by m.contrato"));
    const QVector<TariffBlock> tariff = readTariff(conn);
    RecomputeResult result;
    QByteArray amounts, errors;
    for (int i = 0; i < r.rows(); ++i) {
        ++result.meters;
        const int contract = int(r.integer(i, 0));
        const double consumption = r.number(i, 1);
        double amount = 0;
        // A consumption of 0 or less is given an amount of 0 without checking persons.
        if (consumption > 0) {
            const int persons = int(r.integer(i, 2));
            // A meter with no persons gets an error row and no amount row, so its importe in metro
            // is left unchanged.
            if (persons <= 0) {
                appendErrorRow(errors, contract, noPersonsText());
                ++result.refused;
                continue;
            }
            amount = priced(tariff, persons, consumption);
        }
        appendCopyRow(amounts, {QByteArray::number(contract), amountCents(amount)});
    }
    // The temporary table is dropped at commit, so it only exists for this update.
    conn.exec(QStringLiteral(
        "CREATE TEMP TABLE importe_calculado (contrato integer, importe numeric) ON COMMIT DROP"));
    conn.copyInData(QStringLiteral("COPY importe_calculado FROM STDIN"), amounts);
    conn.copyInData(QStringLiteral("COPY metro_lectura_error (contrato, error) FROM STDIN"), errors);
    // Only amounts that actually change are written, and only on current meter rows.
    conn.exec(QStringLiteral(
        "UPDATE metro SET importe = t.importe FROM importe_calculado t "
        "WHERE metro.contrato = t.contrato AND metro.idmesanofin = 0 "
        "AND metro.importe IS DISTINCT FROM t.importe"));
    tx.commit();
    return result;
}

} // namespace billing
