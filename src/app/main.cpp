/*
 * Names the application and returns the exit code of the start-up routine.
 */
#include "app/arranque.h"
#include "platform/db/errors.h"

int main(int argc, char *argv[])
{
    db::Application aplicacion(argc, argv);
    aplicacion.setApplicationName(QStringLiteral("Tornak"));
    return app::Inicia(aplicacion);
}
