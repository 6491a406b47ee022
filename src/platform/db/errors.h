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

// An error with a message for the user. Database errors carry the program's sentence for their
// SQLSTATE, then the server's text, and the SQLSTATE itself ("08006" when the connection was lost).
class Error : public std::exception
{
public:
    explicit Error(QString message, QString sqlState = QString())
        : msg_(std::move(message)), state_(std::move(sqlState)), utf8_(msg_.toUtf8())
    {
    }
    const QString &message() const { return msg_; }
    const QString &sqlState() const { return state_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString msg_;
    QString state_;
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
// The program's own sentence for a server error by its SQLSTATE (a null QString for the
// program's own raised messages, P0001, whose text is already the user's).
QString sentenceFor(const QString &sqlState);
// What the user reads of a server error: the sentence, then the server's message and detail.
QString databaseMessage(const QString &sqlState, const QString &message, const QString &detail = QString());
// The SQLSTATE given to a lost connection, and whether a SQLSTATE means one.
extern const char *const kConnectionLost;
bool isConnectionLost(const QString &sqlState);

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
