#pragma once
// The families the windows and reports name, each drawn with a metric-compatible family that
// Debian ships, so that a printed page measures the same on every machine.

#include <QList>
#include <QString>
#include <QStringList>

namespace sys {

struct FontStandIn {
    QString family;    // as the windows and reports name it
    QString standIn;   // the installed family drawn in its place
    QString package;   // the Debian package that installs it
};

// Every family the program names, with its stand-in.
const QList<FontStandIn> &fontStandIns();

// Maps each family to its stand-in (QFont substitution, tried before fontconfig's own guesses),
// once per process; needs a QGuiApplication. Returns one Spanish line per stand-in that is not
// installed, naming its package.
QStringList useFontStandIns();

} // namespace sys
