/*
 * Binds the main window's backup, restore and three export entries to the backup routines. Each
 * handler builds a fresh environment when it runs, so the office id and the work month are read at
 * click time and not at binding time. The lambdas keep references to the main window and the data
 * module, which must outlive the handlers. Restore also gets a callback that refreshes the main
 * window's data, status bar and paint.
 */
#include "app/accionessalvas.h"

#include "app/tfrmmain.h"
#include "backup/exportar.h"
#include "backup/salvar.h"
#include "data/datos.h"

namespace app {

void conectaSalvas(TfrmMain &principal, TfrmDatos &datos)
{
    // The connections, the office and the work month, read when the action runs.
    auto entorno = [&principal, &datos] {
        backup::Entorno e;
        e.conec = datos.Conec;
        e.conecIO = datos.ConecIO;
        // Opens the office dataset if needed, so the field lookup below finds its current row.
        if (!datos.Ofic->isOpen())
            datos.Ofic->open();
        if (db::Field *f = datos.Ofic->findField(QStringLiteral("IdOficina")))
            e.idOficina = f->asString().trimmed();
        e.idMesAno = IdMesAnoActual;
        e.parent = &principal;
        return e;
    };
    principal.setManejador(principal.AccSalvar, [entorno] { backup::AccSalvar(entorno()); });
    principal.setManejador(principal.AccRestaurar, [&principal, entorno] {
        backup::AccRestaurar(entorno(), [&principal] {
            principal.RefrescaDatos();
            principal.ActualizaBarraEstado();
            principal.repaint();
        });
    });
    const auto exporta = [entorno](const QString &modo) { return [entorno, modo] { backup::AccExportar(entorno(), modo); }; };
    principal.setManejador(principal.AccExportarFoliar, exporta(QStringLiteral("Foliar")));
    principal.setManejador(principal.AccExportarConsolidado, exporta(QStringLiteral("Consolidado")));
    principal.setManejador(principal.AccExportarTodo, exporta(QStringLiteral("Todo")));
}

} // namespace app
