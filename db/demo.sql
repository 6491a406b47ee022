-- Demo office, loaded after tornak.sql: 6 routes, 300 contracts, 12 closed months and the work
-- month Enero/2025 while readings are being entered.
-- bench/gen_office.sql runs this same text with its own sizes: it creates gen_param first.
-- Everything is derived from the contract number through a fixed hash: the result is the same
-- at every load.
--
-- Users: Administrador / Acueducto2025 (administrator), operador / Lectura7913 (type 1).

SET client_min_messages = warning;

CREATE TEMP TABLE IF NOT EXISTS gen_param (contracts integer, routes integer);
INSERT INTO gen_param SELECT 300, 6 WHERE NOT EXISTS (SELECT 1 FROM gen_param);

-- Deterministic pseudo-random integer in [0, n) from (i, k).
CREATE FUNCTION pg_temp.r(i integer, k integer, n integer) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT (((((h # (h >> 13)) * 1274126177) % 4294967296) # ((((h # (h >> 13)) * 1274126177) % 4294967296) >> 16)) % n)::integer
      FROM (SELECT (i::bigint * 2654435761 + k::bigint * 40503 + 12345) % 4294967296 AS h) s
$$;

-- Rounding to cents, ties to even.
CREATE FUNCTION pg_temp.centavos(v numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN v * 100 - floor(v * 100) = 0.5
                THEN (floor(v * 100) + (floor(v * 100)::bigint % 2)) / 100
                ELSE round(v, 2) END
$$;

-- Amount of a household's consumption c for n persons on the block tariff: each block prices the
-- part of the per-person share inside it; 0 for no consumption.
CREATE FUNCTION pg_temp.importe(n integer, c numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN c <= 0 THEN 0::numeric ELSE
        pg_temp.centavos(sum(t.tarifa::numeric * greatest(0,
            (CASE WHEN t.hasta = 0 THEN c ELSE least(c, t.hasta::numeric * n) END) - t.desde::numeric * n)))
    END
    FROM metro_tarifas t
$$;

-- Password code: per character its Windows-1252 code times 180, keeping the product's second digit.
CREATE FUNCTION pg_temp.codifica(clave text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT left(string_agg(substr((get_byte(b, i) * 180)::text, 2, 1), '' ORDER BY i), 50)
      FROM (SELECT convert_to(clave, 'WIN1252') AS b) s, generate_series(0, length(convert_to(clave, 'WIN1252')) - 1) i
$$;

-- Month id of a year and month: consecutive, Enero/2015 = 1.
CREATE FUNCTION pg_temp.mes_id(ano integer, mes integer) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT (ano - 2015) * 12 + mes $$;
CREATE FUNCTION pg_temp.mes_fecha(id integer, dia integer) RETURNS date
LANGUAGE sql IMMUTABLE AS $$ SELECT make_date(2015 + (id - 1) / 12, (id - 1) % 12 + 1, dia) $$;

-- ---------------------------------------------------------------------------------------------
-- Office, months, catalogs
-- ---------------------------------------------------------------------------------------------

INSERT INTO oficina (idoficina, idprovincia, provincia, idempresa, empresa, idueb, ueb, idmunicipio, municipio,
                     tarifaacu, tarifaalc, normaconsumo, tarifaxnorma, mesescalcpromedioconsumo, mesesmetroroto,
                     prefoliada, foliada)
VALUES (12, 4, 'SANTA CLARA', 7, 'EMPRESA DE ACUEDUCTO Y ALCANTARILLADO DEL CENTRO', 3, 'UEB ACUEDUCTO LAS PALMAS',
        21, 'LAS PALMAS', 1.50, 0.75, 4.5, 0.25, 3, 3, false, false);

-- Enero/2024 .. Diciembre/2024 closed, Enero/2025 the work month.
INSERT INTO mesano (idmesano, idmes, ano)
SELECT pg_temp.mes_id(2024, 1) + k, (k % 12) + 1, (2024 + k / 12)::text
  FROM generate_series(0, 12) k;

INSERT INTO metro_tarifas (id, desde, hasta, tarifa) VALUES
    (1, 0, 5, 0.25), (2, 5, 10, 0.50), (3, 10, 0, 1.00);

INSERT INTO metro_causas (causa) VALUES
    ('ROTURA DEL CRISTAL'), ('AGUJA TRABADA'), ('FILTRACIÓN INTERNA'), ('MANIPULACIÓN INDEBIDA'),
    ('DESGASTE DEL MECANISMO'), ('GOLPE EXTERNO');

INSERT INTO tipometro (idtipometro, modelo, diametro, digitosenteros, mesesvidautil) VALUES
    (1, 'CHORRO ÚNICO 15', 15, 4, 96),
    (2, 'CHORRO MÚLTIPLE 15', 15, 4, 120),
    (3, 'VOLUMÉTRICO 20', 20, 5, 144),
    (4, 'CHORRO ÚNICO 20', 20, 4, 60);

INSERT INTO directivo (iddirectivo, nombre, cargo) VALUES
    (1, 'ROBERTO MARTÍNEZ SOSA', 'DIRECTOR DE LA UEB'),
    (2, 'ISABEL FUENTES CARRILLO', 'JEFA DE OFICINA COMERCIAL'),
    (3, 'ARMANDO QUINTERO LEÓN', 'ECONÓMICO');

INSERT INTO ruta (idruta, procesado, paralizada, paralizadoalc)
SELECT k, false, false, false FROM generate_series(1, (SELECT routes FROM gen_param)) k;

-- One reader-collector per route.
INSERT INTO lectorcobrador (idlector, nombre, ci, fechacontrato, localizaren)
SELECT k,
       (ARRAY['PEDRO', 'LUISA', 'JORGE', 'MARÍA', 'RAÚL', 'ELENA', 'TOMÁS', 'NORMA', 'IVÁN', 'OLGA'])[1 + pg_temp.r(k, 71, 10)]
       || ' ' || (ARRAY['VALDÉS', 'ORTIZ', 'PEÑA', 'CASTRO', 'MOLINA', 'RIVERO', 'SUÁREZ', 'DELGADO'])[1 + pg_temp.r(k, 72, 8)]
       || ' ' || (ARRAY['ROJAS', 'LÓPEZ', 'BRITO', 'MESA', 'ACOSTA', 'CRUZ', 'LEYVA', 'IBÁÑEZ'])[1 + pg_temp.r(k, 73, 8)],
       lpad((60000000000 + k::bigint * 1234567)::text, 11, '0'),
       make_date(2016 + pg_temp.r(k, 74, 8), 1 + pg_temp.r(k, 75, 12), 1 + pg_temp.r(k, 76, 28)),
       'CALLE ' || (ARRAY['MARTÍ', 'MACEO', 'INDEPENDENCIA', 'CESPEDES', 'AGRAMONTE'])[1 + pg_temp.r(k, 77, 5)]
       || ' NO. ' || (10 + pg_temp.r(k, 78, 300)) || '. TELÉFONO ' || (42200000 + pg_temp.r(k, 79, 99999))
  FROM generate_series(1, (SELECT routes FROM gen_param)) k;

-- ---------------------------------------------------------------------------------------------
-- Contracts: ~60 % metered, ~2 % metered with a broken meter, the rest flat rate; a few closed.
-- ---------------------------------------------------------------------------------------------

CREATE TEMP TABLE g_contrato AS
SELECT i,
       ((i - 1) * (SELECT routes FROM gen_param) / (SELECT contracts FROM gen_param)) + 1 AS idruta,
       1 + pg_temp.r(i, 4, 5) AS n,
       pg_temp.r(i, 5, 100) AS t,
       pg_temp.r(i, 6, 100) AS tc,
       pg_temp.r(i, 7, 100) AS ta,
       pg_temp.r(i, 8, 100) AS tl
  FROM generate_series(1, (SELECT contracts FROM gen_param)) i;

INSERT INTO contrato (contrato, idruta, nombre, direccion, consecutivo, npersonas, servacu, servalc, nucleo,
                      tipofacturado, cerrado)
SELECT g.i,
       g.idruta,
       (ARRAY['JOSÉ', 'MARÍA', 'JUAN', 'ANA', 'CARLOS', 'ROSA', 'LUIS', 'CARMEN', 'MIGUEL', 'TERESA',
              'ANTONIO', 'LOURDES', 'FRANCISCO', 'MARTA', 'RAFAEL', 'GLORIA', 'ALBERTO', 'SILVIA',
              'MANUEL', 'BEATRIZ'])[1 + pg_temp.r(g.i, 1, 20)]
       || ' ' || (ARRAY['GONZÁLEZ', 'RODRÍGUEZ', 'PÉREZ', 'FERNÁNDEZ', 'GARCÍA', 'LÓPEZ', 'MARTÍNEZ', 'SÁNCHEZ',
                        'DÍAZ', 'HERNÁNDEZ', 'ÁLVAREZ', 'RAMOS', 'NÚÑEZ', 'MUÑOZ', 'TORRES', 'CABRERA', 'MORALES',
                        'REYES', 'GUERRA', 'MEDINA', 'VEGA', 'CASTILLO', 'HIDALGO', 'SOTO', 'PAREDES', 'IBÁÑEZ',
                        'BÁEZ', 'ROMERO', 'ESPINOSA', 'CORDERO'])[1 + pg_temp.r(g.i, 2, 30)]
       || ' ' || (ARRAY['GONZÁLEZ', 'RODRÍGUEZ', 'PÉREZ', 'FERNÁNDEZ', 'GARCÍA', 'LÓPEZ', 'MARTÍNEZ', 'SÁNCHEZ',
                        'DÍAZ', 'HERNÁNDEZ', 'ÁLVAREZ', 'RAMOS', 'NÚÑEZ', 'MUÑOZ', 'TORRES', 'CABRERA', 'MORALES',
                        'REYES', 'GUERRA', 'MEDINA', 'VEGA', 'CASTILLO', 'HIDALGO', 'SOTO', 'PAREDES', 'IBÁÑEZ',
                        'BÁEZ', 'ROMERO', 'ESPINOSA', 'CORDERO'])[1 + pg_temp.r(g.i, 3, 30)],
       (ARRAY['CALLE MARTÍ', 'CALLE MACEO', 'AVENIDA DEL PUERTO', 'CALLE SAN JOSÉ', 'CALLE INDEPENDENCIA',
              'CALLE LA PAZ', 'CALLE DEL CARMEN', 'CALLE LOS PINOS', 'AVENIDA CENTRAL', 'CALLE PEÑALVER',
              'CALLE AGRAMONTE', 'CALLE LUZ', 'CALLE ESPERANZA', 'CALLE SAN PEDRO', 'CALLE CONCEPCIÓN',
              'CALLE CEIBA', 'CALLE LAS FLORES', 'CALLE DEL RÍO'])[1 + pg_temp.r(g.i, 9, 18)]
       || ' NO. ' || (1 + pg_temp.r(g.i, 10, 450)),
       row_number() OVER (PARTITION BY g.idruta ORDER BY g.i),
       g.n,
       CASE WHEN g.t < 64 THEN 'S' WHEN g.ta < 3 THEN 'N' WHEN g.ta < 6 THEN 'P' ELSE 'S' END,
       CASE WHEN g.tl < 66 THEN 'S' WHEN g.tl < 69 THEN 'P' ELSE 'N' END,
       lpad((10000 + pg_temp.r(g.i, 11, 89999))::text, 5, '0'),
       CASE WHEN g.t < 62 THEN '1' WHEN g.t < 64 THEN '2' ELSE '0' END,
       g.t >= 64 AND g.tc < 4
  FROM g_contrato g;

-- ---------------------------------------------------------------------------------------------
-- Meters: one current meter per open metered contract, installed before the kept months, with
-- its history of the 12 closed months.
-- ---------------------------------------------------------------------------------------------

CREATE TEMP TABLE g_metro AS
SELECT row_number() OVER (ORDER BY c.contrato)::integer AS idmetro,
       c.contrato, c.npersonas::integer AS n, c.tipofacturado,
       1 + pg_temp.r(c.contrato, 12, 96) AS ini,             -- installed between 2015 and 2022
       1 + pg_temp.r(c.contrato, 13, 12) AS base,            -- usual m3 per person
       100 + pg_temp.r(c.contrato, 14, 3000) AS lectura0
  FROM contrato c
 WHERE c.tipofacturado IN ('1', '2') AND NOT c.cerrado;

-- Consumption of meter m in month k (k = 0..11 closed, 12 the work month).
CREATE TEMP TABLE g_consumo AS
SELECT m.idmetro, m.contrato, m.n, k,
       pg_temp.mes_id(2024, 1) + k AS idmesano,
       greatest(0, m.n * m.base + pg_temp.r(m.contrato, 20 + k, 2 * m.n + 1) - m.n) AS c
  FROM g_metro m, generate_series(0, 12) k;

CREATE TEMP TABLE g_lectura AS
SELECT g.*, m.lectura0 + sum(g.c) OVER (PARTITION BY g.idmetro ORDER BY g.k) AS lectura
  FROM g_consumo g JOIN g_metro m ON m.idmetro = g.idmetro;
CREATE INDEX ON g_lectura (idmetro, k);

INSERT INTO metro (idmetro, idmesanoini, contrato, idtipometro, numeroserie, fechainst, lecturaactual,
                   lecturaanterior, npersonasanterior, consumo, importe, idmesanofin, mesesroto, roto, causa)
SELECT m.idmetro, m.ini, m.contrato,
       CASE WHEN pg_temp.r(m.contrato, 15, 10) < 4 THEN 1 WHEN pg_temp.r(m.contrato, 15, 10) < 7 THEN 2
            WHEN pg_temp.r(m.contrato, 15, 10) < 9 THEN 4 ELSE 3 END,
       'SN' || lpad((pg_temp.r(m.contrato, 16, 900000) + 100000)::text, 6, '0') || '-' || m.idmetro,
       pg_temp.mes_fecha(m.ini, 1 + pg_temp.r(m.contrato, 17, 28)),
       NULL, l.lectura, 0, 0, 0, 0, 0, false, NULL
  FROM g_metro m
  JOIN g_lectura l ON l.idmetro = m.idmetro AND l.k = 11;

INSERT INTO metro_consumo (idmetro, idmesano, npersonas, lecturaactual, consumo, importe)
SELECT l.idmetro, l.idmesano, l.n, l.lectura, l.c, pg_temp.importe(l.n, l.c)
  FROM g_lectura l
 WHERE l.k < 12;

-- Readings of the work month: the first third of the routes is read, the next route half read.
UPDATE metro SET lecturaactual = l.lectura, consumo = l.c, importe = pg_temp.importe(l.n, l.c)
  FROM g_lectura l, contrato c
 WHERE l.idmetro = metro.idmetro AND l.k = 12 AND c.contrato = metro.contrato AND c.tipofacturado = '1'
   AND (c.idruta <= greatest(1, (SELECT routes FROM gen_param) / 3)
        OR (c.idruta = greatest(1, (SELECT routes FROM gen_param) / 3) + 1 AND c.consecutivo % 2 = 1));

-- Meters broken this month: no reading; the consumption is the persons times the average per
-- person of the last months, priced on the tariff (one unit per person when there is none).
UPDATE metro SET roto = true, mesesroto = 0, npersonasanterior = x.n,
                 causa = (SELECT causa FROM metro_causas ORDER BY causa
                           OFFSET pg_temp.r(x.contrato, 18, 6) LIMIT 1),
                 consumo = x.c,
                 importe = CASE WHEN x.c > 0 THEN pg_temp.importe(x.n, x.c) ELSE x.n END
  FROM (SELECT m.idmetro, m.contrato, c.npersonas::integer AS n,
               pg_temp.centavos(c.npersonas * (SELECT avg(h.consumo / h.npersonas) FROM (
                   SELECT consumo, npersonas FROM metro_consumo mc WHERE mc.idmetro = m.idmetro
                    ORDER BY mc.idmesano DESC LIMIT (SELECT mesescalcpromedioconsumo FROM oficina)) h)) AS c
          FROM metro m JOIN contrato c ON c.contrato = m.contrato
         WHERE c.tipofacturado = '2') x
 WHERE metro.idmetro = x.idmetro;

-- ---------------------------------------------------------------------------------------------
-- Receipts of the closed months, numbered route by route from AA000001; delivered to the
-- route's reader-collector, mostly paid (older months more), a few cancelled.
-- ---------------------------------------------------------------------------------------------

CREATE TEMP TABLE g_recibo AS
SELECT row_number() OVER (ORDER BY b.idmesano, b.idruta, b.consecutivo, b.contrato)::integer AS idrecibo, b.*
  FROM (SELECT ms.idmesano, c.contrato, c.idruta, c.consecutivo,
               CASE c.tipofacturado WHEN '2' THEN '1' ELSE c.tipofacturado END AS tipofacturado,
               CASE WHEN c.servacu <> 'S' THEN 0
                    WHEN c.tipofacturado = '0' THEN c.npersonas * o.tarifaacu::numeric
                    ELSE coalesce((SELECT mc.importe FROM metro_consumo mc JOIN metro m ON m.idmetro = mc.idmetro
                                    WHERE m.contrato = c.contrato AND m.idmesanofin = 0
                                      AND mc.idmesano = ms.idmesano), 0) END AS acu,
               CASE WHEN c.servalc = 'S' THEN c.npersonas * o.tarifaalc::numeric ELSE 0 END AS alc
          FROM contrato c, oficina o,
               (SELECT idmesano FROM mesano WHERE idmesano < (SELECT max(idmesano) FROM mesano)) ms
         WHERE NOT c.cerrado) b
 WHERE b.acu > 0 OR b.alc > 0;

INSERT INTO recibo (idrecibo, idmesano, contrato, folio, tipofacturado, importeacu, importealc,
                    idactaentrega, idvalepagorec, idcancelacion)
SELECT g.idrecibo, g.idmesano, g.contrato,
       substr('ABCDEFGHIJKLMNÑOPQRSTUVWXYZ', ((g.idrecibo - 1) / 999999) / 27 % 27 + 1, 1)
       || substr('ABCDEFGHIJKLMNÑOPQRSTUVWXYZ', ((g.idrecibo - 1) / 999999) % 27 + 1, 1)
       || lpad(((g.idrecibo - 1) % 999999 + 1)::text, 6, '0'),
       g.tipofacturado, g.acu, g.alc, 0, 0, 0
  FROM g_recibo g;

-- Delivery acts: one per month and route.
INSERT INTO recibo_entrega (idactaentrega, idlector, fecha, cantidad, importe, enproceso)
SELECT row_number() OVER (ORDER BY idmesano, idruta), idruta, pg_temp.mes_fecha(idmesano, 5),
       count(*), sum(acu + alc), false
  FROM g_recibo GROUP BY idmesano, idruta;

UPDATE recibo SET idactaentrega = e.idactaentrega
  FROM g_recibo g, recibo_entrega e
 WHERE g.idrecibo = recibo.idrecibo AND e.idlector = g.idruta AND e.fecha = pg_temp.mes_fecha(g.idmesano, 5);

-- One cancellation act three months back.
INSERT INTO recibo_cancelacion (idcancelacion, idmesano, ano, acta, fecha, iddirectivo, cantidad, importe, enproceso)
SELECT 1, ms.idmesano, ms.ano, '0001', pg_temp.mes_fecha(ms.idmesano, 27), 1,
       count(r.idrecibo), coalesce(sum(r.importeacu + r.importealc), 0), false
  FROM mesano ms
  LEFT JOIN recibo r ON r.idmesano = ms.idmesano AND r.contrato % 97 = 5
 WHERE ms.idmesano = (SELECT max(idmesano) - 3 FROM mesano)
 GROUP BY ms.idmesano, ms.ano;

UPDATE recibo SET idcancelacion = 1
 WHERE idmesano = (SELECT max(idmesano) - 3 FROM mesano) AND contrato % 97 = 5;

-- Paid receipts: almost all of the older months, fewer of the recent ones.
CREATE TEMP TABLE g_pagado AS
SELECT r.idrecibo, r.idmesano, c.idruta, r.importeacu + r.importealc AS total
  FROM recibo r JOIN contrato c ON c.contrato = r.contrato
 WHERE r.idcancelacion = 0
   AND pg_temp.r(r.contrato, r.idmesano, 100) <
       CASE (SELECT max(idmesano) FROM mesano) - r.idmesano WHEN 1 THEN 60 WHEN 2 THEN 85 WHEN 3 THEN 92 ELSE 97 END;

INSERT INTO recibo_pago (idvalepagorec, idmesano, idlector, fecha, ano, cantidad, importe, enproceso, vale)
SELECT row_number() OVER (ORDER BY p.idmesano, p.idruta), p.idmesano, p.idruta, pg_temp.mes_fecha(p.idmesano, 25),
       ms.ano, count(*), sum(p.total), false,
       dense_rank() OVER (PARTITION BY p.idmesano ORDER BY p.idruta)
  FROM g_pagado p JOIN mesano ms ON ms.idmesano = p.idmesano
 GROUP BY p.idmesano, p.idruta, ms.ano;

UPDATE recibo SET idvalepagorec = v.idvalepagorec
  FROM g_pagado p, recibo_pago v
 WHERE p.idrecibo = recibo.idrecibo AND v.idmesano = p.idmesano AND v.idlector = p.idruta;

-- ---------------------------------------------------------------------------------------------
-- Route statistics of the closed months, as the pre-folio of each month left them.
-- ---------------------------------------------------------------------------------------------

INSERT INTO ruta_mes (idruta, idmesano, cont, npers, contalc, npersalc, importealc, contalc_par, npersalc_par,
                      importealc_par, contacu_nomet, npersacu_nomet, importeacu_nomet, contacu_nomet_par,
                      npersacu_nomet_par, importeacu_nomet_par, contacu_met, npersacu_met, consumoacu_met,
                      importeacu_met, contacures, npersacures)
SELECT c.idruta, ms.idmesano, count(*), sum(c.npersonas),
       count(*) FILTER (WHERE c.servalc = 'S'), coalesce(sum(c.npersonas) FILTER (WHERE c.servalc = 'S'), 0),
       coalesce(sum(c.npersonas * o.tarifaalc::numeric) FILTER (WHERE c.servalc = 'S'), 0),
       count(*) FILTER (WHERE c.servalc = 'P'), coalesce(sum(c.npersonas) FILTER (WHERE c.servalc = 'P'), 0),
       coalesce(sum(c.npersonas * o.tarifaalc::numeric) FILTER (WHERE c.servalc = 'P'), 0),
       count(*) FILTER (WHERE c.tipofacturado = '0' AND c.servacu = 'S'),
       coalesce(sum(c.npersonas) FILTER (WHERE c.tipofacturado = '0' AND c.servacu = 'S'), 0),
       coalesce(sum(c.npersonas * o.tarifaacu::numeric) FILTER (WHERE c.tipofacturado = '0' AND c.servacu = 'S'), 0),
       count(*) FILTER (WHERE c.tipofacturado = '0' AND c.servacu = 'P'),
       coalesce(sum(c.npersonas) FILTER (WHERE c.tipofacturado = '0' AND c.servacu = 'P'), 0),
       coalesce(sum(c.npersonas * o.tarifaacu::numeric) FILTER (WHERE c.tipofacturado = '0' AND c.servacu = 'P'), 0),
       count(mc.idmetro), coalesce(sum(c.npersonas) FILTER (WHERE mc.idmetro IS NOT NULL), 0),
       coalesce(sum(mc.consumo), 0), coalesce(sum(mc.importe), 0),
       count(*) FILTER (WHERE mc.importe <> 0), coalesce(sum(c.npersonas) FILTER (WHERE mc.importe <> 0), 0)
  FROM contrato c
  CROSS JOIN oficina o
  CROSS JOIN (SELECT idmesano FROM mesano WHERE idmesano < (SELECT max(idmesano) FROM mesano)) ms
  LEFT JOIN metro m ON m.contrato = c.contrato AND m.idmesanofin = 0
  LEFT JOIN metro_consumo mc ON mc.idmetro = m.idmetro AND mc.idmesano = ms.idmesano
 WHERE NOT c.cerrado
 GROUP BY c.idruta, ms.idmesano;

-- ---------------------------------------------------------------------------------------------
-- An advance-payment voucher closed after the last pre-folio: its credits wait for the work
-- month's pre-folio.
-- ---------------------------------------------------------------------------------------------

INSERT INTO pagoadel (idvalepagoadel, idmesano, ano, vale, idlector, fecha, cantidad, importe, enproceso)
SELECT 1, ms.idmesano, ms.ano, '1', 1, pg_temp.mes_fecha(ms.idmesano, 28), 0, 0, false
  FROM mesano ms WHERE ms.idmesano = (SELECT max(idmesano) - 1 FROM mesano);

INSERT INTO pagoadel_contrato (idvalepagoadel, contrato, pagado)
SELECT 1, c.contrato, 10 + (c.contrato % 5) * 5 + 0.50
  FROM contrato c WHERE c.contrato % 60 = 7 AND NOT c.cerrado;

UPDATE pagoadel
   SET cantidad = (SELECT count(*) FROM pagoadel_contrato WHERE idvalepagoadel = 1),
       importe = (SELECT coalesce(sum(pagado), 0) FROM pagoadel_contrato WHERE idvalepagoadel = 1)
 WHERE idvalepagoadel = 1;

INSERT INTO pagoadel_credito (contrato, credito)
SELECT contrato, pagado FROM pagoadel_contrato WHERE idvalepagoadel = 1;

-- ---------------------------------------------------------------------------------------------
-- Users. Type 1 does not see the restore, the database reset, the user definition, the work
-- month initialisation and the cancellations.
-- ---------------------------------------------------------------------------------------------

INSERT INTO tipousuario (idtipo, tipo, diascaducaclave) VALUES ('1', 'Operador', 60);

-- Menu positions (nivel1, nivel2) and their tool buttons; -1: the entry has no button.
CREATE TEMP TABLE g_opcion (nivel1 smallint, nivel2 smallint, boton smallint);
INSERT INTO g_opcion VALUES
    (0, 0, 0), (0, 1, 1), (0, 2, 2), (0, 3, 3), (0, 4, 4), (0, 5, 5), (0, 6, 6), (0, 7, 7), (0, 8, 31),
    (1, 0, 9), (1, 1, 10), (1, 2, -1), (1, 3, 12), (1, 4, 13), (1, 5, 14), (1, 6, 15), (1, 7, 16), (1, 8, 17),
    (1, 9, -1),
    (2, 0, 19), (2, 1, 20), (2, 2, 21), (2, 3, 22), (2, 4, 23), (2, 5, 24), (2, 6, 25), (2, 7, 26), (2, 8, -1),
    (3, 0, -1), (3, 1, -1), (3, 2, -1), (3, 3, -1), (3, 4, -1), (3, 5, -1), (3, 6, -1), (3, 7, -1), (3, 8, -1),
    (3, 9, -1), (3, 10, -1),
    (4, 0, 29), (4, 1, -1);

INSERT INTO tipo_usuario_opciones (idtipo, idopcion, nivel1, nivel2, boton, si)
SELECT t.idtipo, row_number() OVER (PARTITION BY t.idtipo ORDER BY o.nivel1, o.nivel2), o.nivel1, o.nivel2, o.boton,
       CASE WHEN t.idtipo = '1' AND (o.nivel1, o.nivel2) IN ((0, 1), (0, 7), (1, 0), (1, 2), (2, 6)) THEN '0'
            ELSE '1' END
  FROM tipousuario t, g_opcion o
 WHERE t.idtipo IN ('0', '1');

INSERT INTO usuario (usuario, clave, idtipo, fechacambio) VALUES
    ('Administrador', pg_temp.codifica('Acueducto2025'), '0', current_date),
    ('operador', pg_temp.codifica('Lectura7913'), '1', current_date);

INSERT INTO usuario_claves (usuario, clave, fecha)
SELECT usuario, clave, fechacambio FROM usuario;

DROP TABLE g_opcion, g_pagado, g_recibo, g_lectura, g_consumo, g_metro, g_contrato;
