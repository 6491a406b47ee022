#include "app/arranque.h"

#include "app/acciones.h"
#include "app/tform1.h"
#include "app/tfrmacceso.h"
#include "app/tfrmespera.h"
#include "app/tfrmmain.h"
#include "app/tfrmpresentacion.h"
#include "data/datos.h"
#include "platform/db/errors.h"
#include "platform/sys/fonts.h"
#include "platform/sys/help.h"
#include "platform/sys/prompts.h"
#include "platform/sys/singleinstance.h"
#include "platform/sys/spanish.h"
#include "platform/sys/waitwindow.h"

#include <QApplication>

#include <memory>

namespace app {

int Inicia(QApplication &aplicacion, const OpcionesInicio &opciones)
{
    sys::installSpanish(aplicacion);
    for (const QString &falta : sys::useFontStandIns())
        qWarning("%s", qUtf8Printable(falta));

    // One copy per user; the lock goes with the process.
    sys::SingleInstance guardia(QStringLiteral("Tornak"), opciones.carpetaBloqueo);
    if (!guardia.acquire()) {
        const QString texto = sys::SingleInstance::alreadyRunningMessage();
        sys::prompts().inform(nullptr, texto, QStringLiteral("Tornak"), sys::Prompts::Kind::Information);
        return 0;
    }

    auto presentacion = std::make_unique<TfrmPresentacion>();
    presentacion->Muestra();
    const sys::ScopedHelpFile ayuda(QStringLiteral("Tornak.hlp"));

    // The data module is made after the main window (it takes the server from it) but goes after it:
    // the main window and the windows it keeps use the data module's datasets until they are gone.
    std::unique_ptr<TfrmDatos> datos;
    auto principal = std::make_unique<TfrmMain>();
    try {
        datos = std::make_unique<TfrmDatos>(principal->Servidor, nullptr, opciones.baseDatos);
    } catch (...) {
        // Without the main connection the program cannot go on.
        db::errors::handleCurrent();
        return 1;
    }
    new Acciones(*principal, *datos);
    const sys::ScopedWaitWindow espera(new TfrmEspera(principal.get()));
    auto form1 = std::make_unique<TForm1>();

    MuestraAcceso(datos.get(), true);
    if (!LoginAceptado)
        return 0;

    presentacion.reset();
    // Closing the main window ends the program, whatever windows are still open: the report previews
    // waiting in loops of their own end with it and are freed.
    QObject::connect(principal.get(), &TfrmMain::cerrada, &aplicacion, [] { QCoreApplication::exit(0); });
    principal->show();
    return aplicacion.exec();
}

} // namespace app
