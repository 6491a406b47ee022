#include "reports/bitacora.h"

#include "platform/db/connection.h"

#include <QDate>
#include <QRegularExpression>

namespace reports {

const QString kTodo = QStringLiteral("Todo");

namespace {

const QString kColumnas = QStringLiteral(
    "select to_char(fecha, 'dd/mm/yyyy') as fecha, to_char(fecha, 'HH24:MI:SS') as hora, usuario, accion, tabla, "
    "contrato, substr(detalles, 1, 150) as detalles, fecha as momento from usuario_bitacora");
const QString kOrden = QStringLiteral(" order by momento, id");

bool cumple(const QString &texto, const char *patron)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(patron))).match(texto).hasMatch();
}

QString inicio(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// fecha within the period that starts with `desde` and lasts `duracion` ("1 month", "1 day"), a range
// the index serves; the server adds the period, so the last month of year 9999 has its end. A date
// that does not exist (a year 0000, a 31st of February) matches nothing.
QString periodo(Sentencia &s, const char *nombre, const QDate &desde, const char *duracion)
{
    if (!desde.isValid())
        return QStringLiteral("false");
    s.params.insert(QLatin1String(nombre), inicio(desde));
    return QStringLiteral("fecha >= cast(:%1 as timestamp) and fecha < cast(:%1 as timestamp) + interval '%2'")
        .arg(QLatin1String(nombre), QLatin1String(duracion));
}

} // namespace

Sentencia sentenciaInicial()
{
    return {kColumnas + kOrden, {}};
}

Sentencia sentenciaFiltro(const FiltroBitacora &f)
{
    Sentencia s;
    QStringList cond;
    // Year and month as a range of fecha; texts that are no month match nothing.
    const bool mes = cumple(f.ano, "[0-9]{4}") && cumple(f.mes, "0[1-9]|1[0-2]");
    cond << periodo(s, "desde", mes ? QDate(f.ano.toInt(), f.mes.toInt(), 1) : QDate(), "1 month");
    if (f.fecha != kTodo) {
        const bool dia = cumple(f.fecha, "[0-9]{2}/[0-9]{2}/[0-9]{4}");
        cond << periodo(s, "dia", dia ? QDate::fromString(f.fecha, QStringLiteral("dd/MM/yyyy")) : QDate(), "1 day");
    }
    if (f.hora != kTodo) {
        cond << QStringLiteral("to_char(fecha, 'HH24') = :hora");
        s.params.insert(QStringLiteral("hora"), f.hora);
    }
    const std::pair<QString, const QString *> textos[] = {
        {QStringLiteral("usuario"), &f.usuario}, {QStringLiteral("accion"), &f.accion}, {QStringLiteral("tabla"), &f.tabla}};
    for (const auto &t : textos)
        if (*t.second != kTodo) {
            cond << t.first + QStringLiteral(" = :") + t.first;
            s.params.insert(t.first, *t.second);
        }
    if (f.contrato != kTodo) {
        bool ok = false;
        const int contrato = f.contrato.trimmed().toInt(&ok);
        if (ok) {
            cond << QStringLiteral("contrato = :contrato");
            s.params.insert(QStringLiteral("contrato"), contrato);
        } else {
            cond << QStringLiteral("false");
        }
    }
    s.sql = kColumnas + QStringLiteral(" where ") + cond.join(QStringLiteral(" and ")) + kOrden;
    return s;
}

std::array<QStringList, 8> listasBitacora(db::Connection &conn)
{
    // One grouping set per kind (the hours of the log, users, actions, tables, contracts); the
    // year, month, date and hour lists come from the hours. grouping() tells the set of each row.
    const db::Result r = conn.query(QStringLiteral(
        "select grouping(hora, usuario, accion, tabla, contrato) as g, to_char(hora, 'yyyy mm dd/mm/yyyy HH24'), "
        "usuario, accion, tabla, contrato from (select date_trunc('hour', fecha) as hora, usuario, accion, tabla, "
        "contrato from usuario_bitacora) b group by grouping sets ((hora), (usuario), (accion), (tabla), (contrato)) "
        "order by g desc, hora, usuario, accion, tabla, contrato"));
    std::array<QStringList, 8> listas;
    for (int i = 0; i < r.rows(); ++i) {
        const int g = int(r.integer(i, 0));
        for (int k = 0; k < 5; ++k) {
            if (g != 31 - (1 << (4 - k)))
                continue;
            if (k == 0) {
                // "yyyy mm dd/mm/yyyy HH24", hours in time order
                const QStringList partes = r.text(i, 1).split(QLatin1Char(' '));
                for (int n = 0; n < 4; ++n)
                    listas[size_t(n)] << partes.value(n);
            } else if (!(k == 4 && r.isNull(i, 1 + k))) {
                listas[size_t(3 + k)] << r.text(i, 1 + k);
            }
            break;
        }
    }
    for (int n = 0; n < 4; ++n)
        listas[size_t(n)].removeDuplicates();
    for (int n : {0, 1, 3})
        listas[size_t(n)].sort();
    return listas;
}

QString ordenSiguiente(const QString &ordenActual, const QString &campo)
{
    if (ordenActual.startsWith(campo) && !ordenActual.contains(QLatin1String(" DESC")))
        return campo + QStringLiteral(" DESC");
    return campo + QStringLiteral(" ASC");
}

} // namespace reports
