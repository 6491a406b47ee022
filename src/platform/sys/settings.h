#pragma once

#include <QString>

namespace sys {

// The program's own settings store (the per-user registry key Software\Kalnor\Pelvan.exe).
inline constexpr const char *kSettingsOrganisation = "Kalnor";
inline constexpr const char *kSettingsApplication = "Pelvan.exe";

// File version of the program: major number, ".", build number (e.g. "2.1").
QString versionText();

// Full version shown to the user (e.g. "2.0.1").
QString versionString();

// Writes versionText() as Version/VERSION of the settings store. False when the store
// could not be written.
bool writeVersionRecord();

// Reads Version/VERSION back, "1.0" when absent.
QString readVersionRecord();

} // namespace sys
