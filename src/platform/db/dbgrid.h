#pragma once
// A grid over a DataSource.

#include "platform/db/datasetmodel.h"

#include <QPointer>
#include <QTableView>

namespace db {

// Grid over a DataSource: columns with titles and widths (each wide enough for its title and its
// widest value unless given one), title clicks, multi-row selection as bookmarks in selection
// order, in-grid editing on or off.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    void setDataSource(DataSource *src);
    DataSource *dataSource() const { return src_; }
    DatasetModel *datasetModel() const { return model_; }
    void addColumn(const QString &field, const QString &title = QString(), int width = 0);
    void clearColumns();
    Field *columnField(int column) const { return model_ ? model_->fieldAt(column) : nullptr; }
    void setEditing(bool on);
    bool isEditing() const { return editing_; }
    void setRowSelect(bool on);
    void setMultiSelect(bool on);
    QList<Dataset::Bookmark> selectedRows() const;   // in the order they were selected
    // One column's title in bold or not, in the header's font otherwise.
    void setTitleBold(int column, bool bold);
    bool isTitleBold(int column) const;
    // How many times the columns were fitted by reading every row: when the dataset is opened,
    // re-queried or filtered, or the columns change; never on an edit, a post, a scroll or a sort.
    int fullMeasures() const { return fullMeasures_; }

signals:
    void titleClicked(int column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    // Wide enough for the column's title and its widest value (up to kMaxColumnChars average
    // characters); a column given a width keeps it. The values' part is what measureColumns and
    // widenFor found.
    int fittedWidth(int column) const;
    static constexpr int kMaxColumnChars = 80;
    // Every row of the auto-width columns, in one pass; a column stops once a value reaches the cap.
    void measureColumns();
    // A row written: a column it needs wider grows.
    void widenFor(int row);
    // The room row `row` of `column` needs, `advances` being its text's sum of advances.
    int rowWidth(int column, int row, qreal advances) const;
    struct Fit {
        qreal widest = -1;   // the widest value's sum of advances
        int width = 0;       // the room that value needs (0: no rows)
    };
    QVector<Fit> fits_;
    int fullMeasures_ = 0;
    void syncCurrent();
    // After the rows were listed again: the rows still selected are shown so, the others forgotten.
    void restoreSelection();
    QPointer<DataSource> src_;
    DatasetModel *model_ = nullptr;
    bool editing_ = false, syncing_ = false;
    QList<Dataset::Bookmark> order_;
};

} // namespace db
