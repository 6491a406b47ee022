#pragma once
// Prompts that answer from queues and record what was said; put in place with sys::ScopedPrompts.

#include "platform/sys/prompts.h"

#include <QPrinter>
#include <QQueue>
#include <QStringList>

#include <functional>

namespace testdb {

struct FakePrompts : sys::Prompts {
    QStringList messages;        // every inform() text, in order
    QList<Kind> kinds;           // the kind of each message
    QStringList questions;       // every ask() text, in order
    QStringList log;             // messages and questions in order: questions as "? text", the general
                                 // error handler's messages (Kind::Error) as "error: text"
    QQueue<bool> answers;        // ask() answers; when empty, defaultAnswer
    bool defaultAnswer = true;
    QQueue<QString> files;       // chooseFile() answers; when empty, "" (cancelled)
    std::function<QString(sys::FileRequest &)> choose; // when set, answers chooseFile() instead
    QList<sys::FileRequest> fileRequests;
    std::function<bool(QPrinter &)> print; // printDialog(); unset: false
    QList<int> printPageCounts;  // the page count of each printDialog()
    QStringList helps;

    void inform(QWidget *, const QString &text, const QString &, Kind kind) override
    {
        messages << text;
        kinds << kind;
        log << (kind == Kind::Error ? QStringLiteral("error: ") + text : text);
    }
    bool ask(QWidget *, const QString &text, const QString &) override
    {
        questions << text;
        log << QStringLiteral("? ") + text;
        return answers.isEmpty() ? defaultAnswer : answers.dequeue();
    }
    QString chooseFile(QWidget *, sys::FileRequest &request) override
    {
        fileRequests << request;
        if (choose)
            return choose(request);
        return files.isEmpty() ? QString() : files.dequeue();
    }
    bool printDialog(QWidget *, QPrinter &printer, int pageCount) override
    {
        printPageCounts << pageCount;
        return print ? print(printer) : false;
    }
    void help(QWidget *, const QString &title, const QString &text) override { helps << title + QLatin1Char('|') + text; }

    // Forgets what was said and asked; the queued answers stay.
    void clear()
    {
        messages.clear();
        kinds.clear();
        questions.clear();
        log.clear();
        fileRequests.clear();
        printPageCounts.clear();
        helps.clear();
    }
};

// FakePrompts in force while it lives, keeping the general error handler's messages (Kind::Error)
// apart from the others.
struct Recorder : FakePrompts {
    QStringList &asked = questions;
    bool &answer = defaultAnswer;
    QStringList informed, errors;
    sys::ScopedPrompts guard{*this};

    void inform(QWidget *parent, const QString &text, const QString &title, Kind kind) override
    {
        FakePrompts::inform(parent, text, title, kind);
        (kind == Kind::Error ? errors : informed) << text;
    }
    void clear()
    {
        FakePrompts::clear();
        informed.clear();
        errors.clear();
    }
};

} // namespace testdb
