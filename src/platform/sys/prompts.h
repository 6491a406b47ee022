#pragma once
// The one seam for everything that asks or tells the user something modally: message boxes,
// questions, file choosers, print dialogs and help. Windows and processes call prompts(); tests put
// their own Prompts in place with a ScopedPrompts guard, which restores the previous one.

#include "platform/sys/scopedvalue.h"

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace sys {

// An open or save file dialog. filterIndex selects a filter going in and tells the chosen one coming out.
struct FileRequest {
    bool save = false;
    QString caption;
    QString folder;          // start folder; empty: the working folder
    QString fileName;        // proposed name
    QStringList filters;     // "Ficheros de salvas (*.slv)", ...
    QString defaultSuffix;   // added when the chosen name has none
    bool confirmOverwrite = false; // save: the dialog itself asks before replacing a file
    int filterIndex = 0;
};

class Prompts
{
public:
    enum class Kind { Information, Warning, Error };
    virtual ~Prompts() = default;

    // A message the user closes; an empty title means the program's name.
    virtual void inform(QWidget *parent, const QString &text, const QString &title = QString(),
                        Kind kind = Kind::Warning);
    // A Yes/No question (No by default); true only on Yes.
    virtual bool ask(QWidget *parent, const QString &text, const QString &title = QString());
    // The chosen file's absolute path, empty when cancelled. The working folder never changes.
    virtual QString chooseFile(QWidget *parent, FileRequest &request);
    // The system's print dialog on `printer` (range and copies are set on it); true to print.
    // With pageCount > 0 the range offered is 1..pageCount.
    virtual bool printDialog(QWidget *parent, QPrinter &printer, int pageCount = 0);
    // A help text.
    virtual void help(QWidget *parent, const QString &title, const QString &text);
};

// The prompts in force (the real dialogs unless a guard replaced them).
Prompts &prompts();

class ScopedPrompts : ScopedValue<Prompts *>
{
public:
    explicit ScopedPrompts(Prompts &replacement);
};

} // namespace sys
