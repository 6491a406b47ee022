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
    QStringList questions;       // every ask() text, in order
    QQueue<bool> answers;        // ask() answers; when empty, defaultAnswer
    bool defaultAnswer = true;
    QQueue<QString> files;       // chooseFile() answers; when empty, "" (cancelled)
    QList<sys::FileRequest> fileRequests;
    std::function<bool(QPrinter &)> print; // printDialog(); unset: false
    QStringList helps;

    void inform(QWidget *, const QString &text, const QString &, Kind) override { messages << text; }
    bool ask(QWidget *, const QString &text, const QString &) override
    {
        questions << text;
        return answers.isEmpty() ? defaultAnswer : answers.dequeue();
    }
    QString chooseFile(QWidget *, sys::FileRequest &request) override
    {
        fileRequests << request;
        return files.isEmpty() ? QString() : files.dequeue();
    }
    bool printDialog(QWidget *, QPrinter &printer) override { return print ? print(printer) : false; }
    void help(QWidget *, const QString &title, const QString &text) override { helps << title + QLatin1Char('|') + text; }
};

} // namespace testdb
