#pragma once
// A small office for the report catalogue: two routes and a stopped one, flat-rate, metered,
// average-billed, closed and stopped contracts, receipts of the work month (Enero/2025, id 105)
// and of the months before, vouchers, acts and advance payments; and the printed text of a report.

#include "platform/db/connection.h"
#include "platform/report/textexport.h"
#include "reports/reportbase.h"
#include "reports/reportkit.h"

#include "testconn.h"
#include "testdb.h"

#include <QtTest>

namespace catalogtest {

inline const char *kOffice = R"SQL(
insert into oficina (idoficina, idprovincia, provincia, idempresa, empresa, idueb, ueb, idmunicipio, municipio,
    tarifaacu, tarifaalc, normaconsumo, tarifaxnorma, mesescalcpromedioconsumo, mesesmetroroto)
    values (27, 1, 'Centro', 3, 'EMPRESA DE ACUEDUCTO Y ALCANTARILLADO DEL CENTRO', 4, 'UEB Norte', 8, 'Santa Clara',
            2.5, 1.25, 4.5, 0.5, 3, 6);
insert into mesano values (100, 8, '2024'), (101, 9, '2024'), (102, 10, '2024'), (103, 11, '2024'),
    (104, 12, '2024'), (105, 1, '2025');
insert into ruta (idruta, paralizada) values (1, false), (2, false), (3, true);
insert into lectorcobrador (idlector, nombre) values (1, 'Pedro Lector'), (2, 'Rosa Cobradora');
insert into directivo values (1, 'Ana Jefa', 'Jefa');
insert into tipometro values (1, 'Kent', 15, 5, 60), (2, 'Zenner', 20, 5, 12);
insert into contrato (contrato, idruta, nombre, direccion, npersonas, servacu, servalc, tipofacturado, cerrado) values
    (1001, 1, 'Ana Flat', 'Calle 1', 3, 'S', 'S', '0', false),
    (1002, 1, 'Beto Cerrado', 'Calle 2', 2, 'S', 'N', '0', true),
    (1003, 1, 'Carla Metro', 'Calle 3', 2, 'S', 'S', '1', false),
    (1004, 1, 'Dora Promedio', 'Calle 4', 4, 'S', 'N', '2', false),
    (1005, 2, 'Eva Cerrada', 'Calle 5', 1, 'S', 'S', '1', true),
    (1006, 1, 'Fidel Parado', 'Calle 6', 2, 'P', 'S', '0', false),
    (1007, 3, 'Gloria Ruta Parada', 'Calle 7', 1, 'S', 'N', '0', false),
    (1008, 2, 'Hugo Metro', 'Calle 8', 5, 'S', 'S', '1', false);
insert into metro (idmetro, idmesanoini, contrato, idtipometro, numeroserie, fechainst, lecturaanterior, lecturaactual,
    consumo, importe, idmesanofin, roto, mesesroto, causa) values
    (1, 100, 1003, 1, 'K-1', '2024-08-01', 100, 118, 18, 12.40, 0, false, 0, null),
    (2, 95, 1004, 2, 'Z-2', '2024-03-01', 50, 50, 20, 15.00, 0, true, 2, 'Golpe'),
    (3, 105, 1005, 1, 'K-3', '2025-01-05', 0, 9, 9, 5.25, 0, false, 0, null),
    (4, 90, 1003, 2, 'Z-4', '2023-10-01', 0, 100, 0, 0, 100, false, 0, null),
    (5, 104, 1008, 1, 'K-5', '2024-12-01', 10, 10, 0, 0, 0, false, 0, null);
insert into metro_consumo values (1, 104, 2, 100, 17, 11.00), (3, 104, 1, 0, 0, 0);
insert into recibo_pago (idvalepagorec, idmesano, idlector, fecha, ano, cantidad, importe, enproceso, vale) values
    (1, 105, 1, '2025-01-20', '2025', 1, 14.90, false, 7);
insert into recibo (idrecibo, idmesano, contrato, folio, tipofacturado, importeacu, importealc, idvalepagorec) values
    (1, 105, 1001, 'AA000001', '0', 7.50, 3.75, 0),
    (2, 105, 1002, 'AA000002', '0', 5.00, 0, 0),
    (3, 105, 1003, 'AA000003', '1', 12.40, 2.50, 1),
    (4, 105, 1004, 'AA000004', '2', 15.00, 0, 0),
    (5, 105, 1005, 'AA000005', '1', 5.25, 1.25, 0),
    (6, 104, 1001, 'OA000001', '0', 7.50, 3.75, 0),
    (7, 104, 1003, 'NZ999999', '1', 11.00, 2.50, 0),
    (8, 104, 1004, 'ÑA000001', '2', 15.00, 0, 0),
    (9, 104, 1005, 'PA000001', '1', 0, 1.25, 0);
insert into recibo_cancelacion (idcancelacion, idmesano, ano, acta, fecha, iddirectivo, cantidad, importe, enproceso)
    values (1, 105, '2025', '01', '2025-01-22', 1, 1, 5.00, false);
update recibo set idcancelacion = 1 where idrecibo = 2;
insert into ruta_mes (idruta, idmesano, cont, npers, contalc, npersalc, importealc, contacu_nomet, npersacu_nomet,
    importeacu_nomet, contacu_nomet_par, npersacu_nomet_par, importeacu_nomet_par, contacu_met, npersacu_met,
    consumoacu_met, importeacu_met, contacu_met_roto, npersacu_met_roto, consumoacu_met_roto, importeacu_met_roto,
    contacu_met_par, npersacu_met_par, importeacu_met_par, contalc_par, npersalc_par, importealc_par, contacures,
    npersacures) values
    (1, 105, 4, 11, 2, 5, 6.25, 1, 3, 7.50, 1, 2, 0, 2, 6, 38, 27.40, 1, 4, 20, 15.00, 0, 0, 0, 1, 2, 0, 1, 2),
    (2, 105, 1, 1, 1, 1, 1.25, 0, 0, 0, 0, 0, 0, 1, 1, 9, 5.25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);
)SQL";

// The header of the reports read from the test office.
inline reports::ReportHeader headerOf(db::Connection &c)
{
    reports::ReportHeader h;
    db::Result r = c.query("select empresa, ueb, municipio, idoficina, idueb from oficina");
    if (r.rows() > 0) {
        h.empresa = r.text(0, 0);
        h.ueb = r.text(0, 1);
        h.municipio = r.text(0, 2);
        h.idOficina = r.text(0, 3);
        h.idUeb = r.text(0, 4);
    }
    h.mesAno = c.value("select mesano from qmesano where idmesano = (select max(idmesano) from mesano)");
    return h;
}

// The printed text, one simplified line per printed line.
inline QStringList printed(const rpt::PreparedReport &r)
{
    QStringList out;
    for (const QString &l : rpt::exportLines(r))
        if (!l.trimmed().isEmpty())
            out << l.simplified();
    return out;
}

// Each expected line is printed, in this order.
inline bool printsInOrder(const QStringList &text, const QStringList &expected, QString *missing)
{
    int at = 0;
    for (const QString &e : expected) {
        int found = -1;
        for (int i = at; i < text.size(); ++i)
            if (text[i] == e) {
                found = i;
                break;
            }
        if (found < 0) {
            *missing = e;
            return false;
        }
        at = found + 1;
    }
    return true;
}

} // namespace catalogtest
