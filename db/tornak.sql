-- Tornak: schema of the office's main database.
-- Loaded as the role "Vestu" into a UTF8 database it owns; names are unquoted (stored in lower case).
-- Ids are taken by the program as max+1 when a record is started: the primary keys make a second
-- client that took the same id fail instead of writing a duplicate.

SET client_min_messages = warning;

-- ---------------------------------------------------------------------------------------------
-- Catalogs and fixed lists
-- ---------------------------------------------------------------------------------------------

CREATE TABLE meses (
    idmes smallint PRIMARY KEY,
    mes   varchar(12)
);

INSERT INTO meses (idmes, mes) VALUES
    (1, 'Enero'), (2, 'Febrero'), (3, 'Marzo'), (4, 'Abril'), (5, 'Mayo'), (6, 'Junio'),
    (7, 'Julio'), (8, 'Agosto'), (9, 'Septiembre'), (10, 'Octubre'), (11, 'Noviembre'), (12, 'Diciembre');

-- Inserted by the program without a column list: exactly these three columns in this order.
CREATE TABLE mesano (
    idmesano integer PRIMARY KEY,
    idmes    smallint REFERENCES meses (idmes),
    ano      varchar(4)
);

CREATE TABLE servicio (
    idservicio varchar(1) PRIMARY KEY,
    servicio   varchar(50)
);

INSERT INTO servicio (idservicio, servicio) VALUES
    ('S', 'Sí'), ('N', 'No'), ('P', 'Suspendido');

-- The single office row (reports cross-join it): the constant index admits one row only.
CREATE TABLE oficina (
    idoficina                smallint PRIMARY KEY,
    idprovincia              smallint,
    provincia                char(20),
    idempresa                smallint,
    empresa                  varchar(50),
    idueb                    smallint,
    ueb                      varchar(50),
    idmunicipio              smallint,
    municipio                varchar(20),
    tarifaacu                double precision,
    tarifaalc                double precision,
    normaconsumo             double precision,
    tarifaxnorma             double precision,
    mesescalcpromedioconsumo smallint,
    mesesmetroroto           smallint,
    prefoliada               boolean NOT NULL DEFAULT false,
    foliada                  boolean NOT NULL DEFAULT false
);
CREATE UNIQUE INDEX oficina_una_fila ON oficina ((true));

CREATE TABLE ruta (
    idruta        smallint PRIMARY KEY,
    procesado     boolean NOT NULL DEFAULT false,
    paralizada    boolean NOT NULL DEFAULT false,
    paralizadoalc boolean NOT NULL DEFAULT false
);

-- Pickers copy the first column: the id comes first.
CREATE TABLE lectorcobrador (
    idlector      integer PRIMARY KEY,
    nombre        varchar(35),
    ci            varchar(11),
    fechacontrato date,
    localizaren   text
);

CREATE TABLE directivo (
    iddirectivo integer PRIMARY KEY,
    nombre      varchar(35),
    cargo       varchar(35)
);

CREATE TABLE tipometro (
    idtipometro    integer PRIMARY KEY,
    modelo         varchar(30),
    diametro       numeric,
    digitosenteros integer CHECK (digitosenteros > 0),
    mesesvidautil  integer
);

-- Block tariff of metered water; hasta 0 marks the open block.
CREATE TABLE metro_tarifas (
    id     smallint PRIMARY KEY,
    desde  double precision,
    hasta  double precision,
    tarifa double precision
);

CREATE TABLE metro_causas (
    causa varchar(40) PRIMARY KEY
);

-- ---------------------------------------------------------------------------------------------
-- Contracts and meters
-- ---------------------------------------------------------------------------------------------

