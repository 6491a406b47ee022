/*
 * Sends or drops the pending batch changes of a list of datasets in one transaction on the first
 * dataset's connection, and calls the caller's optional hooks at fixed points of the save.
 */
#include "forms/lotes.h"

#include "platform/db/dataset.h"
#include "platform/db/transaction.h"

namespace forms {

namespace {

db::Connection *conexion(const QList<db::Dataset *> &datasets)
{
    return datasets.isEmpty() ? nullptr : datasets.first()->connection();
}

void paso(const std::function<void(db::Connection *)> &f, db::Connection *c)
{
    // A hook left empty is skipped.
    if (f)
        f(c);
}

} // namespace

void guardaLotes(const QList<db::Dataset *> &datasets, const PasosLotes &pasos)
{
    db::Connection *con = conexion(datasets);
    if (!con)
        return;
    {
        // The braces end the transaction before the refresh, so the refresh and despuesDeGuardar
        // run after the commit, outside it.
        db::Transaction tx(*con);
        paso(pasos.antesDeGuardar, con);
        for (db::Dataset *ds : datasets)
            ds->updateBatch();
        paso(pasos.antesDeConfirmar, con);
        tx.commit();
    }
    for (db::Dataset *ds : datasets)
        ds->refresh();
    paso(pasos.despuesDeGuardar, con);
}

void abandonaLotes(const QList<db::Dataset *> &datasets)
{
    db::Connection *con = conexion(datasets);
    if (!con)
        return;
    db::Transaction tx(*con);
    for (int i = int(datasets.size()) - 1; i >= 0; --i)
        datasets[i]->cancelBatch();
    tx.commit();
}

} // namespace forms
