#pragma once
// The office's folder: the working folder the program started in (where ./run starts it, beside
// Server.txt and Logo.bmp). Every file the program keeps or writes for the office (backups,
// exports and their work files, Reportes/, receipts files) goes under it, never beside the
// executable.

#include "platform/sys/scopedvalue.h"

#include <QString>

namespace sys {

// Absolute, without a trailing separator; it does not follow later changes of the working folder.
QString officeFolder();

// While it lives, officeFolder() answers `folder`.
class ScopedOfficeFolder : ScopedValue<QString>
{
public:
    explicit ScopedOfficeFolder(const QString &folder);
};

} // namespace sys
