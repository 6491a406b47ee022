/*
 * Open contracts are grouped by route and by what classifies them as each row is added, and the
 * groups' sums are kept in memory. write() then copies one row per group into the temporary table
 * ruta_grupo, and a single server statement sums each route's groups into ruta_mes. add() expects
 * rows laid out as openContractsSql() returns them. write() needs the caller's open transaction,
 * and the temporary table is dropped right after the insert.
 */
#include "billing/month/routestats.h"

#include "billing/month/bulkload.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"

namespace billing {

namespace {

// The outer sums of each route over the groups of RouteStatistics (table ruta_grupo).
const char *const kStatistics = R"SQL(
INSERT INTO ruta_mes (idruta, idmesano, cont, npers,
    contalc, npersalc, importealc,
    contalc_par, npersalc_par, importealc_par,
    contacu_nomet, npersacu_nomet, importeacu_nomet,
    contacu_nomet_par, npersacu_nomet_par, importeacu_nomet_par,
    contacu_met, npersacu_met, consumoacu_met, importeacu_met,
    contacures, npersacures,
    contacu_met_par, npersacu_met_par, importeacu_met_par,
    contacu_met_roto, npersacu_met_roto, consumoacu_met_roto, importeacu_met_roto)
SELECT idruta, :mes, sum(n), coalesce(sum(np), 0),
    coalesce(sum(n) FILTER (WHERE alc), 0), coalesce(sum(np) FILTER (WHERE alc), 0),
        coalesce(sum(np_alc) FILTER (WHERE alc), 0),
    coalesce(sum(n) FILTER (WHERE alc_par), 0), coalesce(sum(np) FILTER (WHERE alc_par), 0),
        coalesce(sum(np_alc) FILTER (WHERE alc_par), 0),
    coalesce(sum(n) FILTER (WHERE nomet), 0), coalesce(sum(np) FILTER (WHERE nomet), 0),
        coalesce(sum(np) FILTER (WHERE nomet) * tarifaacu, 0),
    coalesce(sum(n) FILTER (WHERE nomet_par), 0), coalesce(sum(np) FILTER (WHERE nomet_par), 0),
        coalesce(sum(np) FILTER (WHERE nomet_par) * tarifaacu, 0),
    coalesce(sum(n) FILTER (WHERE met), 0), coalesce(sum(np) FILTER (WHERE met), 0),
        coalesce(sum(consumo) FILTER (WHERE met), 0), coalesce(sum(importe) FILTER (WHERE met), 0),
    coalesce(sum(n) FILTER (WHERE met AND conimporte), 0), coalesce(sum(np) FILTER (WHERE met AND conimporte), 0),
    coalesce(sum(n) FILTER (WHERE met_par), 0), coalesce(sum(np) FILTER (WHERE met_par), 0),
        coalesce(sum(np_norma) FILTER (WHERE met_par), 0),
    coalesce(sum(n) FILTER (WHERE roto), 0), coalesce(sum(np) FILTER (WHERE roto), 0),
        coalesce(sum(consumo) FILTER (WHERE roto), 0), coalesce(sum(importe) FILTER (WHERE roto), 0)
FROM (
    SELECT g.idruta, o.tarifaacu,
           g.servalc = 'S' AS alc,
           g.servalc = 'P' AS alc_par,
           g.tipofacturado = '0' AND NOT g.paralizada AND g.servacu = 'S' AS nomet,
           g.tipofacturado = '0' AND (g.paralizada AND g.servacu IN ('S', 'P')
                                      OR NOT g.paralizada AND g.servacu = 'P') AS nomet_par,
           g.tipofacturado IN ('1', '2') AND g.medido AND NOT g.paralizada AND g.servacu = 'S' AS met,
           g.tipofacturado IN ('1', '2') AND g.medido
               AND (g.paralizada AND g.servacu IN ('S', 'P') OR NOT g.paralizada AND g.servacu = 'P') AS met_par,
           g.tipofacturado = '2' AND g.medido AND NOT g.paralizada AND g.servacu = 'S' AS roto,
           g.conimporte, g.n, g.np, g.np * o.tarifaalc AS np_alc,
           g.np * o.normaconsumo * o.tarifaxnorma AS np_norma, g.consumo, g.importe
      FROM ruta_grupo g
     CROSS JOIN oficina o
) s
GROUP BY idruta, tarifaacu
ORDER BY idruta
)SQL";

// A null becomes the empty string, and a value becomes "=" followed by that value. This keeps a
// null and an empty text as different keys: null gives "" and an empty text gives "=".
std::string keyText(const db::Result &r, int row, int col)
{
    if (r.isNull(row, col))
        return {};
    const QByteArrayView v = r.view(row, col);
    return '=' + std::string(v.data(), size_t(v.size()));
}

// Null gives -1, true gives 1 and false gives 0, so a null flag forms a group of its own.
int keyFlag(const db::Result &r, int row, int col) { return r.isNull(row, col) ? -1 : r.flag(row, col) ? 1 : 0; }

// A numeric(19, 2) text ("-12.50") in cents.
qint64 cents(QByteArrayView v)
{
    // A '-' anywhere makes the result negative. Digits after the second decimal are dropped
    // without rounding. For example, "-12.50" gives whole 12 and fraction 50, so the result is
    // -1250.
    bool negative = false;
    qint64 whole = 0, fraction = 0;
    int decimals = -1;
    for (const char c : v) {
        if (c == '-')
            negative = true;
        else if (c == '.')
            decimals = 0;
        else if (c >= '0' && c <= '9') {
            if (decimals < 0)
                whole = whole * 10 + (c - '0');
            else if (decimals < 2)
                fraction = fraction * 10 + (c - '0'), ++decimals;
        }
    }
    // This pads the fraction to two digits, so "3.5" gives 5 → 50 and the result is 350. When
    // there is no point, decimals starts at -1, but the fraction is 0, so the extra
    // multiplications leave it at 0 and "7" gives 700.
    for (; decimals < 2; ++decimals)
        fraction *= 10;
    const qint64 total = whole * 100 + fraction;
    return negative ? -total : total;
}

// This reverses keyText for COPY text format. An empty key becomes \N (COPY's null). Otherwise the
// leading "=" is skipped, and backslash, tab, newline and carriage return are escaped.
QByteArray copyText(const std::string &key)
{
    if (key.empty())
        return "\\N";
    QByteArray out;
    for (size_t i = 1; i < key.size(); ++i) {
        const char c = key[i];
        if (c == '\\' || c == '\t' || c == '\n' || c == '\r')
            out += '\\';
        out += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : c;
    }
    return out;
}

// -1 becomes \N, so a null flag reaches ruta_grupo as a SQL null.
QByteArray copyFlag(int f) { return f < 0 ? "\\N" : f ? "t" : "f"; }

} // namespace

