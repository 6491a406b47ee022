/*
 * Thin wrappers over the prompt seam for the record forms: Yes/No questions, notices and file
 * choosers. The chooser's result is turned into an absolute path that carries the default
 * extension.
 */
#include "forms/messages.h"

#include "platform/sys/prompts.h"

#include <QApplication>
#include <QFileInfo>

namespace forms {

bool ask(const QString &text, const QString &title, QWidget *parent)
{
    return sys::prompts().ask(parent, text, title.isEmpty() ? QStringLiteral("Confirmación") : title);
}

void inform(const QString &text, QWidget *parent)
{
    sys::prompts().inform(parent, text);
}

void informDone(const QString &text, QWidget *parent)
{
    sys::prompts().inform(parent, text, QString(), sys::Prompts::Kind::Information);
}

QString chooseFile(bool save, const QString &caption, const QString &filter, const QString &ext, QWidget *parent)
{
    sys::FileRequest request;
    request.save = save;
    request.caption = caption;
    request.filters = filter.split(QStringLiteral(";;"));
    request.defaultSuffix = ext;
    QString path = sys::prompts().chooseFile(parent, request);
    if (path.isEmpty())
        return path;
    // Example: "informe" with ext "csv" becomes "informe.csv"; a name that already has any suffix
    // is kept as chosen.
    if (QFileInfo(path).suffix().isEmpty() && !ext.isEmpty())
        path += QLatin1Char('.') + ext;
    // The working folder stays where it is; callers keep the absolute path.
    return QFileInfo(path).absoluteFilePath();
}

} // namespace forms
