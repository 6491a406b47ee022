#include "reports/bitacora.h"

#include <QDate>
#include <QRegularExpression>

namespace reports {

const QString kTodo = QStringLiteral("Todo");

namespace {

const QString kColumnas = QStringLiteral(
    "select to_char(fecha, 'dd/mm/yyyy') as fecha, to_char(fecha, 'HH24:MI:SS') as hora, usuario, accion, tabla, "
    "contrato, substr(detalles, 1, 150) as detalles, fecha as momento from usuario_bitacora");
const QString kOrden = QStringLiteral(" order by fecha, id");

bool cumple(const QString &texto, const char *patron)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(patron))).match(texto).hasMatch();
}

QString inicio(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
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
    // Year and month as a range of fecha (the index serves it); texts that are no month match nothing.
    if (cumple(f.ano, "[0-9]{4}") && cumple(f.mes, "0[1-9]|1[0-2]")) {
        const QDate desde(f.ano.toInt(), f.mes.toInt(), 1);
        cond << QStringLiteral("fecha >= cast(:desde as timestamp) and fecha < cast(:hasta as timestamp)");
        s.params.insert(QStringLiteral("desde"), inicio(desde));
        s.params.insert(QStringLiteral("hasta"), inicio(desde.addMonths(1)));
    } else {
        cond << QStringLiteral("false");
    }
    if (f.fecha != kTodo) {
        const QDate dia = QDate::fromString(f.fecha, QStringLiteral("dd/MM/yyyy"));
        if (cumple(f.fecha, "[0-9]{2}/[0-9]{2}/[0-9]{4}") && dia.isValid()) {
            cond << QStringLiteral("fecha >= cast(:dia as timestamp) and fecha < cast(:diaSiguiente as timestamp)");
            s.params.insert(QStringLiteral("dia"), inicio(dia));
            s.params.insert(QStringLiteral("diaSiguiente"), inicio(dia.addDays(1)));
        } else {
            cond << QStringLiteral("false");
        }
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

QString listaBitacora(int combo)
{
    switch (combo) {
    case 0: return QStringLiteral("select distinct to_char(fecha, 'yyyy') as ano from usuario_bitacora order by ano");
    case 1: return QStringLiteral("select distinct to_char(fecha, 'mm') as mes from usuario_bitacora order by mes");
    case 2:
        return QStringLiteral("select to_char(dia, 'dd/mm/yyyy') as fecha from (select distinct date_trunc('day', "
                              "fecha) as dia from usuario_bitacora) d order by dia");
    case 3: return QStringLiteral("select distinct to_char(fecha, 'HH24') as hora from usuario_bitacora order by hora");
    case 4: return QStringLiteral("select distinct usuario from usuario_bitacora order by usuario");
    case 5: return QStringLiteral("select distinct accion from usuario_bitacora order by accion");
    case 6: return QStringLiteral("select distinct tabla from usuario_bitacora order by tabla");
    case 7:
        return QStringLiteral(
            "select distinct contrato from usuario_bitacora where contrato is not null order by contrato");
    default: return QString();
    }
}

QString ordenSiguiente(const QString &ordenActual, const QString &campo)
{
    if (ordenActual.startsWith(campo) && !ordenActual.contains(QLatin1String(" DESC")))
        return campo + QStringLiteral(" DESC");
    return campo + QStringLiteral(" ASC");
}

} // namespace reports
