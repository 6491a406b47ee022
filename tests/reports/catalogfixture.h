/*
 * Shared helpers for the report-catalogue tests. openOffice fills a fresh database with the
 * kOffice rows and points a connection at it. withReport builds a report by class name, applies
 * parameters, prepares it with a header read from that connection, and hands the result to a
 * callback. runReport and printed turn the prepared pages into simplified text lines, and
 * verifyPrinted checks that expected lines appear in order. openOffice must run before any report,
 * since headerOf and the report queries read the tables it fills.
 */
#pragma once
// A small office for the report catalogue: two routes and a stopped one, flat-rate, metered,
// average-billed, closed and stopped contracts, receipts of the work month (Enero/2025, id 105)
// and of the months before, vouchers, acts and advance payments; and the printed text of a report.

#include "platform/db/connection.h"
#include "platform/report/textexport.h"
#include "reports/catalog.h"
#include "reports/reportbase.h"
#include "reports/reportkit.h"

#include "testconn.h"
#include "testdb.h"

#include <QtTest>

#include <functional>
#include <map>
#include <memory>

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
    (1008, 2, 'Hugo Metro', 'Calle 8', 5, 'S', 'S', '1', false),
    (1010, 2, 'Juan Nuevo', 'Calle 10', 2, 'S', 'N', '1', false);
insert into metro (idmetro, idmesanoini, contrato, idtipometro, numeroserie, fechainst, lecturaanterior, lecturaactual,
    consumo, importe, idmesanofin, roto, mesesroto, causa) values
    (1, 100, 1003, 1, 'K-1', '2024-08-01', 100, 118, 18, 12.40, 0, false, 0, null),
    (2, 90, 1004, 2, 'Z-2', '2023-10-01', 50, 50, 20, 15.00, 0, true, 2, 'Golpe'),
    (3, 105, 1005, 1, 'K-3', '2025-01-05', 0, 9, 9, 5.25, 0, false, 0, null),
    (4, 90, 1003, 2, 'Z-4', '2023-10-01', 0, 100, 0, 0, 100, false, 0, null),
    (5, 104, 1008, 1, 'K-5', '2024-12-01', 10, 235, 225, 0, 0, false, 0, null),
    (6, 105, 1010, 1, 'K-6', '2025-01-03', 0, 0, 0, 0, 0, false, 0, null),
    (7, 85, 1008, 2, 'Z-7', '2023-05-01', 0, 10, 0, 0, 104, false, 0, null);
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
insert into metro_lectura_error values (1003, 'Lectura menor que la anterior'), (1010, 'Contrato sin metro');
insert into recibo_cancelacion (idcancelacion, idmesano, ano, acta, fecha, iddirectivo, cantidad, importe, enproceso)
    values (1, 105, '2025', '01', '2025-01-22', 1, 1, 5.00, false);
update recibo set idcancelacion = 1 where idrecibo = 2;
insert into recibo_entrega (idactaentrega, idlector, fecha, cantidad, importe, enproceso)
    values (1, 1, '2025-01-15', 7, 0, false);
update recibo set idactaentrega = 1 where idrecibo in (1, 3, 4, 5, 6, 7, 8);
insert into recibo_pago (idvalepagorec, idmesano, idlector, fecha, ano, cantidad, importe, enproceso, vale) values
    (2, 103, 1, '2024-11-28', '2024', 7, 28.00, false, 8);
insert into recibo (idrecibo, idmesano, contrato, folio, tipofacturado, importeacu, importealc, idvalepagorec) values
    (11, 103, 1001, 'BA000001', '0', 1.00, 0, 2), (12, 103, 1003, 'BA000002', '1', 2.00, 0, 2),
    (13, 103, 1004, 'BA000003', '2', 3.00, 0, 2), (14, 103, 1005, 'BA000004', '1', 4.00, 0, 2),
    (15, 103, 1006, 'BA000005', '0', 5.00, 0, 2), (16, 103, 1007, 'BA000006', '0', 6.00, 0, 2),
    (17, 103, 1008, 'BA000007', '1', 7.00, 0, 2);
insert into pagoadel (idvalepagoadel, idmesano, ano, vale, idlector, fecha, cantidad, importe, enproceso) values
    (1, 105, '2025', '12', 2, '2025-01-10', 2, 30.00, false),
    (2, 105, '2025', '13', 2, '2025-01-11', 1, 5.00, true);
insert into pagoadel_contrato values (1, 1001, 20.00), (1, 1008, 10.00), (2, 1003, 5.00);
insert into pagoadel_credito values (1001, 12.50), (1003, 0), (1008, 10.00), (1002, 4.00);
insert into pagoadel_descuentos values (105, 1003, 3.00), (104, 1001, 7.50);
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
    // Only the first oficina row is read; with no row the text fields keep their defaults instead
    // of failing.
    reports::ReportHeader h;
    db::Result r = c.query("select empresa, ueb, municipio, idoficina, idueb from oficina");
    if (r.rows() > 0) {
        h.empresa = r.text(0, 0);
        h.ueb = r.text(0, 1);
        h.municipio = r.text(0, 2);
        h.idOficina = r.text(0, 3);
        h.idUeb = r.text(0, 4);
    }
    // The period comes from the qmesano row of the highest mesano id, so with kOffice it is the
    // month of id 105, whatever any report's parameters say.
    h.mesAno = c.value("select mesano from qmesano where idmesano = (select max(idmesano) from mesano)");
    return h;
}

