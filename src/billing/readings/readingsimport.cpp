#include "billing/readings/readingsimport.h"

#include "billing/readings/readingsfile.h"
#include "billing/rules/tariff.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/sys/spanish.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <libpq-fe.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

namespace billing {

namespace {

// Rolls the connection's transaction back unless committed.
class Transaction {
public:
    explicit Transaction(db::Connection &conn) : conn_(conn) { conn_.beginTrans(); }
    ~Transaction()
    {
        if (!done_) {
            try {
                conn_.rollbackTrans();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        done_ = true;
        conn_.commitTrans();
    }

private:
    db::Connection &conn_;
    bool done_ = false;
};

QString text(const db::Result &r, int row, int col)
{
    return QString::fromUtf8(PQgetvalue(r.get(), row, col));
}
bool isNull(const db::Result &r, int row, int col) { return PQgetisnull(r.get(), row, col) != 0; }
long long integer(const db::Result &r, int row, int col)
{
    return isNull(r, row, col) ? 0 : std::strtoll(PQgetvalue(r.get(), row, col), nullptr, 10);
}
bool flag(const db::Result &r, int row, int col) { return !isNull(r, row, col) && *PQgetvalue(r.get(), row, col) == 't'; }

QVector<TariffBlock> readTariff(db::Connection &conn)
{
    const db::Result r = conn.query(QStringLiteral("select desde, hasta, tarifa from metro_tarifas order by desde"));
    QVector<TariffBlock> blocks;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        blocks << TariffBlock{text(r, i, 0).toDouble(), text(r, i, 1).toDouble(), text(r, i, 2).toDouble()};
    return blocks;
}

// Amount of a consumption above 0; a tariff that cannot price it stops the whole run.
double priced(const QVector<TariffBlock> &tariff, int persons, double consumption)
{
    const std::optional<double> amount = meteredAmount(tariff, persons, consumption);
    if (!amount)
        throw db::Error(tariffErrorText());
    return *amount;
}

// An amount already rounded to cents as COPY text ("11.00", "-0.50").
void appendCents(QByteArray &out, double amount)
{
    const long long cents = std::llround(amount * 100);
    const long long whole = std::llabs(cents);
    if (cents < 0)
        out += '-';
    out += QByteArray::number(whole / 100);
    out += '.';
    out += char('0' + whole % 100 / 10);
    out += char('0' + whole % 10);
}

void appendErrorRow(QByteArray &copy, int contract, const QString &error)
{
    copy += QByteArray::number(contract) + '\t' + error.toUtf8() + '\n';
}

} // namespace

QString brokenMeterText() { return QStringLiteral("El metro está roto"); }
QString suspendedServiceText() { return QStringLiteral("El servicio está paralizado"); }
QString negativeConsumptionText(long long c) { return QStringLiteral("Consumo negativo (%1)").arg(c); }
QString noPersonsText() { return QStringLiteral("El contrato no tiene personas"); }

void recreateReadingWorkTables(db::Connection &conn)
{
    conn.exec(QStringLiteral(
        "DROP TABLE IF EXISTS metro_lectura;"
        "CREATE TABLE metro_lectura (contrato character varying, roto character varying, "
        "nombre character varying(35), direccion character varying(30), consumo character varying, "
        "sector character varying, dh2 character varying, barra character varying, "
        "lecturaactual character varying, lecturaanterior character varying, npersonas character varying);"
        "DROP TABLE IF EXISTS metro_lectura_error;"
        "CREATE TABLE metro_lectura_error (contrato integer NOT NULL, error character varying(60), "
        "CONSTRAINT metro_lectura_error_pkey PRIMARY KEY (contrato));"
        "DROP TABLE IF EXISTS metro_lectura_ok;"
        "CREATE TABLE metro_lectura_ok (contrato integer NOT NULL, lectura integer, consumo numeric, "
        "importe numeric);"));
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
    result.copyPath = path + QStringLiteral(".txt");
    {
        QSaveFile copy(result.copyPath);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(file.headerless) != file.headerless.size()
            || !copy.commit())
            throw db::Error(QStringLiteral("No se puede escribir el fichero %1: %2")
                                .arg(result.copyPath, sys::fileErrorText(copy)));
    }

    // Readings of 0 are no readings; of the rest, a contract's last line wins.
    std::map<int, int> readings;
    for (const ReadingRecord &r : file.records)
        if (r.reading != 0)
            readings[r.contract] = r.reading;

    Transaction tx(conn);
    recreateReadingWorkTables(conn);
    conn.copyIn(QStringLiteral("COPY metro_lectura FROM STDIN WITH (FORMAT csv, QUOTE '\"')"), result.copyPath);
    conn.exec(QStringLiteral(
        "DELETE FROM metro_lectura WHERE coalesce(nullif(trim(lecturaactual), ''), '0')::int = 0"));

