-- Exportar: the month's figures of the office, loaded by the monthly export.
-- Every table is filled by COPY without a column list: column order matters.

SET client_min_messages = warning;

-- Office and month of the export (one row).
CREATE TABLE ex_idoficinames (
    idoficina integer,
    idmesano  integer
);

-- Pre-folio bill per contract.
CREATE TABLE ex_foliar (
    idoficina       integer,
    idmesano        integer,
    idruta          smallint,
    consecutivo     integer,
    contrato        integer,
    nucleo          varchar(5),
    nombre          varchar(35),
    direccion       varchar(30),
    npersonas       smallint,
    lecturaactual   integer,
    lecturaanterior integer,
    consumo         double precision,
    importeacu      double precision,
    importealc      double precision,
    folio           varchar(8)
);

-- Route statistics of the month with the office id: the columns of ruta_mes in their order.
-- The export drops and adds contacures and npersacures again at each run, so they stay last.
CREATE TABLE ex_oficinames (
    idoficina            integer,
    idruta               smallint,
    idmesano             integer,
    cont                 integer,
    npers                integer,
    contalc              integer,
    npersalc             integer,
    importealc           numeric,
    contalc_par          integer,
    npersalc_par         integer,
    importealc_par       numeric,
    contacu_nomet        integer,
    npersacu_nomet       integer,
    importeacu_nomet     numeric,
    contacu_nomet_par    integer,
    npersacu_nomet_par   integer,
    importeacu_nomet_par numeric,
    contacu_met          integer,
    npersacu_met         integer,
    consumoacu_met       numeric,
    importeacu_met       numeric,
    contacu_met_par      integer,
    npersacu_met_par     integer,
    importeacu_met_par   numeric,
    contacu_met_roto     integer,
    npersacu_met_roto    integer,
    consumoacu_met_roto  numeric,
    importeacu_met_roto  numeric,
    contacures           integer NOT NULL DEFAULT 0,
    npersacures          integer NOT NULL DEFAULT 0
);

-- Advance-payment balance per route.
CREATE TABLE ex_cuenta_pagoanticipado (
    idoficina  integer,
    idruta     smallint,
    idmesano   integer,
    descontado numeric,
    saldo      numeric
);

-- Receivables by age per route.
CREATE TABLE ex_cuentasxcobrar (
    idoficina    integer,
    idruta       smallint,
    vidmesano    integer,
    total        numeric,
    hasta30      numeric,
    hasta60      numeric,
    hasta90      numeric,
    hasta120     numeric,
    mas120       numeric,
    conttotal    integer,
    conthasta30  integer,
    conthasta60  integer,
    conthasta90  integer,
    conthasta120 integer,
    contmas120   integer
);

-- Receipt ranges per route (no office column).
CREATE TABLE ex_folios (
    idruta     smallint,
    folioini   varchar(8),
    foliofin   varchar(8),
    cantcont   integer,
    imptotal   numeric,
    cantacu    integer,
    importeacu numeric,
    cantalc    integer,
    importealc numeric
);