// What the reports run with here: the header read from the test office on `conn`.
inline reports::ReportContext officeContext(db::Connection &conn)
{
    reports::ReportContext ctx;
    // conn is captured by reference and read whenever the header is asked for, so the connection
    // must outlive every use of the returned context.
    ctx.header = [&conn] { return headerOf(conn); };
    return ctx;
}

// The class names of the catalogue's rows.
inline QStringList catalogueClasses()
{
    // Classes in tablaDespacho order, one per row, with repeats kept.
    QStringList names;
    for (const reports::Despacho &d : reports::tablaDespacho())
        names << d.clase;
    return names;
}

// Runs a report by class name with its parameters ("@MesAno": the period label), lays its pages out
// as its launch does (with the header of `conn`) and hands the report to `look`; returns "" or the
// error.
using WindowMaker = std::function<std::unique_ptr<reports::ReportBase>(db::Connection *)>;
inline QString withReport(db::Connection &conn, const QString &cls, const QVariantMap &params,
                          const std::map<QString, WindowMaker> &windows,
                          const std::function<void(const rpt::Report &)> &look)
try {
    const reports::Despacho *row = reports::despacho(cls);
    // A catalogue row is used only when its class matches exactly. Otherwise windows.at throws
    // std::out_of_range for an unknown class, and the catch turns that into an "error: " string.
    std::unique_ptr<reports::ReportBase> r = row && row->clase == cls ? row->crea(&conn) : windows.at(cls)(&conn);
    // "Query.param" sets the parameter of that query alone.
    for (auto it = params.begin(); it != params.end(); ++it)
        if (!it.key().startsWith('@') && !it.key().contains('.'))
            r->setParam(it.key(), it.value());
    // Dotted keys are applied after the plain ones and split at the first dot. For example,
    // "Q.mes" sets mes on query Q, and "Q.a.b" sets a.b on Q.
    for (auto it = params.begin(); it != params.end(); ++it)
        if (it.key().contains('.'))
            r->query(it.key().section('.', 0, 0))->setParam(it.key().section('.', 1), it.value());
    // @MesAno is the only '@' key acted on; the other '@' keys are skipped by the first loop.
    if (params.contains("@MesAno"))
        r->setMesAno(params.value("@MesAno").toString());
    // Prepared only after every parameter is set, so the pages are laid out from the configured
    // queries.
    r->prepare(officeContext(conn));
    // look sees the report only while r lives; r is destroyed on return, so the reference must not
    // be kept.
    look(r->QRep);
    return {};
} catch (const std::exception &e) {
    // Any std::exception from construction, parameters or preparation becomes the return value;
    // exceptions of other types are not caught here.
    return QStringLiteral("error: ") + QString::fromUtf8(e.what());
}

// Declared ahead so runReport can call it before its definition below.
inline QStringList printed(const rpt::PreparedReport &r);
// The printed text of a report run as withReport does; the error as its only line.
inline QStringList runReport(db::Connection &conn, const QString &cls, const QVariantMap &params,
                             const std::map<QString, WindowMaker> &windows)
{
    QStringList text;
    // The lambda copies the printed lines out before withReport destroys the report.
    const QString error = withReport(conn, cls, params, windows, [&](const rpt::Report &r) { text = printed(r.prepared()); });
    return error.isEmpty() ? text : QStringList{error};
}

template <class T>
WindowMaker window()
{
    // Adapter for the windows map: builds a T on the given connection, for classes without a
    // catalogue row. T needs a constructor taking db::Connection*.
    return [](db::Connection *c) { return std::make_unique<T>(c); };
}

// The printed text, one simplified line per printed line.
inline QStringList printed(const rpt::PreparedReport &r)
{
    QStringList out;
    // Blank and whitespace-only lines are dropped, and runs of whitespace collapse to one space,
    // so "  Total:   3 " compares as "Total: 3".
    for (const QString &l : rpt::exportLines(r))
        if (!l.trimmed().isEmpty())
            out << l.simplified();
    return out;
}

// A fresh database with the small office, `conn` pointed at it.
inline testdb::Params openOffice(const QString &name, db::Connection &conn)
{
    // A new database for name, filled with kOffice, then conn is configured for it. The Params are
    // returned for direct statements such as testdb::exec.
    const testdb::Params p = testdb::fresh(name);
    testdb::exec(p, QString::fromUtf8(kOffice));
    testdb::configure(conn, p);
    return p;
}

inline bool printsInOrder(const QStringList &text, const QStringList &expected, QString *missing);

// The expected lines are printed in order; where "qrlcp" is expected it is the last line.
inline void verifyPrinted(const QStringList &text, const QStringList &expected)
{
    QString missing;
    QVERIFY2(printsInOrder(text, expected, &missing),
             qPrintable("missing «" + missing + "» in:\n" + text.join('\n')));
    // Being present after the earlier expectations is not enough: "qrlcp" must be the very last
    // printed line.
    if (expected.contains("qrlcp"))
        QCOMPARE(text.last(), QStringLiteral("qrlcp"));
}

// Each expected line is printed, in this order.
inline bool printsInOrder(const QStringList &text, const QStringList &expected, QString *missing)
{
    // Greedy scan: each expected line matches the first equal text line after the previous match.
    // For example, expected {"A","B"} against {"B","A","B"} matches at 1, then 2. Lines must be
    // equal whole, repeated expectations need as many occurrences, and missing gets the first
    // expected line not found.
    int at = 0;
    for (const QString &e : expected) {
        int found = -1;
        for (int i = at; i < text.size(); ++i)
            if (text[i] == e) {
                found = i;
                break;
            }
        // missing must not be null; it is written only on failure.
        if (found < 0) {
            *missing = e;
            return false;
        }
        at = found + 1;
    }
    return true;
}

} // namespace catalogtest
