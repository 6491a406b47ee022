#pragma once
// Moving contracts between routes. Marks live in the work column contrato.selec (created once when
// missing, never dropped); every showing of the window starts with no contract marked.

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

// The lists of the window: unmarked contracts of one route (parameter :idruta) and the marked
// contracts of every route, ordered by `field` and `direction` (" ASC" / " DESC").
QString unmarkedContractsSql(const QString &field = QStringLiteral("contrato"),
                             const QString &direction = QStringLiteral(" ASC"));
QString markedContractsSql(const QString &field = QStringLiteral("contrato"),
                           const QString &direction = QStringLiteral(" ASC"));

// The sort direction after a click on the title of the column already sorted.
QString toggledDirection(const QString &direction);

class RouteChange
{
public:
    explicit RouteChange(db::Connection &conn) : conn_(conn) {}

    // Adds contrato.selec when missing (no table change otherwise) and clears every mark.
    void start();
    void clearMarks();
    // Marks or unmarks the contracts, in one statement.
    void mark(const QList<int> &contracts, bool marked);
    // Route ids in ascending order.
    QList<int> routes();
    // Why a move to `target` (the text typed or picked) is refused; empty when it may go on.
    QString moveRefusal(const QString &target);
    // Gives every marked contract the target route and clears the marks, in one transaction
    // holding the office lock (the target is checked again there). Returns the contracts moved;
    // a refused target raises db::Error with its text.
    int moveMarked(const QString &target);

private:
    db::Connection &conn_;
};

} // namespace billing
