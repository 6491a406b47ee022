#include "platform/db/errors.h"

#include "platform/sys/prompts.h"

#include <QApplication>

namespace db {
namespace errors {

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
    } catch (const std::exception &err) {
        return QString::fromUtf8(err.what());
    } catch (...) {
        return QStringLiteral("Error desconocido.");
    }
}

void handleCurrent()
{
    const QString msg = messageFor(std::current_exception());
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
        return false;
    }
}

} // namespace db
