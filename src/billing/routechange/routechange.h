#pragma once
// Moving contracts between routes. Each connection keeps its marks in a temporary table of its own
// (pg_temp.contrato_marca), so clerks marking at once never see, clear or move each other's marks;
// every showing of the window starts with no contract of its clerk marked.

#include <QList>
#include <QString>

namespace db {
class Connection;
}

namespace billing {

// "Debe seleccionar una ruta de destino"
QString emptyTargetRouteText();
// "La ruta de destino no existe."
QString unknownTargetRouteText();

// The lists of the window: this connection's unmarked contracts of one route (parameter :idruta)
// and its marked contracts of every route, ordered by `field` and `direction` (" ASC" / " DESC").
// Rows are the columns of contrato (`columns`, as RouteChange::contractColumns gives them) and
// `selec`, true for a contract marked on this connection.
QString unmarkedContractsSql(const QString &field = QStringLiteral("contrato"),
                             const QString &direction = QStringLiteral(" ASC"),
                             const QString &columns = QStringLiteral("c.*"));
QString markedContractsSql(const QString &field = QStringLiteral("contrato"),
                           const QString &direction = QStringLiteral(" ASC"),
                           const QString &columns = QStringLiteral("c.*"));

// The sort direction after a click on the title of the column already sorted.
QString toggledDirection(const QString &direction);

class RouteChange
{
public:
    explicit RouteChange(db::Connection &conn) : conn_(conn) {}

    // Creates this connection's mark table when missing and empties it; reads the columns of contrato.
    void start();
    // Creates this connection's mark table when missing (a new session after a lost connection).
    void ensureMarks();
    void clearMarks();
    // Marks or unmarks the contracts, in one statement.
    void mark(const QList<int> &contracts, bool marked);
    // The select list of the lists: every column of contrato but an old work column `selec`.
    QString contractColumns() const { return columns_; }
    // Route ids in ascending order.
    QList<int> routes();
    // Why a move to `target` (the text typed or picked) is refused; empty when it may go on.
    QString moveRefusal(const QString &target);
    // Gives every contract marked on this connection the target route and clears those marks, in
    // one transaction holding the office lock (the target is checked again there). Returns the
    // contracts moved; a refused target raises db::Error with its text.
    int moveMarked(const QString &target);

private:
    db::Connection &conn_;
    QString columns_ = QStringLiteral("c.*");
};

} // namespace billing
