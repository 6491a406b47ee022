#pragma once
// A report's rows read from a db::Dataset: walks the dataset's visible rows (filter and sort as
// set) through its row access for views, so the dataset's own cursor never moves.
// Kept in this header alone: the engine's library does not depend on data access; whoever
// includes it links tornak_db.

#include "platform/db/dataset.h"
#include "platform/report/source.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace rpt {

class DatasetSource : public DataSource {
public:
    // `name` is what "DataSet.Field" references call the dataset (see Report::setMainSource).
    explicit DatasetSource(db::Dataset &dataset, const QString &name = QString())
        : ds_(dataset), name_(name)
    {
    }

    db::Dataset &dataset() const { return ds_; }
    QString name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    // 0-based visible row the source stands on.
    int row() const { return pos_; }

    void first() override { pos_ = 0; }
    void next() override
    {
        if (!eof())
            ++pos_;
    }
    bool eof() const override { return !ds_.isOpen() || pos_ >= ds_.viewCount(); }

    QStringList fieldNames() const override
    {
        QStringList names;
        if (!ds_.isOpen())
            return names;
        for (const db::Field *f : ds_.fields())
            names << f->name();
        return names;
    }

    // Numerics come as their exact decimal text, booleans as "1"/"0"; NULL as an invalid QVariant.
    QVariant value(int field) const override
    {
        if (eof() || field < 0 || field >= ds_.fieldCount())
            return QVariant();
        return ds_.viewValue(pos_, ds_.field(field));
    }
    using DataSource::value;

    QMetaType fieldType(int field) const override
    {
        if (!ds_.isOpen() || field < 0 || field >= ds_.fieldCount())
            return QMetaType();
        return metaTypeOf(ds_.field(field).type());
    }

    static QMetaType metaTypeOf(db::FieldType t)
    {
        switch (t) {
        case db::FieldType::Integer: return QMetaType(QMetaType::Int);
        case db::FieldType::LargeInt: return QMetaType(QMetaType::LongLong);
        // Numeric values are decimal texts: a numeric declared type keeps them exact.
        case db::FieldType::Float:
        case db::FieldType::Numeric: return QMetaType(QMetaType::Double);
        case db::FieldType::Date: return QMetaType(QMetaType::QDate);
        case db::FieldType::Time: return QMetaType(QMetaType::QTime);
        case db::FieldType::DateTime: return QMetaType(QMetaType::QDateTime);
        default: return QMetaType(QMetaType::QString);
        }
    }

private:
    db::Dataset &ds_;
    QString name_;
    int pos_ = 0;
};

} // namespace rpt
