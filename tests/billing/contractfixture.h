#pragma once
// A small office for the contract and meter tests: tariff (0-5 at 0.25, 5-10 at 0.50, open at
// 1.00), flat water 1.50 and sewerage 0.75 per person, average over 3 months, work month 13.
// Route 1: contract 100 (4 persons, metered, meter 10 read 100, installed in month 12),
// contract 200 (flat rate, no meter), contract 300 (3 persons, meter 30 installed in the work month).

#include "billing/rules/meterrules.h"
#include "fakeprompts.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "testconn.h"
#include "testdb.h"

#include <QtTest>

#include <memory>
#include <optional>

namespace fixture {

inline void load(const testdb::Params &p)
{
    testdb::exec(p, QStringLiteral(R"(
insert into oficina (idoficina, empresa, ueb, municipio, tarifaacu, tarifaalc, normaconsumo, tarifaxnorma,
                     mesescalcpromedioconsumo, mesesmetroroto, prefoliada, foliada)
values (7, 'EMPRESA', 'UEB CENTRO', 'PALMAS', 1.5, 0.75, 4.5, 0.25, 3, 3, false, false);
insert into mesano values (11, 11, '2024'), (12, 12, '2024'), (13, 1, '2025');
insert into metro_tarifas values (1, 0, 5, 0.25), (3, 10, 0, 1.00), (2, 5, 10, 0.50);
insert into metro_causas values ('AGUJA TRABADA'), ('GOLPE EXTERNO');
insert into tipometro values (1, 'CHORRO 15', 15, 4, 96), (2, 'VOLUMETRICO', 20, 5, 120);
insert into ruta (idruta) values (1);
insert into contrato (contrato, idruta, nombre, direccion, consecutivo, npersonas, servacu, servalc, nucleo,
                      tipofacturado)
values (100, 1, 'ANA PEREZ', 'CALLE 1', 1, 4, 'S', 'S', '11111', '1'),
       (200, 1, 'LUIS DIAZ', 'CALLE 2', 2, 4, 'S', 'S', '22222', '0'),
       (300, 1, 'ROSA GIL', 'CALLE 3', 3, 3, 'S', 'N', '33333', '1');
insert into metro (idmetro, idmesanoini, contrato, idtipometro, numeroserie, lecturaactual, lecturaanterior)
values (10, 12, 100, 1, 'A-10', null, 100),
       (30, 13, 300, 1, 'A-30', null, 0);
)"));
}

// The editor's two datasets as the data module defines them, on their own connection.
struct Editor {
    explicit Editor(const testdb::Params &p)
    {
        testdb::configure(conn, p);
        conn.open();
        ruta = std::make_unique<db::Dataset>(&conn, QStringLiteral("select * from ruta order by idruta"));
        cont = std::make_unique<db::Dataset>(
            &conn, QStringLiteral("Select * from Contrato where idRuta = :IdRuta and Cerrado = false order by contrato"));
        metro = std::make_unique<db::Dataset>(
            &conn, QStringLiteral("SELECT Metro.* FROM Metro WHERE Metro.Contrato = :Contrato AND Metro.idMesAnoFin = 0"));
        cont->setMaster(ruta.get());
        metro->setMaster(cont.get());
        metro->onNewRecord = [this](db::Dataset &ds) {
            ds.setValue(QStringLiteral("IdMetro"),
                        conn.value(QStringLiteral("select coalesce(max(idmetro), 0) + 1 from metro")).toInt());
            ds.setValue(QStringLiteral("IdMesAnoIni"), 13);
            ds.setValue(QStringLiteral("Contrato"), cont->value(QStringLiteral("Contrato")));
        };
        ruta->open();
        cont->open();
        metro->open();
    }
    // Goes to a contract and puts it and its meter (when it has one) into edit.
    void edit(int contrato)
    {
        QVERIFY(cont->locate(QStringLiteral("Contrato"), contrato));
        cont->edit();
        if (!metro->isEmpty())
            metro->edit();
    }
    db::Connection conn;
    std::unique_ptr<db::Dataset> ruta, cont, metro;
};

// Base of the logic tests: the database, what the logic told and asked, and the answer it gets.
class LogicTest : public QObject
{
protected:
    testdb::Params p;
    testdb::FakePrompts fake;
    QStringList &messages = fake.messages;
    QStringList &questions = fake.questions;
    bool &answer = fake.defaultAnswer;
    std::optional<sys::ScopedPrompts> guard;   // from reset() to the next one

    QString row(const QString &sql) { return testdb::value(p, sql); }

    // A fresh database `name` with the office loaded; nothing told or asked yet, Yes to questions.
    void reset(const QString &name)
    {
        p = testdb::fresh(name);
        load(p);
        guard.reset();
        fake = testdb::FakePrompts();
        guard.emplace(fake);
    }
};

} // namespace fixture
