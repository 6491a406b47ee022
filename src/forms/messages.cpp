#include "forms/messages.h"

#include "platform/sys/prompts.h"

#include <QApplication>
#include <QFileInfo>

namespace forms {

std::function<bool(const QString &, const QString &)> Messages::askHook;
std::function<void(const QString &)> Messages::informHook;
std::function<QString(bool, const QString &, const QString &)> Messages::fileHook;

bool ask(const QString &text, const QString &title, QWidget *parent)
{
    const QString t = title.isEmpty() ? QStringLiteral("Confirmación") : title;
    if (Messages::askHook)
        return Messages::askHook(text, t);
    return sys::prompts().ask(parent, text, t);
}

void inform(const QString &text, QWidget *parent)
{
    if (Messages::informHook) {
        Messages::informHook(text);
        return;
    }
    sys::prompts().inform(parent, text);
}

QString chooseFile(bool save, const QString &caption, const QString &filter, const QString &ext, QWidget *parent)
{
    QString path;
    if (Messages::fileHook) {
        path = Messages::fileHook(save, caption, filter);
    } else {
        sys::FileRequest request;
        request.save = save;
        request.caption = caption;
        request.filters = filter.split(QStringLiteral(";;"));
        request.defaultSuffix = ext;
        path = sys::prompts().chooseFile(parent, request);
    }
    if (path.isEmpty())
        return path;
    if (QFileInfo(path).suffix().isEmpty() && !ext.isEmpty())
        path += QLatin1Char('.') + ext;
    // The working folder stays where it is; callers keep the absolute path.
    return QFileInfo(path).absoluteFilePath();
}

} // namespace forms
