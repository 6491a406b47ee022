#pragma once
// Pending batch changes of several datasets on one connection (the master-detail editors): sent
// together or dropped together, each in one transaction of the first dataset's connection.

#include <QList>

#include <functional>

namespace db {
class Connection;
class Dataset;
}

namespace forms {

// What a caller runs around the save, each with the connection.
struct PasosLotes {
    std::function<void(db::Connection *)> antesDeGuardar;   // in the transaction, before the batches
    std::function<void(db::Connection *)> antesDeConfirmar; // in the transaction, before the commit
    std::function<void(db::Connection *)> despuesDeGuardar; // after the commit and the refresh
};

// Sends the batches of every dataset in list order in one transaction, then refreshes each. A
// failure rolls back, keeps every change pending and raises. An empty list (or a first dataset
// without a connection) does nothing.
void guardaLotes(const QList<db::Dataset *> &datasets, const PasosLotes &pasos = {});

// Drops the pending batch changes of every dataset, from the last to the first, in one transaction
// (rolled back and raised on failure).
void abandonaLotes(const QList<db::Dataset *> &datasets);

} // namespace forms
