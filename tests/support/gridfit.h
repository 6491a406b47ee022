#pragma once
// What a grid cuts: the columns too narrow for their title or one of their values.

#include "platform/db/dbwidgets.h"

#include <QHeaderView>
#include <QStringList>

namespace testdb {

// "title" for a title that does not fit, "title: value" for each value that does not; empty when
// every column holds its title and its values as the grid draws them.
inline QString clippedCells(const db::DBGrid &grid)
{
    const QAbstractItemModel *m = grid.model();
    const QHeaderView *h = grid.horizontalHeader();
    QStringList out;
    for (int col = 0; col < m->columnCount(); ++col) {
        const QString title = m->headerData(col, Qt::Horizontal).toString();
        if (grid.columnWidth(col) < h->sectionSizeHint(col))
            out << title;
        for (int row = 0; row < m->rowCount(); ++row) {
            const QModelIndex i = m->index(row, col);
            if (grid.columnWidth(col) < grid.sizeHintForIndex(i).width())
                out << title + QStringLiteral(": ") + m->data(i).toString();
        }
    }
    return out.join(QStringLiteral(", "));
}

} // namespace testdb
