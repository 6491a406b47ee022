#pragma once
// Rows a report walks through: a small cursor interface and an in-memory table.

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace rpt {

class DataSource {
public:
    virtual ~DataSource() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QStringList fieldNames() const = 0;
    // Value of the current row; an invalid or null QVariant is NULL.
    virtual QVariant value(int field) const = 0;
    // Declared type of a field. A numeric type with a text value means an exact decimal text.
    virtual QMetaType fieldType(int field) const;

    // Case-insensitive; -1 when absent.
    int fieldIndex(const QString &name) const;
    QVariant value(const QString &name) const;
};

class TableSource : public DataSource {
public:
    TableSource() = default;
    explicit TableSource(const QStringList &fields, const QVector<QVariantList> &rows = {});

    void setFields(const QStringList &fields);
    // A numeric type lets text values such as "1.005" count as exact decimals.
    void setFieldType(const QString &field, QMetaType type);
    void addRow(const QVariantList &row);
    void clear();
    int rowCount() const { return int(rows_.size()); }
    int currentRow() const { return pos_; }

    void first() override { pos_ = 0; }
    void next() override { if (pos_ < rows_.size()) ++pos_; }
    bool eof() const override { return pos_ >= rows_.size(); }
    QStringList fieldNames() const override { return fields_; }
    QVariant value(int field) const override;
    QMetaType fieldType(int field) const override;
    using DataSource::value;

private:
    QStringList fields_;
    QVector<QMetaType> types_;
    QVector<QVariantList> rows_;
    int pos_ = 0;
};

} // namespace rpt
