/*
 * Runs the read-only lookups the contract editor needs: average consumption per person, a meter
 * model's integer digits, pending receipts, advance credit and the list of breakage causes. Each
 * runs one statement on the connection passed in.
 */
#include "billing/contracts/contractstore.h"

#include "platform/db/connection.h"
#include "platform/db/errors.h"

namespace billing {

QString averageErrorText()
{
    return QStringLiteral("Error al ejecutar la consulta para calcular el consumo promedio");
}

double readAverageConsumption(db::Connection &conn, int idMetro, int months)
{
    // With no months to average there is no query and the average is 0.
    if (months <= 0)
        return 0;
    // A month without persons has no share: it is left out of the average.
    try {
        // Takes the meter's latest `months` rows, newest first. For example, consumptions 30 and
        // 20 with 3 and 0 persons give Avg(10, null) = 10. No rows, or only months without
        // persons, give null, read here as 0.
        const QString v = conn.value(
            QStringLiteral("SELECT Avg(Consumo/NULLIF(NPersonas, 0)) AS ConsumoPromedioXPersona FROM "
                           "(SELECT idMetro, Consumo, NPersonas FROM Metro_Consumo WHERE idMetro = :id "
                           "ORDER BY Metro_Consumo.idMesAno DESC LIMIT :meses) AS \"Tabla\""),
            {{QStringLiteral("id"), idMetro}, {QStringLiteral("meses"), months}});
        return v.isEmpty() ? 0.0 : v.toDouble();
    } catch (const db::Error &) {
        // Any query error is replaced with the fixed average message.
        throw db::Error(averageErrorText());
    }
}

int readIntegerDigits(db::Connection &conn, int idTipoMetro)
{
    return conn
        .value(QStringLiteral("select digitosenteros from tipometro where idtipometro = :id"),
               {{QStringLiteral("id"), idTipoMetro}})
        .toInt();
}

int readPendingReceipts(db::Connection &conn, int contrato)
{
    // Counts receipts with neither a payment voucher nor a cancellation (both ids 0).
    return conn
        .value(QStringLiteral("SELECT Count(Recibo.Contrato) FROM Recibo WHERE Recibo.Contrato = :c "
                              "AND Recibo.idValePagoRec = 0 AND Recibo.idCancelacion = 0"),
               {{QStringLiteral("c"), contrato}})
        .toInt();
}

double readCredit(db::Connection &conn, int contrato)
{
    // A contract with no credit row reads as 0.
    return conn
        .value(QStringLiteral("SELECT Credito FROM PagoAdel_Credito WHERE Contrato = :c"),
               {{QStringLiteral("c"), contrato}})
        .toDouble();
}

QStringList readCauses(db::Connection &conn)
{
    QStringList causes;
    db::Result r = conn.query(QStringLiteral("select causa from metro_causas"));
    for (int i = 0; i < r.rows(); ++i)
        causes << r.text(i, 0);
    return causes;
}

} // namespace billing
