#pragma once
// A field of a dataset: metadata for display and editing, and access to the current row's value.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace db {

class Dataset;

enum class FieldType { String, Integer, LargeInt, Float, Numeric, Boolean, Date, Time, DateTime, Memo, Other };
enum class FieldKind { Data, Calculated, Lookup };

class Field
{
public:
    Field(Dataset *ds, const QString &name, FieldKind kind = FieldKind::Data, FieldType type = FieldType::String);

    Dataset *dataset() const { return ds_; }
    const QString &name() const { return name_; }
    FieldKind kind() const { return kind_; }
    FieldType type() const { return type_; }
    int index() const { return index_; }                  // position among the dataset's fields
    bool isNumeric() const;                               // integer, float or numeric
    bool isFloat() const { return type_ == FieldType::Float || type_ == FieldType::Numeric; }
    bool isDateTimeKind() const;                          // date, time or date-time

    // Display and editing metadata; setters return the field for chaining.
    QString displayLabel() const { return label_.isEmpty() ? name_ : label_; }
    Field &setDisplayLabel(const QString &l) { label_ = l; return *this; }
    bool isVisible() const { return visible_; }
    Field &setVisible(bool v) { visible_ = v; return *this; }
    int displayWidth() const;                             // characters; default from size and type
    Field &setDisplayWidth(int w) { width_ = w; return *this; }
    int size() const { return size_; }                    // characters of a text column (0: unlimited)
    Field &setSize(int s) { size_ = s; return *this; }
    Qt::Alignment alignment() const;
    Field &setAlignment(Qt::Alignment a) { align_ = a; hasAlign_ = true; return *this; }
    bool isReadOnly() const { return readOnly_; }
    Field &setReadOnly(bool r) { readOnly_ = r; return *this; }
    int tag() const { return tag_; }
    Field &setTag(int t) { tag_ = t; return *this; }
    QString displayFormat() const { return displayFormat_; }
    Field &setDisplayFormat(const QString &f) { displayFormat_ = f; return *this; }
    QString editMask() const { return editMask_; }
    Field &setEditMask(const QString &m) { editMask_ = m; return *this; }
    using GetText = std::function<QString(const Field &, bool displayText)>;
    Field &setGetText(GetText fn) { getText_ = std::move(fn); return *this; }
    bool hasGetText() const { return bool(getText_); }

    // Lookup: this field shows `resultField` of the row of `lookupDataset` whose `lookupKeyFields`
    // equal this dataset's `keyFields` (";"-separated lists).
    Field &setLookup(Dataset *lookupDataset, const QString &keyFields, const QString &lookupKeyFields,
                     const QString &resultField);
    Dataset *lookupDataset() const { return lookupDs_; }
    QString keyFields() const { return keyFields_; }
    QString lookupKeyFields() const { return lookupKeys_; }
    QString lookupResultField() const { return lookupResult_; }

    // Values of the current row. Booleans are the texts "1" and "0"; numerics their exact decimal text.
    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    qlonglong asLargeInt() const;
    double asFloat() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QString displayText() const;                         // get-text hook, else display format
    QString editText() const;                            // text proposed for editing
    QString format(const QVariant &v) const;             // a value in this field's display format
    // The display text of a stored value is the text the server sends for it (no get-text hook, no
    // format that rewrites it): views may measure that text without converting it.
    bool showsStoredText() const;
    // What the display text of a value stored as `stored` is but for its digits (numbers in a display
    // format): values of one shape show texts that differ only digit for digit. False when the field
    // shows other texts.
    bool displayShape(QByteArrayView stored, QByteArray &shape) const;

    // Converted to the field's type; raises if it cannot, or when the field is read-only.
    void setValue(const QVariant &v);
    void setAsString(const QString &s) { setValue(s); }
    void setEditText(const QString &text);                // typed text: checks the edit mask, empty text -> null
    void clear() { setValue(QVariant()); }

    // Converts a value to this field's stored form (raises db::Error when it does not fit).
    QVariant convert(const QVariant &v) const;

private:
    friend class Dataset;
    friend class DatasetWriter;
    Dataset *ds_;
    QString name_, label_;
    FieldKind kind_;
    FieldType type_;
    int index_ = -1;
    int col_ = -1;             // column of the fetched result; -1 for calculated and lookup fields
    unsigned tableOid_ = 0;    // source table of the column (0: computed)
    int tableCol_ = 0;
    int scale_ = -1;           // numeric scale when declared
    bool declared_ = false;    // defined by the program before the dataset opened
    bool visible_ = true, readOnly_ = false, hasAlign_ = false;
    int width_ = 0, size_ = 0, tag_ = 0;
    Qt::Alignment align_ = Qt::AlignLeft;
    QString displayFormat_, editMask_;
    GetText getText_;
    Dataset *lookupDs_ = nullptr;
    QString keyFields_, lookupKeys_, lookupResult_;
};

// Formats a value with a display format such as "0.00", "#,##0.00" or "dd/mm/yyyy".
QString formatValue(const QVariant &v, FieldType type, const QString &displayFormat);
// Parses a date typed as d/m/yy or d/m/yyyy (two-digit years within 50 years of today).
QDate parseDate(const QString &text, bool *ok = nullptr);
// Parses a time typed as h:mm:ss or h:mm (invalid otherwise).
QTime parseTime(const QString &text);
// Parses "d/m/yyyy[ h:mm[:ss]]" (the date as parseDate reads it); false when either part is not valid.
bool parseDateTime(const QString &text, QDateTime *out);
// Whether `text` is a number as a Numeric field takes it: digits with an optional point and sign.
bool isNumericText(const QString &text);

} // namespace db
