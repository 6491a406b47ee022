#include "billing/month/routestats.h"

#include "platform/db/connection.h"

namespace billing {

namespace {

// Each contract is classified once; the groups are filtered aggregates of one pass.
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
SELECT idruta, :mes, count(*), coalesce(sum(np), 0),
    count(*) FILTER (WHERE alc), coalesce(sum(np) FILTER (WHERE alc), 0),
        coalesce(sum(np * tarifaalc) FILTER (WHERE alc), 0),
    count(*) FILTER (WHERE alc_par), coalesce(sum(np) FILTER (WHERE alc_par), 0),
        coalesce(sum(np * tarifaalc) FILTER (WHERE alc_par), 0),
    count(*) FILTER (WHERE nomet), coalesce(sum(np) FILTER (WHERE nomet), 0),
        coalesce(sum(np) FILTER (WHERE nomet) * tarifaacu, 0),
    count(*) FILTER (WHERE nomet_par), coalesce(sum(np) FILTER (WHERE nomet_par), 0),
        coalesce(sum(np) FILTER (WHERE nomet_par) * tarifaacu, 0),
    count(*) FILTER (WHERE met), coalesce(sum(np) FILTER (WHERE met), 0),
        coalesce(sum(consumo) FILTER (WHERE met), 0), coalesce(sum(importe) FILTER (WHERE met), 0),
    count(*) FILTER (WHERE met AND importe <> 0), coalesce(sum(np) FILTER (WHERE met AND importe <> 0), 0),
    count(*) FILTER (WHERE met_par), coalesce(sum(np) FILTER (WHERE met_par), 0),
        coalesce(sum(np * normaconsumo * tarifaxnorma) FILTER (WHERE met_par), 0),
    count(*) FILTER (WHERE roto), coalesce(sum(np) FILTER (WHERE roto), 0),
        coalesce(sum(consumo) FILTER (WHERE roto), 0), coalesce(sum(importe) FILTER (WHERE roto), 0)
FROM (
    SELECT c.idruta, c.npersonas AS np, o.tarifaacu, o.tarifaalc, o.normaconsumo, o.tarifaxnorma,
           m.consumo, m.importe,
           c.servalc = 'S' AS alc,
           c.servalc = 'P' AS alc_par,
           c.tipofacturado = '0' AND NOT r.paralizada AND c.servacu = 'S' AS nomet,
           c.tipofacturado = '0' AND (r.paralizada AND c.servacu IN ('S', 'P')
                                      OR NOT r.paralizada AND c.servacu = 'P') AS nomet_par,
           c.tipofacturado IN ('1', '2') AND m.idmetro IS NOT NULL AND NOT r.paralizada
               AND c.servacu = 'S' AS met,
           c.tipofacturado IN ('1', '2') AND m.idmetro IS NOT NULL
               AND (r.paralizada AND c.servacu IN ('S', 'P') OR NOT r.paralizada AND c.servacu = 'P') AS met_par,
           c.tipofacturado = '2' AND m.idmetro IS NOT NULL AND NOT r.paralizada AND c.servacu = 'S' AS roto
      FROM contrato c
     CROSS JOIN oficina o
      LEFT JOIN ruta r ON r.idruta = c.idruta
      LEFT JOIN metro m ON m.contrato = c.contrato AND m.idmesanofin = 0
     WHERE NOT c.cerrado AND c.idruta IS NOT NULL
) s
GROUP BY idruta, tarifaacu
ORDER BY idruta
)SQL";

} // namespace

void fillRouteStatistics(db::Connection &conn, int idMesAno)
{
    conn.exec(QString::fromLatin1(kStatistics), {{QStringLiteral("mes"), idMesAno}});
}

} // namespace billing
