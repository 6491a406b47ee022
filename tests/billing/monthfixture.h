#pragma once
// A small office for the month's processes: three routes (one paralysed), flat-rate and metered
// contracts, a broken meter, a retired meter, credits; and a screen that records what it is told.

#include "billing/month/processui.h"
#include "data/officelock.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "testconn.h"
#include "testdb.h"

#include <QStringList>

#include <memory>

namespace monthtest {

// Answers the process's questions and records its messages itself, so each clerk (thread) has its own.
class RecordingUi : public billing::ProcessUi
{
public:
    bool answer = true;
    QStringList questions, messages, lists, audits;
    QList<sys::Prompts::Kind> kinds;   // of each message
    int listRows = 0;
    bool waitShown = false;
    int refreshes = 0;

    bool confirm(const QString &q) override
    {
        questions << q;
        return answer;
    }
    void inform(const QString &m, sys::Prompts::Kind k) override
    {
        messages << m;
        kinds << k;
    }
    void showList(db::Dataset &rows, const QString &title, int spacing) override
    {
        lists << QStringLiteral("%1/%2").arg(title).arg(spacing);
        listRows = rows.recordCount();
    }
    void refreshData() override { ++refreshes; }
    void audit(const QString &action, const QString &details) override { audits << action + ':' + details; }
    void showWait() override { waitShown = true; }
    void hideWait() override { waitShown = false; }
};

inline void connectTo(db::Connection &c, const testdb::Params &p)
{
    c.close();
    testdb::configure(c, p);
}

// Work month 24 = December 2009; tariffs water 1.5, sewerage 0.3 per person, norm 5 m3 at 0.2,
// meters retired after 3 broken months.
//   route 1 working: 101 flat 3p S/S, 102 flat 2p S/N, 105 flat closed, 109 metered 2p water P
//   route 2 paralysed: 103 flat 4p S/N, 104 flat 2p S/S, 113 metered 1p S/S (meter without reading)
//   route 3 working: 106 metered 2p (6.00, with a retired meter), 107 metered 1p amount 0 S/N,
//           108 broken 3p (4.50, 2 broken months), 110 flat 2p credit 10, 111 flat 4p credit 4,
//           112 metered 10p (6.00, installed this month) credit 7.50, 114 flat closed with meter
inline const char *officeSql()
{
    return R"SQL(
INSERT INTO mesano VALUES (23, 11, '2009'), (24, 12, '2009');
INSERT INTO oficina (idoficina, tarifaacu, tarifaalc, normaconsumo, tarifaxnorma, mesescalcpromedioconsumo,
                     mesesmetroroto, prefoliada, foliada)
    VALUES (1, 1.5, 0.3, 5, 0.2, 3, 3, false, false);
INSERT INTO ruta (idruta, procesado, paralizada) VALUES (1, true, false), (2, true, true), (3, true, false),
    (4, true, false);
INSERT INTO tipometro (idtipometro, modelo, digitosenteros) VALUES (1, 'M', 4);
INSERT INTO contrato (contrato, idruta, consecutivo, nombre, npersonas, servacu, servalc, tipofacturado, cerrado) VALUES
    (101, 1, 2, 'A', 3, 'S', 'S', '0', false),
    (102, 1, 1, 'B', 2, 'S', 'N', '0', false),
    (105, 1, 3, 'C', 5, 'S', 'S', '0', true),
    (109, 1, 4, 'D', 2, 'P', 'S', '1', false),
    (103, 2, 1, 'E', 4, 'S', 'N', '0', false),
    (104, 2, 2, 'F', 2, 'S', 'S', '0', false),
    (113, 2, 3, 'G', 1, 'S', 'S', '1', false),
    (106, 3, 1, 'H', 2, 'S', 'S', '1', false),
    (107, 3, 2, 'I', 1, 'S', 'N', '1', false),
    (108, 3, 3, 'J', 3, 'S', 'S', '2', false),
    (110, 3, 4, 'K', 2, 'S', 'S', '0', false),
    (111, 3, 5, 'L', 4, 'S', 'S', '0', false),
    (112, 3, 6, 'M', 10, 'S', 'S', '1', false),
    (114, 3, 7, 'N', 1, 'S', 'S', '1', true);
INSERT INTO metro (idmetro, idmesanoini, contrato, idtipometro, lecturaactual, lecturaanterior, npersonasanterior,
                   consumo, importe, idmesanofin, mesesroto, roto) VALUES
    (1, 20, 106, 1, 120, 100, 2, 20, 6.00, 0, 0, false),
    (2, 10, 106, 1, 60, 50, 2, 10, 3.00, 15, 0, false),
    (3, 20, 107, 1, 100, 100, 1, 0, 0, 0, 0, false),
    (4, 20, 108, 1, NULL, 300, 3, 15, 4.50, 0, 2, true),
    (5, 20, 109, 1, NULL, 77, 2, 0, 0, 0, 0, false),
    (6, 24, 112, 1, 50, 40, 10, 10, 6.00, 0, 0, false),
    (7, 20, 113, 1, NULL, 33, 1, 0, 0, 0, 0, false),
    (8, 20, 114, 1, 12, 10, 1, 2, 0.60, 0, 0, false);
INSERT INTO pagoadel_credito (contrato, credito) VALUES (110, 10.00), (111, 4.00), (112, 7.50), (101, 0);
)SQL";
}

