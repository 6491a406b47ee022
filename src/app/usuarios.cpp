/*
 * Holds the database side of the user editor and of the menu rights. CompruebaCambioClave runs the
 * password rules in a fixed order and tells its caller whether a history row is due. GuardaClave
 * then writes that row and the coded password in one transaction. ClaveCaducada looks up the days
 * a user type allows and passes them to the date-only overload. OpcionesNegadas turns the denied
 * rows of a type into positions.
 */
#include "app/usuarios.h"

#include "app/passwords.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/transaction.h"

namespace app {

QString CompruebaCambioClave(db::Connection &conec, const CambioClave &c, bool *conHistoria)
{
    *conHistoria = false;
    if (c.enEdicion && CodificaClave(c.anterior) != c.claveGuardada)
        return QStringLiteral("La clave anterior no es correcta");
    if (c.nueva != c.confirmacion)
        return QStringLiteral("La clave nueva y la de confirmación no coinciden.");
    if (!ClaveValida(c.usuario, c.nueva))
        return QStringLiteral("La contraseña no cumple con los parámetros establecidos.");
    // Reuse is looked up by the coded text alone, across the history of every user, and a null
    // result means no row. An unchanged password that is not forced is accepted with no history:
    // anterior = nueva = "abc" returns an empty text and false.
    if (c.nueva != c.anterior) {
        const QString usada = conec.value(QStringLiteral("select Clave from Usuario_Claves where Clave = :clave"),
                                          {{QStringLiteral("clave"), CodificaClave(c.nueva)}});
        if (!usada.isNull())
            return QStringLiteral("Ya fue utilizada esa clave. Debe escribir una diferente.");
        *conHistoria = true;
    } else if (c.cambioForzado) {
        return QStringLiteral("La clave debe ser cambiada ya que ha caducado.");
    }
    return QString();
}

void GuardaClave(db::Connection &conec, db::Dataset &usuario, const QString &nombre, const QString &nueva,
                 bool conHistoria, const QDate &hoy)
{
    db::Transaction tx(conec);
    if (conHistoria) {
        conec.exec(QStringLiteral("insert into usuario_claves (usuario, clave, fecha) values (:u, :c, :f)"),
                   {{QStringLiteral("u"), nombre},
                    {QStringLiteral("c"), CodificaClave(nueva)},
                    {QStringLiteral("f"), hoy}});
        usuario.setValue(QStringLiteral("FechaCambio"), hoy);
    }
    usuario.setValue(QStringLiteral("Clave"), CodificaClave(nueva));
    usuario.post();
    tx.commit();
}

bool ClaveCaducada(db::Connection &conec, const QVariant &idTipo, const QVariant &fechaCambio, const QDate &hoy)
{
    const QString dias = conec.value(QStringLiteral("select DiasCaducaClave from TipoUsuario where idTipo = :idTipo"),
                                     {{QStringLiteral("idTipo"), idTipo}});
    // A missing TipoUsuario row or a null DiasCaducaClave gives a null text, which is passed on as
    // an invalid QVariant.
    return ClaveCaducada(fechaCambio, dias.isNull() ? QVariant() : QVariant(dias.toInt()), hoy);
}

QList<OpcionNegada> OpcionesNegadas(db::Connection &conec, const QString &idTipo)
{
    const db::Result r = conec.query(QStringLiteral("select nivel1, nivel2, boton from tipo_usuario_opciones "
                                                    "where idtipo = :idtipo and si = '0' order by nivel1, nivel2"),
                                     {{QStringLiteral("idtipo"), idTipo}});
    QList<OpcionNegada> out;
    for (int i = 0; i < r.rows(); ++i)
        out.append({int(r.integer(i, 0)), int(r.integer(i, 1)), int(r.integer(i, 2))});
    return out;
}

} // namespace app
