#include "reports/catalog.h"

#include "reports/catalog/cobros.h"
#include "reports/catalog/metros.h"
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
std::map<QString, Factory> &factories()
{
    static std::map<QString, Factory> table = {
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
        {QStringLiteral("TfrmRPT9"), make<TfrmRPT9>()},
        {QStringLiteral("TfrmRPT9R"), make<TfrmRPT9R>()},
        {QStringLiteral("TfrmRpt112"), make<TfrmRpt112>()},
        {QStringLiteral("TfrmRpt12"), make<TfrmRpt12>()},
        {QStringLiteral("TfrmRpt16"), make<TfrmRpt16>()},
        {QStringLiteral("TfrmRpt16X"), make<TfrmRpt16X>()},
        {QStringLiteral("TfrmRpt172"), make<TfrmRpt172>()},
        {QStringLiteral("TfrmRpt20"), make<TfrmRpt20>()},
        {QStringLiteral("TfrmRpt18"), make<TfrmRpt18>()},
        {QStringLiteral("TfrmRpt19"), make<TfrmRpt19>()},
        {QStringLiteral("TfrmRpt21"), make<TfrmRpt21>()},
        {QStringLiteral("TfrmRptConsRuta"), make<TfrmRptConsRuta>()},
        {QStringLiteral("TfrmRptConsOfic"), make<TfrmRptConsOfic>()},
    };
    return table;
}
} // namespace

std::unique_ptr<TfrmQR> createReport(const QString &className, db::Connection *conec)
{
    const auto it = factories().find(className);
    return it == factories().end() ? nullptr : it->second(conec);
}

void registerReport(const QString &className, Factory factory)
{
    factories()[className] = std::move(factory);
}

QStringList reportClasses()
{
    QStringList names;
    for (const auto &entry : factories())
        names << entry.first;
    return names;
}

} // namespace reports