-- No foreign key on idruta: the route change moves contracts to any route number typed.
CREATE TABLE contrato (
    contrato      integer PRIMARY KEY,
    idruta        smallint,
    nombre        varchar(35),
    direccion     varchar(30),
    consecutivo   integer,
    npersonas     smallint CHECK (npersonas > 0),
    servacu       varchar(1) CHECK (servacu IN ('S', 'N', 'P')),
    servalc       varchar(1) CHECK (servalc IN ('S', 'N', 'P')),
    nucleo        varchar(5),
    tipofacturado varchar(1) CHECK (tipofacturado IN ('0', '1', '2')),
    cerrado       boolean NOT NULL DEFAULT false,
    servacu1      varchar(1),
    servalc1      varchar(1)
);
CREATE INDEX contrato_idruta ON contrato (idruta, consecutivo);

-- idmesanofin 0 = the contract's current meter. A new meter gets only its id, install month and
-- contract from the program, so the defaults make it current and unbroken. The month close rewrites
-- each current meter two or three times in one transaction, the readings import once more: the room
-- left on each page keeps those updates heap-only, off the three indexes.
CREATE TABLE metro (
    idmetro           integer PRIMARY KEY,
    idmesanoini       integer,
    contrato          integer REFERENCES contrato (contrato),
    idtipometro       integer REFERENCES tipometro (idtipometro),
    numeroserie       varchar(15),
    fechainst         date,
    lecturaactual     integer,
    lecturaanterior   integer,
    npersonasanterior smallint DEFAULT 0,
    consumo           double precision DEFAULT 0,
    importe           numeric(19, 2) DEFAULT 0,
    idmesanofin       integer NOT NULL DEFAULT 0,
    mesesroto         smallint DEFAULT 0,
    roto              boolean NOT NULL DEFAULT false,
    causa             varchar(40)
) WITH (fillfactor = 30);
CREATE INDEX metro_contrato ON metro (contrato);
-- At most one current meter per contract.
CREATE UNIQUE INDEX metro_actual ON metro (contrato) WHERE idmesanofin = 0;

-- One row per meter and closed month; the reference keeps a meter with history from being deleted.
CREATE TABLE metro_consumo (
    idmetro       integer NOT NULL REFERENCES metro (idmetro),
    idmesano      integer NOT NULL,
    npersonas     smallint,
    lecturaactual integer,
    consumo       numeric,
    importe       numeric,
    PRIMARY KEY (idmetro, idmesano)
);

-- Named by the reset and the audit scripts only.
CREATE TABLE metro_roto (
    idmetro  integer,
    idmesano integer,
    contrato integer,
    causa    varchar(40)
);

-- ---------------------------------------------------------------------------------------------
-- Billing
-- ---------------------------------------------------------------------------------------------

-- Bills of the month between pre-folio and folio.
CREATE TABLE prefoliar (
    idmesano      integer NOT NULL,
    contrato      integer NOT NULL REFERENCES contrato (contrato),
    importeacu    double precision,
    importealc    double precision,
    tipofacturado varchar(1),
    idruta        smallint,
    consecutivo   integer,
    folio         varchar(8),
    PRIMARY KEY (idmesano, contrato)
);

-- Loaded by COPY without a column list: column order matters. Columns 8-10 hold document ids,
-- 0 = none; they carry no references (the documents are deleted before the receipts by the reset).
CREATE TABLE recibo (
    idrecibo      integer PRIMARY KEY,
    idmesano      integer NOT NULL,
    contrato      integer NOT NULL REFERENCES contrato (contrato),
    folio         varchar(8) COLLATE "es-x-icu",   -- Spanish order: Ñ between N and O
    tipofacturado varchar(1),
    importeacu    numeric,
    importealc    numeric,
    idactaentrega integer NOT NULL DEFAULT 0,
    idvalepagorec integer NOT NULL DEFAULT 0,
    idcancelacion integer NOT NULL DEFAULT 0,
    UNIQUE (idmesano, contrato)
);
CREATE INDEX recibo_contrato ON recibo (contrato);
-- The receipts of one document; the folio's receipts all come with 0, which no index needs to hold.
CREATE INDEX recibo_idvalepagorec ON recibo (idvalepagorec) WHERE idvalepagorec <> 0;
CREATE INDEX recibo_idactaentrega ON recibo (idactaentrega) WHERE idactaentrega <> 0;
CREATE INDEX recibo_idcancelacion ON recibo (idcancelacion) WHERE idcancelacion <> 0;

