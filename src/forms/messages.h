#pragma once
// Message boxes and file choosers of the record forms, replaceable as a whole (tests answer them).

#include <QString>

#include <functional>

class QWidget;

namespace forms {

struct Messages {
    // A Yes/No question: true on Yes.
    static std::function<bool(const QString &text, const QString &title)> askHook;
    // An information or warning text.
    static std::function<void(const QString &text)> informHook;
    // An open (save = false) or save file dialog in the working folder; empty when cancelled.
    static std::function<QString(bool save, const QString &caption, const QString &filter)> fileHook;
};

// Asks Yes/No (title "Confirmación" unless given); true on Yes.
bool ask(const QString &text, const QString &title = QString(), QWidget *parent = nullptr);
void inform(const QString &text, QWidget *parent = nullptr);
// Chooses a file with the default extension `ext`: its absolute path, empty when cancelled. The
// working folder does not change.
QString chooseFile(bool save, const QString &caption, const QString &filter, const QString &ext,
                   QWidget *parent = nullptr);

} // namespace forms
