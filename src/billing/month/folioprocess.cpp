#include "billing/month/folioprocess.h"

#include "billing/month/bulkload.h"
#include "billing/month/monthdata.h"
#include "billing/month/processui.h"
#include "billing/rules/folio.h"
#include "billing/rules/money.h"
#include "data/officelock.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/sys/officefolder.h"
#include "platform/sys/spanish.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <limits>
#include <numeric>
#include <tuple>
#include <vector>

namespace billing {

namespace {

// The folios of consecutive receipts as bytes, each nextFolio() of the one before: within a
// series only the six digits move, so only the change of series goes through the rule.
class FolioSequence
{
public:
    explicit FolioSequence(const QString &first) : text_(first.toUtf8()) { readNumber(); }
    const QByteArray &text() const { return text_; }
    void advance()
    {
        if (number_ >= 999999) {
            text_ = nextFolio(QString::fromUtf8(text_)).toUtf8();
            readNumber();
            return;
        }
        ++number_;
        char *digits = text_.data() + text_.size() - 6;
        for (int i = 5, n = number_; i >= 0; --i, n /= 10)
            digits[i] = char('0' + n % 10);
    }

private:
    void readNumber() { number_ = text_.right(6).toInt(); }
    QByteArray text_;
    int number_ = 0;
};

} // namespace

QString FolioProcess::programFolder() { return sys::officeFolder(); }

QString FolioProcess::receiptsFile(const QString &folder)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 8; ++i)
        tag += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return QDir(folder).filePath(QStringLiteral("recibos-%1.txt").arg(tag));
}

QString FolioProcess::stepCheck() { return QStringLiteral("revisando el estado de la Oficina y los recibos."); }

QString FolioProcess::stepFile(const QString &path)
{
    return QStringLiteral("copiando en fichero temporal ") + path
        + QStringLiteral(". El usuario de Windows debe tener permiso de escritura en la carpeta del programa.");
}

QString FolioProcess::stepCopy() { return QStringLiteral("copiando en la tabla recibos."); }
QString FolioProcess::stepEmpty() { return QStringLiteral("eliminando información de la tabla prefoliar."); }
QString FolioProcess::stepDeleteFile(const QString &path) { return QStringLiteral("eliminando fichero ") + path; }
QString FolioProcess::stepOffice() { return QStringLiteral("actualizando Oficina a Foliada."); }
QString FolioProcess::stepCommit() { return QStringLiteral("guardando el Foliado."); }

