#include "platform/sys/officefolder.h"

#include <QDir>

namespace sys {

namespace {

// Taken when the program is loaded, before anything can change the working folder.
QString &folderSlot()
{
    static QString folder = QDir::currentPath();
    return folder;
}
const bool taken = !folderSlot().isNull();

} // namespace

QString officeFolder()
{
    Q_UNUSED(taken)
    return folderSlot();
}

ScopedOfficeFolder::ScopedOfficeFolder(const QString &folder)
    : ScopedValue(folderSlot(), QDir::cleanPath(QDir(folder).absolutePath()))
{
}

} // namespace sys