-- Route statistics of the month. The export copies the columns by position and appends
-- contacures, npersacures: they stay last. Groups not reached by a month stay 0.
CREATE TABLE ruta_mes (
    idruta               smallint NOT NULL,
    idmesano             integer NOT NULL,
    cont                 integer NOT NULL DEFAULT 0,
    npers                integer NOT NULL DEFAULT 0,
    contalc              integer NOT NULL DEFAULT 0,
    npersalc             integer NOT NULL DEFAULT 0,
    importealc           numeric NOT NULL DEFAULT 0,
    contalc_par          integer NOT NULL DEFAULT 0,
    npersalc_par         integer NOT NULL DEFAULT 0,
    importealc_par       numeric NOT NULL DEFAULT 0,
    contacu_nomet        integer NOT NULL DEFAULT 0,
    npersacu_nomet       integer NOT NULL DEFAULT 0,
    importeacu_nomet     numeric NOT NULL DEFAULT 0,
    contacu_nomet_par    integer NOT NULL DEFAULT 0,
    npersacu_nomet_par   integer NOT NULL DEFAULT 0,
    importeacu_nomet_par numeric NOT NULL DEFAULT 0,
    contacu_met          integer NOT NULL DEFAULT 0,
    npersacu_met         integer NOT NULL DEFAULT 0,
    consumoacu_met       numeric NOT NULL DEFAULT 0,
    importeacu_met       numeric NOT NULL DEFAULT 0,
    contacu_met_par      integer NOT NULL DEFAULT 0,
    npersacu_met_par     integer NOT NULL DEFAULT 0,
    importeacu_met_par   numeric NOT NULL DEFAULT 0,
    contacu_met_roto     integer NOT NULL DEFAULT 0,
    npersacu_met_roto    integer NOT NULL DEFAULT 0,
    consumoacu_met_roto  numeric NOT NULL DEFAULT 0,
    importeacu_met_roto  numeric NOT NULL DEFAULT 0,
    contacures           integer NOT NULL DEFAULT 0,
    npersacures          integer NOT NULL DEFAULT 0,
    PRIMARY KEY (idruta, idmesano)
);

-- Staging of the route statistics, filled without a column list; empty outside the pre-folio.
CREATE TABLE e_alc (
    idruta smallint, idmesano integer, contratos integer, npersonas integer, importe numeric);
CREATE TABLE e_alc_par (
    idruta smallint, idmesano integer, contratos integer, npersonas integer, importe numeric);
CREATE TABLE e_acu_nomet (
    idruta smallint, idmesano integer, contratos integer, npersonas integer, importe numeric);
CREATE TABLE e_acu_nomet_par (
    idruta smallint, idmesano integer, contratos integer, npersonas integer, importe numeric);
CREATE TABLE e_acu_met (
    idruta smallint, idmesano integer, contratos integer, npersonas integer, consumo numeric, importe numeric);
CREATE TABLE e_acu_met_par (
    idruta smallint, idmesano integer, contratos integer, npersonas integer, consumo numeric, importe numeric);
CREATE TABLE e_acu_met_roto (
    idruta smallint, idmesano integer, contratos integer, npersonas integer, consumo numeric, importe numeric);

-- ---------------------------------------------------------------------------------------------
-- Collection documents. Headers are in process from their creation until closed.
-- A receipt stands in at most one line of each kind; lines belong to their header and go with it.
-- ---------------------------------------------------------------------------------------------

CREATE TABLE recibo_entrega (
    idactaentrega integer PRIMARY KEY,
    idlector      integer,
    fecha         date,
    cantidad      integer,
    importe       numeric,
    enproceso     boolean NOT NULL DEFAULT true
);

