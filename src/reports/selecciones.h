#pragma once
// What the report selection dialogs read besides the shared datasets: the closed documents of a
// month and a contract's name.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Connection;
}

namespace reports {

// The numbers of the closed documents of a month for the report `codigo`: payment vouchers
// (Rpt18), advance-payment vouchers (Rpt19) or cancellation acts (Rpt20); none for another code.
QStringList documentosDelMes(db::Connection &conn, const QString &codigo, const QVariant &idMesAno);

// A reader-collector's closed documents of a month: payment vouchers (by voucher number) or
// delivery acts (by act).
enum class DocumentoDeLector { Deposito, Entrega };
struct DocumentoElegible {
    int id = 0;
    QString texto;
};
QList<DocumentoElegible> documentosDelLector(db::Connection &conn, DocumentoDeLector tipo, const QVariant &idLector,
                                             const QVariant &idMesAno);

// The name of a contract, trimmed; empty when there is no such contract.
QString nombreContrato(db::Connection &conn, int contrato);

} // namespace reports
