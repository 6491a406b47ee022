-- Generator of a large office, the same shape as the demo office (db/demo.sql, which it runs).
--
-- Into a fresh database that already holds the schema (db/tornak.sql), as the role "Vestu":
--   psql -v ON_ERROR_STOP=1 -v contracts=100000 -v routes=50 -h HOST -U Vestu -d DB -f bench/gen_office.sql
-- Defaults: 100000 contracts, 50 routes. The result depends only on the two sizes: twelve closed
-- months of history and receipts, the work month Enero/2025 with readings under way, the users
-- Administrador / Acueducto2025 and operador / Lectura7913.

\if :{?contracts}
\else
\set contracts 100000
\endif
\if :{?routes}
\else
\set routes 50
\endif

\set ON_ERROR_STOP 1

CREATE TEMP TABLE gen_param AS SELECT (:contracts)::integer AS contracts, (:routes)::integer AS routes;

DO $$
BEGIN
    IF (SELECT contracts FROM gen_param) < 1 OR (SELECT routes FROM gen_param) < 1
       OR (SELECT routes FROM gen_param) > (SELECT contracts FROM gen_param)
       OR (SELECT routes FROM gen_param) > 32767 THEN
        RAISE EXCEPTION 'contracts must be at least 1 and routes between 1 and contracts';
    END IF;
    IF EXISTS (SELECT 1 FROM contrato) OR EXISTS (SELECT 1 FROM oficina) THEN
        RAISE EXCEPTION 'the database already holds an office: generate into a fresh one';
    END IF;
END $$;

\ir ../db/demo.sql

ANALYZE contrato, metro, metro_consumo, recibo, recibo_entrega, recibo_pago, ruta_mes;