CREATE TABLE recibo_entrega_d (
    idactaentrega integer NOT NULL REFERENCES recibo_entrega ON DELETE CASCADE,
    idrecibo      integer NOT NULL,
    PRIMARY KEY (idactaentrega, idrecibo),
    UNIQUE (idrecibo)
);

CREATE TABLE recibo_pago (
    idvalepagorec integer PRIMARY KEY,
    idmesano      integer,
    idlector      integer,
    fecha         date,
    ano           varchar(4),
    cantidad      integer,
    importe       numeric,
    enproceso     boolean NOT NULL DEFAULT true,
    vale          integer
);

CREATE TABLE recibo_pago_d (
    idvalepagorec integer NOT NULL REFERENCES recibo_pago ON DELETE CASCADE,
    idrecibo      integer NOT NULL,
    PRIMARY KEY (idvalepagorec, idrecibo),
    UNIQUE (idrecibo)
);

CREATE TABLE recibo_cancelacion (
    idcancelacion integer PRIMARY KEY,
    idmesano      integer,
    ano           varchar(4),
    acta          varchar(5),
    fecha         date,
    iddirectivo   integer,
    cantidad      integer,
    importe       numeric,
    enproceso     boolean NOT NULL DEFAULT true
);

CREATE TABLE recibo_cancelacion_d (
    idcancelacion integer NOT NULL REFERENCES recibo_cancelacion ON DELETE CASCADE,
    idrecibo      integer NOT NULL,
    PRIMARY KEY (idcancelacion, idrecibo),
    UNIQUE (idrecibo)
);

CREATE TABLE pagoadel (
    idvalepagoadel integer PRIMARY KEY,
    idmesano       integer,
    ano            varchar(4),
    vale           varchar(5),
    idlector       integer,
    fecha          date,
    cantidad       integer,
    importe        numeric,
    enproceso      boolean NOT NULL DEFAULT true
);

-- Lines are kept after closing and go with their voucher; the program refuses a contract that
-- does not exist. One line per contract and voucher: the closing adds a contract's amount once,
-- so a second line would be lost.
CREATE TABLE pagoadel_contrato (
    idvalepagoadel integer NOT NULL REFERENCES pagoadel ON DELETE CASCADE,
    contrato       integer NOT NULL,
    pagado         numeric,
    PRIMARY KEY (idvalepagoadel, contrato)
);

-- Advance-payment balance, one row per existing contract.
CREATE TABLE pagoadel_credito (
    contrato integer PRIMARY KEY REFERENCES contrato (contrato),
    credito  numeric NOT NULL DEFAULT 0
);

-- Inserted without a column list.
CREATE TABLE pagoadel_descuentos (
    idmesano   integer NOT NULL,
    contrato   integer NOT NULL,
    descontado numeric,
    PRIMARY KEY (idmesano, contrato)
);

-- ---------------------------------------------------------------------------------------------
-- Users and menu rights (left out of the dumps: every name contains "usuario")
-- ---------------------------------------------------------------------------------------------

CREATE TABLE tipousuario (
    idtipo          varchar(1) PRIMARY KEY,
    tipo            varchar(15),
    diascaducaclave integer NOT NULL DEFAULT 90
);

INSERT INTO tipousuario (idtipo, tipo, diascaducaclave) VALUES ('0', 'Administrador', 90);

-- si: '1' allowed, '0' hides the menu entry (nivel1, nivel2) and the tool button boton.
CREATE TABLE tipo_usuario_opciones (
    idtipo   varchar(1) NOT NULL REFERENCES tipousuario (idtipo),
    idopcion smallint NOT NULL,
    nivel1   smallint NOT NULL,
    nivel2   smallint NOT NULL,
    boton    smallint,
    si       varchar(1) NOT NULL DEFAULT '1' CHECK (si IN ('0', '1')),
    PRIMARY KEY (idtipo, idopcion)
);

CREATE TABLE usuario (
    usuario     varchar(30) PRIMARY KEY,
    clave       varchar(50),
    idtipo      varchar(1) REFERENCES tipousuario (idtipo),
    fechacambio date
);

