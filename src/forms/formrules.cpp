/*
 * Screen-free text rules for filters, sorts and list report widths. FilterHistory keeps the
 * applied filters, with a position that add places just past the newest entry.
 */
#include "forms/formrules.h"

#include "platform/db/field.h"

namespace forms {

// Example: O'Brien becomes 'O''Brien', so the quote inside cannot end the literal.
QString filterLiteral(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

bool isStringField(const db::Field &f)
{
    return f.type() == db::FieldType::String || f.type() == db::FieldType::Memo;
}

QString formatoValor(const db::Field &f, const QString &text)
{
    // Texts, and dates, which unquoted would read as divisions.
    if (isStringField(f) || (!f.isNumeric() && f.type() != db::FieldType::Boolean))
        return filterLiteral(text);
    // Example: a float typed as "1,5" goes into the filter as 1.5; integers and booleans pass
    // unchanged.
    if (f.isFloat()) {
        QString t = text;
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return t;
    }
    return text;
}

QString condicionSeleccion(const db::Field &f, const QString &campo, const QString &valor)
{
    if (isStringField(f))
        return campo + QStringLiteral(" = ") + filterLiteral(valor);
    // Dates and other non-numeric values only make sense quoted.
    if (!f.isNumeric() && f.type() != db::FieldType::Boolean)
        return campo + QStringLiteral(" = ") + filterLiteral(valor);
    return campo + QStringLiteral(" = ") + valor;
}

QString filtroConCondicion(const QString &filtroActual, bool filtrado, const QString &condicion)
{
    // A blank filter on a filtered dataset leaves nothing to join, so the condition stands alone.
    if (filtrado && !filtroActual.trimmed().isEmpty())
        return filtroActual + QStringLiteral(" and ") + condicion;
    return condicion;
}

QString agregaAFiltro(const QString &filtro, const QString &token)
{
    if (filtro == QLatin1String(" "))
        return token;
    return filtro + QLatin1Char(' ') + token;
}

// Example: with sort "Nombre ASC", a click on Nombre gives "Nombre DESC", and a second click gives
// "Nombre ASC" again.
QString ordenTrasClic(const QString &sortActual, const QString &campo)
{
    if (sortActual.startsWith(campo, Qt::CaseInsensitive) && !sortActual.contains(QLatin1String(" DESC")))
        return campo + QStringLiteral(" DESC");
    return campo + QStringLiteral(" ASC");
}

// Example: display width 10 and name "Total" give 80; width 4 and name "Cantidad" give 72.
int anchoColumna(int displayWidth, const QString &nombreCampo)
{
    if (displayWidth > nombreCampo.size())
        return displayWidth * 8;
    return int(nombreCampo.size()) * 9;
}

void FilterHistory::add(const QString &filtro)
{
    entries_ << filtro;
    // Example: after applying a and then b, entries are a, b and pos_ is 2, so previous gives b,
    // then a, and next then gives b.
    pos_ = qMin(pos_ + 1, int(entries_.size()));
}

QString FilterHistory::previous()
{
    if (!canPrevious())
        return QString();
    --pos_;
    return entries_.at(qMin(pos_, int(entries_.size()) - 1));
}

QString FilterHistory::next()
{
    if (!canNext())
        return QString();
    ++pos_;
    return entries_.at(pos_);
}

} // namespace forms
