/*
 * Builds the version texts from macros that the build must define, which the #error checks enforce
 * at compile time. The short version text is stored and read under a fixed key of the QSettings
 * store named by the organisation and application constants.
 */
#include "platform/sys/settings.h"

#include <QSettings>

#ifndef TORNAK_VERSION_MAJOR
#error "TORNAK_VERSION_MAJOR must be defined by the build"
#endif
#ifndef TORNAK_BUILD_NUMBER
#error "TORNAK_BUILD_NUMBER must be defined by the build"
#endif

namespace sys {

namespace {
constexpr const char *kVersionKey = "Version/VERSION";
}

QString versionText()
{
    return QStringLiteral("%1.%2").arg(TORNAK_VERSION_MAJOR).arg(TORNAK_BUILD_NUMBER);
}

QString versionString()
{
    return QStringLiteral(TORNAK_VERSION_STRING);
}

bool writeVersionRecord()
{
    QSettings settings(QString::fromLatin1(kSettingsOrganisation),
                       QString::fromLatin1(kSettingsApplication));
    settings.setValue(QString::fromLatin1(kVersionKey), versionText());
    settings.sync();
    // sync() flushes now, so status() tells whether the write reached the store.
    return settings.status() == QSettings::NoError;
}

QString readVersionRecord()
{
    QSettings settings(QString::fromLatin1(kSettingsOrganisation),
                       QString::fromLatin1(kSettingsApplication));
    return settings.value(QString::fromLatin1(kVersionKey), QStringLiteral("1.0")).toString();
}

} // namespace sys
