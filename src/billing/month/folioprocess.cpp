#include "billing/month/folioprocess.h"

#include "billing/month/monthdata.h"
#include "billing/month/processui.h"
#include "billing/rules/folio.h"
#include "billing/rules/money.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/sys/spanish.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <libpq-fe.h>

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

QString FolioProcess::programFolder() { return QCoreApplication::applicationDirPath(); }

QString FolioProcess::receiptsFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("recibos.txt"));
}

QString FolioProcess::stepFile(const QString &path)
{
    return QStringLiteral("copiando en fichero temporal ") + path
        + QStringLiteral(". El usuario de Windows debe tener permiso de escritura en la carpeta del programa.");
}

QString FolioProcess::stepCopy() { return QStringLiteral("copiando en la tabla recibos."); }
QString FolioProcess::stepEmpty() { return QStringLiteral("eliminando información de la tabla prefoliar."); }
QString FolioProcess::stepDeleteFile(const QString &path) { return QStringLiteral("eliminando fichero ") + path; }

void FolioProcess::execute(db::Connection &conn, ProcessUi &ui, const std::function<void()> &runDialog)
{
    ui.refreshData();
    const QString refusal = readMonthState(conn).folioRefusal();
    if (!refusal.isEmpty()) {
        ui.inform(refusal);
        return;
    }
    runDialog();
    ui.audit(QStringLiteral("Foliar"), QStringLiteral("Se realizó el foliado"));
}

FolioProcess::Result FolioProcess::run(db::Connection &conn, ProcessUi &ui, const QString &firstFolio,
                                       const QString &lastFolio, const QString &folder)
{
    const qint64 rows = conn.value(QStringLiteral("select count(idmesano) from prefoliar")).toLongLong();
    const FolioRange range = checkFolioRange(firstFolio, lastFolio, rows);
    if (!range.error.isEmpty()) {
        ui.inform(range.error);
        return Result::Refused;
    }

    const QString path = receiptsFile(folder.isEmpty() ? programFolder() : folder);
    QString step;
    conn.beginTrans();
    try {
        ui.progressStart(QStringLiteral("Copiando los datos de los recibos del mes."), int(rows));
        qint64 id = conn.value(QStringLiteral("select max(idRecibo) from recibo")).toLongLong();

        step = stepFile(path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw db::Error(QStringLiteral("No se puede crear el fichero %1: %2").arg(path, sys::fileErrorText(file)));
        db::Result res = conn.query(QStringLiteral(
            "SELECT Contrato.idRuta, PreFoliar.idMesAno, Contrato.Consecutivo, Contrato.tipoFacturado, "
            "PreFoliar.Contrato, PreFoliar.Folio, Prefoliar.importeAcu, Prefoliar.ImporteAlc "
            "FROM Contrato INNER JOIN PreFoliar ON Contrato.Contrato = PreFoliar.Contrato "
            "ORDER BY Contrato.idRuta, Contrato.Consecutivo, PreFoliar.Contrato"));
        PGresult *r = res.get();
        const int n = PQntuples(r);
        const int every = qMax(1, n / 100);
        // The lines of receiptLine(), built as bytes.
        FolioSequence folio(range.first);
        AmountTextCache amount([](double x) { return amountText(x).toUtf8(); });
        QByteArray out;
        out.reserve(n * 56);
        for (int i = 0; i < n; ++i) {
            out += QByteArray::number(++id);
            out += '\t';
            out += QByteArray::number(QByteArray(PQgetvalue(r, i, 1)).toInt());
            out += '\t';
            out += QByteArray::number(QByteArray(PQgetvalue(r, i, 4)).toLongLong());
            out += '\t';
            out += folio.text();
            out += '\t';
            out += PQgetvalue(r, i, 3);
            out += '\t';
            out += amount(QByteArray(PQgetvalue(r, i, 6)).toDouble());
            out += '\t';
            out += amount(QByteArray(PQgetvalue(r, i, 7)).toDouble());
            out += "\t0\t0\t0\r\n";
            folio.advance();
            if ((i + 1) % every == 0 || i + 1 == n)
                ui.progressSet(i + 1);
        }
        res.reset();
        if (file.write(out) != out.size() || !file.flush())
            throw db::Error(QStringLiteral("No se puede escribir el fichero %1: %2").arg(path, sys::fileErrorText(file)));
        file.close();

        step = stepCopy();
        conn.copyIn(QStringLiteral("COPY recibo FROM STDIN"), path);

        step = stepEmpty();
        conn.exec(QStringLiteral("delete from prefoliar"));

        step = stepDeleteFile(path);
        QFile::remove(path);

        conn.exec(QStringLiteral("UPDATE oficina SET foliada = true"));
        conn.commitTrans();
    } catch (...) {
        rollbackQuietly(conn);
        ui.progressEnd();
        ui.inform(QStringLiteral("Error ") + step);
        throw;
    }
    ui.progressEnd();
    ui.inform(QStringLiteral("Proceso Terminado"));
    return Result::Done;
}

} // namespace billing
