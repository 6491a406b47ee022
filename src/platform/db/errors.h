#pragma once
// Errors of the data layer and the general error handler that shows them.

#include <QApplication>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace db {

// An error with a message for the user (database errors carry the server's text).
class Error : public std::exception
{
public:
    explicit Error(QString message) : msg_(std::move(message)), utf8_(msg_.toUtf8()) {}
    const QString &message() const { return msg_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString msg_;
    QByteArray utf8_;
};

// A typed text that does not fit the field's edit mask; shown as "El campo no está correctamente escrito.".
class MaskError : public Error
{
public:
    using Error::Error;
};

// Stops an operation silently (e.g. a before-delete event refusing): the handler shows nothing.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "abort"; }
};

// The general error handler: turns the exception in flight into a message for the user.
namespace errors {
// The text the user sees for an exception, or a null QString when it is an Abort.
QString messageFor(std::exception_ptr e);
// Shows the message of the current exception (call inside a catch block).
void handleCurrent();
} // namespace errors

// Runs fn; any exception goes to the general error handler instead of escaping. Returns false then.
template <typename Fn>
bool guard(Fn &&fn)
{
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (...) {
        errors::handleCurrent();
        return false;
    }
}

// connect() whose slot runs under guard(): use it for every action and slot that may throw.
// The slot takes all of the signal's arguments or none.
template <typename Sender, typename Signal, typename Fn>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, const QObject *context, Fn fn)
{
    return QObject::connect(sender, signal, context, [fn](auto &&...args) {
        guard([&] {
            if constexpr (std::is_invocable_v<const Fn &, decltype(args)...>)
                fn(args...);
            else
                fn();
        });
    });
}

// The application object: its notify() is the last stop for exceptions inside the event loop.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace db
