#pragma once
// Screen-free rules of the browse window, the filter dialog and the list report.

#include <QString>
#include <QStringList>

namespace db {
class Field;
}

namespace forms {

// A text literal of the filter syntax: in single quotes, each quote doubled.
QString filterLiteral(const QString &text);
bool isStringField(const db::Field &f);

// The value of a field as it goes into a filter text: a quoted literal for a text or date field,
// otherwise the text as it is, with a decimal comma turned into a point for a floating-point field.
QString formatoValor(const db::Field &f, const QString &text);

// The condition of the filter by selection, and the filter text that results from adding it to the
// dataset's filter (joined with " and " when the dataset is already filtered).
QString condicionSeleccion(const db::Field &f, const QString &campo, const QString &valor);
QString filtroConCondicion(const QString &filtroActual, bool filtrado, const QString &condicion);

// Adds a token to a filter text being built: a blank and the token; a text that is exactly one
// blank is replaced by the token.
QString agregaAFiltro(const QString &filtro, const QString &token);

// The sort text after a title click on a column: descending when the current sort begins with the
// field name and holds no " DESC", otherwise ascending.
QString ordenTrasClic(const QString &sortActual, const QString &campo);

// Width of a list report column in layout units: the display width x 8 when it exceeds the length of
// the field name, otherwise the length of the name x 9.
int anchoColumna(int displayWidth, const QString &nombreCampo);

// The filters applied in the dialog's session, stepped back and forth. Entries never run out, and a
// step only ever reaches a filter that was applied.
class FilterHistory
{
public:
    void add(const QString &filtro);      // after an apply: the entry goes at the end, the position one on
    int count() const { return int(entries_.size()); }
    int position() const { return pos_; }
    const QStringList &entries() const { return entries_; }
    bool canPrevious() const { return pos_ > 0 && !entries_.isEmpty(); }
    bool canNext() const { return pos_ + 1 < entries_.size(); }
    // One back (the first step after an apply gives the filter just applied); null when none.
    QString previous();
    QString next();

private:
    QStringList entries_;
    int pos_ = 0;
};

} // namespace forms
