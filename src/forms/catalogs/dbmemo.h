#pragma once
// A multi-line text control bound to a field: follows the current row and writes the typed text
// when it loses the focus or the record is posted.

#include "platform/db/datasource.h"

#include <QPlainTextEdit>
#include <QPointer>

namespace catalogos {

class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    void bind(db::DataSource *src, const QString &fieldName);
    db::Field *field() const;
    void commit();   // writes pending typed text into the field

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void load();
    QPointer<db::DataSource> src_;
    QString fieldName_;
    bool dirty_ = false, loading_ = false;
};

} // namespace catalogos