-- History of every password code ever used, by any user: a code may be used once.
CREATE TABLE usuario_claves (
    usuario varchar(30),
    clave   varchar(50) PRIMARY KEY,
    fecha   date
);

CREATE TABLE useractual (
    useractual varchar(30)
);

-- ---------------------------------------------------------------------------------------------
-- Views
-- ---------------------------------------------------------------------------------------------

-- Open contracts with a current meter: their readings move at the month's close.
CREATE VIEW contratosmetrados AS
    SELECT c.contrato
      FROM contrato c
     WHERE NOT c.cerrado
       AND EXISTS (SELECT 1 FROM metro m WHERE m.contrato = c.contrato AND m.idmesanofin = 0);

-- Open contracts whose current meter is not broken: their consumption is cleared at the close.
CREATE VIEW contratosmetradosnorotos AS
    SELECT c.contrato
      FROM contrato c
      JOIN metro m ON m.contrato = c.contrato
     WHERE NOT c.cerrado
       AND m.idmesanofin = 0
       AND NOT m.roto;

-- Months with their text, e.g. "Enero/2025".
CREATE VIEW qmesano AS
    SELECT mesano.idmesano, meses.mes || '/' || mesano.ano AS mesano
      FROM mesano
      JOIN meses ON meses.idmes = mesano.idmes;

-- ---------------------------------------------------------------------------------------------
-- Work tables. The program drops and creates them at each use; they exist from the start so
-- that a statement run before the first use finds them.
-- ---------------------------------------------------------------------------------------------

CREATE TABLE metro_lectura (
    contrato        varchar,
    roto            varchar,
    nombre          varchar(35),
    direccion       varchar(30),
    consumo         varchar,
    sector          varchar,
    dh2             varchar,
    barra           varchar,
    lecturaactual   varchar,
    lecturaanterior varchar,
    npersonas       varchar
);

CREATE TABLE metro_lectura_error (
    contrato integer NOT NULL,
    error    varchar(60),
    CONSTRAINT metro_lectura_error_pkey PRIMARY KEY (contrato)
);

CREATE TABLE metro_lectura_ok (
    contrato integer NOT NULL,
    lectura  integer,
    consumo  numeric,
    importe  numeric
);

CREATE TABLE pago_recibo (
    idruta             integer,
    total_recibos      numeric,
    total_importe      numeric,
    recibos_pagados    numeric,
    importe_pagado     numeric,
    recibos_pendientes numeric,
    importe_pendiente  numeric
);
CREATE INDEX pago_recibo_idx ON pago_recibo USING btree (idruta);

CREATE TABLE consumo_estado (
    idruta     smallint NOT NULL,
    consumo    integer DEFAULT 0,
    noconsumo  integer DEFAULT 0,
    unalectura integer DEFAULT 0,
    total      integer DEFAULT 0,
    rotos      integer DEFAULT 0
);
CREATE INDEX consumo_estado_idx ON consumo_estado USING btree (idruta);

CREATE TABLE tmp_cobro (
    idrecibo integer NOT NULL,
    contrato integer NOT NULL DEFAULT 0,
    nombre   varchar(35) NOT NULL,
    folio    varchar(8),
    importe  numeric NOT NULL DEFAULT 0
);

-- ---------------------------------------------------------------------------------------------
-- Audit. The audit trigger functions below write into bitacora; every row that reaches it is
-- copied into usuario_bitacora, and every insert there empties bitacora. The program recreates
-- the two copy functions and their triggers at each login.
-- ---------------------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS usuario_bitacora (
    id       serial NOT NULL,
    fecha    timestamp without time zone NOT NULL,
    usuario  varchar(20) NOT NULL,
    pc       varchar(20),
    accion   varchar(20) NOT NULL,
    tabla    varchar(20),
    contrato integer,
    detalles varchar(250)
);
-- No key on id: the copied rows bring their own ids. Sharing the sequence keeps them distinct.
-- The audit viewer reads it by ranges of time.
CREATE INDEX IF NOT EXISTS usuario_bitacora_fecha ON usuario_bitacora (fecha);