// The column order must match the OpenContract enum. The LEFT JOINs keep contracts whose route is
// not in ruta and contracts with no current meter (idmesanofin = 0).
const char *openContractsSql()
{
    return "SELECT c.contrato, c.npersonas, c.servacu, c.servalc, c.tipofacturado, r.paralizada, m.importe, "
           "c.idruta, r.idruta IS NOT NULL, m.idmetro IS NOT NULL, m.consumo "
           "FROM contrato c LEFT JOIN ruta r ON r.idruta = c.idruta "
           "LEFT JOIN metro m ON m.contrato = c.contrato AND m.idmesanofin = 0 "
           "WHERE NOT c.cerrado";
}

void RouteStatistics::add(const db::Result &r, int row)
{
    // Contracts with a null route are neither counted nor written.
    if (r.isNull(row, ocRuta))
        return;
    const bool metered = r.flag(row, ocMedido);
    const bool hasAmount = !r.isNull(row, ocImporte);
    const qint64 amount = hasAmount ? cents(r.view(row, ocImporte)) : 0;
    // This becomes conimporte: -1 when the meter has no amount, 1 when the amount is nonzero, 0
    // when it is zero.
    const int withAmount = hasAmount ? int(amount != 0) : -1;
    // Rows with equal keys add into the same Sums. Because the map is ordered, the groups are
    // written route by route.
    Sums &s = groups_[Key(r.integer(row, ocRuta), keyText(r, row, ocServAlc), keyText(r, row, ocServAcu),
                          keyText(r, row, ocTipoFacturado), keyFlag(r, row, ocParalizada), metered ? 1 : 0,
                          withAmount)];
    ++s.contracts;
    // Each has* flag records whether any value was present, so a group whose values were all null
    // writes null, just as SQL sum() would.
    if (!r.isNull(row, ocPersonas)) {
        s.persons += r.integer(row, ocPersonas);
        s.hasPersons = true;
    }
    if (!r.isNull(row, ocConsumo)) {
        s.consumption += r.number(row, ocConsumo);
        s.hasConsumption = true;
    }
    if (hasAmount) {
        s.cents += amount;
        s.hasAmount = true;
    }
}

void RouteStatistics::write(db::Connection &conn, int idMesAno) const
{
    // ruta_grupo is created ON COMMIT DROP. Outside a transaction it would be dropped right after
    // its CREATE, before the COPY could fill it.
    if (!conn.inTransaction())
        throw db::Error(QStringLiteral("Las estadísticas por rutas sólo se escriben dentro de una transacción."));
    const QByteArray null = "\\N";
    QByteArray out;
    for (const auto &[k, s] : groups_)
        appendCopyRow(out, {QByteArray::number(std::get<0>(k)), copyText(std::get<1>(k)), copyText(std::get<2>(k)),
                            copyText(std::get<3>(k)), copyFlag(std::get<4>(k)), copyFlag(std::get<5>(k)),
                            copyFlag(std::get<6>(k)), QByteArray::number(s.contracts),
                            s.hasPersons ? QByteArray::number(s.persons) : null,
                            s.hasConsumption ? QByteArray::number(s.consumption, 'g', 17) : null,
                            s.hasAmount ? centsText(s.cents) : null});
    conn.exec(QStringLiteral("CREATE TEMP TABLE ruta_grupo (idruta smallint, servalc varchar(1), servacu varchar(1), "
                             "tipofacturado varchar(1), paralizada boolean, medido boolean, conimporte boolean, "
                             "n bigint, np bigint, consumo double precision, importe numeric) ON COMMIT DROP"));
    conn.copyInData(QStringLiteral("COPY ruta_grupo FROM STDIN"), out);
    // The insert and the drop run in one exec, with :mes bound to idMesAno.
    conn.exec(QString::fromLatin1(kStatistics) + QStringLiteral(";DROP TABLE ruta_grupo"),
              {{QStringLiteral("mes"), idMesAno}});
}

} // namespace billing
