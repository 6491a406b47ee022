#pragma once
// The fixed reports by class name, for the selection dialogs that create a report for one use.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {
class Connection;
}

namespace reports {

class TfrmQR;

// A new report of that class ("TfrmRpt3", "TfrmRpt2Tm", ...) on the connection; nullptr when the
// program has no report of that name.
std::unique_ptr<TfrmQR> createReport(const QString &className, db::Connection *conec);
// Adds a report of another room (the reading history of billing) under its class name.
void registerReport(const QString &className, std::function<std::unique_ptr<TfrmQR>(db::Connection *)> factory);
// Class names createReport knows.
QStringList reportClasses();

} // namespace reports
