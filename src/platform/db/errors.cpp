/*
 * Turns exceptions and SQLSTATE codes into messages for the user and shows them. sentenceFor and
 * databaseMessage build the text for a server error. messageFor rethrows a stored exception to
 * sort it by type. handleCurrent shows the result through sys::prompts as an error.
 * Application::notify sends any exception that escapes event delivery to handleCurrent.
 */
#include "platform/db/errors.h"

#include "platform/sys/prompts.h"

#include <QApplication>

#include <new>

namespace db {
namespace errors {

// Its class is "08", so isConnectionLost accepts it.
const char *const kConnectionLost = "08006";

bool isConnectionLost(const QString &sqlState)
{
    // Connection exceptions, and the server shutting down or not yet accepting connections.
    return sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01")
           || sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03");
}

QString sentenceFor(const QString &sqlState)
{
    static const struct {
        const char *state;   // a full SQLSTATE, or a class of two characters
        const char *sentence;
    } sentences[] = {
        {"P0001", nullptr},
        {"23505", "Ya existe un registro con esos mismos datos; no se guardó."},
        {"23503", "El registro está relacionado con otros datos: falta aquel al que se refiere, o hay otros que "
                  "dependen de él."},
        {"23514", "Un dato no cumple las reglas de la base de datos; no se guardó."},
        {"23502", "Falta un dato obligatorio; no se guardó."},
        {"22021", "El texto tiene caracteres que no son válidos (la codificación no es la correcta)."},
        {"22", "Un dato no tiene la forma o el valor que se esperaba."},
        {"23", "Los datos no cumplen las reglas de la base de datos; no se guardaron."},
        {"40", "La operación chocó con la de otro usuario y se deshizo; inténtelo de nuevo."},
        {"28", "El usuario o la contraseña de la base de datos no son válidos."},
        {"42501", "No tiene permiso para esta operación en la base de datos."},
        {"53", "El servidor de la base de datos no tiene recursos suficientes."},
        {"57014", "La operación se canceló."},
    };
    // A lost connection is checked before the table.
    if (isConnectionLost(sqlState))
        return QStringLiteral("Se perdió la conexión con el servidor de la base de datos.");
    // Exact codes are tried before two-character classes, so "23505" gets its own sentence rather
    // than the one for class "23".
    for (const auto &s : sentences)
        if (sqlState == QLatin1String(s.state))
            return s.sentence ? QString::fromUtf8(s.sentence) : QString();
    // Only the two-character entries act as classes. An empty or unknown code falls through to the
    // general sentence.
    for (const auto &s : sentences)
        if (qstrlen(s.state) == 2 && sqlState.startsWith(QLatin1String(s.state)))
            return QString::fromUtf8(s.sentence);
    return QStringLiteral("La base de datos no aceptó la operación.");
}

QString databaseMessage(const QString &sqlState, const QString &message, const QString &detail)
{
    QStringList parts;
    // Empty parts are skipped, so a P0001 error shows only the server's message and detail.
    for (const QString &part : {sentenceFor(sqlState), message.trimmed(), detail.trimmed()})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QLatin1Char('\n'));
}

// The catch order matters. MaskError must come before Error, which it derives from. Abort gives a
// null QString, which is what handleCurrent tests for to stay silent.
QString messageFor(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const Abort &) {
        return QString();
    } catch (const MaskError &) {
        return QStringLiteral("El campo no está correctamente escrito.");
    } catch (const Error &err) {
        return err.message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("No hay memoria suficiente para esta operación.");
    } catch (const std::exception &err) {
        return QString::fromUtf8(err.what());
    } catch (...) {
        return QStringLiteral("Error desconocido.");
    }
}

void handleCurrent()
{
    const QString msg = messageFor(std::current_exception());
    // isNull, not isEmpty: only the null returned for Abort suppresses the prompt.
    if (!msg.isNull())
        sys::prompts().inform(nullptr, msg, QApplication::applicationDisplayName(), sys::Prompts::Kind::Error);
}

} // namespace errors

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        errors::handleCurrent();
        // The exception is swallowed here and the event reported as unhandled, so the event loop
        // keeps running.
        return false;
    }
}

} // namespace db
