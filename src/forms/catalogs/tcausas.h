#pragma once
// The causes of meter breakage, added, changed and deleted in a grid; re-read at each activation.

#include <QDialog>

namespace db {
class Connection;
class DataSource;
class Dataset;
class DBGrid;
class DBNavigator;
}

namespace forms {

class TCausas : public QDialog
{
    Q_OBJECT
public:
    // `conn`: the main connection (the data module's when none).
    explicit TCausas(QWidget *parent = nullptr, db::Connection *conn = nullptr);

    db::Dataset *QCausas = nullptr;   // catalogos::sentenciaCausas()
    db::DataSource *DSCausas = nullptr;
    db::DBGrid *DBGridCausas = nullptr;
    db::DBNavigator *DBNavigator1 = nullptr;

    // Re-reads the list, unless a row is being edited (its typed values would be lost).
    void FormActivate();

protected:
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;
};

} // namespace forms
