/*
 * Helpers for the month processes' bulk loads: building COPY text, formatting cents, memory
 * settings for one transaction, and KeysCheckedOnce. KeysCheckedOnce reads a table's constraints
 * from pg_constraint, builds matching DROP and ADD statements, runs the drops and keeps the ADDs
 * as one string. restore() runs that string once. Until then the table has none of the dropped
 * keys.
 */
#include "billing/month/bulkload.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <algorithm>

namespace billing {

void appendCopyRow(QByteArray &out, std::initializer_list<QByteArrayView> fields)
{
    bool first = true;
    for (const QByteArrayView f : fields) {
        // Tabs go only between fields, so three fields give two tabs and one final newline.
        if (!first)
            out += '\t';
        out.append(f);
        first = false;
    }
    out += '\n';
}

QByteArray centsText(qint64 cents)
{
    // The digits are taken from the magnitude so the remainders are never negative. For example,
    // -50 gives "-0.50" and 1234 gives "12.34".
    const qint64 whole = cents < 0 ? -cents : cents;
    QByteArray out = cents < 0 ? "-" : "";
    out += QByteArray::number(whole / 100);
    out += '.';
    out += char('0' + whole % 100 / 10);
    out += char('0' + whole % 10);
    return out;
}

void setBulkMemory(db::Connection &conn)
{
    // SET LOCAL lasts only until the current transaction ends.
    conn.exec(QStringLiteral("SET LOCAL work_mem = '128MB'; SET LOCAL maintenance_work_mem = '256MB'"));
}

double estimatedRows(db::Connection &conn, const QString &table)
{
    // A negative reltuples, as on a table never analysed, becomes 0.
    return qMax(0.0, conn.value(QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = to_regclass(:t)"),
                                {{QStringLiteral("t"), table}})
                         .toDouble());
}

KeysCheckedOnce::KeysCheckedOnce(db::Connection &conn, const QString &table, double loading, Keys keys)
    : conn_(conn)
{
    if (!conn.inTransaction())
        throw db::Error(QStringLiteral("Las claves de %1 sólo se suspenden dentro de una transacción.").arg(table));
    // Loading 1000 rows into a table estimated at 30000 rows: 30000 > 24 × 1000 = 24000, so
    // nothing is dropped. A load estimate under 1 counts as 1.
    if (estimatedRows(conn, table) > kMaxRowsPerLoaded * qMax(loading, 1.0))
        return;
    // Foreign keys are always listed, primary and unique keys only when :all is 1. The ORDER BY
    // sorts false before true, so non-foreign keys come first, then by name within each group.
    const db::Result r = conn.query(
        QStringLiteral("SELECT format('ALTER TABLE %s DROP CONSTRAINT %I', c.conrelid::regclass, c.conname), "
                       "format('ALTER TABLE %s ADD CONSTRAINT %I %s', c.conrelid::regclass, c.conname, "
                       "pg_get_constraintdef(c.oid)) "
                       "FROM pg_constraint c WHERE c.conrelid = to_regclass(:t) "
                       "AND (c.contype = 'f' OR :all = 1 AND c.contype IN ('p', 'u')) "
                       "ORDER BY c.contype = 'f', c.conname"),
        {{QStringLiteral("t"), table}, {QStringLiteral("all"), keys == Keys::All ? 1 : 0}});
    QStringList drop, add;
    for (int i = 0; i < r.rows(); ++i) {
        drop << r.text(i, 0);
        add << r.text(i, 1);
    }
    if (drop.isEmpty())
        return;
    // Foreign keys first, then the keys they might stand on; restored the other way round.
    std::reverse(drop.begin(), drop.end());
    // All drops run in one multi-statement exec, foreign keys first.
    conn.exec(drop.join(QLatin1Char(';')));
    restore_ = add.join(QLatin1Char(';'));
    // The merge walk is used only when foreign keys alone were dropped.
    mergeWalk_ = keys == Keys::Foreign;
}

void KeysCheckedOnce::restore()
{
    // The string is empty when nothing was dropped or when restore already ran, so a second call
    // does nothing.
    if (restore_.isEmpty())
        return;
    // A table with history keeps an index led by each of its foreign keys: walking it in order
    // against the referenced key costs less than hashing every row of the history.
    if (mergeWalk_)
        conn_.exec(QStringLiteral("SET LOCAL enable_hashjoin = off;") + restore_
                   + QStringLiteral(";SET LOCAL enable_hashjoin = on"));
    else
        conn_.exec(restore_);
    // Clearing the string makes dropped() false from here on.
    restore_.clear();
}

} // namespace billing