CREATE TABLE bitacora (
    id       integer NOT NULL DEFAULT nextval('usuario_bitacora_id_seq'),
    fecha    timestamp without time zone NOT NULL,
    usuario  varchar(20) NOT NULL,
    pc       varchar(20),
    accion   varchar(20) NOT NULL,
    tabla    varchar(20),
    contrato integer,
    detalles varchar(250)
);

CREATE OR REPLACE FUNCTION bit_bitacora_ins() RETURNS trigger AS
$BODY$
begin
insert into usuario_bitacora (select * from bitacora);
RETURN NEW;
end;
$BODY$
LANGUAGE plpgsql VOLATILE COST 100;

DROP TRIGGER IF EXISTS ins_bitacora ON bitacora;
CREATE TRIGGER ins_bitacora AFTER INSERT ON bitacora
    FOR EACH ROW EXECUTE PROCEDURE bit_bitacora_ins();

CREATE OR REPLACE FUNCTION bit_usuario_bitacora_ins() RETURNS trigger AS
$BODY$
begin
delete from bitacora;
RETURN NEW;
end;
$BODY$
LANGUAGE plpgsql VOLATILE COST 100;

DROP TRIGGER IF EXISTS ins_usuario_bitacora ON usuario_bitacora;
CREATE TRIGGER ins_usuario_bitacora AFTER INSERT ON usuario_bitacora
    FOR EACH ROW EXECUTE PROCEDURE bit_usuario_bitacora_ins();

-- One audit row: the client's address stands for the machine.
CREATE OR REPLACE FUNCTION bit_registra(p_accion text, p_tabla text, p_contrato integer, p_detalles text)
RETURNS void AS
$BODY$
begin
insert into bitacora (fecha, usuario, pc, accion, tabla, contrato, detalles)
values (CURRENT_TIMESTAMP, left(current_user, 20), left(coalesce(host(inet_client_addr()), 'local'), 20),
        left(p_accion, 20), left(p_tabla, 20), p_contrato, left(p_detalles, 250));
end;
$BODY$
LANGUAGE plpgsql VOLATILE;

-- Functions the audit triggers call: ins_ and mod_ triggers run before the change (they return
-- NEW, never NULL, so the change goes through), del_ triggers after it.

CREATE OR REPLACE FUNCTION bit_contrato_ins() RETURNS trigger AS $BODY$
begin
perform bit_registra('Inserta', 'contrato', NEW.contrato,
    'Ruta ' || coalesce(NEW.idruta::text, '') || ' ' || coalesce(NEW.nombre, ''));
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_contrato_mod() RETURNS trigger AS $BODY$
begin
perform bit_registra('Modifica', 'contrato', NEW.contrato,
    'Ruta ' || coalesce(NEW.idruta::text, '') || ' Personas ' || coalesce(NEW.npersonas::text, '')
    || ' Acu ' || coalesce(NEW.servacu, '') || ' Alc ' || coalesce(NEW.servalc, '')
    || ' Tipo ' || coalesce(NEW.tipofacturado, '') || ' Cerrado ' || coalesce(NEW.cerrado::text, ''));
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_contrato_del() RETURNS trigger AS $BODY$
begin
perform bit_registra('Elimina', 'contrato', OLD.contrato, coalesce(OLD.nombre, ''));
return OLD;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_metro_ins() RETURNS trigger AS $BODY$
begin
perform bit_registra('Inserta', 'metro', NEW.contrato, 'Metro ' || NEW.idmetro);
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_metro_mod() RETURNS trigger AS $BODY$
begin
perform bit_registra('Modifica', 'metro', NEW.contrato,
    'Metro ' || NEW.idmetro || ' Lectura ' || coalesce(NEW.lecturaactual::text, '')
    || ' Consumo ' || coalesce(NEW.consumo::text, '') || ' Importe ' || coalesce(NEW.importe::text, '')
    || ' Roto ' || coalesce(NEW.roto::text, '') || ' Fin ' || coalesce(NEW.idmesanofin::text, ''));
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_metro_del() RETURNS trigger AS $BODY$
begin
perform bit_registra('Elimina', 'metro', OLD.contrato, 'Metro ' || OLD.idmetro);
return OLD;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_metro_consumo_ins() RETURNS trigger AS $BODY$
begin
perform bit_registra('Inserta', 'metro_consumo', (select contrato from metro where idmetro = NEW.idmetro),
    'Metro ' || NEW.idmetro || ' Mes ' || NEW.idmesano);
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_metro_consumo_mod() RETURNS trigger AS $BODY$
begin
perform bit_registra('Modifica', 'metro_consumo', (select contrato from metro where idmetro = NEW.idmetro),
    'Metro ' || NEW.idmetro || ' Mes ' || NEW.idmesano);
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_metro_consumo_del() RETURNS trigger AS $BODY$
begin
perform bit_registra('Elimina', 'metro_consumo', (select contrato from metro where idmetro = OLD.idmetro),
    'Metro ' || OLD.idmetro || ' Mes ' || OLD.idmesano);
