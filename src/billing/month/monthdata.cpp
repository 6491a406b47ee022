/*
 * Reads the office's two month flags and writes them back, reads the latest work month and the
 * tariff blocks, and counts the collection documents in process. kDocumentKinds gives each
 * DocumentKind its message text and its table, and rowOf is the one lookup that both
 * documentKindText and documentsInProcess use. inProcessRefusal builds on documentsInProcess, and
 * hayEnProceso shows its message.
 */
#include "billing/month/monthdata.h"

#include "billing/month/processui.h"
#include "data/office.h"
#include "platform/db/connection.h"

namespace billing {

MonthState readMonthState(db::Connection &conn)
{
    const data::Office o = data::readOffice(conn);
    MonthState s;
    s.preFolioed = o.preFoliada;
    s.folioed = o.foliada;
    return s;
}

void writeMonthState(db::Connection &conn, const MonthState &state)
{
    // There is no WHERE clause, so every oficina row gets both flags.
    conn.exec(QStringLiteral("UPDATE oficina SET prefoliada = :p, foliada = :f"),
              {{QStringLiteral("p"), state.preFolioed}, {QStringLiteral("f"), state.folioed}});
}

WorkMonth readWorkMonth(db::Connection &conn)
{
    db::Result r = conn.query(
        QStringLiteral("SELECT idmesano, idmes, ano FROM mesano ORDER BY idmesano DESC LIMIT 1"));
    WorkMonth m;
    if (r.rows() > 0) {
        m.id = int(r.integer(0, 0));
        m.month = int(r.integer(0, 1));
        // Ano is read as text and trimmed; a value that is not a number gives year 0.
        m.year = r.text(0, 2).trimmed().toInt();
    }
    return m;
}

QVector<TariffBlock> readTariff(db::Connection &conn)
{
    const db::Result r = conn.query(QStringLiteral("SELECT desde, hasta, tarifa FROM metro_tarifas ORDER BY desde, id"));
    QVector<TariffBlock> blocks;
    for (int i = 0; i < r.rows(); ++i)
        blocks.append({r.number(i, 0), r.number(i, 1), r.number(i, 2)});
    return blocks;
}

namespace {

// Each kind of collection document: how the messages name it, and its table.
struct DocumentKindRow {
    DocumentKind kind;
    const char *text;
    const char *table;
};

constexpr DocumentKindRow kDocumentKinds[] = {
    {DocumentKind::AdvancePayments, "Pagos Adelantados", "pagoadel"},
    {DocumentKind::Deliveries, "Entregas de Recibos", "recibo_entrega"},
    {DocumentKind::Payments, "Pagos de Recibos", "recibo_pago"},
    {DocumentKind::Cancellations, "Cancelaciones de Recibos", "recibo_cancelacion"},
};

const DocumentKindRow &rowOf(DocumentKind kind)
{
    for (const DocumentKindRow &r : kDocumentKinds)
        if (r.kind == kind)
            return r;
    // Each of the four kinds has a row in the table, so this fallback only keeps the return a
    // valid reference.
    return kDocumentKinds[0];
}

} // namespace

QString documentKindText(DocumentKind kind)
{
    return QString::fromUtf8(rowOf(kind).text);
}

int documentsInProcess(db::Connection &conn, DocumentKind kind)
{
    // The table name comes only from kDocumentKinds, never from the caller's text.
    return conn.value(QStringLiteral("SELECT count(*) AS cuenta FROM %1 WHERE enproceso")
                          .arg(QLatin1String(rowOf(kind).table)))
        .toInt();
}

bool hayEnProceso(db::Connection &conn, ProcessUi &ui, DocumentKind kind)
{
    const QString refusal = inProcessRefusal(conn, {kind});
    if (refusal.isEmpty())
        return false;
    ui.inform(refusal);
    return true;
}

QString inProcessRefusal(db::Connection &conn, std::initializer_list<DocumentKind> kinds)
{
    // The kinds are tested in the order given, with one count query each, stopping at the first
    // kind that has documents in process; that kind alone names the message.
    for (const DocumentKind k : kinds)
        if (documentsInProcess(conn, k) > 0)
            return inProcessText(documentKindText(k));
    return QString();
}

} // namespace billing
