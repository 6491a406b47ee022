#pragma once
// Message boxes and file choosers of the record forms, through the prompt seam (sys::prompts()).

#include <QString>

class QWidget;

namespace forms {

// Asks Yes/No (title "Confirmación" unless given); true on Yes.
bool ask(const QString &text, const QString &title = QString(), QWidget *parent = nullptr);
void inform(const QString &text, QWidget *parent = nullptr);
// A process that ended well ("Proceso terminado."): the same message with the information icon.
void informDone(const QString &text, QWidget *parent = nullptr);
// Chooses a file with the default extension `ext`: its absolute path, empty when cancelled. The
// working folder does not change.
QString chooseFile(bool save, const QString &caption, const QString &filter, const QString &ext,
                   QWidget *parent = nullptr);

} // namespace forms