return OLD;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_pagoadel_ins() RETURNS trigger AS $BODY$
begin
perform bit_registra('Inserta', 'pagoadel', null, 'Vale ' || coalesce(NEW.vale, '') || ' Id ' || NEW.idvalepagoadel);
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_pagoadel_mod() RETURNS trigger AS $BODY$
begin
perform bit_registra('Modifica', 'pagoadel', null, 'Vale ' || coalesce(NEW.vale, '') || ' Id ' || NEW.idvalepagoadel
    || ' En proceso ' || coalesce(NEW.enproceso::text, ''));
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_pagoadel_del() RETURNS trigger AS $BODY$
begin
perform bit_registra('Elimina', 'pagoadel', null, 'Vale ' || coalesce(OLD.vale, '') || ' Id ' || OLD.idvalepagoadel);
return OLD;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_pagoadel_contrato_ins() RETURNS trigger AS $BODY$
begin
perform bit_registra('Inserta', 'pagoadel_contrato', NEW.contrato,
    'Vale ' || NEW.idvalepagoadel || ' Pagado ' || coalesce(NEW.pagado::text, ''));
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_pagoadel_contrato_mod() RETURNS trigger AS $BODY$
begin
perform bit_registra('Modifica', 'pagoadel_contrato', NEW.contrato,
    'Vale ' || NEW.idvalepagoadel || ' Pagado ' || coalesce(NEW.pagado::text, ''));
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_pagoadel_contrato_del() RETURNS trigger AS $BODY$
begin
perform bit_registra('Elimina', 'pagoadel_contrato', OLD.contrato,
    'Vale ' || OLD.idvalepagoadel || ' Pagado ' || coalesce(OLD.pagado::text, ''));
return OLD;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_ruta_ins() RETURNS trigger AS $BODY$
begin
perform bit_registra('Inserta', 'ruta', null, 'Ruta ' || NEW.idruta);
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_ruta_mod() RETURNS trigger AS $BODY$
begin
perform bit_registra('Modifica', 'ruta', null, 'Ruta ' || NEW.idruta || ' Procesado ' || coalesce(NEW.procesado::text, '')
    || ' Paralizada ' || coalesce(NEW.paralizada::text, ''));
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_ruta_del() RETURNS trigger AS $BODY$
begin
perform bit_registra('Elimina', 'ruta', null, 'Ruta ' || OLD.idruta);
return OLD;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_user_ins() RETURNS trigger AS $BODY$
begin
perform bit_registra('Inserta', 'usuario', null, coalesce(NEW.usuario, ''));
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_user_mod() RETURNS trigger AS $BODY$
begin
perform bit_registra('Modifica', 'usuario', null, coalesce(NEW.usuario, ''));
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_user_del() RETURNS trigger AS $BODY$
begin
perform bit_registra('Elimina', 'usuario', null, coalesce(OLD.usuario, ''));
return OLD;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