// Pre-folio bills of the contracts given (a comma-separated list), water 12.5 and sewerage
// 0.3 per person; route 3 in Consecutivo order is 106, 107, 108, ...
inline void bills(const testdb::Params &p, const QString &contracts)
{
    testdb::exec(p, QStringLiteral("INSERT INTO prefoliar (idmesano, contrato, importeacu, importealc, tipofacturado) "
                                   "SELECT 24, contrato, 12.5, 0.3 * npersonas, '9' FROM contrato "
                                   "WHERE contrato IN (%1)").arg(contracts));
}

// A trigger that makes a statement on `table` fail (`when` is a condition on NEW/OLD).
inline QString failingTrigger(const QString &table, const QString &event, const QString &when)
{
    return QStringLiteral("CREATE FUNCTION falla() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "RAISE EXCEPTION 'fallo provocado'; END $$;"
                          "CREATE TRIGGER falla BEFORE %2 ON %1 FOR EACH ROW WHEN (%3) EXECUTE FUNCTION falla();")
        .arg(table, event, when);
}

// A trigger that lets a statement on `table` through and makes the commit fail.
inline QString failingAtCommit(const QString &table, const QString &event)
{
    return QStringLiteral("CREATE FUNCTION falla() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "RAISE EXCEPTION 'fallo provocado'; END $$;"
                          "CREATE CONSTRAINT TRIGGER falla AFTER %2 ON %1 DEFERRABLE INITIALLY DEFERRED "
                          "FOR EACH ROW EXECUTE FUNCTION falla();")
        .arg(table, event);
}

// Another clerk holding the office lock while `waiting` gives up on it after a moment: a process
// on `waiting` fails before anything else it does.
class OfficeLockHeld
{
public:
    OfficeLockHeld(const testdb::Params &p, db::Connection &waiting)
    {
        connectTo(other_, p);
        tx_ = std::make_unique<data::OfficeTransaction>(other_);
        waiting.exec(QStringLiteral("SET lock_timeout = '100ms'"));
    }

private:
    db::Connection other_;
    std::unique_ptr<data::OfficeTransaction> tx_;
};

// A fingerprint of the whole content of some tables.
inline QString snapshot(const testdb::Params &p, const QStringList &tables)
{
    QStringList parts;
    for (const QString &t : tables)
        parts << testdb::value(p, QStringLiteral("SELECT coalesce(string_agg(x::text, ';' ORDER BY x::text), '') "
                                                 "FROM %1 x").arg(t));
    return parts.join(QLatin1Char('|'));
}

} // namespace monthtest
