#include "forms/messages.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace forms {

std::function<bool(const QString &, const QString &)> Messages::askHook;
std::function<void(const QString &)> Messages::informHook;
std::function<QString(bool, const QString &, const QString &)> Messages::fileHook;

bool ask(const QString &text, const QString &title, QWidget *parent)
{
    const QString t = title.isEmpty() ? QStringLiteral("Confirmación") : title;
    if (Messages::askHook)
        return Messages::askHook(text, t);
    return QMessageBox::question(parent ? parent : QApplication::activeWindow(), t, text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void inform(const QString &text, QWidget *parent)
{
    if (Messages::informHook) {
        Messages::informHook(text);
        return;
    }
    QMessageBox::warning(parent ? parent : QApplication::activeWindow(), QApplication::applicationName(), text);
}

QString chooseFile(bool save, const QString &caption, const QString &filter, const QString &ext, QWidget *parent)
{
    QString path;
    if (Messages::fileHook) {
        path = Messages::fileHook(save, caption, filter);
    } else {
        QFileDialog dlg(parent, caption, QDir::currentPath(), filter);
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dlg.setDefaultSuffix(ext);
        // The overwrite question is the caller's.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        path = dlg.selectedFiles().constFirst();
    }
    if (path.isEmpty())
        return path;
    if (QFileInfo(path).suffix().isEmpty() && !ext.isEmpty())
        path += QLatin1Char('.') + ext;
    QDir::setCurrent(QFileInfo(path).absolutePath());
    return path;
}

} // namespace forms