-- Shared by the three triggers of their table.

CREATE OR REPLACE FUNCTION bit_metro_roto() RETURNS trigger AS $BODY$
begin
if TG_OP = 'DELETE' then
    perform bit_registra('Elimina', 'metro_roto', OLD.contrato, 'Metro ' || coalesce(OLD.idmetro::text, ''));
    return OLD;
end if;
perform bit_registra(case when TG_OP = 'INSERT' then 'Inserta' else 'Modifica' end, 'metro_roto', NEW.contrato,
    'Metro ' || coalesce(NEW.idmetro::text, '') || ' ' || coalesce(NEW.causa, ''));
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_recibo() RETURNS trigger AS $BODY$
begin
if TG_OP = 'DELETE' then
    perform bit_registra('Elimina', 'recibo', OLD.contrato, 'Folio ' || coalesce(OLD.folio, ''));
    return OLD;
end if;
perform bit_registra(case when TG_OP = 'INSERT' then 'Inserta' else 'Modifica' end, 'recibo', NEW.contrato,
    'Folio ' || coalesce(NEW.folio, '') || ' Entrega ' || NEW.idactaentrega || ' Pago ' || NEW.idvalepagorec
    || ' Cancelacion ' || NEW.idcancelacion);
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_recibo_cancelacion() RETURNS trigger AS $BODY$
begin
if TG_OP = 'DELETE' then
    perform bit_registra('Elimina', 'recibo_cancelacion', null, 'Acta ' || coalesce(OLD.acta, '') || ' Id ' || OLD.idcancelacion);
    return OLD;
end if;
perform bit_registra(case when TG_OP = 'INSERT' then 'Inserta' else 'Modifica' end, 'recibo_cancelacion', null,
    'Acta ' || coalesce(NEW.acta, '') || ' Id ' || NEW.idcancelacion || ' En proceso ' || coalesce(NEW.enproceso::text, ''));
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_recibo_entrega() RETURNS trigger AS $BODY$
begin
if TG_OP = 'DELETE' then
    perform bit_registra('Elimina', 'recibo_entrega', null, 'Acta ' || OLD.idactaentrega);
    return OLD;
end if;
perform bit_registra(case when TG_OP = 'INSERT' then 'Inserta' else 'Modifica' end, 'recibo_entrega', null,
    'Acta ' || NEW.idactaentrega || ' En proceso ' || coalesce(NEW.enproceso::text, ''));
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

CREATE OR REPLACE FUNCTION bit_tipometro() RETURNS trigger AS $BODY$
begin
if TG_OP = 'DELETE' then
    perform bit_registra('Elimina', 'tipometro', null, 'Modelo ' || OLD.idtipometro || ' ' || coalesce(OLD.modelo, ''));
    return OLD;
end if;
perform bit_registra(case when TG_OP = 'INSERT' then 'Inserta' else 'Modifica' end, 'tipometro', null,
    'Modelo ' || NEW.idtipometro || ' ' || coalesce(NEW.modelo, ''));
return NEW;
end; $BODY$ LANGUAGE plpgsql VOLATILE COST 100;

-- A route that still has contracts cannot be deleted. (Contracts carry no reference to the route:
-- they may be moved to a route number not yet defined.)
CREATE OR REPLACE FUNCTION ruta_en_uso() RETURNS trigger AS $BODY$
begin
if exists (select 1 from contrato where idruta = OLD.idruta) then
    raise exception 'No se puede eliminar la ruta %: tiene contratos.', OLD.idruta
        using errcode = 'foreign_key_violation';
end if;
return OLD;
end; $BODY$ LANGUAGE plpgsql VOLATILE;

CREATE TRIGGER ruta_en_uso BEFORE DELETE ON ruta FOR EACH ROW EXECUTE PROCEDURE ruta_en_uso();
