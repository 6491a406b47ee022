/*
 * Gives DataSource its lookups by name, built on fieldNames(), and a default of no declared type.
 * It also implements TableSource as a list of rows walked by an integer cursor. Reading past the
 * last row, or past the end of a short row, yields an invalid QVariant, which counts as NULL.
 */
#include "platform/report/source.h"

namespace rpt {

QMetaType DataSource::fieldType(int) const
{
    return QMetaType();
}

int DataSource::fieldIndex(const QString &name) const
{
    // Names are searched in order, so when two names are equal ignoring case, the first one wins.
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataSource::value(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? QVariant() : value(i);
}

TableSource::TableSource(const QStringList &fields, const QVector<QVariantList> &rows)
    : fields_(fields), types_(fields.size()), rows_(rows)
{
}

void TableSource::setFields(const QStringList &fields)
{
    fields_ = fields;
    // Changing the fields drops all rows and types, because the old rows would no longer line up
    // with the new columns.
    types_ = QVector<QMetaType>(fields.size());
    rows_.clear();
    pos_ = 0;
}

void TableSource::setFieldType(const QString &field, QMetaType type)
{
    const int i = fieldIndex(field);
    // A field name that is not found is ignored without any error.
    if (i >= 0)
        types_[i] = type;
}

void TableSource::addRow(const QVariantList &row)
{
    rows_.append(row);
}

void TableSource::clear()
{
    rows_.clear();
    pos_ = 0;
}

QVariant TableSource::value(int field) const
{
    if (pos_ < 0 || pos_ >= rows_.size())
        return {};
    const QVariantList &r = rows_[pos_];
    return field >= 0 && field < r.size() ? r[field] : QVariant();
}

QMetaType TableSource::fieldType(int field) const
{
    return field >= 0 && field < types_.size() ? types_[field] : QMetaType();
}

} // namespace rpt
