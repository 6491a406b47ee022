#include "reports/catalog.h"

#include "reports/catalog/recibos.h"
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
        {QStringLiteral("TfrmRpt2Tm"), make<TfrmRpt2Tm>()},
        {QStringLiteral("TfrmRpt2Mm"), make<TfrmRpt2Mm>()},
        {QStringLiteral("TfrmRpt3"), make<TfrmRpt3>()},
        {QStringLiteral("TfrmRpt3T"), make<TfrmRpt3T>()},
        {QStringLiteral("TfrmRpt3M"), make<TfrmRpt3M>()},
        {QStringLiteral("TfrmRptVentas1"), make<TfrmRptVentas1>()},
        {QStringLiteral("TfrmRptVentas1T"), make<TfrmRptVentas1T>()},
        {QStringLiteral("TfrmRptVentas1M"), make<TfrmRptVentas1M>()},
        {QStringLiteral("TfrmRptVentas1Al"), make<TfrmRptVentas1Al>()},
        {QStringLiteral("TfrmRpt7"), make<TfrmRpt7>()},
        {QStringLiteral("TfrmRptVentas2"), make<TfrmRptVentas2>()},
        {QStringLiteral("TfrmRpt8"), make<TfrmRpt8>()},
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
