/*
 * The Prompts in force is a pointer to a file-local default instance; ScopedPrompts repoints it
 * for its lifetime, and prompts() dereferences it. The default methods show Qt's standard message,
 * file and print dialogs. Each dialog is parented to the given widget, or to the active window
 * when none is given, and is titled with the application name when the title is empty.
 */
#include "platform/sys/prompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace sys {

namespace {
Prompts defaultPrompts;
Prompts *current = &defaultPrompts;

// With no parent and no active window, the dialog has no owner.
QWidget *owner(QWidget *parent) { return parent ? parent : QApplication::activeWindow(); }
QString titleOr(const QString &title) { return title.isEmpty() ? QApplication::applicationName() : title; }
} // namespace

void Prompts::inform(QWidget *parent, const QString &text, const QString &title, Kind kind)
{
    switch (kind) {
    case Kind::Information:
        QMessageBox::information(owner(parent), titleOr(title), text);
        break;
    case Kind::Warning:
        QMessageBox::warning(owner(parent), titleOr(title), text);
        break;
    case Kind::Error:
        QMessageBox::critical(owner(parent), titleOr(title), text);
        break;
    }
}

bool Prompts::ask(QWidget *parent, const QString &text, const QString &title)
{
    // No is passed as the default button, and any answer but Yes returns false.
    return QMessageBox::question(owner(parent), titleOr(title), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString Prompts::chooseFile(QWidget *parent, FileRequest &request)
{
    const QString folder = request.folder.isEmpty() ? QDir::currentPath() : request.folder;
    QFileDialog dlg(owner(parent), request.caption, folder);
    dlg.setNameFilters(request.filters);
    // An index out of range selects no filter here and leaves the dialog's own choice.
    if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
        dlg.selectNameFilter(request.filters.at(request.filterIndex));
    dlg.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(request.defaultSuffix);
    // The overwrite question is the caller's unless asked for.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (!request.fileName.isEmpty())
        dlg.selectFile(request.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    // After an accepted dialog, filterIndex reports the chosen filter. indexOf gives -1 when that
    // filter is not in the list, and on a later call -1 selects nothing.
    request.filterIndex = request.filters.indexOf(dlg.selectedNameFilter());
    // Only the first selected file is returned, since both file modes allow a single file.
    return QFileInfo(dlg.selectedFiles().constFirst()).absoluteFilePath();
}

bool Prompts::printDialog(QWidget *parent, QPrinter &printer, int pageCount)
{
    QPrintDialog dlg(&printer, owner(parent));
    // With a pageCount of 0 or less, the dialog offers no page range and leaves the printer's
    // range as it is.
    if (pageCount > 0) {
        dlg.setMinMax(1, pageCount);
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return dlg.exec() == QDialog::Accepted;
}

void Prompts::help(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(owner(parent), titleOr(title), text);
}

Prompts &prompts() { return *current; }

ScopedPrompts::ScopedPrompts(Prompts &replacement) : ScopedValue(current, &replacement) {}

} // namespace sys
