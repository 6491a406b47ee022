#pragma once
// What the month's processes need from the screen: questions, messages, the list report, the wait
// and progress windows, the data refresh and the audit row. Questions and messages go through the
// prompt seam (sys::prompts()); the main window implements the rest, MessageUi is a ready one.

#include "platform/sys/prompts.h"

#include <QString>

namespace db {
class Connection;
class Dataset;
}

namespace billing {

class ProcessUi
{
public:
    virtual ~ProcessUi() = default;

    // A Yes/No question (title "Confirmación"); true only on Yes. Through the prompt seam
    // (sys::prompts()); a screen of its own (a test's, a clerk's thread) may answer instead.
    virtual bool confirm(const QString &question);
    // A message the user closes; through the prompt seam likewise. A process that ended well says so
    // with the information icon.
    virtual void inform(const QString &message, sys::Prompts::Kind kind = sys::Prompts::Kind::Warning);
    // The run-time list report of an open dataset, columns `spacing` apart, left aligned.
    virtual void showList(db::Dataset &rows, const QString &title, int spacing) = 0;
    // RefrescaDatos: reopen the months, office and services the windows show.
    virtual void refreshData() {}
    // Writes the audit row of an action ("Prefoliar", "Foliar").
    virtual void audit(const QString &action, const QString &details) = 0;

    // The wait window (default: the one registered with sys).
    virtual void showWait();
    virtual void hideWait();
    // The progress window: shown with a caption and a maximum, moved to a position, freed.
    virtual void progressStart(const QString &caption, int maximum);
    virtual void progressSet(int position);
    virtual void progressEnd();

    // Shows the wait window for its lifetime: hidden again however the scope is left.
    class Wait
    {
    public:
        explicit Wait(ProcessUi &ui) : ui_(ui) { ui_.showWait(); }
        ~Wait() { ui_.hideWait(); }
        Wait(const Wait &) = delete;
        Wait &operator=(const Wait &) = delete;

    private:
        ProcessUi &ui_;
    };
};

// Lists through the run-time list report, the audit row through usuario_bitacora on the given
// connection.
class MessageUi : public ProcessUi
{
public:
    explicit MessageUi(db::Connection &conn) : conn_(conn) {}
    void showList(db::Dataset &rows, const QString &title, int spacing) override;
    void audit(const QString &action, const QString &details) override;

private:
    db::Connection &conn_;
};

} // namespace billing
