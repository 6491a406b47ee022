#pragma once
// The headers of the collection documents while they are in process: which table and key each kind
// has, its refusal once it has left process, and the lock every write to a document takes first.

#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <QString>

namespace data {

// A write refused because its document has left process (closed or deleted meanwhile, by another
// clerk); the message is the clerk's reason.
class NoEnProceso : public db::Error
{
public:
    using db::Error::Error;
};

struct Cabecera {
    QString tabla;         // header table
    QString idCampo;       // its key
    QString noEnProceso;   // the refusal once the document has left process
};
const Cabecera &cabeceraEntrega();
const Cabecera &cabeceraPago();
const Cabecera &cabeceraCancelacion();
const Cabecera &cabeceraPagoAdel();

// Inside the caller's transaction: locks header `id` until the transaction ends and raises
// NoEnProceso unless it is still in process. Gives its Cantidad, Importe and EnProceso.
db::Result bloqueaEnProceso(db::Connection &conn, const Cabecera &c, int id);

} // namespace data
