#include "billing/month/routestats.h"

#include "platform/db/connection.h"

namespace billing {

namespace {

// The contracts are first counted by route and by what classifies them (few groups per route);
// the 29 filtered sums of each route then run over those groups instead of every contract.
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
    SELECT idruta, tarifaacu,
           servalc = 'S' AS alc,
           servalc = 'P' AS alc_par,
           tipofacturado = '0' AND NOT paralizada AND servacu = 'S' AS nomet,
           tipofacturado = '0' AND (paralizada AND servacu IN ('S', 'P')
                                    OR NOT paralizada AND servacu = 'P') AS nomet_par,
           tipofacturado IN ('1', '2') AND medido AND NOT paralizada AND servacu = 'S' AS met,
           tipofacturado IN ('1', '2') AND medido
               AND (paralizada AND servacu IN ('S', 'P') OR NOT paralizada AND servacu = 'P') AS met_par,
           tipofacturado = '2' AND medido AND NOT paralizada AND servacu = 'S' AS roto,
           conimporte, n, np, np_alc, np_norma, consumo, importe
      FROM (
        SELECT c.idruta, o.tarifaacu, c.servalc, c.servacu, c.tipofacturado, r.paralizada,
               m.idmetro IS NOT NULL AS medido, m.importe <> 0 AS conimporte,
               count(*) AS n, sum(c.npersonas) AS np, sum(c.npersonas * o.tarifaalc) AS np_alc,
               sum(c.npersonas * o.normaconsumo * o.tarifaxnorma) AS np_norma,
               sum(m.consumo) AS consumo, sum(m.importe) AS importe
          FROM contrato c
         CROSS JOIN oficina o
          LEFT JOIN ruta r ON r.idruta = c.idruta
          LEFT JOIN metro m ON m.contrato = c.contrato AND m.idmesanofin = 0
         WHERE NOT c.cerrado AND c.idruta IS NOT NULL
         GROUP BY 1, 2, 3, 4, 5, 6, 7, 8
      ) g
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