    // What every reading is checked against: every open contract with a current meter, in one query
    // (cheaper than narrowing it to the file's contracts when the file covers a good part of them).
    const db::Result r = conn.query(QStringLiteral(
        "select c.contrato, c.servacu, c.npersonas, r.paralizada, m.roto, m.lecturaanterior "
        "from contrato c "
        "join metro m on m.contrato = c.contrato and m.idmesanofin = 0 "
        "join ruta r on r.idruta = c.idruta "
        "where not c.cerrado"));
    struct Target {
        bool waterSuspended = false;
        std::optional<int> persons;
        bool paralysed = false, broken = false;
        long long previous = 0;
    };
    QHash<int, Target> targets;
    targets.reserve(PQntuples(r.get()));
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        Target t;
        t.waterSuspended = *PQgetvalue(r.get(), i, 1) == 'P';
        if (!isNull(r, i, 2))
            t.persons = int(integer(r, i, 2));
        t.paralysed = flag(r, i, 3);
        t.broken = flag(r, i, 4);
        t.previous = integer(r, i, 5);
        targets.insert(int(integer(r, i, 0)), t);
    }

    const QVector<TariffBlock> tariff = readTariff(conn);
    QByteArray errors, accepted;
    accepted.reserve(int(readings.size()) * 32);
    for (const auto &[contract, reading] : readings) {
        const auto it = targets.constFind(contract);
        if (it == targets.constEnd())
            continue;
        const Target &t = *it;
        const long long consumption = reading - t.previous;
        if (t.broken && reading > 0) {
            appendErrorRow(errors, contract, brokenMeterText());
        } else if (t.waterSuspended || t.paralysed) {
            appendErrorRow(errors, contract, suspendedServiceText());
        } else if (consumption < 0 && reading > 0) {
            appendErrorRow(errors, contract, negativeConsumptionText(consumption));
        } else if (consumption > 0) {
            if (!t.persons || *t.persons <= 0) {
                appendErrorRow(errors, contract, noPersonsText());
                ++result.refused;
                continue;
            }
            const double amount = priced(tariff, *t.persons, double(consumption));
            accepted += QByteArray::number(contract);
            accepted += '\t';
            accepted += QByteArray::number(reading);
            accepted += '\t';
            accepted += QByteArray::number(consumption);
            accepted += '\t';
            appendCents(accepted, amount);
            accepted += '\n';
            ++result.accepted;
            continue;
        } else {
            continue;
        }
        ++result.refused;
    }
    conn.copyInData(QStringLiteral("COPY metro_lectura_error (contrato, error) FROM STDIN"), errors);
    conn.copyInData(QStringLiteral("COPY metro_lectura_ok (contrato, lectura, consumo, importe) FROM STDIN"),
                    accepted);
    conn.exec(QStringLiteral(
        "UPDATE metro SET lecturaactual = o.lectura, consumo = o.consumo, importe = o.importe "
        "FROM metro_lectura_ok o WHERE metro.contrato = o.contrato AND metro.idmesanofin = 0 "
        "AND (metro.lecturaactual, metro.consumo, metro.importe) IS DISTINCT FROM (o.lectura, o.consumo, o.importe)"));
    tx.commit();
    return result;
}

RecomputeResult recomputeAllMeters(db::Connection &conn)
{
    Transaction tx(conn);
    recreateReadingWorkTables(conn);
    const db::Result r = conn.query(QStringLiteral(
        "select m.contrato, m.consumo, c.npersonas from metro m join contrato c on c.contrato = m.contrato "
        "where m.idmesanofin = 0 order by m.contrato"));
    const QVector<TariffBlock> tariff = readTariff(conn);
    RecomputeResult result;
    QByteArray amounts, errors;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        ++result.meters;
        const int contract = int(integer(r, i, 0));
        const double consumption = isNull(r, i, 1) ? 0.0 : text(r, i, 1).toDouble();
        double amount = 0;
        if (consumption > 0) {
            const int persons = int(integer(r, i, 2));
            if (persons <= 0) {
                appendErrorRow(errors, contract, noPersonsText());
                ++result.refused;
                continue;
            }
            amount = priced(tariff, persons, consumption);
        }
        amounts += QByteArray::number(contract);
        amounts += '\t';
        appendCents(amounts, amount);
        amounts += '\n';
    }
    conn.exec(QStringLiteral(
        "CREATE TEMP TABLE importe_calculado (contrato integer, importe numeric) ON COMMIT DROP"));
    conn.copyInData(QStringLiteral("COPY importe_calculado FROM STDIN"), amounts);
    conn.copyInData(QStringLiteral("COPY metro_lectura_error (contrato, error) FROM STDIN"), errors);
    conn.exec(QStringLiteral(
        "UPDATE metro SET importe = t.importe FROM importe_calculado t "
        "WHERE metro.contrato = t.contrato AND metro.idmesanofin = 0 "
        "AND metro.importe IS DISTINCT FROM t.importe"));
    tx.commit();
    return result;
}

} // namespace billing
