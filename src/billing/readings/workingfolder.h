#pragma once
// Keeps the process's working folder: the file dialogs make the chosen folder the working folder,
// and the reading-sheet export and the readings import set the earlier one back when they end.

#include <QDir>
#include <QString>

namespace billing {

class WorkingFolderKeeper {
public:
    WorkingFolderKeeper() : folder_(QDir::currentPath()) {}
    ~WorkingFolderKeeper() { QDir::setCurrent(folder_); }
    WorkingFolderKeeper(const WorkingFolderKeeper &) = delete;
    WorkingFolderKeeper &operator=(const WorkingFolderKeeper &) = delete;
    QString folder() const { return folder_; }

private:
    QString folder_;
};

} // namespace billing
