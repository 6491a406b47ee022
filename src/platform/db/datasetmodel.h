#pragma once
// The table model of a grid over a DataSource.

#include "platform/db/datasource.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QPointer>

namespace db {

// Table model over a dataset's visible rows; columns are fields. It follows the dataset row by row
// (a row added, taken away or written; a state change redraws the current row) and is reset only
// when the rows are read again, filtered or put in another order. Rows come and go between the
// dataset's rowsAboutToChange and its rowsChanged, inside the model's begin/end calls.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(DataSource *src, QObject *parent = nullptr);
    struct Column {
        QString field;
        QString title;     // empty: the field's display label
        int width = 0;     // pixels; 0: from the field's display width
        bool visible = true;
    };
    void setColumns(const QList<Column> &cols);
    const QList<Column> &columns() const { return cols_; }
    Field *fieldAt(int column) const;
    void setEditable(bool e) { editable_ = e; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    void reset();
    // A column title drawn in its own font; the view's header font otherwise.
    void setTitleFont(int column, const QFont &font);
    // Between the dataset's announcing a change of its rows and its telling it is done: the views
    // are told of it and the rows may be either.
    bool isChanging() const { return changing_ != Change::None; }

signals:
    // After a reset that shows rows read anew (opened, re-queried, filtered), another dataset or other
    // columns, or after rows written together: what fits the columns is to be measured again.
    void rowsRead();
    // A row was added or written: its values may want wider columns.
    void rowWritten(int row);

private:
    void endReset();
    void aboutToChange(const Dataset::RowsChange &c);
    void followRows();
    void followState();
    int liveCount() const;
    // What the rows shown come from: the dataset, its rows as read and the columns.
    struct Source {
        const Dataset *ds = nullptr;
        int rowSet = -1;
        QStringList fields;
        bool operator==(const Source &o) const { return ds == o.ds && rowSet == o.rowSet && fields == o.fields; }
    };
    Source source() const;
    QHash<int, QFont> titleFonts_;
    QList<Column> effective() const;
    QPointer<DataSource> src_;
    QList<Column> cols_;
    mutable QList<Column> eff_;
    bool editable_ = false;
    int count_ = 0;       // rows the views were told of
    int seenSeq_ = -1;    // the dataset's last rows change followed
    enum class Change { None, Insert, Remove, Reset };
    Change changing_ = Change::None;   // the change begun and not ended yet
    int changeRow_ = -1;
    Source shown_;
};

} // namespace db
