/*
 * Holds the reset of the month's data and the text of the schema scripts. InicializaBD builds one
 * delete statement per table from TablasInicializaBD, in that list's order, and runs them with the
 * office flag update inside one transaction. TextoScript returns a fixed list of statements.
 * TextoScript2 and TextoScript3 are both built by textoAuditoria from the trigger table
 * kDisparadores; the second has the user table's triggers commented out. EjecutaScript sends a
 * whole script in a single exec call.
 */
#include "app/esquema.h"

#include "data/datos.h"
#include "forms/messages.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"

namespace app {

QStringList TablasInicializaBD()
{
    return {QStringLiteral("Recibo_Pago_D"),     QStringLiteral("Recibo_Pago"),
            QStringLiteral("Recibo_Entrega_D"),  QStringLiteral("Recibo_Entrega"),
            QStringLiteral("Recibo_Cancelacion_D"), QStringLiteral("Recibo_Cancelacion"),
            QStringLiteral("Recibo"),            QStringLiteral("PreFoliar"),
            QStringLiteral("PagoAdel_Contrato"), QStringLiteral("PagoAdel"),
            QStringLiteral("PagoAdel_Descuentos"), QStringLiteral("PagoAdel_Credito"),
            QStringLiteral("Metro_Roto"),        QStringLiteral("Metro_Consumo"),
            QStringLiteral("Metro"),             QStringLiteral("Ruta_Mes"),
            QStringLiteral("Contrato"),          QStringLiteral("Ruta"),
            QStringLiteral("MesAno"),            QStringLiteral("Directivo"),
            QStringLiteral("LectorCobrador"),    QStringLiteral("TipoMetro")};
}

void InicializaBD(TfrmDatos &datos)
{
    // The audit row comes first and stays even when the reset then fails.
    datos.Bitacora(QStringLiteral("Inicializa BD"), QStringLiteral("Inicializó la Base de Datos"));
    db::Connection *conec = datos.Conec;
    conec->close();

    // Builds one text such as "delete from Recibo_Pago_D;\ndelete from Recibo_Pago;\n..." so that
    // every delete goes to the server in a single exec call.
    QString borrado;
    for (const QString &t : TablasInicializaBD())
        borrado += QStringLiteral("delete from ") + t + QStringLiteral(";\n");

    try {
        {
            // The inner block ends the transaction's scope before the refresh, so the shared
            // datasets are re-read only after the commit.
            db::Transaction tx(*conec);
            conec->exec(borrado);
            conec->exec(QStringLiteral("update Oficina set PreFoliada = false, Foliada = false "));
            tx.commit();
        }
        datos.RefrescaDatos();
    } catch (...) {
        forms::inform(QStringLiteral("Ocurrió error al eliminar datos de la base de datos."));
        throw;
    }
    forms::informDone(QStringLiteral("Proceso Terminado."));
}

QString TextoScript()
{
    return QStringLiteral("UPDATE metro_tarifas SET desde = 7.5 WHERE id = 5;\n"
                          "ALTER TABLE contrato ADD COLUMN servacu1 character varying(1);\n"
                          "ALTER TABLE contrato ADD COLUMN servalc1 character varying(1);\n"
                          "ALTER TABLE ruta ADD COLUMN paralizadoalc boolean;\n"
                          "ALTER TABLE ruta ALTER COLUMN paralizadoalc SET DEFAULT false;\n"
                          "update contrato set servacu1=servacu;\n"
                          "update contrato set servalc1=servalc;");
}

namespace {

// One table's audit triggers: the table, the name part placed in each trigger name, and the
// functions run on delete, insert and update. Some tables use the same function for all three.
struct Disparadores {
    const char *tabla;
    const char *nombre;   // name used in the trigger names
    const char *del;
    const char *ins;
    const char *mod;
};

const Disparadores kDisparadores[] = {
    {"contrato", "contrato", "bit_contrato_del", "bit_contrato_ins", "bit_contrato_mod"},
    {"metro", "metro", "bit_metro_del", "bit_metro_ins", "bit_metro_mod"},
    {"metro_consumo", "metro_consumo", "bit_metro_consumo_del", "bit_metro_consumo_ins", "bit_metro_consumo_mod"},
    {"metro_roto", "metro_roto", "bit_metro_roto", "bit_metro_roto", "bit_metro_roto"},
    {"pagoadel", "pagoadel", "bit_pagoadel_del", "bit_pagoadel_ins", "bit_pagoadel_mod"},
    {"pagoadel_contrato", "pagoadel_contrato", "bit_pagoadel_contrato_del", "bit_pagoadel_contrato_ins",
     "bit_pagoadel_contrato_mod"},
    {"recibo", "recibo", "bit_recibo", "bit_recibo", "bit_recibo"},
    {"recibo_cancelacion", "recibo_cancelacion", "bit_recibo_cancelacion", "bit_recibo_cancelacion",
     "bit_recibo_cancelacion"},
    {"recibo_entrega", "recibo_entrega", "bit_recibo_entrega", "bit_recibo_entrega", "bit_recibo_entrega"},
    {"ruta", "ruta", "bit_ruta_del", "bit_ruta_ins", "bit_ruta_mod"},
    {"tipometro", "tipometro", "bit_tipometro", "bit_tipometro", "bit_tipometro"},
    {"usuario", "user", "bit_user_del", "bit_user_ins", "bit_user_mod"},
};

// Joins the statements with blank lines. For the contrato row, the delete line reads "CREATE
// TRIGGER del_contrato AFTER DELETE ON contrato FOR EACH ROW EXECUTE PROCEDURE
// bit_contrato_del();". The usuario row uses nombre "user", which gives del_user, ins_user and
// mod_user.
QString textoAuditoria(bool conUsuario)
{
    QStringList lineas;
    lineas << QStringLiteral("ALTER TABLE metro ADD COLUMN causa character varying(30);");
    for (const Disparadores &d : kDisparadores) {
        // With conUsuario false, the three usuario lines get a "--" prefix, so they stay in the
        // text as SQL comments and are not run.
        const QString prefijo = (!conUsuario && QLatin1String(d.tabla) == QLatin1String("usuario"))
                                    ? QStringLiteral("--")
                                    : QString();
        auto linea = [&](const char *tipo, const char *momento, const char *funcion) {
            lineas << prefijo + QStringLiteral("CREATE TRIGGER %1_%2 %3 ON %4 FOR EACH ROW EXECUTE PROCEDURE %5();")
                                    .arg(QLatin1String(tipo), QLatin1String(d.nombre), QLatin1String(momento),
                                         QLatin1String(d.tabla), QLatin1String(funcion));
        };
        linea("del", "AFTER DELETE", d.del);
        linea("ins", "BEFORE INSERT", d.ins);
        linea("mod", "BEFORE UPDATE", d.mod);
    }
    lineas << QStringLiteral("REVOKE ALL ON SCHEMA public FROM PUBLIC;")
           << QStringLiteral("REVOKE ALL ON SCHEMA public FROM postgres;")
           << QStringLiteral("GRANT ALL ON SCHEMA public TO postgres;")
           << QStringLiteral("GRANT ALL ON SCHEMA public TO PUBLIC;");
    return lineas.join(QStringLiteral("\n\n"));
}

} // namespace

void EjecutaScript(db::Connection &conec, const QString &texto) { conec.exec(texto); }

QString TextoScript2() { return textoAuditoria(true); }
QString TextoScript3() { return textoAuditoria(false); }

} // namespace app