namespace {

// Bytes of the receipts file written and sent to the server at a time.
constexpr int kChunk = 256 * 1024;

// The rows of `r` (idRuta in column 5, Consecutivo in 6, the contract in 1) in idRuta, Consecutivo
// and contract order, nulls last as PostgreSQL sorts them: sorted here, a fraction of what the
// server's sort of the joined rows costs.
std::vector<int> routeOrder(const db::Result &r)
{
    struct Key
    {
        qint64 route, consecutive, contract;
        bool operator<(const Key &o) const
        {
            return std::tie(route, consecutive, contract) < std::tie(o.route, o.consecutive, o.contract);
        }
    };
    const auto key = [&r](int row, int col) {
        return r.isNull(row, col) ? std::numeric_limits<qint64>::max() : qint64(r.integer(row, col));
    };
    const int n = r.rows();
    std::vector<Key> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        keys[size_t(i)] = {key(i, 5), key(i, 6), key(i, 1)};
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    return order;
}

// Numbers the bills of PreFoliar from range.first in route, Consecutivo and contract order, writes
// them to the receipts file at `path` (created new) and loads it into recibo, empties PreFoliar
// and deletes the file, also when a step fails; the caller's transaction holds all of it. `step`
// follows the step under way.
void numberReceipts(db::Connection &conn, ProcessUi &ui, const FolioRange &range, qint64 rows, const QString &path,
                    QString &step)
{
    ui.progressStart(QStringLiteral("Copiando los datos de los recibos del mes."), int(rows));
    qint64 id = conn.value(QStringLiteral("select max(idRecibo) from recibo")).toLongLong();

    step = FolioProcess::stepFile(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw db::Error(QStringLiteral("No se puede crear el fichero %1: %2").arg(path, sys::fileErrorText(file)));
    const auto removeFile = qScopeGuard([&file] { file.remove(); });
    db::Result r = conn.query(QStringLiteral(
        "SELECT PreFoliar.idMesAno, PreFoliar.Contrato, Contrato.tipoFacturado, Prefoliar.importeAcu, "
        "Prefoliar.ImporteAlc, Contrato.idRuta, Contrato.Consecutivo "
        "FROM Contrato INNER JOIN PreFoliar ON Contrato.Contrato = PreFoliar.Contrato"));
    const std::vector<int> order = routeOrder(r);
    const int n = r.rows();
    const int every = qMax(1, n / 100);
    FolioSequence folio(range.first);
    AmountTextCache amount([](double x) { return amountText(x).toUtf8(); });
    const auto writeFailed = [&] {
        return db::Error(QStringLiteral("No se puede escribir el fichero %1: %2").arg(path, sys::fileErrorText(file)));
    };

    step = FolioProcess::stepCopy();
    KeysCheckedOnce keys(conn, QStringLiteral("recibo"), double(rows));
    // Each piece of the file goes to the server as soon as it is written: the receipts are loaded
    // while the rest are numbered. A line holds the ten columns of recibo separated by TAB: id,
    // month, contract, folio, billing type, water and sewerage as amountText(), then "0" for the
    // delivery act, payment voucher and cancellation act.
    int k = 0;
    conn.copyInChunks(QStringLiteral("COPY recibo FROM STDIN"), [&](QByteArray &chunk) {
        step = FolioProcess::stepFile(path);
        if (k == n) {
            if (!file.flush())
                throw writeFailed();
            step = FolioProcess::stepCopy();
            return false;
        }
        chunk.clear();
        chunk.reserve(kChunk + 128);
        for (; k < n && chunk.size() < kChunk; ++k) {
            const int i = order[size_t(k)];
            chunk += QByteArray::number(++id);
            chunk += '\t';
            chunk += r.view(i, 0);
            chunk += '\t';
            chunk += r.view(i, 1);
            chunk += '\t';
            chunk += folio.text();
            chunk += '\t';
            chunk += r.view(i, 2);
            chunk += '\t';
            chunk += amount(r.number(i, 3));
            chunk += '\t';
            chunk += amount(r.number(i, 4));
            chunk += "\t0\t0\t0\r\n";
            folio.advance();
            if ((k + 1) % every == 0 || k + 1 == n)
                ui.progressSet(k + 1);
        }
        if (file.write(chunk) != chunk.size())
            throw writeFailed();
        step = FolioProcess::stepCopy();
        return true;
    });
    r.reset();
    file.close();
    keys.restore();

    step = FolioProcess::stepEmpty();
    conn.exec(QStringLiteral("delete from prefoliar"));

    step = FolioProcess::stepDeleteFile(path);
    file.remove();
}

} // namespace

void FolioProcess::execute(db::Connection &conn, ProcessUi &ui, const std::function<bool()> &runDialog)
{
    ui.refreshData();
    const QString refusal = readMonthState(conn).folioRefusal();
    if (!refusal.isEmpty()) {
        ui.inform(refusal);
        return;
    }
    if (runDialog())
        ui.audit(QStringLiteral("Foliar"), QStringLiteral("Se realizó el foliado"));
}

FolioProcess::Result FolioProcess::run(db::Connection &conn, ProcessUi &ui, const QString &firstFolio,
                                       const QString &lastFolio, const QString &folder)
{
    const auto countBills = [&conn] {
        return conn.value(QStringLiteral("select count(idmesano) from prefoliar")).toLongLong();
    };
    // The action tested the flag before its dialog; another clerk may have numbered the bills since.
    QString refusal = readMonthState(conn).folioRefusal();
    if (!refusal.isEmpty()) {
        ui.inform(refusal);
        return Result::AlreadyFolioed;
    }
    qint64 rows = countBills();
    FolioRange range = checkFolioRange(firstFolio, lastFolio, rows);
    if (!range.error.isEmpty()) {
        ui.inform(range.error);
        return Result::Refused;
    }

    // Private to this run: a second clerk's folio never reads or deletes this one's file.
    const QString path = receiptsFile(folder.isEmpty() ? programFolder() : folder);
    QString step = stepCheck();
    Result result = Result::Done;
    bool progress = false;
    try {
        data::OfficeTransaction tx(conn);
        // Under the office lock: another clerk may have numbered the bills while this one waited.
        const MonthState state = readMonthState(conn);
        refusal = state.folioRefusal();
        if (!refusal.isEmpty()) {
            result = Result::AlreadyFolioed;
        } else {
            rows = countBills();
            range = checkFolioRange(firstFolio, lastFolio, rows);
            refusal = range.error;
            if (!refusal.isEmpty())
                result = Result::Refused;
        }
        if (result == Result::Done) {
            progress = true;
            setBulkMemory(conn);
            numberReceipts(conn, ui, range, rows, path, step);
            step = stepOffice();
            writeMonthState(conn, state.afterFolio());
            step = stepCommit();
            tx.commit();
        }
    } catch (...) {
        if (progress)
            ui.progressEnd();
        ui.inform(QStringLiteral("Error ") + step);
        throw;
    }
    if (progress)
        ui.progressEnd();
    if (result != Result::Done) {
        ui.inform(refusal);
        return result;
    }
    ui.inform(QStringLiteral("Proceso Terminado"), sys::Prompts::Kind::Information);
    return Result::Done;
}

} // namespace billing
