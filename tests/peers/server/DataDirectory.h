#pragma once

#include <QString>

namespace kxpeer {

// True when the directory holds a runtime: "config/DataDef.xml" at least.
bool holdsRuntime(const QString &directory);

// The data directory of the local quote programs, as the GUI program finds
// its own: the directory named on the command line (it must exist); else
// the installed runtime next to the program; else the source tree's runtime
// the program was built from. An empty result comes with the reason.
QString findDataDirectory(const QString &named, const QString &programDirectory, const QString &builtRuntime,
                          QString &problem);

} // namespace kxpeer
