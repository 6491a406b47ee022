#include "reports/catalog.h"

#include "reports/reportbase.h"

#include <functional>
#include <map>

namespace reports {

namespace {
using Factory = std::function<std::unique_ptr<TfrmQR>(db::Connection *)>;

template <typename T>
Factory make()
{
    return [](db::Connection *c) { return std::make_unique<T>(c); };
}

// One line per report class.
const std::map<QString, Factory> &factories()
{
    static const std::map<QString, Factory> table = {
    };
    return table;
}
} // namespace

std::unique_ptr<TfrmQR> createReport(const QString &className, db::Connection *conec)
{
    const auto it = factories().find(className);
    return it == factories().end() ? nullptr : it->second(conec);
}

QStringList reportClasses()
{
    QStringList names;
    for (const auto &entry : factories())
        names << entry.first;
    return names;
}

} // namespace reports
