#pragma once
// A small office for the collection documents: work month 25, two routes, two reader-collectors and
// receipts in every state a document cares about.
//
//   receipt  contract route  amount  state
//   1        101      1      12.00   pending, never delivered
//   2        102      1       5.50   delivered by act 1 (reader-collector 1)
//   3        103      1       7.00   delivered by act 2 (reader-collector 2)
//   4        104      1       3.00   paid (voucher 9)
//   5        105      1       4.00   cancelled (act 9)
//   6        106      1       6.00   delivered by act 1, line of the open payment voucher 10
//   7        107      1       8.00   delivered by act 1, line of the open cancellation act 10
//   8        201      2       2.00   delivered by act 1, other route
//   9        101      1       1.00   month 24
//   11       108      1       9.25   delivered by act 1, line of the open delivery act 3
// Open documents: delivery act 3 (reader-collector 1), payment voucher 10 (reader-collector 1),
// cancellation act 10, advance-payment voucher 5 (month 25).

#include "data/datos.h"
#include "fakeprompts.h"
#include "platform/db/connection.h"
#include "testconn.h"
#include "testdb.h"

#include <QByteArray>
#include <QDir>
#include <QWidget>

#include <memory>

namespace doctest {

inline const char *officeSql()
{
    return R"SQL(
INSERT INTO mesano VALUES (24, 12, '2009'), (25, 1, '2010');
INSERT INTO oficina (idoficina, prefoliada, foliada) VALUES (1, true, true);
INSERT INTO ruta (idruta) VALUES (1), (2);
INSERT INTO lectorcobrador (idlector, nombre) VALUES (1, 'ANA LECTORA'), (2, 'LUIS LECTOR');
INSERT INTO directivo (iddirectivo, nombre) VALUES (1, 'EL DIRECTOR');
INSERT INTO contrato (contrato, idruta, nombre, direccion, npersonas, cerrado) VALUES
    (101, 1, 'PEREZ ANA', 'CALLE 1', 2, false), (102, 1, 'GOMEZ LUIS', 'CALLE 2', 2, false),
    (103, 1, 'DIAZ EVA', 'CALLE 3', 2, false), (104, 1, 'RUIZ JOSE', 'CALLE 4', 2, false),
    (105, 1, 'SOTO MARIA', 'CALLE 5', 2, false), (106, 1, 'VEGA PEDRO', 'CALLE 6', 2, false),
    (107, 1, 'LEON RITA', 'CALLE 7', 2, false), (108, 1, 'MORA JUAN', 'CALLE 8', 2, false),
    (201, 2, 'CRUZ ELSA', 'CALLE 9', 2, false), (150, 1, 'CERRADO', 'CALLE 0', 1, true);
INSERT INTO recibo_entrega VALUES (1, 1, '2010-01-05', 0, 0, false), (2, 2, '2010-01-05', 0, 0, false),
    (3, 1, '2010-01-06', 1, 9.25, true);
INSERT INTO recibo_pago VALUES (9, 25, 1, '2010-01-10', '2010', 1, 3, false, 1),
    (10, 25, 1, '2010-01-11', '2010', 1, 6, true, 2);
INSERT INTO recibo_cancelacion VALUES (9, 25, '2010', '1', '2010-01-10', 1, 1, 4, false),
    (10, 25, '2010', '2', '2010-01-11', 1, 1, 8, true);
INSERT INTO pagoadel VALUES (5, 25, '2010', '7', 1, '2010-01-12', 0, 0, true);
INSERT INTO recibo VALUES
    (1, 25, 101, 'AA000001', '0', 10.00, 2.00, 0, 0, 0),
    (2, 25, 102, 'AA000002', '0', 5.00, 0.50, 1, 0, 0),
    (3, 25, 103, 'AA000003', '0', 7.00, 0, 2, 0, 0),
    (4, 25, 104, 'AA000004', '0', 3.00, 0, 1, 9, 0),
    (5, 25, 105, 'AA000005', '0', 4.00, 0, 1, 0, 9),
    (6, 25, 106, 'AA000006', '0', 6.00, 0, 1, 0, 0),
    (7, 25, 107, 'AA000007', '0', 8.00, 0, 1, 0, 0),
    (8, 25, 201, 'AA000008', '0', 2.00, 0, 1, 0, 0),
    (9, 24, 101, 'ZZ000009', '0', 1.00, 0, 0, 0, 0),
    (11, 25, 108, 'AA000011', '0', 9.00, 0.25, 1, 0, 0);
INSERT INTO recibo_pago_d VALUES (10, 6);
INSERT INTO recibo_cancelacion_d VALUES (10, 7);
INSERT INTO recibo_entrega_d VALUES (3, 11);
)SQL";
}

inline testdb::Params office(const QString &name)
{
    const testdb::Params p = testdb::fresh(name);
    testdb::exec(p, QString::fromUtf8(officeSql()));
    return p;
}

inline std::unique_ptr<db::Connection> connect(const testdb::Params &p)
{
    auto c = std::make_unique<db::Connection>();
    testdb::configure(*c, p);
    c->open();
    return c;
}

// The filter of the line windows over this office: month 25, route 1, reader-collector 1.
inline db::Params filtro()
{
    return {{QStringLiteral("idMesAno"), 25}, {QStringLiteral("idRuta"), 1}, {QStringLiteral("IdLector"), 1}};
}

// The receipts a candidates statement gives over that filter, in its order.
inline QStringList candidatos(db::Connection &c, const QString &sql)
{
    const db::Result r = c.query(sql, filtro());
    QStringList ids;
    for (int i = 0; i < r.rows(); ++i)
        ids << r.text(i, 0);
    return ids;
}

// Saves a picture of the window when TORNAK_SHOTS names a folder.
inline void retrato(QWidget &w, const QString &nombre)
{
    const QString dir = qEnvironmentVariable("TORNAK_SHOTS");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(nombre + QStringLiteral(".png")));
}

// What a window test holds: the office, the data module over it and prompts that record.
struct Oficina {
    testdb::Params p;
    std::unique_ptr<TfrmDatos> datos;
    testdb::FakePrompts fake;
    std::unique_ptr<sys::ScopedPrompts> guard;

    // A fresh office `name`, recorded prompts; with `conDatos` the data module opened on it.
    void empieza(const QString &name, bool conDatos = true)
    {
        p = office(name);
        fake = testdb::FakePrompts();
        guard = std::make_unique<sys::ScopedPrompts>(fake);
        if (conDatos)
            abreDatos();
    }
    void abreDatos()
    {
        qputenv("PGPORT", QByteArray::number(p.port));
        datos = std::make_unique<TfrmDatos>(p.host, nullptr, p.database);
        datos->RefrescaDatos();
    }
    void termina()
    {
        guard.reset();
        datos.reset();
    }
    QString q(const QString &sql) const { return testdb::value(p, sql); }
};

} // namespace doctest
